#pragma once

class QImage;

// Puts pictures on the system clipboard in the form the system's programs paste.
class IImageClipboard
{
public:
    virtual ~IImageClipboard() = default;

    // False when the clipboard could not take the picture (another program holds it).
    virtual bool setImage(const QImage &image) = 0;
};
