#pragma once

#include <QString>

class IAutostart;
class ICapture;
class IImageClipboard;
class ICrashHandler;
class IDesktopNotifications;
class IHotkeys;
class IWindowBounds;
class SecureRandom;

// The system's services behind one object. Which one runs is settled at build time between
// systems and, where a system offers more than one kind of session, at run time.
class Platform
{
public:
    virtual ~Platform();

    // A short name of the implementation: "x11", "windows".
    virtual QString name() const = 0;
    // A new screen-copy back-end owned by the caller.
    virtual ICapture *createCapture() = 0;
    virtual IWindowBounds *windowBounds() = 0;
    virtual IHotkeys *hotkeys() = 0;
    // Whether the toolkit's own screen grab sees the desktop; in a Wayland session it
    // sees nothing and would hand out black pictures.
    virtual bool toolkitCaptureWorks() const { return true; }
    // 64 secure random bits; the toolkit's access to the system's generator unless the
    // system asks for another.
    virtual SecureRandom *secureRandom();
    // Pictures for the clipboard; the toolkit's clipboard unless the system asks for another.
    virtual IImageClipboard *imageClipboard();
    // A new autostart store owned by the caller; the system's unless replaced.
    virtual IAutostart *createAutostart();
    // The process's crash handler; the system's unless replaced.
    virtual ICrashHandler *crashHandler();
    // Notices shown by the desktop, for when no notification area holds the tray icon;
    // null where the system always has one.
    virtual IDesktopNotifications *desktopNotifications() { return nullptr; }

    // The platform in use: the one handed to setInstance(), else the system's, created on
    // first use.
    static Platform *instance();
    // Replaces the platform (not owned) until called again; null returns to the system's.
    // Objects keep the services they took from the platform before.
    static void setInstance(Platform *platform);

    // The system's platform for this session; each system's folder defines it.
    static Platform *createForSystem();
};
