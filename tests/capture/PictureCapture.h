#pragma once

#include "platform/ICapture.h"

#include <QImage>

// Serves a known picture as the desktop, so a snapshot can be checked pixel for pixel.
class PictureCapture : public ICapture
{
public:
    explicit PictureCapture(const QImage &desktop) : desktop(desktop) {}
    bool isAvailable() const override { return true; }
    QPixmap grab(WId, const QRect &rect, int, bool) override
    {
        return QPixmap::fromImage(desktop.copy(rect));
    }

private:
    QImage desktop;
};
