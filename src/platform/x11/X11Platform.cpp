/*
 * Builds the X11 platform: it owns one window-bounds and one hotkey object and lends them out,
 * makes a new XcbCapture per createCapture call, and returns the shared FreedesktopNotifications
 * instance, which it does not own.
 */
#include "platform/x11/X11Platform.h"

#include "platform/linux/FreedesktopNotifications.h"
#include "platform/x11/X11Hotkeys.h"
#include "platform/x11/X11WindowBounds.h"
#include "platform/x11/XcbCapture.h"

X11Platform::X11Platform() : bounds(new X11WindowBounds), keys(new X11Hotkeys) {}

X11Platform::~X11Platform() = default;

QString X11Platform::name() const
{
    return QStringLiteral("x11");
}

ICapture *X11Platform::createCapture()
{
    return new XcbCapture;
}

IWindowBounds *X11Platform::windowBounds()
{
    return bounds.get();
}

IHotkeys *X11Platform::hotkeys()
{
    return keys.get();
}

IDesktopNotifications *X11Platform::desktopNotifications()
{
    return FreedesktopNotifications::instance();
}
