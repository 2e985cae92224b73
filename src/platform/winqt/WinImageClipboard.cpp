#include "platform/winqt/WinImageClipboard.h"

#include "platform/win/WinClipboard.h"

#include <QBuffer>
#include <QImage>

namespace {
// A BMP file starts with a 14-byte file header; the clipboard takes what follows it.
constexpr int FileHeaderSize = 14;
} // namespace

bool WinImageClipboard::setImage(const QImage &image)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP") ||
        bmp.size() <= FileHeaderSize)
        return false;
    const auto *begin = reinterpret_cast<const std::uint8_t *>(bmp.constData());
    return WinClipboard::setDib(
        std::vector<std::uint8_t>(begin + FileHeaderSize, begin + bmp.size()));
}
