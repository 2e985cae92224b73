#pragma once

#include "platform/IImageClipboard.h"

// The toolkit's clipboard: it offers the picture to other programs as PNG and in the other
// image formats they ask for (X11 and Wayland sessions alike).
class QtImageClipboard : public IImageClipboard
{
public:
    bool setImage(const QImage &image) override;
};
