#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>
#include <vector>

struct libdeflate_compressor;

// Writes 8-bit RGB or RGBA PNG files quickly: one filter suited to screen content,
// DEFLATE at a moderate level, big images compressed in horizontal strips on several
// threads and joined into one stream. Scratch memory is kept between images of the same
// size until released. Not thread-safe; use one encoder per thread or the shared one.
class PngEncoder
{
public:
    static constexpr int DefaultLevel = 6;
    // Below this many pixels one thread compresses the whole image.
    static constexpr qint64 ParallelPixels = 512 * 1024;
    // Above it, the image is cut into this many strips per core.
    static constexpr int StripsPerCore = 4;

    explicit PngEncoder(int level = DefaultLevel);
    ~PngEncoder();
    PngEncoder(const PngEncoder &) = delete;
    PngEncoder &operator=(const PngEncoder &) = delete;

    // Empty for a null image or when memory runs out.
    QByteArray encode(const QImage &image);

    // How many strips a big image is split into (1 keeps it on one thread); 0 picks a
    // number for the processor count. At most one thread per core works on them.
    void setMaxStrips(int strips);
    // Frees the scratch memory; the next image allocates it again.
    void releaseMemory();

    // One encoder for the whole program, used by one caller at a time: an image already
    // keeps every core busy, and the scratch memory exists once.
    static QByteArray encodeShared(const QImage &image);
    static void releaseSharedMemory();

private:
    struct Strip;
    struct FreeCompressor
    {
        void operator()(libdeflate_compressor *compressor) const;
    };

    bool compressStrip(Strip &strip, const QImage &image, bool last,
                       libdeflate_compressor *compressor);

    int level;
    int maxStrips = 0;
    std::vector<std::unique_ptr<Strip>> strips;
    // One per thread at work.
    std::vector<std::unique_ptr<libdeflate_compressor, FreeCompressor>> compressors;
};
