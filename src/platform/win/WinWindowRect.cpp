/*
 * Works out the screen rectangle a window covers as the user sees it. A Dwm object, built once on
 * first use, holds dwmapi entry points loaded from the system folder. of asks it for the extended
 * frame bounds, falls back to GetWindowRect, and then trims a maximised window by its border
 * widths. foreground applies this to the front window, or returns the virtual desktop when there
 * is none.
 */
#include "platform/win/WinWindowRect.h"

#include "platform/win/WinLibrary.h"

namespace {

using DwmIsCompositionEnabledFn = HRESULT(WINAPI *)(BOOL *);
using DwmGetWindowAttributeFn = HRESULT(WINAPI *)(HWND, DWORD, PVOID, DWORD);

constexpr DWORD ExtendedFrameBounds = 9; // DWMWA_EXTENDED_FRAME_BOUNDS

// dwmapi.dll is missing before Vista, so it is looked up at run time, once.
struct Dwm
{
    DwmIsCompositionEnabledFn isCompositionEnabled = nullptr;
    DwmGetWindowAttributeFn getWindowAttribute = nullptr;

    Dwm()
    {
        // If the library or an entry point is missing, the pointer stays null; entry returns null
        // for a null library.
        HMODULE library = WinLibrary::system(L"dwmapi.dll");
        isCompositionEnabled =
            WinLibrary::entry<DwmIsCompositionEnabledFn>(library, "DwmIsCompositionEnabled");
        getWindowAttribute =
            WinLibrary::entry<DwmGetWindowAttributeFn>(library, "DwmGetWindowAttribute");
    }

    bool frameBounds(HWND window, RECT *bounds) const
    {
        BOOL composition = FALSE;
        // Both pointers are needed and composition must be on; any failure makes of fall back to
        // the window rectangle.
        return isCompositionEnabled && getWindowAttribute &&
               SUCCEEDED(isCompositionEnabled(&composition)) && composition &&
               getWindowAttribute(window, ExtendedFrameBounds, bounds, sizeof(*bounds)) >= 0;
    }
};

} // namespace

RECT WinWindowRect::of(HWND window)
{
    // As a local static, it is constructed once, on the first call; C++11 makes that
    // initialisation thread-safe.
    static const Dwm dwm;
    RECT bounds{};
    if (!dwm.frameBounds(window, &bounds))
        GetWindowRect(window, &bounds);
    if (IsZoomed(window)) {
        WINDOWINFO info{};
        info.cbSize = sizeof(info);
        if (GetWindowInfo(window, &info)) {
            const int cx = int(info.cxWindowBorders);
            const int cy = int(info.cyWindowBorders);
            // With borders of 8, a maximised window at (-8, -8, 1928, 1048) becomes (0, 0, 1920,
            // 1040).
            if (cx >= 0 && cy >= 0) {
                bounds.left += cx;
                bounds.right -= cx;
                bounds.top += cy;
                bounds.bottom -= cy;
            }
        }
    }
    return bounds;
}

RECT WinWindowRect::foreground()
{
    if (HWND window = GetForegroundWindow())
        return of(window);
    // The virtual screen spans every monitor; its corner is negative when a monitor lies left of
    // or above the primary one.
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}
