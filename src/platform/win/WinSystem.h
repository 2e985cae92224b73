#pragma once

#include <string>

// Facts about the running system.
class WinSystem
{
public:
    // The system's true version; GetVersionExW reports an old one to programs without a
    // compatibility manifest. False when it cannot be read.
    static bool version(unsigned long *major, unsigned long *minor);
    // The logon session of this process and the user's name, which together scope one
    // running instance of the program.
    static unsigned long sessionId();
    static std::wstring userName();
};
