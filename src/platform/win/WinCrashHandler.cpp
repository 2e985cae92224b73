#include "platform/win/WinCrashHandler.h"

#include <windows.h>

#include <dbghelp.h>
#include <shellapi.h>

// The filter runs in a process whose state can no longer be trusted: it only fills these
// buffers, prepared at installation, and calls the system.
namespace {
constexpr std::size_t NameCapacity = 291;
// The time "yyyyMMdd-hhmmss" and ".dmp": what the filter appends to the base.
constexpr std::size_t StampLength = 15 + 4;
wchar_t dumpName[NameCapacity];
std::size_t baseLength = 0;
wchar_t dbghelpPath[MAX_PATH + 16];
wchar_t reporterPath[32768];
bool startReporter = false;
volatile LONG handling = 0;

using MiniDumpWriteDumpFn = BOOL(WINAPI *)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                           PMINIDUMP_EXCEPTION_INFORMATION,
                                           PMINIDUMP_USER_STREAM_INFORMATION,
                                           PMINIDUMP_CALLBACK_INFORMATION);

// Copies text into a buffer of the given capacity; never writes past its end.
bool copy(wchar_t *buffer, std::size_t capacity, std::size_t &length, const wchar_t *text)
{
    while (*text && length + 1 < capacity)
        buffer[length++] = *text++;
    buffer[length] = L'\0';
    return *text == L'\0';
}

void appendNumber(wchar_t *buffer, std::size_t capacity, std::size_t &length, unsigned value,
                  int digits)
{
    wchar_t text[8];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = wchar_t(L'0' + value % 10);
        value /= 10;
    }
    text[digits] = L'\0';
    copy(buffer, capacity, length, text);
}

LONG WINAPI onCrash(EXCEPTION_POINTERS *pointers)
{
    // A fault inside the filter, or in another thread meanwhile: one dump at most.
    if (InterlockedExchange(&handling, 1) != 0)
        return EXCEPTION_CONTINUE_SEARCH;
    HMODULE dbghelp = LoadLibraryW(dbghelpPath);
    if (!dbghelp)
        return EXCEPTION_CONTINUE_SEARCH;
    // Through the generic function type: no cast-function-type warning.
    auto writeDump = reinterpret_cast<MiniDumpWriteDumpFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    if (!writeDump)
        return EXCEPTION_CONTINUE_SEARCH;

    SYSTEMTIME now;
    GetSystemTime(&now);
    std::size_t length = baseLength;
    appendNumber(dumpName, NameCapacity, length, now.wYear, 4);
    appendNumber(dumpName, NameCapacity, length, now.wMonth, 2);
    appendNumber(dumpName, NameCapacity, length, now.wDay, 2);
    copy(dumpName, NameCapacity, length, L"-");
    appendNumber(dumpName, NameCapacity, length, now.wHour, 2);
    appendNumber(dumpName, NameCapacity, length, now.wMinute, 2);
    appendNumber(dumpName, NameCapacity, length, now.wSecond, 2);
    copy(dumpName, NameCapacity, length, L".dmp");

    HANDLE file = CreateFileW(dumpName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return EXCEPTION_CONTINUE_SEARCH;
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = GetCurrentThreadId();
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = FALSE;
    writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, nullptr,
              nullptr);
    CloseHandle(file);

    if (startReporter)
        ShellExecuteW(nullptr, L"open", reporterPath, L"-report", nullptr, SW_SHOWNORMAL);
    return EXCEPTION_EXECUTE_HANDLER;
}
} // namespace

std::u16string WinCrashHandler::executablePath() const
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::u16string(path.begin(), path.end());
}

std::size_t WinCrashHandler::maxBaseLength() const
{
    return NameCapacity - StampLength - 1;
}

bool WinCrashHandler::install(const std::u16string &base, const std::u16string &reporter,
                              const std::string &)
{
    if (base.size() > maxBaseLength() ||
        reporter.size() + 1 > sizeof(reporterPath) / sizeof(wchar_t))
        return false;
    const std::wstring wideBase(base.begin(), base.end());
    const std::wstring wideReporter(reporter.begin(), reporter.end());
    baseLength = 0;
    copy(dumpName, NameCapacity, baseLength, wideBase.c_str());
    std::size_t length = 0;
    copy(reporterPath, sizeof(reporterPath) / sizeof(wchar_t), length, wideReporter.c_str());
    startReporter = !reporter.empty();

    // DbgHelp only from the system folder: a copy next to the executable or in the
    // working folder is never loaded.
    const UINT n = GetSystemDirectoryW(dbghelpPath, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    length = n;
    copy(dbghelpPath, sizeof(dbghelpPath) / sizeof(wchar_t), length, L"\\dbghelp.dll");

    SetUnhandledExceptionFilter(onCrash);
    return true;
}

ICrashHandler *createCrashHandler()
{
    return new WinCrashHandler;
}
