#pragma once

#include "platform/ICrashHandler.h"

// Signal handlers on an alternate stack write a text report with a backtrace, start the
// reporter (fork and exec) and then let the signal's default action end the process.
class LinuxCrashHandler : public ICrashHandler
{
public:
    std::u16string executablePath() const override;
    std::size_t maxBaseLength() const override;
    bool install(const std::u16string &base, const std::u16string &reporter,
                 const std::string &about) override;
};
