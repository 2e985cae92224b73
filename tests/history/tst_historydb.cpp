#include "history/RecentItem.h"
#include "history/ShareHistoryDB.h"
#include "pipeline/UploadResult.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
UploadImage image(const QString &id, int width)
{
    UploadImage i;
    i.id = id;
    i.width = width;
    i.height = width / 2;
    i.size = width * 10;
    i.deletehash = QStringLiteral("del-") + id;
    i.link = QUrl(QStringLiteral("https://i.example.test/%1.png").arg(id));
    return i;
}

UploadResult result(QList<UploadImage> images, const QString &provider = QStringLiteral("imgur"))
{
    UploadResult r;
    r.status = 200;
    r.provider = provider;
    r.images = images;
    return r;
}
} // namespace

class TestHistoryDb : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ShareHistoryDB *db = nullptr;

    QSqlQuery query(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(db->connectionName()));
        q.exec(sql);
        return q;
    }

private Q_SLOTS:
    void init()
    {
        QFile::remove(dir.filePath(QStringLiteral("deep/er/history.db")));
        db = new ShareHistoryDB;
        QCOMPARE(db->open(dir.filePath(QStringLiteral("deep/er/history.db"))), 0);
    }
    void cleanup() { delete db; }

    void firstOpenCreatesFileAndTable()
    {
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("deep/er/history.db"))));
        QSqlQuery q = query(QStringLiteral("SELECT count(*) FROM uploads"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        q = query(QStringLiteral("PRAGMA journal_mode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(db->recent().isEmpty());
    }

    void twoImagesGiveTwoRows()
    {
        const QList<qint64> ids = db->add(result({image(QStringLiteral("a"), 100), image(QStringLiteral("b"), 200)}),
                                          1234, QStringLiteral("/shots/x.png"), "thumb");
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[1] > ids[0]);
        QSqlQuery q = query(QStringLiteral("SELECT id, pid, cdate, file, provider, thumbnail, type, data, "
                                           "width, link, deletehash, udate FROM uploads ORDER BY id"));
        for (int row = 0; row < 2; ++row) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toLongLong(), ids[row]);
            QCOMPARE(q.value(1).toString(), row ? QStringLiteral("b") : QStringLiteral("a"));
            QCOMPARE(q.value(2).toLongLong(), qint64(1234));
            QCOMPARE(q.value(3).toString(), QStringLiteral("/shots/x.png"));
            QCOMPARE(q.value(4).toString(), QStringLiteral("imgur"));
            QCOMPARE(q.value(5).toByteArray(), QByteArray("thumb"));
            QCOMPARE(q.value(6).toInt(), 0);
            QVERIFY(q.value(7).isNull());
            QCOMPARE(q.value(8).toInt(), row ? 200 : 100);
            QVERIFY(q.value(9).toString().endsWith(row ? QStringLiteral("/b.png") : QStringLiteral("/a.png")));
            QVERIFY(q.value(11).toLongLong() > 0);
        }
        QVERIFY(!q.next());

        const QList<RecentItem *> recent = db->recent();
        QCOMPARE(recent.size(), 2);
        QCOMPARE(recent[0]->id, ids[1]);
        QCOMPARE(recent[0]->pid, QStringLiteral("b"));
        QCOMPARE(recent[0]->width, 200);
        QCOMPARE(recent[0]->height, 100);
        QCOMPARE(recent[0]->size, qint64(2000));
        QCOMPARE(recent[0]->cdate, qint64(1234));
        QCOMPARE(recent[0]->deletehash, QStringLiteral("del-b"));
        QCOMPARE(recent[0]->link, QUrl(QStringLiteral("https://i.example.test/b.png")));
        QCOMPARE(recent[0]->file, QStringLiteral("/shots/x.png"));
        QCOMPARE(recent[0]->state, 100);
        qDeleteAll(recent);
    }

    void failedResultWritesNothing()
    {
        UploadResult failed;
        failed.status = 500;
        QVERIFY(db->add(failed, 1, QString(), QByteArray()).isEmpty());
        QVERIFY(db->recent().isEmpty());
    }

    void recentGivesNewestThousand()
    {
        QSqlDatabase::database(db->connectionName()).transaction();
        for (int i = 0; i < 1200; ++i)
            db->add(result({image(QString::number(i), i)}), i, QString(), QByteArray());
        QSqlDatabase::database(db->connectionName()).commit();
        const QList<RecentItem *> recent = db->recent();
        QCOMPARE(recent.size(), 1000);
        QCOMPARE(recent.first()->pid, QStringLiteral("1199"));
        QCOMPARE(recent.last()->pid, QStringLiteral("200"));
        for (int i = 1; i < recent.size(); ++i)
            QVERIFY(recent[i - 1]->id > recent[i]->id);
        for (RecentItem *item : recent)
            QCOMPARE(item->state, 100);
        qDeleteAll(recent);
    }

    void removeDeletesOneRow()
    {
        const QList<qint64> ids = db->add(result({image(QStringLiteral("a"), 1), image(QStringLiteral("b"), 2)}),
                                          1, QString(), QByteArray());
        db->remove(ids[0] + 1000); // not there: nothing happens
        QCOMPARE(db->recent().size(), 2);
        db->remove(ids[0]);
        const QList<RecentItem *> recent = db->recent();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent[0]->id, ids[1]);
        qDeleteAll(recent);
    }

    void unopenableFileFailsQuietly()
    {
        delete db;
        db = new ShareHistoryDB(nullptr, QStringLiteral("broken"));
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(db->open(dir.filePath(QStringLiteral("file/history.db"))), 1);
        QVERIFY(db->add(result({image(QStringLiteral("a"), 1)}), 1, QString(), QByteArray()).isEmpty());
        QVERIFY(db->recent().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHistoryDb)
#include "tst_historydb.moc"
