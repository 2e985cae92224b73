/*
 * Exercises SaveTask on the global thread pool. Each case builds a task from a chat id, an image,
 * a target file name, optional original bytes and a thumbnail box, then runs it through run(). It
 * checks what arrived on ready, written and thumbnailReady, and what ended up on disk. pattern()
 * gives a picture whose pixels all depend on their position, and readFile() gives the bytes of a
 * file. The cases cover encoding a capture, passing opened bytes through, thumbnail sizes, a null
 * image, failed copies under a file-size limit and an empty file name.
 */
#include "FileSizeLimit.h"
#include "app/MetaTypes.h"
#include "pipeline/SaveTask.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {
// Red comes from x, green from y and blue from x + y, each wrapped at 256, so any crop, scale or
// shift changes the image and a comparison catches it.
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return image;
}

QByteArray readFile(const QString &name)
{
    QFile file(name);
    // A missing file and an empty file both give an empty array, so the cases compare against
    // bytes that are not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// One temporary directory is shared by every case, so each case writes under its own name (a/b/c,
// copy.jpg, raw.bin, full/, plain-file) to keep them apart.
class TestSaveTask : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Runs the task on the pool and returns what it reported (empty when it reported
    // nothing), with what it reported as written and as the thumbnail; the spies are
    // direct, so every emission has arrived once the pool is done.
    QList<QVariant> run(SaveTask *task, QList<QVariant> *written = nullptr,
                        QList<QVariant> *thumbnail = nullptr)
    {
        // The spies are attached before start(), because the task may emit as soon as a pool
        // thread picks it up.
        QSignalSpy spy(task, &SaveTask::ready);
        QSignalSpy copies(task, &SaveTask::written);
        QSignalSpy thumbnails(task, &SaveTask::thumbnailReady);
        QThreadPool::globalInstance()->start(task);
        QThreadPool::globalInstance()->waitForDone();
        if (written)
            *written = copies.isEmpty() ? QList<QVariant>() : copies.first();
        if (thumbnail)
            *thumbnail = thumbnails.isEmpty() ? QList<QVariant>() : thumbnails.first();
        // Only the first emission of each signal is handed back.
        return spy.isEmpty() ? QList<QVariant>() : spy.first();
    }

private Q_SLOTS:
    // Runs once before any case, so spied arguments of types such as ChatId and Thumbnail can be
    // stored in QVariant and read back with value<>().
    void initTestCase() { registerMetaTypes(); }

    // No original bytes and a .png name, so the task encodes the image itself, and the folders
    // a/b/c do not exist yet.
    void captureIsEncodedAndCopied()
    {
        const QImage image = pattern(200, 100);
        const QString file = dir.filePath(QStringLiteral("a/b/c/shot.png"));
        const ChatId id = ChatId::objectId();
        QList<QVariant> written;
        // The 32x32 box also asks for a thumbnail, but this case looks only at ready and written.
        const auto args = run(new SaveTask(id, image, file, QByteArray(), QSize(32, 32)), &written);
        // ready carries three arguments: the id, the encoded body and, as the thumbnails case
        // shows, a Thumbnail that is still empty.
        QCOMPARE(args.size(), 3);
        // An empty third argument of written marks a successful copy; the full-disk case expects a
        // message there.
        QCOMPARE(written, (QList<QVariant>{QVariant::fromValue(id), file, QString()}));
        QCOMPARE(args[0].value<ChatId>(), id);
        const QByteArray body = args[1].toByteArray();
        QVERIFY(body.startsWith("\x89PNG"));
        // The comparison is made after conversion to RGB32, so the encode round trip must keep
        // every pixel.
        QCOMPARE(QImage::fromData(body).convertToFormat(QImage::Format_RGB32), image);
        // The missing folders were made and the copy holds the same bytes.
        QCOMPARE(readFile(file), body);
        // The pattern *.png* also matches names with more after .png, so no file of that kind may
        // be left at the top level, and a/b/c must hold only the final name.
        QVERIFY(QDir(dir.path())
                    .entryList(QStringList() << QStringLiteral("*.png*"), QDir::Files)
                    .isEmpty());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a/b/c"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("shot.png")});
    }

    // When original bytes are given, they are used as the body unchanged; JPEG is lossy, so
    // encoding again would give different bytes.
    void openedFileIsKeptByteForByte()
    {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoding into an in-memory buffer gives real JPEG bytes without touching the disk.
        pattern(40, 30).save(&buffer, "JPG");
        const QString file = dir.filePath(QStringLiteral("copy.jpg"));
        const auto args = run(
            new SaveTask(ChatId::objectId(), QImage::fromData(jpeg), file, jpeg, QSize(32, 32)));
        QCOMPARE(args[1].toByteArray(), jpeg);
        QCOMPARE(readFile(file), jpeg);
    }

    // Expected thumbnail sizes per box. Images that already fit keep their size, larger ones
    // shrink to fit while keeping their aspect ratio, and a box of (-1, -1) means no thumbnail.
    void thumbnails_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("thumbnail"); // invalid: none
        QTest::newRow("small kept") << QSize(20, 10) << QSize(32, 32) << QSize(20, 10);
        QTest::newRow("exactly 32") << QSize(32, 32) << QSize(32, 32) << QSize(32, 32);
        // 64x16 in a 32x32 box scales by 0.5, which gives 32x8.
        QTest::newRow("wide") << QSize(64, 16) << QSize(32, 32) << QSize(32, 8);
        // 10x100 in a 32x32 box scales by 0.32, which gives 3.2 by 32, expected as 3x32.
        QTest::newRow("tall") << QSize(10, 100) << QSize(32, 32) << QSize(3, 32);
        // A 20x10 image in an 8x8 box is expected back at 20x10, not shrunk.
        QTest::newRow("small in a smaller box") << QSize(20, 10) << QSize(8, 8) << QSize(20, 10);
        QTest::newRow("no thumbnail") << QSize(64, 16) << QSize(-1, -1) << QSize();
    }
    // The file name is empty, so nothing is written and only ready and thumbnailReady are
    // examined.
    void thumbnails()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, box);
        QFETCH(QSize, thumbnail);
        const QImage source = pattern(image.width(), image.height());
        const ChatId id = ChatId::objectId();
        QList<QVariant> thumbnailArgs;
        const auto args =
            run(new SaveTask(id, source, QString(), QByteArray(), box), nullptr, &thumbnailArgs);
        // The body goes out first, without a thumbnail: the upload need not wait for it.
        QVERIFY(args[2].value<Thumbnail>().image.isNull());
        // An invalid expected size stands for no thumbnail, and then thumbnailReady must not fire
        // at all.
        if (!thumbnail.isValid()) {
            QVERIFY(thumbnailArgs.isEmpty());
            return;
        }
        QCOMPARE(thumbnailArgs.size(), 2);
        QCOMPARE(thumbnailArgs[0].value<ChatId>(), id);
        const Thumbnail result = thumbnailArgs[1].value<Thumbnail>();
        QCOMPARE(result.image.size(), thumbnail);
        // The encoded thumbnail bytes must decode to the same size as the image carried with them.
        QCOMPARE(QImage::fromData(result.data).size(), thumbnail);
        // When no scaling was needed, the thumbnail must be the source pixels unchanged.
        if (thumbnail == image)
            QCOMPARE(result.image, source);
    }

    // A null image with bytes given: ready stays silent, yet the bytes still reach the file.
    void nullImageReportsNothingButWritesBody()
    {
        const QString file = dir.filePath(QStringLiteral("raw.bin"));
        QVERIFY(run(new SaveTask(ChatId::objectId(), QImage(), file, "bytes", QSize(32, 32)))
                    .isEmpty());
        QCOMPARE(readFile(file), QByteArray("bytes"));
    }

    // room is the byte limit on file size and size is the body length; -1 sets no limit, because
    // in that row the failure comes from the folder.
    void fullDiskLeavesNoPartialCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("size");
        // 64 KiB of room for a 512 KiB body, so the write fails part way through.
        QTest::newRow("disk fills up")
            << QStringLiteral("full/shot.png") << qint64(64 * 1024) << 512 * 1024;
        // Small enough to sit in a write buffer until the file is closed.
        QTest::newRow("disk fills up, small copy")
            << QStringLiteral("full/small.png") << qint64(100) << 2000;
        // plain-file is a regular file, so no folder of that name can be made and the copy cannot
        // even be opened.
        QTest::newRow("folder cannot be made")
            << QStringLiteral("plain-file/shot.png") << qint64(-1) << 512 * 1024;
    }
    void fullDiskLeavesNoPartialCopy()
    {
        QFETCH(QString, name);
        QFETCH(qint64, room);
        QFETCH(int, size);
        // The blocker is created in every row, so the "folder cannot be made" row finds a file
        // where its folder should be.
        QFile blocker(dir.filePath(QStringLiteral("plain-file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = dir.filePath(name);
        // For full/ this makes the folder, so only the write itself fails; for plain-file/ the
        // call fails, which that row needs.
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QByteArray body(size, 'x');
        const ChatId id = ChatId::objectId();
        QList<QVariant> written;
        {
            // A file-size limit makes the kernel refuse the rest of the write, as a full
            // disk does.
            FileSizeLimit limit(room);
            // A null image and a (-1, -1) box, so the body is the only output.
            run(new SaveTask(id, QImage(), file, body, QSize(-1, -1)), &written);
        }
        QCOMPARE(written.size(), 3);
        QCOMPARE(written[0].value<ChatId>(), id);
        QVERIFY2(!written[2].toString().isEmpty(), "the failed copy is reported");
        // The target must not exist, and any folder that was made must hold no file at all, hidden
        // ones included; the check is skipped when the folder could not be made.
        QVERIFY(!QFile::exists(file));
        const QFileInfo folder(QFileInfo(file).absolutePath());
        if (folder.isDir())
            QCOMPARE(QDir(folder.filePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An empty file name means no copy, yet ready still reports the encoded image.
    void emptyNameWritesNothing()
    {
        // Everything in the temporary directory, including files from earlier cases, is listed
        // before the run and compared after it.
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY(!run(new SaveTask(ChatId::objectId(), pattern(5, 5), QString(), QByteArray(),
                                  QSize(32, 32)))
                     .isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

QTEST_GUILESS_MAIN(TestSaveTask)
#include "tst_savetask.moc"
