/*
 * Registers system-wide hotkeys against a hidden message-only window and runs a stored callback
 * when its WM_HOTKEY arrives. The constructor creates the window and stores this object's pointer
 * in its user data; procedure reads that pointer back and looks up the handler by hotkey id. add
 * and remove keep the id-to-handler map and the system's registrations in step. The destructor
 * clears the pointer before destroying the window, so any late message finds no object.
 */
#include "platform/win/WinHotkeyWindow.h"

namespace {
const wchar_t ClassName[] = L"VistrelleHotkeyWindow";
// Application hotkey ids must lie below 0xC000.
constexpr int LastId = 0xBFFF;
} // namespace

WinHotkeyWindow::WinHotkeyWindow()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WinHotkeyWindow::procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = ClassName;
    // A second object finds the class registered already.
    RegisterClassExW(&windowClass);
    // HWND_MESSAGE makes the window invisible and unlisted; it only receives messages sent or
    // posted to it.
    hwnd =
        CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (hwnd)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WinHotkeyWindow::~WinHotkeyWindow()
{
    if (!hwnd)
        return;
    for (const auto &hotkey : hotkeys)
        UnregisterHotKey(hwnd, hotkey.first);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
}

int WinHotkeyWindow::add(UINT modifiers, UINT virtualKey, std::function<void()> activated)
{
    if (!hwnd || virtualKey == 0)
        return 0;
    // Skips ids still in use after the counter wrapped.
    int id = lastId;
    do {
        // Takes the next id after lastId and wraps from 0xBFFF back to 1; the search stops at a
        // free id or once it comes round to lastId again.
        id = id >= LastId ? 1 : id + 1;
    } while (hotkeys.count(id) && id != lastId);
    // A taken id here means no free one was found; the map changes only after the system accepts
    // the registration.
    if (hotkeys.count(id) || !RegisterHotKey(hwnd, id, modifiers, virtualKey))
        return 0;
    lastId = id;
    hotkeys[id] = std::move(activated);
    return id;
}

void WinHotkeyWindow::remove(int id)
{
    // Only ids this object still holds are unregistered; an unknown or repeated id does nothing.
    if (hotkeys.erase(id))
        UnregisterHotKey(hwnd, id);
}

LRESULT CALLBACK WinHotkeyWindow::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HOTKEY) {
        // The pointer is null once the destructor has started.
        auto *self = reinterpret_cast<WinHotkeyWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self) {
            const auto found = self->hotkeys.find(int(wParam));
            if (found != self->hotkeys.end()) {
                // A copy: the handler may remove this very hotkey.
                const std::function<void()> activated = found->second;
                activated();
            }
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
