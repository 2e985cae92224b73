#pragma once

#include <cstddef>
#include <string>

// Writes a report when the process crashes and starts the reporter that sends it. The
// handler runs in a process whose state can no longer be trusted, so everything it needs
// is prepared by install(): it only fills prepared buffers and calls the system.
class ICrashHandler
{
public:
    virtual ~ICrashHandler() = default;

    // The running executable's full path, found without the toolkit (which does not exist
    // yet when the handler is installed).
    virtual std::u16string executablePath() const = 0;
    // The longest report base, in UTF-16 units, the handler can hold together with the
    // UTC time and ".dmp" it appends.
    virtual std::size_t maxBaseLength() const = 0;
    // base: the report's path up to the time ("/data/vistrelle-0.15.2-abcdef0-").
    // reporter: the program started with "-report" once a report is written; empty for
    // none (the reporter itself crashing must not start another).
    // about: a line put at the head of a text report; binary dumps ignore it.
    // False when the base does not fit or the system refused: no reports then.
    virtual bool install(const std::u16string &base, const std::u16string &reporter,
                         const std::string &about) = 0;
};

// The crash handler of this system; one per process.
ICrashHandler *createCrashHandler();
