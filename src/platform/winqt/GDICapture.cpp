/*
 * Adapts WinScreenCopy to the capture interface by turning its pixel buffer into a QPixmap.
 */
#include "platform/winqt/GDICapture.h"

#include "platform/win/WinScreenCopy.h"

#include <QImage>

bool GDICapture::isAvailable() const
{
    return true;
}

QPixmap GDICapture::grab(WId window, const QRect &rect, int screens, bool cursor)
{
    // The number of screens plays no part here; the rectangle alone chooses the area.
    Q_UNUSED(screens)
    auto *pixels = new WinScreenCopy::Pixels;
    if (!WinScreenCopy::copy(reinterpret_cast<HWND>(window), rect.x(), rect.y(), rect.width(),
                             rect.height(), cursor, *pixels)) {
        delete pixels;
        return QPixmap();
    }
    // The image borrows the pixels and frees them with itself: no second copy.
    const QImage image(
        reinterpret_cast<const uchar *>(pixels->data.data()), pixels->width, pixels->height,
        qsizetype(pixels->width) * 4, QImage::Format_RGB32,
        [](void *data) { delete static_cast<WinScreenCopy::Pixels *>(data); }, pixels);
    return QPixmap::fromImage(image);
}
