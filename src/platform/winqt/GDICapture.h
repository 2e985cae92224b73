#pragma once

#include "platform/ICapture.h"

// Copies the screen with GDI, layered windows and the cursor included.
class GDICapture : public ICapture
{
public:
    bool isAvailable() const override;
    QPixmap grab(WId window, const QRect &rect, int screens, bool cursor) override;
};
