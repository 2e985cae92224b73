/*
 * Answers questions about the running system by calling Windows directly.
 */
#include "platform/win/WinSystem.h"

#include "platform/win/WinLibrary.h"

namespace {
using RtlGetVersionFn = LONG(WINAPI *)(OSVERSIONINFOW *);
} // namespace

bool WinSystem::version(unsigned long *major, unsigned long *minor)
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // ntdll is mapped into every process; no library is loaded.
    const auto rtlGetVersion =
        WinLibrary::entry<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    // A nonzero status means failure; the outputs are written only on success.
    if (!rtlGetVersion || rtlGetVersion(&info) != 0)
        return false;
    *major = info.dwMajorVersion;
    *minor = info.dwMinorVersion;
    return true;
}

unsigned long WinSystem::sessionId()
{
    DWORD session = 0;
    // If the lookup fails, session stays 0.
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

std::wstring WinSystem::userName()
{
    wchar_t name[257];
    // There is room for 256 characters plus the null, the longest user name the system allows.
    DWORD size = 257;
    if (!GetUserNameW(name, &size) || size == 0)
        return std::wstring();
    return std::wstring(name, size - 1); // the count includes the ending null
}
