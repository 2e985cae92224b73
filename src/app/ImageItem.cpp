#include "app/ImageItem.h"

#include <QDateTime>

ImageItem::ImageItem() = default;

ImageItem::ImageItem(qint32 kind, const QImage &image) : image(image)
{
    this->kind = kind;
}

qint32 ImageItem::type() const
{
    return Type;
}

bool ImageItem::isNull() const
{
    return UploadItem::isNull() || image.isNull();
}

QString ImageItem::toString() const
{
    return QStringLiteral("%1 %2x%3 - %4")
        .arg(UploadItem::toString())
        .arg(image.width())
        .arg(image.height())
        .arg(body.size());
}

QString ImageItem::savedCopyPath(const QString &folder, const QString &extension, qint64 date)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date).toLocalTime();
    return folder + local.toString(QStringLiteral("/yyyy-MM/")) +
           local.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss.")) + extension;
}

QSharedPointer<ImageItem> ImageItem::cast(const UploadItemPtr &item)
{
    if (!item || item->type() != Type)
        return {};
    return item.staticCast<ImageItem>();
}
