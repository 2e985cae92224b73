#pragma once

#include "platform/IWindowBounds.h"

// The foreground window as the desktop window manager draws it.
class WinWindowBounds : public IWindowBounds
{
public:
    QRect foregroundWindowRect() override;
};
