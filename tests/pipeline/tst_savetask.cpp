#include "app/MetaTypes.h"
#include "pipeline/SaveTask.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {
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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestSaveTask : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Runs the task on the pool and returns what it reported (empty when it reported nothing).
    QList<QVariant> run(SaveTask *task)
    {
        QSignalSpy spy(task, &SaveTask::ready);
        QThreadPool::globalInstance()->start(task);
        QThreadPool::globalInstance()->waitForDone();
        if (spy.isEmpty())
            QTest::qWait(20); // a queued emission would show up now
        return spy.isEmpty() ? QList<QVariant>() : spy.first();
    }

private Q_SLOTS:
    void initTestCase() { registerMetaTypes(); }

    void captureIsEncodedAndCopied()
    {
        const QImage image = pattern(200, 100);
        const QString file = dir.filePath(QStringLiteral("a/b/c/shot.png"));
        const ChatId id = ChatId::objectId();
        const auto args = run(new SaveTask(id, image, file, QByteArray(), QSize(32, 32)));
        QCOMPARE(args.size(), 3);
        QCOMPARE(args[0].value<ChatId>(), id);
        const QByteArray body = args[1].toByteArray();
        QVERIFY(body.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(body).convertToFormat(QImage::Format_RGB32), image);
        // The missing folders were made and the copy holds the same bytes.
        QCOMPARE(readFile(file), body);
        QVERIFY(QDir(dir.path())
                    .entryList(QStringList() << QStringLiteral("*.png*"), QDir::Files)
                    .isEmpty());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a/b/c"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("shot.png")});
    }

    void openedFileIsKeptByteForByte()
    {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        pattern(40, 30).save(&buffer, "JPG");
        const QString file = dir.filePath(QStringLiteral("copy.jpg"));
        const auto args = run(
            new SaveTask(ChatId::objectId(), QImage::fromData(jpeg), file, jpeg, QSize(32, 32)));
        QCOMPARE(args[1].toByteArray(), jpeg);
        QCOMPARE(readFile(file), jpeg);
    }

    void thumbnails_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("thumbnail"); // invalid: none
        QTest::newRow("small kept") << QSize(20, 10) << QSize(32, 32) << QSize(20, 10);
        QTest::newRow("exactly 32") << QSize(32, 32) << QSize(32, 32) << QSize(32, 32);
        QTest::newRow("wide") << QSize(64, 16) << QSize(32, 32) << QSize(32, 8);
        QTest::newRow("tall") << QSize(10, 100) << QSize(32, 32) << QSize(3, 32);
        QTest::newRow("small in a smaller box") << QSize(20, 10) << QSize(8, 8) << QSize(20, 10);
        QTest::newRow("no thumbnail") << QSize(64, 16) << QSize(-1, -1) << QSize();
    }
    void thumbnails()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, box);
        QFETCH(QSize, thumbnail);
        const QImage source = pattern(image.width(), image.height());
        const auto args =
            run(new SaveTask(ChatId::objectId(), source, QString(), QByteArray(), box));
        const Thumbnail result = args[2].value<Thumbnail>();
        if (!thumbnail.isValid()) {
            QVERIFY(result.image.isNull());
            QVERIFY(result.data.isEmpty());
            return;
        }
        QCOMPARE(result.image.size(), thumbnail);
        QCOMPARE(QImage::fromData(result.data).size(), thumbnail);
        if (thumbnail == image)
            QCOMPARE(result.image, source);
    }

    void nullImageReportsNothingButWritesBody()
    {
        const QString file = dir.filePath(QStringLiteral("raw.bin"));
        QVERIFY(run(new SaveTask(ChatId::objectId(), QImage(), file, "bytes", QSize(32, 32)))
                    .isEmpty());
        QCOMPARE(readFile(file), QByteArray("bytes"));
    }

    void emptyNameWritesNothing()
    {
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
