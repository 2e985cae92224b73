#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRunnable>
#include <QString>

class ShareHistoryDB;

// Reads the stored thumbnails of history rows on a pool thread.
class ThumbTask : public QObject, public QRunnable
{
    Q_OBJECT
public:
    // ids in ascending order; only the smallest and largest bound the query.
    ThumbTask(const QList<qint64> &ids, ShareHistoryDB *db);

    void run() override;

Q_SIGNALS:
    void ready(QMap<qint64, QImage> thumbs);

private:
    QList<qint64> ids;
    // A copy, so the pool thread never touches the database object.
    QString fileName;
};
