#pragma once

#include <windows.h>

// System libraries that may be missing on older systems are loaded at run time, and only
// from the system folder: the program's own folder is writable by design, and a planted
// DLL there must never be picked up.
class WinLibrary
{
public:
    // Loads the library from the system folder; null when it is not there.
    static HMODULE system(const wchar_t *name)
    {
        return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }

    // An entry point as a typed function pointer; null when the library lacks it.
    template<typename Function> static Function entry(HMODULE library, const char *name)
    {
        if (!library)
            return nullptr;
        // FARPROC goes through the generic function type, which converts to any other
        // function pointer without a cast-function-type warning.
        return reinterpret_cast<Function>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    }
};
