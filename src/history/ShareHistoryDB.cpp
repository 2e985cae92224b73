/*
 * Keeps the upload history in an SQLite file through a named Qt SQL connection, and sends every
 * write through one first-in-first-out queue of Op records that flush() drains. open() calls
 * flush(), which first runs setUp() until the table is usable and then runs queued inserts and
 * deletions in order. A failure goes to recover(), which may set a damaged file aside or swap a
 * read-only one for a writable copy; after that scheduleRetry() reports the problem and calls
 * flush() again from a single-shot timer. add() writes at once when nothing is queued.
 */
#include "history/ShareHistoryDB.h"

#include "pipeline/UploadResult.h"
#include "util/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// The type and data columns exist in the schema but nothing here reads or writes them, so Columns
// does not require them.
const char *const CreateTable =
    "CREATE TABLE IF NOT EXISTS uploads (   id         INTEGER PRIMARY KEY,  pid        TEXT,  "
    "cdate      INTEGER DEFAULT ( 0 ),  udate      INTEGER DEFAULT ( 0 ),  type       INTEGER "
    "DEFAULT ( 0 ),  width      INTEGER DEFAULT ( 0 ),  height     INTEGER DEFAULT ( 0 ),  size  "
    "     INTEGER DEFAULT ( 0 ),  provider   TEXT,  ext        TEXT,  file       TEXT,  link    "
    "   TEXT,  deletehash TEXT,  thumbnail  BLOB,  data       BLOB);";

// Every column this program reads or writes; a table without them belongs to someone else.
const QStringList Columns = {
    QStringLiteral("id"),       QStringLiteral("pid"),      QStringLiteral("cdate"),
    QStringLiteral("udate"),    QStringLiteral("width"),    QStringLiteral("height"),
    QStringLiteral("size"),     QStringLiteral("provider"), QStringLiteral("ext"),
    QStringLiteral("file"),     QStringLiteral("link"),     QStringLiteral("deletehash"),
    QStringLiteral("thumbnail")};

// SQLite's primary result codes.
enum
{
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteCorrupt = 11,
    SqliteNotADatabase = 26
};

// How many times one pass may replace the file before it gives up until the next retry.
constexpr int MaxRecoveries = 2;
// At exit the queue gets one last, longer chance.
constexpr int FinalBusyTimeout = 2000;

} // namespace

ShareHistoryDB::ShareHistoryDB(QObject *parent, const QString &connection)
    : QObject(parent), connection(connection)
{
    // Single-shot: scheduleRetry() starts it again only when a flush has failed.
    retryTimer.setSingleShot(true);
    QObject::connect(&retryTimer, &QTimer::timeout, this, &ShareHistoryDB::onRetry);
}

ShareHistoryDB::~ShareHistoryDB()
{
    if (!queue.isEmpty() && QSqlDatabase::contains(connection)) {
        {
            // The 50 ms statement wait becomes 2000 ms for this last flush. The inner scope
            // destroys the query before the connection is closed and removed.
            QSqlQuery query(QSqlDatabase::database(connection, false));
            query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(FinalBusyTimeout));
        }
        // This may also run setUp() first if the table never became ready.
        flush();
        if (!queue.isEmpty())
            qCWarning(lcVistrelle)
                << "history:" << queue.size() << "writes were still waiting at exit and are lost";
    }
    if (!QSqlDatabase::contains(connection))
        return;
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

bool ShareHistoryDB::openConnection()
{
    // database(connection, false) returns the registered connection without opening it.
    QSqlDatabase db = QSqlDatabase::contains(connection)
                          ? QSqlDatabase::database(connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isValid())
        return false;
    if (db.isOpen())
        return true;
    // The folder is created first so SQLite can create a new file in it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeout));
    return db.open();
}

void ShareHistoryDB::closeConnection()
{
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::database(connection, false).close();
}

int ShareHistoryDB::open(const QString &fileName)
{
    path = fileName;
    // Cleared so the next flush() checks and prepares the file again before any queued write.
    ready = false;
    openedAt = QDateTime::currentMSecsSinceEpoch();
    const bool opened = openConnection();
    // Runs even when opening failed: setUp() then fails and schedules a retry. Set-up problems
    // still return 0.
    flush();
    if (!opened)
        return 1;
    return 0;
}

ShareHistoryDB::Outcome ShareHistoryDB::outcomeOf(const QSqlError &error)
{
    // The low byte of an extended SQLite code is its primary code: 517 (a busy snapshot) & 0xff =
    // 5, Busy. An empty native code reads as 0 and counts as Failed.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case SqliteBusy:
    case SqliteLocked:
        return Outcome::Busy;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return Outcome::Damaged;
    case SqliteReadOnly:
        return Outcome::ReadOnly;
    default:
        return Outcome::Failed;
    }
}

ShareHistoryDB::Outcome ShareHistoryDB::setUp()
{
    if (!openConnection())
        return Outcome::Failed;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    const auto failure = [&query] { return outcomeOf(query.lastError()); };

    // quick_check(1) stops at the first problem; an intact file answers the single row "ok".
    if (!query.exec(QStringLiteral("PRAGMA quick_check(1)")))
        return failure();
    if (!query.next() || query.value(0).toString() != QLatin1String("ok"))
        return Outcome::Damaged;

    if (!query.exec(QStringLiteral("PRAGMA table_info(uploads)")))
        return failure();
    QStringList columns;
    while (query.next())
        columns.append(query.value(1).toString());
    // An empty column list means the table does not exist yet and is created below; a table
    // lacking any required column is treated as damaged and set aside.
    for (const QString &column : Columns)
        if (!columns.isEmpty() && !columns.contains(column))
            return Outcome::Damaged;

    // A write-ahead log with normal syncing survives a crash or power loss without
    // corrupting the file, and lets the thumbnail reader work beside the writer.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return failure();
    // Its result is ignored; only the journal mode must succeed.
    query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    if (!query.exec(QString::fromLatin1(CreateTable)))
        return failure();
    // The table may have been there already: only a real write shows a read-only file or
    // another process's lock.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failure();
    const int version = query.value(0).toInt();
    // Writes back the same value, which changes nothing but needs write access: a read-only file
    // yields ReadOnly, a lock yields Busy.
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
        return failure();
    return Outcome::Done;
}

ShareHistoryDB::Outcome ShareHistoryDB::run(const Op &op, QList<qint64> *ids)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    // Outcome is read before ROLLBACK, which would replace lastError. Outside a transaction the
    // ROLLBACK just fails unnoticed.
    const auto failure = [&query, &db] {
        const Outcome outcome = outcomeOf(query.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return outcome;
    };

    // An op without rows is a deletion of removeId.
    if (op.rows.isEmpty()) {
        query.prepare(QStringLiteral("DELETE FROM uploads WHERE id = :id;"));
        query.bindValue(QStringLiteral(":id"), op.removeId);
        return query.exec() ? Outcome::Done : failure();
    }

    // All rows of one result or none, so a retry never writes a row twice.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failure();
    if (!query.prepare(QStringLiteral(
            "INSERT INTO uploads (pid, cdate, udate, width, height, size, provider, ext, file, "
            "link, deletehash, thumbnail) VALUES (:pid, :cdate, :udate, :width, :height, :size, "
            ":provider, :ext, :file, :link, :deletehash, :thumbnail);")))
        return failure();
    QList<qint64> written;
    for (const Row &row : op.rows) {
        query.bindValue(QStringLiteral(":pid"), row.pid);
        query.bindValue(QStringLiteral(":cdate"), op.date);
        // cdate is the upload's own date; udate is when the row was written.
        query.bindValue(QStringLiteral(":udate"), QDateTime::currentMSecsSinceEpoch());
        query.bindValue(QStringLiteral(":width"), row.width);
        query.bindValue(QStringLiteral(":height"), row.height);
        query.bindValue(QStringLiteral(":size"), row.size);
        query.bindValue(QStringLiteral(":provider"), op.provider);
        query.bindValue(QStringLiteral(":ext"), row.ext);
        query.bindValue(QStringLiteral(":file"), op.file);
        query.bindValue(QStringLiteral(":link"), row.link);
        query.bindValue(QStringLiteral(":deletehash"), row.deletehash);
        query.bindValue(QStringLiteral(":thumbnail"), op.thumbnail);
        if (!query.exec())
            return failure();
        written.append(query.lastInsertId().toLongLong());
    }
    // ids are filled only after the commit, so a failed op leaves the caller's list untouched.
    if (!query.exec(QStringLiteral("COMMIT")))
        return failure();
    *ids = written;
    return Outcome::Done;
}

QList<qint64> ShareHistoryDB::add(const UploadResult &result, qint64 date, const QString &fileName,
                                  const QByteArray &thumbnail)
{
    // A result without images writes nothing and returns no ids.
    if (result.images.isEmpty())
        return {};
    Op op;
    op.id = result.id;
    op.date = date;
    op.provider = result.provider;
    op.file = fileName;
    op.thumbnail = thumbnail;
    op.queuedAt = QDateTime::currentMSecsSinceEpoch();
    for (const UploadImage &image : result.images)
        op.rows.append({image.id, image.width, image.height, image.size, image.ext,
                        image.link.toString(), image.deletehash});

    // Serials start at 1, so 0 in direct means no op is being written by add().
    op.serial = ++serials;
    QList<qint64> ids;
    // The direct path is taken only with an empty queue, so a new row never overtakes earlier
    // queued writes.
    if (ready && queue.isEmpty() && run(op, &ids) == Outcome::Done)
        return ids;
    // Written within this call after all (a replaced file): the caller gets the ids.
    direct = op.serial;
    // Points at this call's local list; both fields are reset after flush(), so if the op is still
    // queued it is reported later through added().
    directIds = &ids;
    queue.enqueue(op);
    flush();
    direct = 0;
    directIds = nullptr;
    return ids;
}

void ShareHistoryDB::remove(qint64 id)
{
    Op op;
    op.removeId = id;
    op.queuedAt = QDateTime::currentMSecsSinceEpoch();
    // Always queued, so a deletion runs after inserts that are still waiting.
    queue.enqueue(op);
    flush();
}

bool ShareHistoryDB::flush()
{
    // Counts recoveries within this call only; each timer retry starts again at zero.
    int recoveries = 0;
    for (;;) {
        Outcome outcome;
        if (!ready) {
            outcome = setUp();
            if (outcome == Outcome::Done) {
                ready = true;
                // After a replaced file, load() and other listeners may read the table again.
                Q_EMIT becameReady();
                continue;
            }
        } else if (queue.isEmpty()) {
            // A drained queue resets the back-off for the next trouble.
            retryDelay = FirstRetryDelay;
            return true;
        } else {
            QList<qint64> ids;
            outcome = run(queue.head(), &ids);
            if (outcome == Outcome::Done) {
                const Op op = queue.dequeue();
                // The op add() is writing right now hands its ids back directly. Other inserts
                // announce theirs, and deletions announce nothing.
                if (op.serial != 0 && op.serial == direct)
                    *directIds = ids;
                else if (!op.rows.isEmpty())
                    Q_EMIT added(op.id, ids);
                continue;
            }
        }
        // With MaxRecoveries 2 the first two failures may try a recovery and the third schedules a
        // retry. Busy and Failed are never recovered, so they schedule at once.
        if (recoveries++ >= MaxRecoveries || !recover(outcome)) {
            scheduleRetry(outcome);
            return false;
        }
    }
}

void ShareHistoryDB::scheduleRetry(Outcome outcome)
{
    if (outcome == Outcome::Busy) {
        // Measured from when the oldest waiting op was queued, or from open() when set-up is still
        // blocked: a head queued 3.5 s ago passes StuckAfter and reports Locked once.
        qint64 since = queue.isEmpty() ? openedAt : queue.head().queuedAt;
        if (!ready)
            since = qMin(since, openedAt);
        if (QDateTime::currentMSecsSinceEpoch() - since >= StuckAfter)
            report(Problem::Locked,
                   tr("The upload history is in use by another program. New uploads are "
                      "recorded as soon as it is free."));
    } else {
        // Logged only the first time, the same as the message.
        if (!reported.contains(int(Problem::Unwritable)))
            qCWarning(lcVistrelle) << "history: cannot write" << path
                                   << QSqlDatabase::database(connection, false).lastError().text();
        report(Problem::Unwritable,
               tr("The upload history %1 cannot be written. New uploads are kept and "
                  "recorded once it can be.")
                   .arg(QDir::toNativeSeparators(path)));
    }
    // A running timer is not restarted, so repeated failures do not push the retry further away.
    if (!retryTimer.isActive())
        retryTimer.start(retryDelay);
    // Delays run 250, 500, 1000, 2000, then stay at 4000 ms.
    retryDelay = qMin(retryDelay * 2, int(MaxRetryDelay));
}

void ShareHistoryDB::onRetry()
{
    flush();
}

bool ShareHistoryDB::recover(Outcome outcome)
{
    if (outcome == Outcome::Damaged) {
        closeConnection();
        // The connection is closed first so the file can be renamed.
        const QString aside = setAside();
        if (aside.isEmpty()) {
            // If the rename fails, the old file is reopened and the failure is left to
            // scheduleRetry().
            openConnection();
            return false;
        }
        qCWarning(lcVistrelle) << "history: damaged or foreign file set aside as" << aside;
        report(Problem::SetAside,
               tr("The upload history could not be read and was set aside as %1. A new "
                  "history has been started.")
                   .arg(QDir::toNativeSeparators(aside)));
        // With ready cleared, the next pass runs setUp() on the fresh file opened at the same
        // path.
        ready = false;
        return openConnection();
    }
    if (outcome == Outcome::ReadOnly) {
        closeConnection();
        // The same steps, but the old rows carry over through the copy.
        if (!replaceReadOnly()) {
            openConnection();
            return false;
        }
        ready = false;
        return openConnection();
    }
    return false;
}

QString ShareHistoryDB::setAside()
{
    const QFileInfo info(path);
    // A file "history.db" becomes "history-" plus this stamp plus ".db", and gets "_2", "_3" and
    // so on while such a name exists.
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    const QString base =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString aside = base + suffix;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QStringLiteral("_%1").arg(n) + suffix;
    if (!QFile::rename(path, aside))
        return QString();
    // The log belongs to the file it was written for; the shared-memory index is rebuilt.
    QFile::rename(path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    // The results of moving the log and removing the index are not checked.
    QFile::remove(path + QStringLiteral("-shm"));
    return aside;
}

bool ShareHistoryDB::replaceReadOnly()
{
    // Rows already recorded stay in the list: the new file starts as a copy of the old one.
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return false;
    // Read and write for the owner, so the new file can be written whatever bits the copy got.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QString aside = setAside();
    // On failure the copy is removed and the set-aside file is moved back, so the original stays
    // at path.
    if (aside.isEmpty() || !QFile::rename(copy, path)) {
        QFile::remove(copy);
        if (!aside.isEmpty())
            QFile::rename(aside, path);
        return false;
    }
    qCWarning(lcVistrelle) << "history: read-only file set aside as" << aside;
    report(Problem::Copied, tr("The upload history was read-only and was set aside as %1. A "
                               "writable copy is used from now on.")
                                .arg(QDir::toNativeSeparators(aside)));
    return true;
}

void ShareHistoryDB::report(Problem kind, const QString &message)
{
    // Each kind is said once for the object's lifetime; reported is never cleared.
    if (reported.contains(int(kind)))
        return;
    reported.insert(int(kind));
    Q_EMIT problem(message);
}

QList<RecentItem> ShareHistoryDB::recent()
{
    QList<RecentItem> items;
    // Empty until setUp() has succeeded.
    if (!ready)
        return items;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    // Thumbnails are not read here; RecentModel loads them through its ThumbTask.
    if (!query.prepare(
            QStringLiteral("SELECT id, pid, cdate, udate, width, height, size, provider, "
                           "ext, file, link, deletehash FROM uploads ORDER BY id DESC "
                           "LIMIT %1;")
                .arg(RecentLimit)) ||
        !query.exec()) {
        qCWarning(lcVistrelle) << "history: cannot read" << path << query.lastError().text();
        return items;
    }
    while (query.next()) {
        RecentItem item;
        item.id = query.value(0).toLongLong();
        item.pid = query.value(1).toString();
        item.cdate = query.value(2).toLongLong();
        item.udate = query.value(3).toLongLong();
        item.width = query.value(4).toInt();
        item.height = query.value(5).toInt();
        item.size = query.value(6).toInt();
        item.provider = query.value(7).toString();
        item.ext = query.value(8).toString();
        item.file = query.value(9).toString();
        item.link = QUrl(query.value(10).toString());
        item.deletehash = query.value(11).toString();
        // Stored rows are finished uploads, shown like a completed one.
        item.state = 100;
        items.append(item);
    }
    return items;
}
