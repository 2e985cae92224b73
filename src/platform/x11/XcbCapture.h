#pragma once

#include "platform/ICapture.h"
#include "platform/x11/XcbConnection.h"

// Copies the root window, so any part of the virtual desktop, through shared memory when
// the server is local; draws the cursor from XFixes.
class XcbCapture : public ICapture
{
public:
    XcbCapture();
    ~XcbCapture() override;

    bool isAvailable() const override;
    QPixmap grab(WId window, const QRect &rect, int screens, bool cursor) override;
    void warmUp(const QSize &size) override;

private:
    bool copyThroughShm(const QRect &area, QImage &image, const QPoint &at);
    bool copyThroughGetImage(const QRect &area, QImage &image, const QPoint &at);
    bool reserveSegment(qsizetype bytes);
    void releaseSegment();
    // The kept image when nothing else holds it any more and it has this size, else a new one.
    QImage takeBuffer(const QSize &size);
    void drawCursor(QImage &image, const QPoint &origin);

    XcbConnection x;
    bool xrgbPixels = false; // root pixels are 32-bit xRGB in this machine's byte order
    bool shmUsable = false;
    bool xfixesUsable = false;
    quint32 segment = 0;
    uchar *segmentData = nullptr;
    qsizetype segmentSize = 0;
    // The last capture's pixels, reused once every copy handed out is gone.
    QImage buffer;
};
