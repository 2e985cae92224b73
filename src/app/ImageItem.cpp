/*
 * Implements the upload item that carries a picture: its type code, its null check and
 * description, and the file names and MIME type derived from the first bytes of its encoded body.
 */
#include "app/ImageItem.h"

#include <QDateTime>

ImageItem::ImageItem() = default;

ImageItem::ImageItem(qint32 kind, const QImage &image) : image(image)
{
    // kind is an inherited member, so it is set in the body and not in the initializer list.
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
    // Gives the base text, then the image size and the body's byte count, as in "<base> 1920x1080
    // - 204800".
    return QStringLiteral("%1 %2x%3 - %4")
        .arg(UploadItem::toString())
        .arg(image.width())
        .arg(image.height())
        .arg(body.size());
}

QString ImageItem::savedCopyPath(const QString &folder, const QString &extension, qint64 date)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date).toLocalTime();
    // The month folder comes first and then the full local timestamp, so copies made in the same
    // month share a folder.
    return folder + local.toString(QStringLiteral("/yyyy-MM/")) +
           local.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss.")) + extension;
}

QString ImageItem::format() const
{
    // JPEG is recognised by FF D8 FF and GIF by its version signature; anything else, including an
    // empty body, counts as PNG.
    if (body.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (body.startsWith("GIF87a") || body.startsWith("GIF89a"))
        return QStringLiteral("gif");
    return QStringLiteral("png");
}

QByteArray ImageItem::mimeType() const
{
    const QString ext = format();
    if (ext == QLatin1String("jpg"))
        return "image/jpeg";
    if (ext == QLatin1String("gif"))
        return "image/gif";
    return "image/png";
}

QString ImageItem::fileName() const
{
    return QDateTime::fromMSecsSinceEpoch(date).toLocalTime().toString(
               QStringLiteral("yyyy-MM-dd_hh-mm-ss.")) +
           format();
}

QSharedPointer<ImageItem> ImageItem::cast(const UploadItemPtr &item)
{
    // Checked by type code, so staticCast is reached only for items whose type() equals
    // ImageItem's.
    if (!item || item->type() != Type)
        return {};
    return item.staticCast<ImageItem>();
}
