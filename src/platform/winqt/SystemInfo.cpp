#include "platform/SystemInfo.h"

#include <windows.h>

namespace {
using RtlGetVersionFn = LONG(WINAPI *)(OSVERSIONINFOW *);
}

QString SystemInfo::userAgentSystem()
{
    // GetVersionExW lies to programs without a manifest, so ask ntdll directly.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto fn = reinterpret_cast<RtlGetVersionFn>(GetProcAddress(ntdll, "RtlGetVersion"));
        if (fn)
            fn(&info);
    }
    return QStringLiteral("Windows NT %1.%2").arg(info.dwMajorVersion).arg(info.dwMinorVersion);
}

QString SystemInfo::sessionScope()
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    wchar_t name[256];
    DWORD size = 256;
    if (!GetUserNameW(name, &size))
        size = 1;
    return QStringLiteral("%1|%2").arg(session).arg(QString::fromWCharArray(name, int(size) - 1));
}

QString SystemInfo::executableSuffix()
{
    return QStringLiteral(".exe");
}
