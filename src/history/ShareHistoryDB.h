#pragma once

#include <QList>
#include <QObject>

class RecentItem;
struct UploadResult;

// "history.db": one row per stored image of every finished upload.
class ShareHistoryDB : public QObject
{
    Q_OBJECT
public:
    static constexpr int RecentLimit = 1000;

    explicit ShareHistoryDB(QObject *parent = nullptr,
                            const QString &connection = QStringLiteral("history"));
    ~ShareHistoryDB() override;

    // 0 when open, 1 when opening failed.
    int open(const QString &fileName);
    // One row per image of the result; the ids of the rows written, in order.
    QList<qint64> add(const UploadResult &result, qint64 date, const QString &fileName,
                      const QByteArray &thumbnail);
    // The newest rows, newest first, owned by the caller.
    QList<RecentItem *> recent();
    void remove(qint64 id);

    QString fileName() const { return path; }
    QString connectionName() const { return connection; }

private:
    QString connection;
    QString path;
};
