#include "platform/portal/PortalPlatform.h"

#include "platform/portal/PortalCapture.h"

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
    // Key grabs do not reach a Wayland desktop; the desktop's own shortcut settings can
    // run the program instead.
    return nullptr;
}
