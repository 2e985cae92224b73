#include "history/ShareHistoryDB.h"

#include "history/RecentItem.h"
#include "pipeline/UploadResult.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {
const char *const CreateTable =
    "CREATE TABLE IF NOT EXISTS uploads (   id         INTEGER PRIMARY KEY,  pid        TEXT,  "
    "cdate      INTEGER DEFAULT ( 0 ),  udate      INTEGER DEFAULT ( 0 ),  type       INTEGER "
    "DEFAULT ( 0 ),  width      INTEGER DEFAULT ( 0 ),  height     INTEGER DEFAULT ( 0 ),  size  "
    "     INTEGER DEFAULT ( 0 ),  provider   TEXT,  ext        TEXT,  file       TEXT,  link    "
    "   TEXT,  deletehash TEXT,  thumbnail  BLOB,  data       BLOB);";
} // namespace

ShareHistoryDB::ShareHistoryDB(QObject *parent, const QString &connection)
    : QObject(parent), connection(connection)
{}

ShareHistoryDB::~ShareHistoryDB()
{
    if (!QSqlDatabase::contains(connection))
        return;
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

int ShareHistoryDB::open(const QString &fileName)
{
    path = fileName;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSqlDatabase db = QSqlDatabase::contains(connection)
                          ? QSqlDatabase::database(connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (db.isValid())
        db.setDatabaseName(fileName);
    if (!db.open())
        return 1;
    QSqlQuery query(db);
    // A write-ahead log with normal syncing survives a crash or power loss without
    // corrupting the file, and lets the thumbnail reader work beside the writer.
    query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    query.exec(QString::fromLatin1(CreateTable));
    return 0;
}

QList<qint64> ShareHistoryDB::add(const UploadResult &result, qint64 date, const QString &fileName,
                                  const QByteArray &thumbnail)
{
    QList<qint64> ids;
    if (result.images.isEmpty())
        return ids;
    QSqlQuery query(QSqlDatabase::database(connection));
    query.prepare(QStringLiteral(
        "INSERT INTO uploads (pid, cdate, udate, width, height, size, provider, ext, file, link, "
        "deletehash, thumbnail) VALUES (:pid, :cdate, :udate, :width, :height, :size, :provider, "
        ":ext, :file, :link, :deletehash, :thumbnail);"));
    for (const UploadImage &image : result.images) {
        query.bindValue(QStringLiteral(":pid"), image.id);
        query.bindValue(QStringLiteral(":cdate"), date);
        query.bindValue(QStringLiteral(":udate"), QDateTime::currentMSecsSinceEpoch());
        query.bindValue(QStringLiteral(":width"), image.width);
        query.bindValue(QStringLiteral(":height"), image.height);
        query.bindValue(QStringLiteral(":size"), image.size);
        query.bindValue(QStringLiteral(":provider"), result.provider);
        query.bindValue(QStringLiteral(":ext"), image.ext);
        query.bindValue(QStringLiteral(":file"), fileName);
        query.bindValue(QStringLiteral(":link"), image.link.toString());
        query.bindValue(QStringLiteral(":deletehash"), image.deletehash);
        query.bindValue(QStringLiteral(":thumbnail"), thumbnail);
        if (query.exec())
            ids.append(query.lastInsertId().toLongLong());
    }
    return ids;
}

QList<RecentItem *> ShareHistoryDB::recent()
{
    QList<RecentItem *> items;
    QSqlQuery query(QSqlDatabase::database(connection));
    if (!query.prepare(
            QStringLiteral("SELECT id, pid, cdate, udate, width, height, size, provider, "
                           "ext, file, link, deletehash FROM uploads ORDER BY id DESC "
                           "LIMIT %1;")
                .arg(RecentLimit)) ||
        !query.exec())
        return items;
    while (query.next()) {
        auto *item = new RecentItem;
        item->id = query.value(0).toLongLong();
        item->pid = query.value(1).toString();
        item->cdate = query.value(2).toLongLong();
        item->udate = query.value(3).toLongLong();
        item->width = query.value(4).toInt();
        item->height = query.value(5).toInt();
        item->size = query.value(6).toInt();
        item->provider = query.value(7).toString();
        item->ext = query.value(8).toString();
        item->file = query.value(9).toString();
        item->link = QUrl(query.value(10).toString());
        item->deletehash = query.value(11).toString();
        item->state = 100;
        items.append(item);
    }
    return items;
}

void ShareHistoryDB::remove(qint64 id)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    query.prepare(QStringLiteral("DELETE FROM uploads WHERE id = :id;"));
    query.bindValue(QStringLiteral(":id"), id);
    query.exec();
}
