#pragma once

#include "platform/IWindowBounds.h"

// The active window as the window manager announces it, decorations included.
class X11WindowBounds : public IWindowBounds
{
public:
    QRect foregroundWindowRect() override;
};
