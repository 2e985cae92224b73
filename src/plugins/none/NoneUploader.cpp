/*
 * Answers every upload at once and in the same call, with status 200 and the local file URL of the
 * saved copy.
 */
#include "plugins/none/NoneUploader.h"

#include "app/ImageItem.h"

void NoneUploader::upload(QNetworkAccessManager *, UploadItemPtr item, const QVariant &)
{
    UploadResult result;
    result.id = item->id;
    result.status = 200;
    result.provider = QStringLiteral("none");
    // An item that is not an image still finishes with status 200, only without an image.
    if (const auto image = ImageItem::cast(item)) {
        UploadImage stored;
        stored.link = QUrl::fromLocalFile(image->savePath);
        stored.width = image->image.width();
        stored.height = image->image.height();
        stored.size = int(image->body.size());
        result.images.append(stored);
    }
    Q_EMIT finished(result);
}
