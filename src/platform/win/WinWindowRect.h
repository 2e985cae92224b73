#pragma once

#include <windows.h>

// The rectangle a window covers on the desktop, as the user sees it.
class WinWindowRect
{
public:
    // The bounds of the window: the desktop window manager's extended frame bounds while
    // composition is on (the window rectangle includes the invisible resize borders of
    // newer systems), else the window rectangle; a maximised window loses the borders
    // that hang over the edges of its screen. Right and bottom are exclusive.
    static RECT of(HWND window);

    // The foreground window's bounds; the whole virtual desktop when nothing is in front.
    static RECT foreground();
};
