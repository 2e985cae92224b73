/*
 * Builds the Windows platform: the constructor creates one bounds, hotkey, random and clipboard
 * object, the accessors lend them out for the platform's lifetime, and createCapture makes a new
 * GDICapture on each call.
 */
#include "platform/winqt/WinPlatform.h"

#include "platform/winqt/GDICapture.h"
#include "platform/winqt/WinHotkeys.h"
#include "platform/winqt/WinImageClipboard.h"
#include "platform/winqt/WinSecureRandom.h"
#include "platform/winqt/WinWindowBounds.h"

// Each call creates a separate WinPlatform.
Platform *Platform::createForSystem()
{
    return new WinPlatform;
}

WinPlatform::WinPlatform()
    : bounds(new WinWindowBounds), keys(new WinHotkeys), random(new WinSecureRandom),
      clipboard(new WinImageClipboard)
{}

WinPlatform::~WinPlatform() = default;

QString WinPlatform::name() const
{
    return QStringLiteral("windows");
}

ICapture *WinPlatform::createCapture()
{
    return new GDICapture;
}

IWindowBounds *WinPlatform::windowBounds()
{
    return bounds.get();
}

IHotkeys *WinPlatform::hotkeys()
{
    return keys.get();
}

SecureRandom *WinPlatform::secureRandom()
{
    return random.get();
}

IImageClipboard *WinPlatform::imageClipboard()
{
    return clipboard.get();
}
