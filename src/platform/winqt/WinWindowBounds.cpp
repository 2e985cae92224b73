#include "platform/SystemCapture.h"

#include "platform/win/GDICapture.h"

#include <windows.h>

namespace {

using DwmIsCompositionEnabledFn = HRESULT(WINAPI *)(BOOL *);
using DwmGetWindowAttributeFn = HRESULT(WINAPI *)(HWND, DWORD, PVOID, DWORD);

// dwmapi.dll is missing before Vista, so it is looked up at run time, once.
struct Dwm
{
    DwmIsCompositionEnabledFn isCompositionEnabled = nullptr;
    DwmGetWindowAttributeFn getWindowAttribute = nullptr;

    Dwm()
    {
        if (HMODULE library = LoadLibraryW(L"dwmapi.dll")) {
            isCompositionEnabled = reinterpret_cast<DwmIsCompositionEnabledFn>(
                GetProcAddress(library, "DwmIsCompositionEnabled"));
            getWindowAttribute = reinterpret_cast<DwmGetWindowAttributeFn>(
                GetProcAddress(library, "DwmGetWindowAttribute"));
        }
    }
    bool isAvailable() const { return isCompositionEnabled && getWindowAttribute; }
};

constexpr DWORD ExtendedFrameBounds = 9; // DWMWA_EXTENDED_FRAME_BOUNDS

QRect windowRect(HWND window)
{
    static const Dwm dwm;
    RECT bounds{};
    BOOL composition = FALSE;
    // The window rectangle includes the invisible resize borders of newer systems.
    const bool fromDwm =
        dwm.isAvailable() && SUCCEEDED(dwm.isCompositionEnabled(&composition)) && composition &&
        dwm.getWindowAttribute(window, ExtendedFrameBounds, &bounds, sizeof(bounds)) >= 0;
    if (!fromDwm)
        GetWindowRect(window, &bounds);
    QRect rect(QPoint(bounds.left, bounds.top), QPoint(bounds.right - 1, bounds.bottom - 1));

    // A maximised window's borders hang over the edges of its screen.
    if (IsZoomed(window)) {
        WINDOWINFO info{};
        info.cbSize = sizeof(info);
        if (GetWindowInfo(window, &info)) {
            const int cx = int(info.cxWindowBorders);
            const int cy = int(info.cyWindowBorders);
            if (cx >= 0 && cy >= 0)
                rect.adjust(cx, cy, -cx, -cy);
        }
    }
    return rect;
}

} // namespace

ICapture *SystemCapture::create()
{
    return new GDICapture;
}

QRect SystemCapture::foregroundWindowRect()
{
    HWND window = GetForegroundWindow();
    if (!window) {
        // Nothing in front: the whole virtual desktop.
        return QRect(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                     GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    }
    return windowRect(window);
}
