# Writes the source revision the program is built from into a header, at build time, so a
# new commit shows without configuring again. Without a repository (a source archive) the
# cache variable VISTRELLE_REVISION given to the build is used. The header is rewritten
# only when the revision changed, so nothing rebuilds needlessly.
# Inputs: SOURCE_DIR, OUTPUT, FALLBACK.
set(revision "")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} rev-parse --verify HEAD
    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    RESULT_VARIABLE git_result)
  if(NOT git_result EQUAL 0)
    set(revision "")
  endif()
endif()
if(NOT revision MATCHES "^[0-9a-f]+$")
  set(revision "${FALLBACK}")
endif()
set(content "#pragma once\n\n// The source revision of this build; written by cmake/BuildRevision.cmake.\nnamespace BuildRevision {\ninline constexpr const char *id = \"${revision}\";\n}\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
