#pragma once

#include "platform/ICapture.h"

#include <QDBusConnection>

// The desktop's screenshot portal: the only way to the screen's pixels in a Wayland session.
// The portal copies the whole desktop into a file, which is read and removed.
class PortalCapture : public ICapture
{
public:
    explicit PortalCapture(const QDBusConnection &bus = QDBusConnection::sessionBus());

    bool isAvailable() const override;
    QPixmap grab(WId window, const QRect &rect, int screens, bool cursor) override;
    QString errorString() const override { return error; }

private:
    QDBusConnection bus;
    QString error;
};
