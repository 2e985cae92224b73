#pragma once

#include <QRect>

class ICapture;

// The system's own screen capture and window bounds.
class SystemCapture
{
public:
    // A new back-end owned by the caller: GDI on Windows, XCB on X11.
    static ICapture *create();
    // The bounds of the foreground window, frame included, in desktop coordinates; the
    // whole desktop when there is no such window or nothing manages windows.
    static QRect foregroundWindowRect();
};
