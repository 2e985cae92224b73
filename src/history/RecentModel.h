#pragma once

#include "app/ChatId.h"
#include "app/UploadItem.h"

#include <QAbstractItemModel>
#include <QBasicTimer>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>

class QRunnable;
class RecentItem;
class ShareHistoryDB;
struct UploadResult;

// The recent uploads: stored rows from the history and the uploads of this run.
// Column 0 is the thumbnail, column 1 the texts; every index carries its RecentItem*.
class RecentModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int RefreshInterval = 30000; // ms; keeps the age texts current

    RecentModel(ShareHistoryDB *db, QObject *parent = nullptr);
    ~RecentModel() override;

    // Fills the list from the history and emits the thumbnail task; called once.
    void load();
    // A row for an image just handed to the upload dispatcher.
    void add(UploadItemPtr item);
    void setProgress(const ChatId &id, int percent);
    // The thumbnail of a running upload, which is made after the upload started.
    void setThumbnail(const ChatId &id, const QImage &thumbnail);
    // rows: the history row ids written for the result; the row takes the first.
    // file: where the image is kept on disk, if anywhere.
    void finish(const UploadResult &result, const QList<qint64> &rows = {},
                const QString &file = {});
    // Hides the row and deletes its history row.
    void remove(const QModelIndex &index);

    static QString relativeTime(qint64 msecs);
    static QString relativeTime(qint64 msecs, qint64 now);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void taskCreated(QRunnable *task);

public Q_SLOTS:
    void onThumbsReady(QMap<qint64, QImage> thumbs);
    // The history rows of a finished upload, written after the file was free again.
    void onRowsAdded(ChatId id, QList<qint64> rows);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool isPending(const RecentItem *item) const;
    void emitRowChanged(RecentItem *item);
    void emitAllChanged();

    QBasicTimer timer;
    QList<RecentItem *> items; // newest first
    // Records of running uploads; a hidden record lives on here until its result.
    QMap<ChatId, RecentItem *> pending;
    // Finished records whose history rows are still queued.
    QMap<ChatId, RecentItem *> waiting;
    QMap<qint64, RecentItem *> byId;
    bool loaded = false;
    QPixmap placeholder;
    ShareHistoryDB *db;
};
