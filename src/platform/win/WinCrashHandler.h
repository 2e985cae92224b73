#pragma once

#include "platform/ICrashHandler.h"

// The top-level exception filter writes a minidump with DbgHelp (loaded from the system
// folder when needed) and starts the reporter.
class WinCrashHandler : public ICrashHandler
{
public:
    std::u16string executablePath() const override;
    std::size_t maxBaseLength() const override;
    bool install(const std::u16string &base, const std::u16string &reporter,
                 const std::string &about) override;
};
