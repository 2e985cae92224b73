#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>

// A small harness for the Windows layer's test program, which is built without the
// toolkit: named cases, checks that report the line, waits that pump messages.
namespace wincheck {

inline int &failures()
{
    static int count = 0;
    return count;
}

inline bool check(bool ok, const char *what, const char *file, int line)
{
    if (!ok) {
        std::printf("FAIL: %s (%s:%d)\n", what, file, line);
        ++failures();
    }
    return ok;
}

// Runs the message loop until the condition holds or the time is up; the time only ends
// a wait that would otherwise never end.
inline bool waitFor(const std::function<bool()> &condition, DWORD timeoutMs = 10000)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(deadline - now), QS_ALLINPUT);
    }
}

} // namespace wincheck

#define CHECK(condition) wincheck::check((condition), #condition, __FILE__, __LINE__)
