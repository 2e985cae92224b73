#pragma once

#include <QString>

// Facts about the operating system that the rest of the program needs as plain values.
class SystemInfo
{
public:
    // The operating-system part of the User-Agent: "Windows NT 10.0", "X11; Linux x86_64".
    static QString userAgentSystem();
    // Identifies the user and the logon session, so that one instance runs per session.
    static QString sessionScope();
    // What an executable's file name ends with: ".exe" on Windows, nothing elsewhere.
    static QString executableSuffix();
    // A folder only this user can write to, for files that live as long as the session.
    static QString runtimeDir();
};
