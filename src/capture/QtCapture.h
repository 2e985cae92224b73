#pragma once

#include "platform/ICapture.h"

// The toolkit's own screen grab; the fallback when the system back-end fails. It never
// draws the cursor.
class QtCapture : public ICapture
{
public:
    bool isAvailable() const override;
    QPixmap grab(WId window, const QRect &rect, int screens, bool cursor) override;
};
