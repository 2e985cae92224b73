#pragma once

#include <windows.h>

#include <functional>
#include <map>

// System-wide hotkeys delivered to a message-only window of the calling thread. Thread
// messages (RegisterHotKey without a window) reach no window procedure and are dropped by
// every modal loop; a window's WM_HOTKEY is dispatched by whatever loop runs.
class WinHotkeyWindow
{
public:
    WinHotkeyWindow();
    ~WinHotkeyWindow(); // unregisters every hotkey and destroys the window
    WinHotkeyWindow(const WinHotkeyWindow &) = delete;
    WinHotkeyWindow &operator=(const WinHotkeyWindow &) = delete;

    // Registers the virtual key with MOD_* modifiers; an id above 0, or 0 when the system
    // refuses (another program holds the keys; GetLastError tells why). Ids are counted,
    // so no two hotkeys share one whatever their keys.
    int add(UINT modifiers, UINT virtualKey, std::function<void()> activated);
    void remove(int id);

    HWND window() const { return hwnd; }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr;
    int lastId = 0;
    std::map<int, std::function<void()>> hotkeys;
};
