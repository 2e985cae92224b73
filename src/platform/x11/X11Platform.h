#pragma once

#include "platform/Platform.h"

#include <memory>

class X11Hotkeys;
class X11WindowBounds;

// An X11 session: XCB capture, the window manager's hints, key grabs on the root window.
class X11Platform : public Platform
{
public:
    X11Platform();
    ~X11Platform() override;

    QString name() const override;
    ICapture *createCapture() override;
    IWindowBounds *windowBounds() override;
    IHotkeys *hotkeys() override;
    IDesktopNotifications *desktopNotifications() override;

private:
    std::unique_ptr<X11WindowBounds> bounds;
    std::unique_ptr<X11Hotkeys> keys;
};
