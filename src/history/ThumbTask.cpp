#include "history/ThumbTask.h"

#include "history/ShareHistoryDB.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {
QAtomicInteger<quint64> connectionCounter;
} // namespace

ThumbTask::ThumbTask(const QList<qint64> &ids, ShareHistoryDB *db)
    : ids(ids), fileName(db ? db->fileName() : QString())
{}

void ThumbTask::run()
{
    // A missing file would be created empty by the driver.
    if (ids.isEmpty() || !QFileInfo::exists(fileName))
        return;
    QMap<qint64, QImage> thumbs;
    // A connection may only be used by the thread that made it, so this one is private
    // to the task.
    const QString name =
        QStringLiteral("history-thumbs-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fileName);
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(QStringLiteral(
                "SELECT id, thumbnail FROM uploads WHERE id >= :id1 AND id <= :id2;"));
            query.bindValue(QStringLiteral(":id1"), ids.first());
            query.bindValue(QStringLiteral(":id2"), ids.last());
            if (query.exec()) {
                while (query.next())
                    thumbs.insert(query.value(0).toLongLong(),
                                  QImage::fromData(query.value(1).toByteArray(), "PNG"));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!thumbs.isEmpty())
        Q_EMIT ready(thumbs);
}
