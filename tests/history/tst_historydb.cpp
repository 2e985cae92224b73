/*
 * Tests ShareHistoryDB, the SQLite store of uploaded images. Every case gets a fresh store and a
 * file two folders deep in one temporary directory, whose folders init() wipes. Results built by
 * result() and image() go through add(), one row per image, and are read back through recent() or
 * through raw SQL on the store's own named connection. Failure cases lock, pre-fill or damage the
 * file through a second connection or on disk. They then watch the problem, added and becameReady
 * signals and pendingWrites() to check that rows wait in a queue, land in order, and that the user
 * is told only once.
 */
#include "history/RecentItem.h"
#include "history/ShareHistoryDB.h"
#include "pipeline/UploadResult.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <unistd.h>

#include <memory>

namespace {
// Height and size are derived from width so each field can be checked: width 200 gives height 100,
// size 2000 and deletehash "del-<id>".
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

// Each result gets a new objectId and status 200, while failedResultWritesNothing uses 500
// instead.
UploadResult result(QList<UploadImage> images, const QString &provider = QStringLiteral("imgur"))
{
    UploadResult r;
    r.id = ChatId::objectId();
    r.status = 200;
    r.provider = provider;
    r.images = images;
    return r;
}

// Keeps the row order, so comparisons also check the newest-first order.
QStringList pids(const QList<RecentItem> &rows)
{
    QStringList list;
    for (const RecentItem &row : rows)
        list.append(row.pid);
    return list;
}

// Another program's connection to the same file.
class Intruder
{
public:
    // Opens its own connection under a fixed name, so only one Intruder is used at a time.
    explicit Intruder(const QString &file) : name(QStringLiteral("intruder"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
    }
    ~Intruder()
    {
        // database(name, false) fetches the connection without reopening it, and it is closed
        // before removeDatabase drops it.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(name));
        // Returns whether the statement succeeded, so tests can assert on BEGIN EXCLUSIVE and
        // COMMIT.
        return query.exec(sql);
    }

private:
    QString name;
};
} // namespace

class TestHistoryDb : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Created in init() and deleted in cleanup(), so no store state carries from one test to the
    // next.
    ShareHistoryDB *db = nullptr;

    // The two folder levels do not exist at first, so open() must create the path.
    QString file() const { return dir->filePath(QStringLiteral("deep/er/history.db")); }
    QSqlQuery query(const QString &sql)
    {
        // Runs on the store's own connection name, so raw reads see the same file; the query comes
        // back positioned before its first row.
        QSqlQuery q(QSqlDatabase::database(db->connectionName()));
        q.exec(sql);
        return q;
    }
    // Files other than the history itself in its folder.
    QStringList setAside() const
    {
        // Only names matching history-*.db count, so the log files beside history.db are not
        // picked up.
        QStringList names = QDir(QFileInfo(file()).absolutePath())
                                .entryList({QStringLiteral("history-*.db")}, QDir::Files);
        return names;
    }
    // A history of 300 rows with a thumbnail each, written by the program itself.
    void writeHistory(int rows = 300)
    {
        // A separate connection name keeps this writer apart from the store under test, and it
        // closes when writer leaves scope.
        ShareHistoryDB writer(nullptr, QStringLiteral("writer"));
        QCOMPARE(writer.open(file()), 0);
        // Each row carries a 2000-byte thumbnail of one repeated letter, so 300 rows put the file
        // above the 300 * 1000 bytes the truncation case requires.
        for (int i = 0; i < rows; ++i)
            QVERIFY(!writer
                         .add(result({image(QStringLiteral("old%1").arg(i), i)}), i, QString(),
                              QByteArray(2000, char('a' + i % 26)))
                         .isEmpty());
        // A truncating checkpoint moves the log into the main file and empties the log, so the
        // file on disk holds every row before it is cut or made read-only.
        QSqlQuery(QSqlDatabase::database(QStringLiteral("writer")))
            .exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Read-only files mean nothing to root: run as an ordinary user where we can.
        if (geteuid() == 0) {
            // Supplementary groups, then the group, then the user are dropped in that order,
            // because once the user id changes the process can no longer change its groups.
            QVERIFY(setgroups(0, nullptr) == 0);
            QVERIFY(setresgid(65534, 65534, 65534) == 0);
            QVERIFY(setresuid(65534, 65534, 65534) == 0);
        }
        // Created after the switch, so the directory belongs to the user the tests run as.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void init()
    {
        QDir(dir->filePath(QStringLiteral("deep"))).removeRecursively();
        db = new ShareHistoryDB;
    }
    void cleanup() { delete db; }

    void firstOpenCreatesFileAndTable()
    {
        // A return of 0 means success; the uploads table must exist and be empty, and the journal
        // must be in WAL mode.
        QCOMPARE(db->open(file()), 0);
        QVERIFY(db->isReady());
        QVERIFY(QFile::exists(file()));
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
        QCOMPARE(db->open(file()), 0);
        const QList<qint64> ids =
            db->add(result({image(QStringLiteral("a"), 100), image(QStringLiteral("b"), 200)}),
                    1234, QStringLiteral("/shots/x.png"), "thumb");
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[1] > ids[0]);
        QSqlQuery q =
            query(QStringLiteral("SELECT id, pid, cdate, file, provider, thumbnail, type, data, "
                                 "width, link, deletehash, udate FROM uploads ORDER BY id"));
        // Both rows share the result's cdate, file, provider and thumbnail. Only pid, width and
        // link differ per image, and udate need only be positive.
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
            QVERIFY(q.value(9).toString().endsWith(row ? QStringLiteral("/b.png")
                                                       : QStringLiteral("/a.png")));
            QVERIFY(q.value(11).toLongLong() > 0);
        }
        QVERIFY(!q.next());

        const QList<RecentItem> recent = db->recent();
        // recent() lists the newest first and rebuilds height and size from the stored width: 200
        // gives 100 and 2000.
        QCOMPARE(recent.size(), 2);
        QCOMPARE(recent[0].id, ids[1]);
        QCOMPARE(recent[0].pid, QStringLiteral("b"));
        QCOMPARE(recent[0].width, 200);
        QCOMPARE(recent[0].height, 100);
        QCOMPARE(recent[0].size, qint64(2000));
        QCOMPARE(recent[0].cdate, qint64(1234));
        QCOMPARE(recent[0].deletehash, QStringLiteral("del-b"));
        QCOMPARE(recent[0].link, QUrl(QStringLiteral("https://i.example.test/b.png")));
        QCOMPARE(recent[0].file, QStringLiteral("/shots/x.png"));
        QCOMPARE(recent[0].state, 100);
    }

    void failedResultWritesNothing()
    {
        QCOMPARE(db->open(file()), 0);
        UploadResult failed;
        failed.status = 500;
        // A 500 result with no images is turned away before it reaches the queue, so nothing is
        // left pending.
        QVERIFY(db->add(failed, 1, QString(), QByteArray()).isEmpty());
        QCOMPARE(db->pendingWrites(), 0);
        QVERIFY(db->recent().isEmpty());
    }

    void recentGivesNewestThousand()
    {
        QCOMPARE(db->open(file()), 0);
        // One transaction around the 1200 adds keeps the loop quick. recent() must then return
        // only the 1000 newest, pids 1199 down to 200, with ids strictly falling.
        QSqlDatabase::database(db->connectionName()).transaction();
        for (int i = 0; i < 1200; ++i)
            db->add(result({image(QString::number(i), i)}), i, QString(), QByteArray());
        QSqlDatabase::database(db->connectionName()).commit();
        const QList<RecentItem> recent = db->recent();
        QCOMPARE(recent.size(), 1000);
        QCOMPARE(recent.first().pid, QStringLiteral("1199"));
        QCOMPARE(recent.last().pid, QStringLiteral("200"));
        for (int i = 1; i < recent.size(); ++i)
            QVERIFY(recent[i - 1].id > recent[i].id);
        for (const RecentItem &item : recent)
            QCOMPARE(item.state, 100);
    }

    void removeDeletesOneRow()
    {
        QCOMPARE(db->open(file()), 0);
        const QList<qint64> ids =
            db->add(result({image(QStringLiteral("a"), 1), image(QStringLiteral("b"), 2)}), 1,
                    QString(), QByteArray());
        db->remove(ids[0] + 1000); // not there: nothing happens
        QCOMPARE(db->recent().size(), 2);
        db->remove(ids[0]);
        const QList<RecentItem> recent = db->recent();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent[0].id, ids[1]);
    }

    // Another program holds the file in an exclusive transaction. Nothing waits for it:
    // the test itself holds the lock on this thread, so a write that blocked until the
    // lock went would never return. The rows land in order once the file is free.
    void lockedFileQueuesWrites_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("locked after open") << false;
        QTest::newRow("locked at start") << true;
    }
    void lockedFileQueuesWrites()
    {
        // With atStart, open() still returns 0 while the file is locked, but isReady stays false
        // until the lock clears.
        QFETCH(bool, atStart);
        QSignalSpy problems(db, &ShareHistoryDB::problem);
        QSignalSpy added(db, &ShareHistoryDB::added);
        QSignalSpy ready(db, &ShareHistoryDB::becameReady);
        QDir().mkpath(QFileInfo(file()).absolutePath());
        if (!atStart)
            QCOMPARE(db->open(file()), 0);
        {
            Intruder intruder(file());
            QVERIFY(intruder.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(intruder.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS other (x)")));
            if (atStart) {
                QCOMPARE(db->open(file()), 0);
                QVERIFY(!db->isReady());
            }

            const UploadResult first = result({image(QStringLiteral("first"), 10)});
            // While the file is locked, add() returns no ids and both results wait in the queue.
            QVERIFY(db->add(first, 1, QString(), QByteArray()).isEmpty());
            QVERIFY(
                db->add(result({image(QStringLiteral("second"), 20)}), 2, QString(), QByteArray())
                    .isEmpty());
            QCOMPARE(db->pendingWrites(), 2);
            // Held long enough, the user hears about it, once.
            QTRY_COMPARE_WITH_TIMEOUT(problems.size(), 1, 20000);
            QVERIFY(problems.first().first().toString().contains(QStringLiteral("in use")));
            QCOMPARE(added.size(), 0);
            // Once COMMIT frees the file, the queued rows are written without any further call,
            // the first result first.
            QVERIFY(intruder.exec(QStringLiteral("COMMIT")));
            QTRY_COMPARE_WITH_TIMEOUT(added.size(), 2, 20000);
            QCOMPARE(added.first().first().value<ChatId>(), first.id);
        }
        QCOMPARE(db->pendingWrites(), 0);
        // becameReady fires once in both cases, and the lock still produces only one problem.
        QCOMPARE(ready.size(), 1);
        QCOMPARE(pids(db->recent()),
                 (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
        QCOMPARE(problems.size(), 1);
    }

    // A file the program cannot use is set aside under a dated name, the user is told
    // once, and no row of an upload is lost.
    void unusableFileIsSetAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("keepsOldRows");
        QTest::newRow("random bytes") << "random" << false;
        QTest::newRow("truncated") << "truncated" << false;
        QTest::newRow("foreign uploads table") << "foreign" << false;
        QTest::newRow("read-only") << "readonly" << true;
    }
    void unusableFileIsSetAside()
    {
        QFETCH(QString, kind);
        QFETCH(bool, keepsOldRows);
        QDir().mkpath(QFileInfo(file()).absolutePath());
        if (kind == QLatin1String("random")) {
            QFile f(file());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            // The fixed seed gives the same 64 KiB on every run, and fillRange fills 32-bit words,
            // hence bytes.size() / 4.
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / 4);
            f.write(bytes);
        } else if (kind == QLatin1String("truncated")) {
            writeHistory();
            QFile f(file());
            QVERIFY(f.size() > 300 * 1000);
            // Keeps only the first two fifths of the bytes of a full 300-row history.
            QVERIFY(f.resize(f.size() * 2 / 5));
        } else if (kind == QLatin1String("foreign")) {
            Intruder other(file());
            // A table named uploads but with columns of its own.
            QVERIFY(other.exec(QStringLiteral("CREATE TABLE uploads (name TEXT, size INTEGER)")));
            QVERIFY(other.exec(QStringLiteral("INSERT INTO uploads VALUES ('theirs', 1)")));
        } else {
            writeHistory(3);
            // Leaves read access for owner and group only, which has effect because initTestCase
            // dropped root.
            QVERIFY(QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        // The bad file's bytes are kept in before, to prove the set-aside copy is byte-for-byte
        // the same.
        QFile original(file());
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        QSignalSpy problems(db, &ShareHistoryDB::problem);
        // open() returns 0 and the store is ready at once, with one "set aside" problem.
        QCOMPARE(db->open(file()), 0);
        QVERIFY(db->isReady());
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().first().toString().contains(QStringLiteral("set aside")));

        const QStringList aside = setAside();
        QCOMPARE(aside.size(), 1);
        // The copy must be named history-YYYY-MM-DD_hh-mm-ss.db.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^history-\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.db$"))
                     .match(aside.first())
                     .hasMatch(),
                 qPrintable(aside.first()));
        QFile kept(QFileInfo(file()).absolutePath() + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);

        QCOMPARE(
            db->add(result({image(QStringLiteral("new"), 5)}), 1, QString(), QByteArray()).size(),
            1);
        db->add(result({image(QStringLiteral("newer"), 6)}), 2, QString(), QByteArray());
        // With the file usable, both adds are written at once and nothing stays pending.
        QCOMPARE(db->pendingWrites(), 0);
        const QStringList rows = pids(db->recent());
        QCOMPARE(rows.mid(0, 2), (QStringList{QStringLiteral("newer"), QStringLiteral("new")}));
        // The read-only case keeps its 3 earlier rows next to the 2 new ones, 5 in all; every
        // other kind has only the 2 new rows.
        QCOMPARE(rows.size(), keepsOldRows ? 5 : 2);
        QCOMPARE(problems.size(), 1);
    }

    // Nowhere to write: the rows wait in the queue and the user is told once.
    void unwritableFolderKeepsRowsQueued()
    {
        // A plain file named deep stands where the folder must go, so open() cannot create the
        // path and returns 1.
        QFile blocker(dir->filePath(QStringLiteral("deep")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy problems(db, &ShareHistoryDB::problem);
        QCOMPARE(db->open(file()), 1);
        QVERIFY(
            db->add(result({image(QStringLiteral("a"), 1)}), 1, QString(), QByteArray()).isEmpty());
        QVERIFY(
            db->add(result({image(QStringLiteral("b"), 1)}), 1, QString(), QByteArray()).isEmpty());
        QCOMPARE(db->pendingWrites(), 2);
        QVERIFY(db->recent().isEmpty());
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().first().toString().contains(QStringLiteral("cannot be written")));

        // Once the folder can be made, the queue empties on its own.
        QSignalSpy added(db, &ShareHistoryDB::added);
        // Removing the blocker and making the folder is enough: the queue retries by itself within
        // 20 s and writes a, then b.
        QVERIFY(QFile::remove(blocker.fileName()));
        QVERIFY(QDir().mkpath(QFileInfo(file()).absolutePath()));
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 2, 20000);
        QCOMPARE(pids(db->recent()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(problems.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHistoryDb)
#include "tst_historydb.moc"
