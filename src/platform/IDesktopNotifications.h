#pragma once

#include <functional>

class QString;

// Notices the desktop shows by itself, for desktops where a program may have no icon in a
// notification area to show a balloon from (many Wayland desktops).
class IDesktopNotifications
{
public:
    virtual ~IDesktopNotifications() = default;

    // Whether the desktop shows notices at all.
    virtual bool isAvailable() = 0;
    // Shows a notice in place of the previous one, for about `msecs`; `clicked` runs when
    // the user clicks it.
    virtual void show(const QString &title, const QString &text, bool warning, int msecs,
                      std::function<void()> clicked) = 0;
    // Takes the last notice down.
    virtual void close() = 0;
};
