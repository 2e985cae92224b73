#include "platform/portal/PortalPlatform.h"

#include "platform/linux/FreedesktopNotifications.h"
#include "platform/portal/PortalCapture.h"
#include "platform/portal/PortalHotkeys.h"

PortalPlatform::PortalPlatform() = default;

PortalPlatform::~PortalPlatform() = default;

QString PortalPlatform::name() const
{
    return QStringLiteral("wayland");
}

ICapture *PortalPlatform::createCapture()
{
    return new PortalCapture;
}

IWindowBounds *PortalPlatform::windowBounds()
{
    return nullptr;
}

IHotkeys *PortalPlatform::hotkeys()
{
    // Key grabs do not reach a Wayland desktop; only its shortcut portal binds keys. Without
    // it the desktop's own shortcut settings can run the program instead.
    if (!keysAsked) {
        keysAsked = true;
        if (PortalHotkeys::isOffered())
            keys = std::make_unique<PortalHotkeys>();
    }
    return keys.get();
}

IDesktopNotifications *PortalPlatform::desktopNotifications()
{
    return FreedesktopNotifications::instance();
}
