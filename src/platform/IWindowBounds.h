#pragma once

#include <QRect>

// Where the window the user works in lies on the desktop.
class IWindowBounds
{
public:
    virtual ~IWindowBounds() = default;

    // The bounds of the foreground window, frame included, in device pixels of the desktop; the
    // whole desktop when there is no such window or nothing manages windows.
    virtual QRect foregroundWindowRect() = 0;
};
