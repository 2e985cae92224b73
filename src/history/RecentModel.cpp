/*
 * Keeps the recent-uploads list as a flat two-column model over heap-allocated RecentItem records,
 * filled from the history database by load() and from this run's uploads by add(). One record can
 * be listed in several containers at once: items (visible rows), pending (upload running), waiting
 * (finished, history row id not yet known) and byId (row id known). remove() only takes a record
 * out of items, and whichever map still holds it deletes it later. For a live upload the calls run
 * add(), then setProgress/setThumbnail, then finish(), then onRowsAdded if the history write was
 * queued.
 */
#include "history/RecentModel.h"

#include "app/ImageItem.h"
#include "history/RecentItem.h"
#include "history/ShareHistoryDB.h"
#include "history/ThumbTask.h"
#include "pipeline/UploadResult.h"

#include <QDateTime>
#include <QDir>
#include <QTimerEvent>

#include <algorithm>

RecentModel::RecentModel(ShareHistoryDB *db, QObject *parent)
    : QAbstractItemModel(parent), placeholder(QStringLiteral(":/images/camera.svg")), db(db)
{
    // Registered under this spelling so the thumbnail map can pass through a queued connection,
    // which ThumbTask::ready() needs if the runnable runs off the GUI thread.
    qRegisterMetaType<QMap<qint64, QImage>>("QMap<qint64,QImage>");
    // Each tick repaints every row so the age texts move on; timerEvent tells this timer apart by
    // its id.
    timer.start(RefreshInterval, this);
    if (db)
        connect(db, &ShareHistoryDB::added, this, &RecentModel::onRowsAdded);
}

RecentModel::~RecentModel()
{
    // Stopped first so no refresh runs while records are being freed.
    timer.stop();
    // Hidden rows of unfinished uploads are held by pending or waiting alone.
    for (RecentItem *item : std::as_const(pending))
        if (!items.contains(item))
            delete item;
    for (RecentItem *item : std::as_const(waiting))
        if (!items.contains(item))
            delete item;
    // Visible rows are owned by items, including those still listed in pending or waiting, which
    // the loops above skipped.
    qDeleteAll(items);
}

void RecentModel::load()
{
    // The history is read at most once per model.
    if (loaded)
        return;
    if (db && !db->isReady()) {
        // The file is held by another process or being replaced: fill the list once the
        // table can be read.
        connect(db, &ShareHistoryDB::becameReady, this, &RecentModel::load,
                Qt::SingleShotConnection);
        return;
    }
    // Set only once the table is readable, so the deferred call from becameReady gets past the
    // guard above.
    loaded = true;
    const QList<RecentItem> stored = db ? db->recent() : QList<RecentItem>();
    if (!stored.isEmpty()) {
        // Stored rows go after any live uploads already added: with two live rows and three stored
        // ones, rows 2 to 4 are inserted.
        beginInsertRows(QModelIndex(), int(items.size()), int(items.size() + stored.size()) - 1);
        for (const RecentItem &row : stored) {
            auto *item = new RecentItem(row);
            items.append(item);
            byId.insert(item->id, item);
        }
        endInsertRows();
    }

    // The model does not run the task itself; the receiver of taskCreated starts it. It is emitted
    // even with no stored rows, then with an empty id list.
    auto *task = new ThumbTask(byId.keys(), db);
    connect(task, &ThumbTask::ready, this, &RecentModel::onThumbsReady);
    Q_EMIT taskCreated(task);
}

void RecentModel::add(UploadItemPtr item)
{
    if (!item)
        return;
    auto *record = new RecentItem;
    record->cdate = item->date;
    record->thumbnail = QPixmap::fromImage(item->thumbnail);
    // Only image items give dimensions and size; other items keep the record's defaults until
    // finish().
    if (const auto image = ImageItem::cast(item)) {
        record->width = image->image.width();
        record->height = image->image.height();
        record->size = image->body.size();
    }
    // A replaced record that was hidden meanwhile is held by nothing else.
    RecentItem *old = pending.value(item->id);
    if (old && !items.contains(old))
        delete old;
    pending.insert(item->id, record);

    // Newest first, so a new upload always takes row 0.
    beginInsertRows(QModelIndex(), 0, 0);
    items.prepend(record);
    endInsertRows();
}

void RecentModel::setProgress(const ChatId &id, int percent)
{
    RecentItem *item = pending.value(id);
    if (!item)
        return;
    // A running upload's state is its percentage; finish() later sets 100 or a negative status.
    item->state = percent;
    emitRowChanged(item);
}

void RecentModel::setThumbnail(const ChatId &id, const QImage &thumbnail)
{
    RecentItem *item = pending.value(id);
    if (!item)
        return;
    item->thumbnail = QPixmap::fromImage(thumbnail);
    emitRowChanged(item);
}

void RecentModel::finish(const UploadResult &result, const QList<qint64> &rows, const QString &file)
{
    // Taken out of pending, so progress for this id is ignored from now on.
    RecentItem *item = pending.take(result.id);
    if (!item)
        return;
    // Without row ids a successful upload with a database is parked in waiting until onRowsAdded()
    // brings its id. A failed one keeps id 0 and gets no history row.
    if (!rows.isEmpty())
        item->id = rows.first();
    else if (!result.failed() && db)
        // The history file is busy: its row id arrives with added().
        waiting.insert(result.id, item);
    if (!items.contains(item)) {
        // Hidden while running: the user does not want its history row either.
        if (item->id != 0 && db)
            db->remove(item->id);
        // A parked record stays alive in waiting, and onRowsAdded() removes its row and deletes
        // it.
        if (!waiting.contains(result.id))
            delete item;
        return;
    }
    item->file = file;
    if (result.failed()) {
        item->error = result.errorText;
        // A failure must stay negative even if no status was recorded.
        item->state = result.status > 0 ? -result.status : -503;
    } else {
        const UploadImage &image = result.images.first();
        item->udate = QDateTime::currentMSecsSinceEpoch();
        item->provider = result.provider;
        item->width = image.width;
        item->height = image.height;
        item->size = image.size;
        item->deletehash = image.deletehash;
        item->link = image.link;
        item->state = 100;
    }
    // Only records with a known row id can receive a stored thumbnail through onThumbsReady().
    if (item->id != 0)
        byId.insert(item->id, item);
    emitRowChanged(item);
}

void RecentModel::onRowsAdded(ChatId id, QList<qint64> rows)
{
    RecentItem *item = waiting.take(id);
    // The record has already left waiting; a visible one is still owned by items.
    if (!item || rows.isEmpty())
        return;
    item->id = rows.first();
    if (!items.contains(item)) {
        // Hidden before its row was written.
        if (db)
            db->remove(item->id);
        delete item;
        return;
    }
    byId.insert(item->id, item);
}

void RecentModel::remove(const QModelIndex &index)
{
    if (!index.isValid() || index.model() != this)
        return;
    auto *item = static_cast<RecentItem *>(index.internalPointer());
    const int row = items.indexOf(item);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    items.removeAt(row);
    // Id 0 means the history row is not known yet; finish() or onRowsAdded() removes it once they
    // see the record gone from items.
    if (item->id != 0) {
        byId.remove(item->id);
        if (db)
            db->remove(item->id);
    }
    endRemoveRows();
    // Deleted only when neither pending nor waiting still holds the record, since those maps use
    // it later.
    if (!isPending(item) && std::find(waiting.cbegin(), waiting.cend(), item) == waiting.cend())
        delete item;
}

QString RecentModel::relativeTime(qint64 msecs)
{
    return relativeTime(msecs, QDateTime::currentMSecsSinceEpoch());
}

QString RecentModel::relativeTime(qint64 msecs, qint64 now)
{
    // A time in the future counts as fresh. Example: 50 minutes is m = 50, so "about an hour ago";
    // 200 days gives qRound(6.67) = "7 months ago".
    const double age = double(now - msecs);
    const double s = age / 1000;
    if (age < 0 || s < 45)
        return QObject::tr("less than a minute ago");
    if (s < 90)
        return QObject::tr("about a minute ago");
    const double m = s / 60;
    if (m < 45)
        return QObject::tr("%n minutes ago", nullptr, qRound(m));
    if (m < 90)
        return QObject::tr("about an hour ago");
    const double h = s / 3600;
    if (h < 24)
        return QObject::tr("about %n hours ago", nullptr, qRound(h));
    if (h < 42)
        return QObject::tr("a day ago");
    const double d = s / 86400;
    if (d < 30)
        return QObject::tr("%n days ago", nullptr, qRound(d));
    if (d < 45)
        return QObject::tr("about a month ago");
    if (d < 365)
        return QObject::tr("%n months ago", nullptr, qRound(d / 30));
    const double y = s / 31536000;
    if (y < 1.5)
        return QObject::tr("about a year ago");
    return QObject::tr("%n years ago", nullptr, qRound(y));
}

QModelIndex RecentModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // The record pointer rides in internalPointer, which data() and remove() cast back.
    return createIndex(row, column, items.at(row));
}

QModelIndex RecentModel::parent(const QModelIndex &) const
{
    return {};
}

int RecentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(items.size());
}

int RecentModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RecentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const auto *item = static_cast<const RecentItem *>(index.internalPointer());
    // Only column 0 has a picture; the camera image stands in until a thumbnail exists.
    if (role == Qt::DecorationRole && index.column() == 0)
        return item->thumbnail.isNull() ? placeholder : item->thumbnail;
    if (role == Qt::ToolTipRole) {
        if (!item->error.isEmpty())
            return item->error;
        // An error wins over the link; local files show as a native path, anything else as the URL
        // text.
        if (item->link.scheme() == QLatin1String("file"))
            return QDir::toNativeSeparators(item->link.toLocalFile());
        return item->link.toString();
    }
    return {};
}

void RecentModel::onThumbsReady(QMap<qint64, QImage> thumbs)
{
    // Ids no longer in byId (removed meanwhile) are skipped.
    for (auto it = thumbs.cbegin(); it != thumbs.cend(); ++it)
        if (RecentItem *item = byId.value(it.key()))
            item->thumbnail = QPixmap::fromImage(it.value());
    emitAllChanged();
}

void RecentModel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timer.timerId())
        emitAllChanged();
    else
        QAbstractItemModel::timerEvent(event);
}

bool RecentModel::isPending(const RecentItem *item) const
{
    return std::find(pending.cbegin(), pending.cend(), item) != pending.cend();
}

void RecentModel::emitRowChanged(RecentItem *item)
{
    // A hidden record changes without anything to repaint.
    const int row = items.indexOf(item);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 1), index(row, 1));
}

void RecentModel::emitAllChanged()
{
    // The whole range rather than two invalid indexes, which proxies and testers reject.
    if (!items.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(items.size()) - 1, 1));
}
