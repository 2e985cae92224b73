#include "pipeline/PngEncoder.h"

#include "util/DeflateTail.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtEndian>

#include <libdeflate.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <new>
#include <thread>

namespace {
// A buffer that keeps its memory (and its pages, once touched) when reused at the same
// or a smaller size.
class Scratch
{
public:
    uint8_t *reserve(size_t size)
    {
        if (size > capacity) {
            memory.reset();
            memory.reset(new (std::nothrow) uint8_t[size]);
            capacity = memory ? size : 0;
        }
        return memory.get();
    }
    uint8_t *data() const { return memory.get(); }

private:
    std::unique_ptr<uint8_t[]> memory;
    size_t capacity = 0;
};

// Screen content compresses best with the "sub" filter on every row: long runs of one
// colour become runs of zeros, and text keeps its exact repeats.
template<bool Alpha> void filterRow(const QRgb *pixels, int width, uint8_t *out)
{
    *out++ = 1; // filter type: sub
    QRgb previous = 0;
    for (int x = 0; x < width; ++x) {
        const QRgb p = pixels[x];
        out[0] = uint8_t(qRed(p) - qRed(previous));
        out[1] = uint8_t(qGreen(p) - qGreen(previous));
        out[2] = uint8_t(qBlue(p) - qBlue(previous));
        if constexpr (Alpha)
            out[3] = uint8_t(qAlpha(p) - qAlpha(previous));
        out += Alpha ? 4 : 3;
        previous = p;
    }
}

void putChunkHeader(uint8_t *out, quint32 length, const char *type)
{
    qToBigEndian(length, out);
    std::memcpy(out + 4, type, 4);
}

// Writes a chunk around payload that already stands at out + 8; returns the bytes used.
size_t sealChunk(uint8_t *out, size_t length, const char *type)
{
    putChunkHeader(out, quint32(length), type);
    const uLong crc = crc32(crc32(0L, nullptr, 0), out + 4, uInt(length + 4));
    qToBigEndian(quint32(crc), out + 8 + length);
    return length + 12;
}

constexpr int MaxStrips = 64;

QMutex sharedLock;
// Lives as long as the process; only its scratch memory is ever released.
PngEncoder *sharedEncoder = nullptr;
} // namespace

struct PngEncoder::Strip
{
    Scratch filtered;
    Scratch compressed;
    int firstRow = 0;
    int rows = 0;
    size_t size = 0; // bytes of compressed data
    uLong adler = 1;
};

void PngEncoder::FreeCompressor::operator()(libdeflate_compressor *compressor) const
{
    libdeflate_free_compressor(compressor);
}

PngEncoder::PngEncoder(int level) : level(level) {}

PngEncoder::~PngEncoder() = default;

void PngEncoder::setMaxStrips(int strips)
{
    maxStrips = strips;
}

void PngEncoder::releaseMemory()
{
    strips.clear();
    compressors.clear();
}

bool PngEncoder::compressStrip(Strip &strip, const QImage &image, bool last,
                               libdeflate_compressor *compressor)
{
    const bool alpha = image.format() == QImage::Format_ARGB32;
    const size_t rowBytes = 1 + size_t(image.width()) * (alpha ? 4 : 3);
    const size_t rawSize = rowBytes * size_t(strip.rows);
    uint8_t *raw = strip.filtered.reserve(rawSize);
    if (!raw || !compressor)
        return false;
    for (int y = 0; y < strip.rows; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(strip.firstRow + y));
        if (alpha)
            filterRow<true>(line, image.width(), raw + size_t(y) * rowBytes);
        else
            filterRow<false>(line, image.width(), raw + size_t(y) * rowBytes);
    }
    strip.adler = libdeflate_adler32(1, raw, rawSize);
    // Room for the empty stored block that lets the next strip follow.
    const size_t bound = libdeflate_deflate_compress_bound(compressor, rawSize) + 8;
    uint8_t *out = strip.compressed.reserve(bound);
    if (!out)
        return false;
    strip.size = libdeflate_deflate_compress(compressor, raw, rawSize, out, bound - 8);
    if (strip.size && !last)
        strip.size = DeflateTail::makeJoinable(out, strip.size);
    return strip.size != 0;
}

QByteArray PngEncoder::encode(const QImage &source)
{
    if (source.isNull())
        return QByteArray();
    const bool alpha = source.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage image = source.format() == format ? source : source.convertToFormat(format);
    if (image.isNull())
        return QByteArray();
    const int width = image.width();
    const int height = image.height();

    const int cores = qMax(1, QThread::idealThreadCount());
    int count = 1;
    if (qint64(width) * height >= ParallelPixels) {
        // Parts of a screen differ widely in cost (a photo against flat panels): several
        // strips per core, taken in turn, keep every core busy to the end.
        const int wanted = maxStrips > 0 ? maxStrips : (cores > 1 ? cores * StripsPerCore : 1);
        count = qBound(1, wanted, qMin(height, MaxStrips));
    }
    const int workers = qMin(count, cores);
    while (int(strips.size()) < count)
        strips.push_back(std::make_unique<Strip>());
    for (int i = 0; i < count; ++i) {
        strips[i]->firstRow = int(qint64(height) * i / count);
        strips[i]->rows = int(qint64(height) * (i + 1) / count) - strips[i]->firstRow;
    }
    while (int(compressors.size()) < workers) {
        compressors.emplace_back(libdeflate_alloc_compressor(level));
        if (!compressors.back())
            return QByteArray();
    }

    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    const auto work = [&](libdeflate_compressor *compressor) {
        for (int i = next++; i < count && ok; i = next++)
            if (!compressStrip(*strips[i], image, i == count - 1, compressor))
                ok = false;
    };
    {
        std::vector<std::thread> helpers;
        for (int w = 1; w < workers; ++w)
            helpers.emplace_back(work, compressors[w].get());
        work(compressors[0].get());
        for (std::thread &helper : helpers)
            helper.join();
    }
    if (!ok)
        return QByteArray();

    uLong adler = strips[0]->adler;
    size_t payload = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            const size_t rowBytes = 1 + size_t(width) * (alpha ? 4 : 3);
            adler = adler32_combine(adler, strips[i]->adler, z_off_t(rowBytes * strips[i]->rows));
        }
        payload += strips[i]->size;
    }

    // Signature, header, resolution, one data chunk per strip (split further where a chunk
    // would pass the format's length limit), end.
    constexpr size_t ChunkLimit = size_t(1) << 30;
    size_t chunks = 0;
    for (int i = 0; i < count; ++i)
        chunks += strips[i]->size / ChunkLimit + 1;
    const bool resolution = image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0;
    const size_t total = 8 + 25 + (resolution ? 21 : 0) + chunks * 12 + 2 + payload + 4 + 12;
    QByteArray png(qsizetype(total), Qt::Uninitialized);
    if (png.size() != qsizetype(total))
        return QByteArray();
    auto *out = reinterpret_cast<uint8_t *>(png.data());
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::memcpy(out, signature, 8);
    out += 8;

    uint8_t *header = out + 8;
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;             // bits per channel
    header[9] = alpha ? 6 : 2; // RGBA or RGB
    header[10] = 0;            // deflate
    header[11] = 0;            // adaptive filtering
    header[12] = 0;            // not interlaced
    out += sealChunk(out, 13, "IHDR");

    if (resolution) {
        qToBigEndian(quint32(image.dotsPerMeterX()), out + 8);
        qToBigEndian(quint32(image.dotsPerMeterY()), out + 12);
        out[16] = 1; // per metre
        out += sealChunk(out, 9, "pHYs");
    }

    for (int i = 0; i < count; ++i) {
        const uint8_t *data = strips[i]->compressed.data();
        size_t left = strips[i]->size;
        bool first = i == 0;
        do {
            const size_t piece = qMin(left, ChunkLimit);
            uint8_t *body = out + 8;
            size_t length = 0;
            if (first) {
                // zlib header: 32 KiB window, default level; the check bits make it a
                // multiple of 31.
                body[length++] = 0x78;
                body[length++] = 0x9c;
                first = false;
            }
            std::memcpy(body + length, data, piece);
            length += piece;
            data += piece;
            left -= piece;
            if (i == count - 1 && left == 0) {
                qToBigEndian(quint32(adler), body + length);
                length += 4;
            }
            out += sealChunk(out, length, "IDAT");
        } while (left > 0);
    }
    out += sealChunk(out, 0, "IEND");
    png.truncate(qsizetype(out - reinterpret_cast<uint8_t *>(png.data())));
    return png;
}

QByteArray PngEncoder::encodeShared(const QImage &image)
{
    QMutexLocker locker(&sharedLock);
    if (!sharedEncoder)
        sharedEncoder = new PngEncoder;
    return sharedEncoder->encode(image);
}

void PngEncoder::releaseSharedMemory()
{
    QMutexLocker locker(&sharedLock);
    if (sharedEncoder)
        sharedEncoder->releaseMemory();
}
