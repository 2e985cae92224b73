/*
 * Declares the Windows platform, which owns its four service objects through unique pointers and
 * lends them out as interface pointers.
 */
#pragma once

#include "platform/Platform.h"

#include <memory>

class WinHotkeys;
class WinImageClipboard;
class WinSecureRandom;
class WinWindowBounds;

// Windows: GDI capture, the desktop window manager's bounds, RegisterHotKey, rand_s, the
// clipboard's device-independent bitmap.
class WinPlatform : public Platform
{
public:
    WinPlatform();
    // Defined in the source file, where the four forward-declared types are complete, as the
    // unique_ptr deleters need.
    ~WinPlatform() override;

    QString name() const override;
    ICapture *createCapture() override;
    IWindowBounds *windowBounds() override;
    IHotkeys *hotkeys() override;
    SecureRandom *secureRandom() override;
    IImageClipboard *imageClipboard() override;

private:
    std::unique_ptr<WinWindowBounds> bounds;
    std::unique_ptr<WinHotkeys> keys;
    std::unique_ptr<WinSecureRandom> random;
    std::unique_ptr<WinImageClipboard> clipboard;
};
