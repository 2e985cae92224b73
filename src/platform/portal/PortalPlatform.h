#pragma once

#include "platform/Platform.h"

#include <memory>

class PortalHotkeys;

// A Wayland session: the screen comes through the desktop portals. The foreground window
// is not known to clients there: window captures let the user pick the window in the
// desktop's dialog where the portal offers it, else take the whole desktop.
class PortalPlatform : public Platform
{
public:
    PortalPlatform();
    ~PortalPlatform() override;

    QString name() const override;
    ICapture *createCapture() override;
    IWindowBounds *windowBounds() override;
    IHotkeys *hotkeys() override;
    IDesktopNotifications *desktopNotifications() override;
    bool toolkitCaptureWorks() const override { return false; }

private:
    std::unique_ptr<PortalHotkeys> keys;
    bool keysAsked = false;
};
