/*
 * Reads, writes and deletes string values under the current user's Run key. Each call opens the
 * key itself and closes it before returning, so no handle is kept between calls.
 */
#include "platform/win/WinRunKey.h"

#include <windows.h>

namespace {
const wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
} // namespace

bool WinRunKey::set(const std::wstring &name, const std::wstring &command)
{
    HKEY key = nullptr;
    // The key is created when absent, so set also works on a fresh profile.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ sizes are in bytes and include the ending null: a 10-character command gives 22
    // bytes.
    const auto bytes = DWORD((command.size() + 1) * sizeof(wchar_t));
    const bool written =
        RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(command.c_str()), bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

std::wstring WinRunKey::value(const std::wstring &name)
{
    DWORD bytes = 0;
    // A first call without a buffer returns the size in bytes; anything under one wchar_t leaves
    // nothing to read.
    if (RegGetValueW(HKEY_CURRENT_USER, RunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t))
        return std::wstring();
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, RunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, &text[0],
                     &bytes) != ERROR_SUCCESS)
        return std::wstring();
    // RegGetValueW ends the text with a null, counted in the size.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

bool WinRunKey::remove(const std::wstring &name)
{
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_SET_VALUE, &key);
    // Without a Run key there is no value to remove, so this counts as success.
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    const LONG deleted = RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
    // A value that was already missing also counts as removed.
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}
