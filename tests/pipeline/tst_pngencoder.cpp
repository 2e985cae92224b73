/*
 * Checks PngEncoder's output three ways. The first is a chunk walk that verifies each CRC and
 * inflates the joined IDAT data to the exact filtered row size. The other two decode the file,
 * once with QImage and once with libpng's simplified API. makeImage builds repeatable test images
 * of several kinds and pixel formats, and expected gives the straight ARGB32 form both decoders
 * must reproduce. Data rows vary size, alpha, format and the setMaxStrips limit, which must match
 * the IDAT chunk count up to the row count; other tests cover encoder reuse, resolution and null
 * input.
 */
#include "pipeline/PngEncoder.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

namespace {
// Kinds of content, ranging from noise that hardly compresses to a flat fill, drawn text and
// smooth gradients.
enum Content
{
    Noise,
    Flat,
    Text,
    Photo
};

// Draws in ARGB32 and converts to the requested format at the end. The generator is seeded from
// the size, so a given size gives the same image on every run; 300x200 seeds 9500.
QImage makeImage(int w, int h, Content content, QImage::Format format)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QRandomGenerator random(w * 31 + h);
    // Decides whether pixels get varied alpha or stay fully opaque.
    const bool alpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    switch (content) {
    case Noise:
        // For opaque formats the top byte is forced to 0xff; with alpha, the random top byte gives
        // varied alpha.
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = random.generate() | (alpha ? 0 : 0xff000000);
        }
        break;
    case Flat:
        image.fill(alpha ? qRgba(40, 90, 200, 128) : qRgb(240, 240, 240));
        break;
    case Text: {
        image.fill(alpha ? Qt::transparent : Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::darkBlue);
        // Draws a line every 14 pixels, so a 200-pixel-high image gets 15 lines (y = 0 to 196).
        for (int y = 0; y < h; y += 14)
            painter.drawText(2, y + 12,
                             QStringLiteral("if (rows > 0) return encode(image, %1);").arg(y));
        break;
    }
    case Photo:
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // n lies in -4..4 and adds slight noise to the gradients. qMax(1, w) guards the
                // division, and qBound keeps each channel within 0..255.
                const int n = int(random.bounded(9)) - 4;
                line[x] = qRgba(qBound(0, x * 255 / qMax(1, w) + n, 255),
                                qBound(0, y * 255 / qMax(1, h) + n, 255),
                                qBound(0, (x + y) % 256 + n, 255), alpha ? (x * 3 + y) % 256 : 255);
            }
        }
        break;
    }
    return image.convertToFormat(format);
}

// What a decoder must see: the image as straight (not premultiplied) ARGB.
QImage expected(const QImage &image)
{
    // Images without alpha go through RGB32, which forces alpha to 0xff; images with alpha go
    // through ARGB32, which also unpremultiplies premultiplied input.
    return image
        .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        .convertToFormat(QImage::Format_ARGB32);
}

// Returns a null QImage on any libpng failure. hasAlpha is set from the file's own format before
// the output format is switched to ARGB32 memory order.
QImage readWithLibpng(const QByteArray &png, bool *hasAlpha)
{
    png_image decoder = {};
    decoder.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&decoder, png.constData(), size_t(png.size())))
        return QImage();
    *hasAlpha = decoder.format & PNG_FORMAT_FLAG_ALPHA;
    decoder.format = PNG_FORMAT_BGRA; // the memory order of ARGB32 on little-endian machines
    // On big-endian machines ARGB32 is stored in A, R, G, B byte order.
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        decoder.format = PNG_FORMAT_ARGB;
    QImage image(int(decoder.width), int(decoder.height), QImage::Format_ARGB32);
    // The QImage's bytesPerLine is passed as the row stride.
    if (!png_image_finish_read(&decoder, nullptr, image.bits(), int(image.bytesPerLine()), nullptr))
        return QImage();
    return image;
}

// Walks the chunks: each checksum must hold, and the data chunks must form exactly one
// zlib stream holding height filtered rows. Returns the number of data chunks, -1 on error.
int checkStructure(const QByteArray &png, int width, int height, int channels)
{
    // Rejects anything that does not begin with the eight-byte PNG signature.
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return -1;
    QByteArray stream;
    int dataChunks = 0;
    qsizetype at = 8;
    QByteArray last;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes beyond
    // the data length; the CRC covers type and data.
    while (at + 12 <= png.size()) {
        const auto *p = reinterpret_cast<const uchar *>(png.constData() + at);
        const quint32 length = qFromBigEndian<quint32>(p);
        if (at + 12 + qsizetype(length) > png.size())
            return -1;
        const quint32 crc = qFromBigEndian<quint32>(p + 8 + length);
        if (crc32(0, p + 4, length + 4) != crc)
            return -1;
        last = QByteArray(reinterpret_cast<const char *>(p + 4), 4);
        if (last == "IDAT") {
            stream.append(reinterpret_cast<const char *>(p + 8), length);
            ++dataChunks;
        }
        at += 12 + length;
    }
    // Leftover bytes too short for a chunk, or a last chunk other than IEND, fail the walk.
    if (at != png.size() || last != "IEND")
        return -1;
    // Each row is one filter byte plus width*channels samples; 300x200 with alpha gives 200 * (1 +
    // 1200) = 240200 bytes.
    const qsizetype rawSize = qsizetype(height) * (1 + qsizetype(width) * channels);
    // The spare byte lets surplus output show as total_out greater than rawSize instead of being
    // cut off unnoticed.
    QByteArray raw(rawSize + 1, Qt::Uninitialized);
    z_stream z = {};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef *>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(raw.data());
    z.avail_out = uInt(raw.size());
    const int result = inflate(&z, Z_FINISH);
    // Passes only if the stream ended, all input was consumed and the output is exactly rawSize.
    const bool exact =
        result == Z_STREAM_END && z.avail_in == 0 && qsizetype(z.total_out) == rawSize;
    inflateEnd(&z);
    return exact ? dataChunks : -1;
}
} // namespace

class TestPngEncoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesPixelExact_data()
    {
        QTest::addColumn<QImage>("image");
        // strips is both the limit given to setMaxStrips and the expected IDAT count, capped at
        // the image height.
        QTest::addColumn<int>("strips");
        const QImage::Format opaque = QImage::Format_RGB32;
        const QImage::Format alpha = QImage::Format_ARGB32;
        QTest::newRow("noise") << makeImage(300, 200, Noise, opaque) << 1;
        QTest::newRow("flat") << makeImage(300, 200, Flat, opaque) << 1;
        QTest::newRow("text") << makeImage(300, 200, Text, opaque) << 1;
        QTest::newRow("photo") << makeImage(300, 200, Photo, opaque) << 1;
        QTest::newRow("noise alpha") << makeImage(300, 200, Noise, alpha) << 1;
        QTest::newRow("flat alpha") << makeImage(300, 200, Flat, alpha) << 1;
        QTest::newRow("text alpha") << makeImage(300, 200, Text, alpha) << 1;
        QTest::newRow("photo alpha") << makeImage(300, 200, Photo, alpha) << 1;
        QTest::newRow("1x1") << makeImage(1, 1, Noise, opaque) << 1;
        QTest::newRow("1x1 alpha") << makeImage(1, 1, Noise, alpha) << 1;
        QTest::newRow("1x5000") << makeImage(1, 5000, Photo, opaque) << 1;
        QTest::newRow("3841x7") << makeImage(3841, 7, Text, opaque) << 1;
        QTest::newRow("3841x7 alpha") << makeImage(3841, 7, Photo, alpha) << 1;
        QTest::newRow("premultiplied")
            << makeImage(64, 64, Photo, QImage::Format_ARGB32_Premultiplied) << 1;
        QTest::newRow("grayscale") << makeImage(50, 40, Photo, QImage::Format_Grayscale8) << 1;
        QTest::newRow("rgb888") << makeImage(50, 40, Noise, QImage::Format_RGB888) << 1;
        // Big enough to be split: strips are joined into one stream, including strips
        // that compress to stored blocks (noise).
        QTest::newRow("2 strips text") << makeImage(1024, 600, Text, opaque) << 2;
        // 601 rows do not divide evenly into 3 strips.
        QTest::newRow("3 strips photo alpha") << makeImage(1024, 601, Photo, alpha) << 3;
        QTest::newRow("2 strips noise") << makeImage(1024, 600, Noise, opaque) << 2;
        // With 2 rows and a limit of 8, the result must be qMin(8, 2) = 2 chunks.
        QTest::newRow("more strips than rows") << makeImage(600000, 2, Flat, opaque) << 8;
        // More strips than cores: the threads take them in turn.
        QTest::newRow("9 strips photo") << makeImage(1024, 700, Photo, opaque) << 9;
    }

    void decodesPixelExact()
    {
        QFETCH(QImage, image);
        QFETCH(int, strips);
        PngEncoder encoder;
        encoder.setMaxStrips(strips);
        const QByteArray png = encoder.encode(image);
        const bool alpha = image.hasAlphaChannel();
        // Grayscale and RGB888 input have no alpha, so they are checked as 3-channel RGB.
        const int chunks = checkStructure(png, image.width(), image.height(), alpha ? 4 : 3);
        QVERIFY(chunks > 0);
        QCOMPARE(chunks, qMin(strips, image.height()));

        const QImage fromQt = QImage::fromData(png, "PNG");
        QCOMPARE(fromQt.hasAlphaChannel(), alpha);
        QCOMPARE(fromQt.convertToFormat(QImage::Format_ARGB32), expected(image));

        // Starts at the opposite value, so the check fails if readWithLibpng never sets it.
        bool libpngAlpha = !alpha;
        const QImage fromLibpng = readWithLibpng(png, &libpngAlpha);
        QCOMPARE(libpngAlpha, alpha);
        QCOMPARE(fromLibpng, expected(image));
    }

    // Alternates large split images with a tiny one and alpha with opaque, then encodes again
    // after releaseMemory to show the encoder still works.
    void reusedEncoderFollowsSizeAndFormatChanges()
    {
        // Scratch memory from a bigger, split image must not leak into a smaller one.
        PngEncoder encoder;
        encoder.setMaxStrips(2);
        const QImage images[] = {makeImage(1024, 600, Noise, QImage::Format_ARGB32),
                                 makeImage(20, 10, Text, QImage::Format_RGB32),
                                 makeImage(1024, 600, Flat, QImage::Format_RGB32),
                                 makeImage(700, 800, Photo, QImage::Format_ARGB32)};
        for (const QImage &image : images)
            QCOMPARE(QImage::fromData(encoder.encode(image), "PNG")
                         .convertToFormat(QImage::Format_ARGB32),
                     expected(image));
        encoder.releaseMemory();
        QCOMPARE(QImage::fromData(encoder.encode(images[1]), "PNG")
                     .convertToFormat(QImage::Format_ARGB32),
                 expected(images[1]));
    }

    void keepsResolution()
    {
        QImage image = makeImage(10, 10, Flat, QImage::Format_RGB32);
        // The two densities differ, so swapped axes would fail the check.
        image.setDotsPerMeterX(7559);
        image.setDotsPerMeterY(3780);
        const QImage read = QImage::fromData(PngEncoder::encodeShared(image), "PNG");
        QCOMPARE(read.dotsPerMeterX(), 7559);
        QCOMPARE(read.dotsPerMeterY(), 3780);
    }

    // A null image must give an empty byte array, not a PNG.
    void nullImageGivesNoBytes() { QVERIFY(PngEncoder::encodeShared(QImage()).isEmpty()); }
};

QTEST_MAIN(TestPngEncoder)
#include "tst_pngencoder.moc"
