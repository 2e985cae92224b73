#pragma once

#include "platform/IImageClipboard.h"

// The Windows clipboard as a device-independent bitmap (CF_DIB), which every Windows
// program pastes.
class WinImageClipboard : public IImageClipboard
{
public:
    bool setImage(const QImage &image) override;
};
