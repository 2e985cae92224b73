#pragma once

#include "platform/ICapture.h"

#include <QDBusConnection>

// The desktop's screenshot portal: the only way to the screen's pixels in a Wayland session.
// The portal copies the whole desktop, or the window the user picks in the desktop's own
// dialog, into a file, which is read and removed.
class PortalCapture : public ICapture
{
public:
    explicit PortalCapture(const QDBusConnection &bus = QDBusConnection::sessionBus());

    bool isAvailable() const override;
    QPixmap grab(WId window, const QRect &rect, int screens, bool cursor) override;
    // Asks the portal each time: the desktop may have been updated meanwhile.
    bool picksWindow() const override;
    QPixmap grabPickedWindow(bool cursor) override;
    QString errorString() const override { return error; }

private:
    // The portal's picture, the desktop's dialog first when interactive; null on failure.
    QImage shot(bool interactive);

    QDBusConnection bus;
    QString error;
};
