/*
 * Builds the multipart form for the Plarion upload script, with the image sent as base64 text, and
 * asks for deletions as a POST that carries a DELETE override. It reads the flat JSON reply into a
 * result. The image's width, height and byte size travel on the reply as properties, because
 * read() gets only the reply and not the item.
 */
#include "plugins/plarion/PlarionUploader.h"

#include "app/ImageItem.h"
#include "util/Json.h"
#include "util/UserAgent.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
QNetworkRequest endpoint(const QVariant &data)
{
    QNetworkRequest request(QUrl(data.toMap().value(QStringLiteral("url")).toString()));
    request.setRawHeader("User-Agent", userAgent());
    return request;
}

// One text field of the form with the given name and body.
QHttpPart field(const QByteArray &name, const QByteArray &body)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + name + '"');
    part.setBody(body);
    return part;
}
} // namespace

void PlarionUploader::upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data)
{
    const auto image = ImageItem::cast(item);
    // Items that are not images are dropped without a result.
    if (!image)
        return;
    const QByteArray fileName = image->fileName().toLatin1();
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(field("image", image->body.toBase64()));
    form->append(field("name", fileName));
    // With no title the file name is used as the description.
    form->append(field("description", image->title.isEmpty() ? fileName : image->title.toUtf8()));
    const QVariantMap map = data.toMap();
    // A "cid" field is sent only when the data holds one; StatisticsPlugin::upload() adds it to
    // Plarion uploads while statistics are on.
    if (map.contains(QStringLiteral("cid")))
        form->append(field("cid", map.value(QStringLiteral("cid")).toString().toLatin1()));

    QNetworkReply *reply = net->post(endpoint(data), form);
    // The form now belongs to the reply and is deleted with it.
    form->setParent(reply);
    reply->setProperty("width", image->image.width());
    reply->setProperty("height", image->image.height());
    reply->setProperty("size", int(image->body.size()));
    track(reply, item->id);
}

void PlarionUploader::remove(QNetworkAccessManager *net, const QString &deletehash,
                             const QVariant &data)
{
    QNetworkRequest request = endpoint(data);
    request.setRawHeader("X-HTTP-Method-Override", "DELETE");
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded"));
    // Percent-encoded, so that the hash cannot add or change a field.
    discard(net->post(request, "deletehash=" + QUrl::toPercentEncoding(deletehash)));
}

void PlarionUploader::read(UploadResult &result, QNetworkReply *reply)
{
    // On any status but 200 the result is left as the tracking made it, with no text from the
    // body.
    if (result.status != 200)
        return;
    const QVariantMap map = Json::parse(reply->readAll()).toMap();
    UploadImage image;
    // Read in tolerant mode, so that small flaws in the host's link do not make it invalid.
    image.link = QUrl(map.value(QStringLiteral("link")).toString(), QUrl::TolerantMode);
    if (!image.link.isValid() || image.link.isEmpty()) {
        // A reply without a link is no success, whatever its status says.
        result.errorText = tr("The reply of the host could not be read");
        return;
    }
    image.id = map.value(QStringLiteral("id")).toString();
    image.deletehash = map.value(QStringLiteral("deletehash")).toString();
    image.width = reply->property("width").toInt();
    image.height = reply->property("height").toInt();
    image.size = reply->property("size").toInt();
    result.provider = QStringLiteral("plarion");
    result.data = map;
    result.images.append(image);
}
