/*
 * Qt Test cases for DeflateTail, which edits the end of a raw deflate stream so that further
 * streams can be appended to it. The pieces come from zlib and libdeflate at several levels and
 * strategies, so stored, fixed and dynamic blocks all occur. The first two compressed pieces are
 * passed through makeJoinable, the pieces are concatenated, and zlib must inflate the result as a
 * single stream equal to the whole input. locate is checked for where it places the final block
 * and the stream's end, and for refusing streams that are empty, cut short or badly formed.
 */
#include "util/DeflateTail.h"

#include <QRandomGenerator>
#include <QTest>

#include <libdeflate.h>
#include <zlib.h>

namespace {
// Text-like bytes with repeats (dynamic blocks) and a stretch of noise (stored blocks).
QByteArray mixedData(int size)
{
    // A fixed seed makes the data the same on every run, so the block layout is reproducible.
    QByteArray data;
    QRandomGenerator random(7);
    while (data.size() < size) {
        data += "void PngEncoder::encode(const QImage &image) { return rows[" +
                QByteArray::number(random.bounded(1000)) + "]; }\n";
        // About one line in twenty is followed by 3000 random bytes, which compress poorly and can
        // lead to stored blocks.
        if (random.bounded(20) == 0)
            for (int i = 0; i < 3000; ++i)
                data += char(random.bounded(256));
    }
    // The last line usually overshoots, so the data is cut to the exact size asked for.
    data.truncate(size);
    return data;
}

QByteArray zlibRaw(const QByteArray &data, int level, int strategy)
{
    z_stream stream = {};
    // A negative window size of 15 selects raw deflate, without the zlib header and checksum;
    // level 0 gives only stored blocks and Z_FIXED only fixed-Huffman blocks.
    deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy);
    // With an output buffer of at least deflateBound bytes a single deflate call with Z_FINISH
    // completes the stream; 16 more bytes are added as slack.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 16, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // total_out is the compressed length, so the unused rest of the buffer is dropped.
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray libdeflateRaw(const QByteArray &data, int level)
{
    // libdeflate levels run from 1, fastest, to 12, the strongest used here.
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    QByteArray out(int(libdeflate_deflate_compress_bound(compressor, size_t(data.size()))),
                   Qt::Uninitialized);
    // The buffer is as large as the compressor's bound, so the compression fits; the call returns
    // the number of bytes written.
    out.truncate(int(libdeflate_deflate_compress(compressor, data.data(), size_t(data.size()),
                                                 out.data(), size_t(out.size()))));
    libdeflate_free_compressor(compressor);
    return out;
}

// Inflates a raw stream; a null array when the stream is bad or does not end with the input.
QByteArray inflateRaw(const QByteArray &stream, int expectedSize)
{
    z_stream z = {};
    inflateInit2(&z, -15);
    // One byte more than expected, so a stream that inflates to more data than the input cannot
    // end in the buffer and fails the completeness check.
    QByteArray out(expectedSize + 1, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.data()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    // The stream must reach its end and use up all input; bytes left after the final block, or a
    // stream that stops early, give a null result.
    const bool complete = result == Z_STREAM_END && z.avail_in == 0;
    out.truncate(int(z.total_out));
    inflateEnd(&z);
    return complete ? out : QByteArray();
}

using Compress = QByteArray (*)(const QByteArray &);
} // namespace

// Registers the function-pointer type so it can be a column of test data.
Q_DECLARE_METATYPE(Compress)

class TestDeflateTail : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void piecesJoinIntoOneStream_data()
    {
        QTest::addColumn<Compress>("compress");
        QTest::addColumn<int>("pieceSize");
        // 70000 bytes exceeds what one stored block can hold, 65535, so each piece spans several
        // stored blocks.
        QTest::newRow("stored") << Compress([](const QByteArray &d) {
            return zlibRaw(d, 0, Z_DEFAULT_STRATEGY);
        }) << 70000;
        QTest::newRow("fixed") << Compress([](const QByteArray &d) {
            return zlibRaw(d, 6, Z_FIXED);
        }) << 5000;
        QTest::newRow("dynamic") << Compress([](const QByteArray &d) {
            return zlibRaw(d, 6, Z_DEFAULT_STRATEGY);
        }) << 200000;
        // Empty pieces must join as well.
        QTest::newRow("empty") << Compress([](const QByteArray &d) {
            return zlibRaw(d, 6, Z_DEFAULT_STRATEGY);
        }) << 0;
        QTest::newRow("one byte") << Compress([](const QByteArray &d) {
            return libdeflateRaw(d, 6);
        }) << 1;
        QTest::newRow("libdeflate fast")
            << Compress([](const QByteArray &d) { return libdeflateRaw(d, 1); }) << 300000;
        QTest::newRow("libdeflate default")
            << Compress([](const QByteArray &d) { return libdeflateRaw(d, 6); }) << 700000;
        QTest::newRow("libdeflate best")
            << Compress([](const QByteArray &d) { return libdeflateRaw(d, 12); }) << 100000;
    }

    void piecesJoinIntoOneStream()
    {
        QFETCH(Compress, compress);
        QFETCH(int, pieceSize);
        // Three pieces of equal size, compressed independently.
        const QByteArray data = mixedData(pieceSize * 3);
        QByteArray joined;
        for (int i = 0; i < 3; ++i) {
            QByteArray piece = compress(data.mid(i * pieceSize, pieceSize));
            // Only the first two are patched; the third keeps its final block and ends the joined
            // stream.
            if (i < 2) {
                const int size = int(piece.size());
                // makeJoinable is given 5 spare bytes past the compressed data to write into.
                piece.resize(size + 5);
                const size_t joinable = DeflateTail::makeJoinable(
                    reinterpret_cast<uint8_t *>(piece.data()), size_t(size));
                QVERIFY(joinable > 0);
                // The return value is the new length; zero means the stream could not be made
                // joinable.
                piece.truncate(int(joinable));
            }
            joined += piece;
        }
        // The joined bytes must inflate as one stream to exactly the original data.
        QCOMPARE(inflateRaw(joined, int(data.size())), data);
    }

    void locatesTheLastBlock()
    {
        // Several blocks: the last one starts well after the first byte and ends in the
        // last byte of the stream.
        const QByteArray stream = libdeflateRaw(mixedData(2000000), 6);
        // finalBlockBit and endBit are bit offsets from the start of the stream.
        DeflateTail::Position position;
        QVERIFY(DeflateTail::locate(reinterpret_cast<const uint8_t *>(stream.data()),
                                    size_t(stream.size()), &position));
        // The final block starts after the first byte, so the stream has more than one block.
        QVERIFY(position.finalBlockBit > 8);
        // The stream ends inside its last byte: more than (size - 1) * 8 bits and at most size *
        // 8.
        QVERIFY(position.endBit > size_t(stream.size() - 1) * 8);
        QVERIFY(position.endBit <= size_t(stream.size()) * 8);
        // Deflate packs bits from the least significant bit of each byte, so this tests the
        // final-block flag at that offset, which must be set.
        QVERIFY(stream[qsizetype(position.finalBlockBit / 8)] &
                (1 << (position.finalBlockBit % 8)));
    }

    void rejectsBrokenStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        // A valid stream of several blocks, used only to make a truncated one.
        const QByteArray good = libdeflateRaw(mixedData(50000), 6);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << good.left(good.size() / 2);
        // The remaining rows are short hand-written streams whose fault the row name gives.
        QTest::newRow("reserved block type") << QByteArray("\x07\x00", 2);
        QTest::newRow("stored length mismatch") << QByteArray("\x01\x05\x00\x00\x00hello", 10);
        QTest::newRow("stored block past the end") << QByteArray("\x01\x05\x00\xfa\xffhel", 8);
    }

    void rejectsBrokenStreams()
    {
        QFETCH(QByteArray, stream);
        DeflateTail::Position position;
        // Every row must make locate return false.
        QVERIFY(!DeflateTail::locate(reinterpret_cast<const uint8_t *>(stream.constData()),
                                     size_t(stream.size()), &position));
    }
};

// No widgets are involved, so no QApplication is created.
QTEST_GUILESS_MAIN(TestDeflateTail)
#include "tst_deflatetail.moc"
