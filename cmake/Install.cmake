# Where an installed program's files go (the Debian layout under the install prefix), and
# the Debian package made from them with `cpack -G DEB`.
include(GNUInstallDirs)

install(TARGETS vistrelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
if(WIN32)
  return()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/resources/vistrelle.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/resources/vistrelle.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME vistrelle.svg COMPONENT program)

# Debian keeps manual pages compressed.
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/resources/vistrelle.1 ${PROJECT_BINARY_DIR}/vistrelle.1
  @ONLY)
set(VISTRELLE_MANPAGE ${PROJECT_BINARY_DIR}/vistrelle.1.gz)
add_custom_command(OUTPUT ${VISTRELLE_MANPAGE}
  COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_BINARY_DIR}/vistrelle.1 > ${VISTRELLE_MANPAGE}
  DEPENDS ${PROJECT_BINARY_DIR}/vistrelle.1
  VERBATIM)
add_custom_target(manpage ALL DEPENDS ${VISTRELLE_MANPAGE})
install(FILES ${VISTRELLE_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

set(CPACK_PACKAGE_NAME vistrelle)
set(CPACK_PACKAGE_VENDOR Vistrelle)
set(CPACK_PACKAGE_CONTACT "Vistrelle <packages@vistrelle.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screenshot tool that captures, annotates and shares")
set(CPACK_PACKAGE_DESCRIPTION "Vistrelle lives in the notification area: it captures the \
screen, a window or a region, lets you annotate the capture and uploads it to an image host.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VISTRELLE_SITE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};program;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The SQLite driver, the platform plug-ins and the SVG icon engine are loaded at run time,
# so the linker does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, libqt6svg6")
include(CPack)
