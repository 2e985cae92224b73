/*
 * Tests RecentModel over a fresh ShareHistoryDB in a temporary directory, with
 * QAbstractItemModelTester checking the model's consistency throughout. The helpers build
 * solid-colour images, PNG bytes, an ImageItem, and successful or failed UploadResults. writeRow
 * stores a finished-upload row the way the core does. The tests cover loading the newest rows,
 * with thumbnails decoded by a task that taskCreated hands to the global thread pool. They also
 * cover a running upload from add through setProgress to finish, failure states and tooltips,
 * hiding rows together with their history rows, when thumbnails are freed, and the relativeTime
 * wording thresholds.
 */
#include "app/ImageItem.h"
#include "history/RecentItem.h"
#include "history/RecentModel.h"
#include "history/ShareHistoryDB.h"
#include "pipeline/UploadResult.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {
// Millisecond units, used by relativeTime_data to write ages such as 45 * Second.
const qint64 Second = 1000;
const qint64 Minute = 60 * Second;
const qint64 Hour = 60 * Minute;
const qint64 Day = 24 * Hour;

// A 32x32 ARGB32 image of one colour; decorations are compared with it pixel for pixel after being
// converted to the same format.
QImage solid(QColor color)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The PNG encoding of solid(color), in the byte form that db->add takes as a thumbnail.
QByteArray png(QColor color)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    solid(color).save(&buffer, "PNG");
    return bytes;
}

// The ImageItem has a 640x480 image, a 4321-byte body and a blue thumbnail; uploadRunsAndFinishes
// expects a newly added row to take its dimensions, size and decoration from these.
QSharedPointer<ImageItem> imageItem()
{
    auto item = QSharedPointer<ImageItem>::create(0, QImage(640, 480, QImage::Format_RGB32));
    item->body = QByteArray(4321, 'x');
    item->thumbnail = solid(Qt::blue);
    return item;
}

// A status-200 result with exactly one image; its 64x48 size, 2048 bytes and "del" deletehash are
// the values finish is expected to copy into the row.
UploadResult success(const ChatId &id, const QUrl &link, const QString &provider = "imgur")
{
    UploadResult r;
    r.id = id;
    r.status = 200;
    r.provider = provider;
    UploadImage image;
    image.width = 64;
    image.height = 48;
    image.size = 2048;
    image.deletehash = QStringLiteral("del");
    image.link = link;
    r.images.append(image);
    return r;
}

// A result with no images, carrying only the status and the error text; failedUploads checks the
// row state derived from these.
UploadResult failure(const ChatId &id, int status, const QString &errorText)
{
    UploadResult r;
    r.id = id;
    r.status = status;
    r.errorText = errorText;
    return r;
}
} // namespace

class TestRecentModel : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ShareHistoryDB *db = nullptr;
    RecentModel *model = nullptr;

    // Each index's internal pointer is the RecentItem itself, so fields that data() does not
    // expose, such as id, state and udate, can be read directly.
    RecentItem *record(int row) const
    {
        return static_cast<RecentItem *>(model->index(row, 0).internalPointer());
    }
    // Column 0's decoration, converted to ARGB32 so that it compares equal with solid() and with
    // the placeholder.
    QImage decoration(int row) const
    {
        return model->data(model->index(row, 0), Qt::DecorationRole)
            .value<QPixmap>()
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
    // The tooltip of column 1, the text column.
    QString tooltip(int row) const
    {
        return model->data(model->index(row, 1), Qt::ToolTipRole).toString();
    }
    // The ids that db->recent() returns, which is what a restart would load; hide tests use it to
    // see whether history rows survive.
    QList<qint64> storedIds() const
    {
        QList<qint64> ids;
        for (const RecentItem &row : db->recent())
            ids.append(row.id);
        return ids;
    }
    // A history row as the core writes it for a finished upload.
    QList<qint64> writeRow(const QUrl &link, const QByteArray &thumbnail = {})
    {
        // The result has a null ChatId; the first id of the returned list is the one the tests
        // match against record ids.
        return db->add(success(ChatId(), link), 1, QString(), thumbnail);
    }

private Q_SLOTS:
    // Registering the type lets QSignalSpy record taskCreated, whose argument is a QRunnable
    // pointer.
    void initTestCase() { qRegisterMetaType<QRunnable *>(); }
    // Removing the file first gives every test an empty history; open must return 0 for the test
    // to go on.
    void init()
    {
        QFile::remove(dir.filePath(QStringLiteral("history.db")));
        db = new ShareHistoryDB;
        QCOMPARE(db->open(dir.filePath(QStringLiteral("history.db"))), 0);
        model = new RecentModel(db);
        // The tester is parented to the model, so deleting the model in cleanup deletes the tester
        // too.
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model);
        // As the core does: the thumbnail task runs on the global pool.
        connect(model, &RecentModel::taskCreated, this,
                [](QRunnable *task) { QThreadPool::globalInstance()->start(task); });
    }
    void cleanup()
    {
        // Thumbnail tasks may still be running on the pool; waiting first keeps them from reaching
        // a model or database that has already been deleted.
        QThreadPool::globalInstance()->waitForDone();
        delete model;
        delete db;
    }

    // 1200 rows are written, and the model keeps the 1000 newest, newest first: row 0 is ids[1199]
    // and row 999 is ids[200]. The decoration is the camera placeholder until the pool task
    // delivers the decoded thumbnails.
    void loadShowsNewestThousandAndReadsThumbnailsOnThePool()
    {
        // The pool thread must not borrow the GUI thread's connection.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("database|QSql")));
        QList<qint64> ids;
        // All 1200 inserts run inside one transaction on the database's own named connection.
        QSqlDatabase::database(db->connectionName()).transaction();
        for (int i = 0; i < 1200; ++i)
            ids += writeRow(QUrl(QStringLiteral("https://i.example.test/%1").arg(i)),
                            i % 100 == 50 ? QByteArray("not a png") : png(Qt::red));
        QSqlDatabase::database(db->connectionName()).commit();

        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        model->load();
        QCOMPARE(model->rowCount(), 1000);
        QCOMPARE(record(0)->id, ids.last());
        // 1199 - 999 = 200, so the oldest loaded row is the 201st one written.
        QCOMPARE(record(999)->id, ids[200]);
        // Rows loaded from history are finished uploads, so their state is 100.
        QCOMPARE(record(999)->state, 100);
        const QImage placeholder = QPixmap(QStringLiteral(":/images/camera.svg"))
                                       .toImage()
                                       .convertToFormat(QImage::Format_ARGB32);
        // Right after load, before any thumbnail has arrived, row 0 shows the placeholder.
        QCOMPARE(decoration(0), placeholder);

        // A row hidden before the thumbnails arrive is skipped by them.
        model->remove(model->index(1, 0));
        // The decoded thumbnails reach the model as dataChanged; this polls until they do.
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(model->rowCount(), 999);
        // Both ends of the id range are covered by the one query.
        QCOMPARE(decoration(0), solid(Qt::red));
        QCOMPARE(decoration(998), solid(Qt::red));
        // Removing row 1 moved the oldest loaded row up from 999 to 998.
        QCOMPARE(record(998)->id, ids[200]);
        const int undecodable = 1199 - 250 - 1; // newest first, one row hidden above it
        QCOMPARE(record(undecodable)->id, ids[250]);
        // A thumbnail that fails to decode leaves the placeholder in place, and the rows around it
        // are unaffected.
        QCOMPARE(decoration(undecodable), placeholder);
    }

    // Even with no history, load creates one task. After the pool finishes and a short wait, there
    // are still no rows and no dataChanged.
    void emptyHistoryGivesNoRowsAndNoThumbnails()
    {
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy tasks(model, &RecentModel::taskCreated);
        model->load();
        QCOMPARE(tasks.size(), 1);
        QThreadPool::globalInstance()->waitForDone();
        // The wait lets a queued result from the task be delivered before the checks below.
        QTest::qWait(20);
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(changed.isEmpty());
    }

    // Follows one upload: add puts it on top with state 0 and udate 0, setProgress raises state,
    // and finish fills it from the result and the written history ids.
    void uploadRunsAndFinishes()
    {
        const QList<qint64> older = writeRow(QUrl(QStringLiteral("https://i.example.test/old")));
        model->load();
        const auto item = imageItem();
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        // The new upload goes in at row 0 with one rowsInserted, and the loaded row moves down to
        // row 1.
        model->add(item);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(record(1)->id, older.first());
        RecentItem *row = record(0);
        QCOMPARE(row->state, 0);
        QCOMPARE(row->udate, qint64(0));
        // cdate is the item's own date, and the size is its body length, 4321.
        QCOMPARE(row->cdate, item->date);
        QCOMPARE(QSize(row->width, row->height), QSize(640, 480));
        QCOMPARE(row->size, qint64(4321));
        QCOMPARE(decoration(0), solid(Qt::blue));

        // Progress for an id with no pending row is ignored, so there is only one dataChanged, and
        // it starts at column 1 of row 0.
        model->setProgress(item->id, 40);
        model->setProgress(ChatId::objectId(), 70); // not ours
        QCOMPARE(row->state, 40);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model->index(0, 1));

        const QUrl link(QStringLiteral("https://i.example.test/new.png"));
        const QList<qint64> written = writeRow(link);
        // After finish the row takes the written row's id, a nonzero udate, state 100, and the
        // link, provider, deletehash, dimensions and size of the result's first image.
        model->finish(success(item->id, link), written);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(row->id, written.first());
        QVERIFY(row->udate > 0);
        QCOMPARE(row->state, 100);
        QCOMPARE(row->link, link);
        QCOMPARE(row->provider, QStringLiteral("imgur"));
        QCOMPARE(row->deletehash, QStringLiteral("del"));
        QCOMPARE(QSize(row->width, row->height), QSize(64, 48));
        QCOMPARE(row->size, qint64(2048));
        // With one argument, relativeTime measures against the current time, so a row finished a
        // moment ago reads as less than a minute.
        QCOMPARE(RecentModel::relativeTime(row->udate), QStringLiteral("less than a minute ago"));
        QCOMPARE(tooltip(0), link.toString());

        // A second result for the same item finds nothing pending.
        model->finish(failure(item->id, 500, QStringLiteral("late")));
        // The late failure changes neither the state nor the count of dataChanged signals.
        QCOMPARE(row->state, 100);
        QCOMPARE(changed.size(), 2);
    }

    // The expected state is the status negated. A 200 with no images still fails as -200, and a
    // missing status (0) becomes -503.
    void failedUploads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<int>("state");

        QTest::newRow("404 with text") << 404 << "Not found here" << false << -404;
        QTest::newRow("200 without images") << 200 << "" << false << -200;
        QTest::newRow("500 with an image") << 500 << "Server error" << true << -500;
        QTest::newRow("no status stays a failure") << 0 << "" << false << -503;
    }
    // Each failure leaves udate at 0 and keeps the error text as both the error field and the
    // tooltip. A 500 that does carry an image still counts as failed.
    void failedUploads()
    {
        QFETCH(int, status);
        QFETCH(QString, errorText);
        QFETCH(bool, withImage);
        QFETCH(int, state);

        const auto item = imageItem();
        model->add(item);
        UploadResult result = failure(item->id, status, errorText);
        if (withImage)
            result.images = success(item->id, QUrl(QStringLiteral("https://x.test/a"))).images;
        model->finish(result);
        QCOMPARE(record(0)->state, state);
        QCOMPARE(record(0)->udate, qint64(0));
        QCOMPARE(record(0)->error, errorText);
        QCOMPARE(tooltip(0), errorText);
    }

    // With provider "none" and a file URL, the tooltip is the path with native separators, and
    // column 1 has no decoration.
    void tooltipOfLocalFileIsItsNativePath()
    {
        const auto item = imageItem();
        model->add(item);
        const QString path = dir.filePath(QStringLiteral("shots/2024-01/a b.png"));
        model->finish(success(item->id, QUrl::fromLocalFile(path), QStringLiteral("none")));
        QCOMPARE(tooltip(0), QDir::toNativeSeparators(path));
        QCOMPARE(model->data(model->index(0, 1), Qt::DecorationRole), QVariant());
    }

    // Both the row loaded from history and the row finished in this run delete their history row
    // when removed.
    void hideDeletesHistoryRow()
    {
        const QList<qint64> stored = writeRow(QUrl(QStringLiteral("https://i.example.test/s")));
        model->load();
        const auto item = imageItem();
        model->add(item);
        const QUrl link(QStringLiteral("https://i.example.test/r"));
        const QList<qint64> written = writeRow(link);
        model->finish(success(item->id, link), written);
        // db->recent() lists the newest row first.
        QCOMPARE(storedIds(), (QList<qint64>{written.first(), stored.first()}));

        model->remove(model->index(1, 0)); // the stored row
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(storedIds(), QList<qint64>{written.first()});
        // The row finished during this run knows its history row too.
        const QPixmap held = model->data(model->index(0, 0), Qt::DecorationRole).value<QPixmap>();
        model->remove(model->index(0, 0));
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(storedIds().isEmpty());
        QVERIFY(held.isDetached()); // the record let go of its thumbnail: freed
    }

    // Hiding a running upload removes the row at once, but its record and thumbnail stay until the
    // result comes. The later progress and finish then emit nothing, and the history row written
    // for the upload is deleted.
    void hideDuringUploadIsFinal()
    {
        const auto item = imageItem();
        model->add(item);
        const QPixmap held = model->data(model->index(0, 0), Qt::DecorationRole).value<QPixmap>();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);

        model->remove(model->index(0, 0));
        QCOMPARE(model->rowCount(), 0);
        // The hidden record still holds the thumbnail.
        QVERIFY(!held.isDetached()); // still pending: kept alive for its result
        // Progress for a hidden upload must emit no dataChanged; this is checked after finish.
        model->setProgress(item->id, 80);

        const QUrl link(QStringLiteral("https://i.example.test/hidden"));
        const QList<qint64> written = writeRow(link);
        model->finish(success(item->id, link), written);
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(changed.isEmpty());
        QVERIFY(inserted.isEmpty());
        QVERIFY(held.isDetached());
        // Hidden means hidden after a restart as well.
        QVERIFY(storedIds().isEmpty());
    }

    // A hidden upload that never finishes is freed only when the model is destroyed, which the
    // held pixmap copy shows by detaching.
    void hiddenUploadStillRunningAtShutdown()
    {
        // Only the destructor can free this one; a leak checker sees the difference.
        const auto item = imageItem();
        model->add(item);
        const QPixmap held = model->data(model->index(0, 0), Qt::DecorationRole).value<QPixmap>();
        model->remove(model->index(0, 0));
        delete model;
        // Setting it to null makes the delete in cleanup a no-op.
        model = nullptr;
        QVERIFY(held.isDetached());
    }

    // Ages are in milliseconds, and most thresholds come in pairs just below and at the boundary,
    // such as 44.9 s and 45 s. A negative age, meaning a future time, reads as less than a minute.
    void relativeTime_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("text");

        QTest::newRow("future") << -5 * Minute << "less than a minute ago";
        QTest::newRow("now") << qint64(0) << "less than a minute ago";
        QTest::newRow("44.9 s") << qint64(44900) << "less than a minute ago";
        QTest::newRow("45 s") << 45 * Second << "about a minute ago";
        QTest::newRow("89.9 s") << qint64(89900) << "about a minute ago";
        QTest::newRow("90 s") << 90 * Second << "2 minutes ago";
        // 150 s is 2.5 minutes, shown as 3, so the minute count rounds halves up.
        QTest::newRow("150 s rounds up") << 150 * Second << "3 minutes ago";
        // 44.9 minutes rounds to 45 but stays in minutes, because the hour wording starts only at
        // 45 minutes.
        QTest::newRow("44.9 min") << qint64(44.9 * Minute) << "45 minutes ago";
        QTest::newRow("45 min") << 45 * Minute << "about an hour ago";
        QTest::newRow("89 min") << 89 * Minute << "about an hour ago";
        QTest::newRow("90 min") << 90 * Minute << "about 2 hours ago";
        // In the same way, 23.9 hours reads as about 24 hours, and the day wording starts at 24
        // hours.
        QTest::newRow("23.9 h") << qint64(23.9 * Hour) << "about 24 hours ago";
        QTest::newRow("24 h") << 24 * Hour << "a day ago";
        QTest::newRow("41.9 h") << qint64(41.9 * Hour) << "a day ago";
        QTest::newRow("42 h") << 42 * Hour << "2 days ago";
        QTest::newRow("29.9 d") << qint64(29.9 * Day) << "30 days ago";
        QTest::newRow("30 d") << 30 * Day << "about a month ago";
        QTest::newRow("44 d") << 44 * Day << "about a month ago";
        QTest::newRow("45 d") << 45 * Day << "2 months ago";
        QTest::newRow("46 d") << 46 * Day << "2 months ago";
        // 364 days is still counted in months, as 12; the year wording starts at 365 days.
        QTest::newRow("364 d") << 364 * Day << "12 months ago";
        QTest::newRow("365 d") << 365 * Day << "about a year ago";
        QTest::newRow("1.49 y") << qint64(1.49 * 365 * Day) << "about a year ago";
        // 1.5 years is the first age counted as 2 years.
        QTest::newRow("1.5 y") << qint64(1.5 * 365 * Day) << "2 years ago";
        QTest::newRow("10 y") << 3650 * Day << "10 years ago";
    }
    // A fixed now makes the age exact and the result independent of the clock.
    void relativeTime()
    {
        QFETCH(qint64, age);
        QFETCH(QString, text);
        const qint64 now = 1700000000000;
        QCOMPARE(RecentModel::relativeTime(now - age, now), text);
    }
};

QTEST_MAIN(TestRecentModel)
#include "tst_recentmodel.moc"
