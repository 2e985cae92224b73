#pragma once

#include <string>

// Values under the current user's "Run" key: programs the system starts at logon.
class WinRunKey
{
public:
    // Writes the command line under the name; false when the registry refuses.
    static bool set(const std::wstring &name, const std::wstring &command);
    // The command line stored under the name; empty when there is none.
    static std::wstring value(const std::wstring &name);
    // Removes the value; true when it is gone (or was never there).
    static bool remove(const std::wstring &name);
};
