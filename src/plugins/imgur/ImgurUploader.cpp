/*
 * Sends images to the Imgur API, signs accounts in and deletes uploads. Every call reads its
 * credentials and API base from `data`, and upload() picks one of three ways by how many
 * credentials there are: a refresh token alone first buys an access token and parks the item in
 * `pending`, while an access token or a bare client id posts the image at once. tokenReady() then
 * uploads the parked items again with the new access token, or fails them all. read() turns the
 * upload reply into a result, and the token and refusal replies also go out through `finished`
 * under the id "imgur".
 */
#include "plugins/imgur/ImgurUploader.h"

#include "app/ImageItem.h"
#include "util/Json.h"
#include "util/UserAgent.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {
// Entries that are not text become empty strings; a missing "a" gives an empty list.
QStringList credentials(const QVariant &data)
{
    QStringList list;
    for (const QVariant &entry : data.toMap().value(QStringLiteral("a")).toList())
        list.append(entry.toString());
    return list;
}

// Every trailing slash is cut off, so "…/api//" becomes "…/api" and a path such as "/3/image"
// joins it with a single slash.
QString apiBase(const QVariant &data)
{
    QString base = data.toMap().value(QStringLiteral("url")).toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QByteArray formValue(const QString &value)
{
    // Percent-encoded, so that no value can add a field or change another.
    return QUrl::toPercentEncoding(value);
}
} // namespace

QNetworkRequest ImgurUploader::apiRequest(const QString &path) const
{
    QNetworkRequest request(QUrl(base + path));
    request.setRawHeader("User-Agent", userAgent());
    return request;
}

// The net, base and client credentials are kept in members, because the token reply arrives later
// and tokenReady() needs them again.
void ImgurUploader::upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data)
{
    this->net = net;
    base = apiBase(data);
    const QStringList list = credentials(data);
    // Client id, secret and refresh token but no access token yet: the item waits in `pending`
    // until tokenReady() comes back with a token.
    if (list.size() == 3) {
        clientId = list[0];
        clientSecret = list[1];
        pending.append(item);
        tokenRequest(ChatId::make('m', QByteArray()), "refresh_token", list[2].toUtf8());
        return;
    }
    // An item that is not an image is dropped here and gets no result at all.
    const auto image = ImageItem::cast(item);
    if (!image)
        return;

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart imagePart;
    imagePart.setHeader(QNetworkRequest::ContentTypeHeader, image->mimeType());
    imagePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QByteArray("form-data; name=\"image\"; filename=\"") +
                            image->fileName().toLatin1() + '"');
    imagePart.setBody(image->body);
    form->append(imagePart);
    if (!image->title.isEmpty()) {
        QHttpPart titlePart;
        titlePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                            QByteArray("form-data; name=\"title\""));
        titlePart.setBody(image->title.toUtf8());
        form->append(titlePart);
    }

    QNetworkRequest request = apiRequest(QStringLiteral("/3/image"));
    // Four entries mean an account with an access token; with fewer the upload is anonymous under
    // the client id, and an empty list sends an empty id.
    if (list.size() == 4)
        request.setRawHeader("Authorization", "Bearer " + list[3].toUtf8());
    else
        request.setRawHeader("Authorization", "Client-ID " + list.value(0).toUtf8());
    QNetworkReply *reply = net->post(request, form);
    // The form now belongs to the reply and is deleted with it.
    form->setParent(reply);
    track(reply, item->id);
}

// The PIN step of an account sign-in; without a client id, a secret and a "pin" value nothing is
// sent.
void ImgurUploader::request(QNetworkAccessManager *net, const ChatId &id, const QVariant &data)
{
    this->net = net;
    base = apiBase(data);
    const QStringList list = credentials(data);
    const QVariantMap map = data.toMap();
    if (list.size() < 2 || !map.contains(QStringLiteral("pin")))
        return;
    clientId = list[0];
    clientSecret = list[1];
    tokenRequest(id, "pin", map.value(QStringLiteral("pin")).toString().toUtf8());
}

void ImgurUploader::tokenRequest(const ChatId &id, const QByteArray &grantType,
                                 const QByteArray &value)
{
    QNetworkRequest request = apiRequest(QStringLiteral("/oauth2/token"));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded"));
    // For the grant "pin" and the value 1234 the body reads
    // "client_id=…&client_secret=…&grant_type=pin&pin=1234"; only the grant type goes in
    // unencoded.
    const QByteArray body =
        "client_id=" + formValue(clientId) + "&client_secret=" + formValue(clientSecret) +
        "&grant_type=" + grantType + "&" + grantType + "=" + formValue(QString::fromUtf8(value));
    QNetworkReply *reply = net->post(request, body);
    // The token reply is not tracked as an upload, so tokenReady() reads it instead of read().
    limit(reply);
    // The chat id rides on the reply, so tokenReady() can report the answer to the one who asked.
    reply->setProperty("id", id.toByteArray());
    connect(reply, &QNetworkReply::finished, this, &ImgurUploader::tokenReady);
}

void ImgurUploader::tokenReady()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QVariantMap map = Json::parse(reply->readAll()).toMap();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString access = map.value(QStringLiteral("access_token")).toString();
    // All parked items are taken out before they are uploaded again. Their new data carries four
    // credentials, so upload() posts them and does not park them a second time.
    const QList<UploadItemPtr> waiting = std::exchange(pending, {});
    if (reply->error() == QNetworkReply::NoError && !access.isEmpty()) {
        QVariantMap data;
        data.insert(QStringLiteral("url"), base);
        data.insert(QStringLiteral("a"),
                    QVariantList{clientId, clientSecret,
                                 map.value(QStringLiteral("refresh_token")).toString(), access});
        for (const UploadItemPtr &item : waiting)
            upload(net, item, data);
    } else {
        // Uploads that cannot get a token end as failures, so the failback and the recent
        // list see them instead of waiting forever.
        for (const UploadItemPtr &item : waiting) {
            UploadResult result;
            result.id = item->id;
            // A reply that came back with no error but without an access token counts as an
            // authentication failure.
            result.error = reply->error() != QNetworkReply::NoError
                               ? int(reply->error())
                               : int(QNetworkReply::AuthenticationRequiredError);
            // With no HTTP status at all, for example when the host cannot be reached, the result
            // is given status 503.
            result.status = status != 0 ? status : 503;
            result.errorText = map.value(QStringLiteral("error_description")).toString();
            if (result.errorText.isEmpty())
                result.errorText = reply->errorString();
            Q_EMIT finished(result);
        }
    }
    QVariantMap reported;
    reported.insert(QStringLiteral("type"), QStringLiteral("token"));
    reported.insert(QStringLiteral("reply"), map);
    reported.insert(QStringLiteral("status"), status);
    // The whole parsed reply and its status are reported whether or not the token came, so a PIN
    // sign-in also learns of its failure.
    Q_EMIT finished(ChatId::fromBytes(reply->property("id").toByteArray()), QStringLiteral("imgur"),
                    reported);
    reply->deleteLater();
}

void ImgurUploader::remove(QNetworkAccessManager *net, const QString &deletehash,
                           const QVariant &data)
{
    base = apiBase(data);
    QNetworkRequest request =
        apiRequest(QStringLiteral("/3/image/") + QString::fromLatin1(formValue(deletehash)));
    // Deletion always goes under the client id, also for uploads made with an account.
    request.setRawHeader("Authorization", "Client-ID " + credentials(data).value(0).toUtf8());
    discard(net->deleteResource(request));
}

void ImgurUploader::read(UploadResult &result, QNetworkReply *reply)
{
    const QVariantMap data =
        Json::parse(reply->readAll()).toMap().value(QStringLiteral("data")).toMap();
    // On any status but 200 only an error text is taken, and only if the reply's "error" is a
    // string.
    if (result.status != 200) {
        const QVariant error = data.value(QStringLiteral("error"));
        if (error.typeId() == QMetaType::QString)
            result.errorText = error.toString();
        // Whether the upload went with an account is read back from its own Authorization header.
        const bool account = reply->request().rawHeader("Authorization").startsWith("Bearer ");
        if (account && (result.status == 401 || result.status == 403)) {
            // The account's token was refused: the user has to sign in again, and the
            // provider has to stop handing out that token.
            result.errorText = tr("Imgur did not accept the account's sign-in (%1). Sign in "
                                  "again under Settings, Servers.")
                                   .arg(result.errorText.isEmpty() ? QString::number(result.status)
                                                                   : result.errorText);
            QVariantMap refused;
            refused.insert(QStringLiteral("type"), QStringLiteral("unauthorized"));
            Q_EMIT finished(result.id, QStringLiteral("imgur"), refused);
        }
        return;
    }
    UploadImage image;
    image.link = QUrl(data.value(QStringLiteral("link")).toString());
    if (!image.link.isValid() || image.link.isEmpty()) {
        // A reply without a link is no success, whatever its status says.
        result.errorText = tr("The reply of the host could not be read");
        return;
    }
    image.id = data.value(QStringLiteral("id")).toString();
    image.deletehash = data.value(QStringLiteral("deletehash")).toString();
    image.title = data.value(QStringLiteral("title")).toString();
    image.height = data.value(QStringLiteral("height")).toInt();
    image.size = data.value(QStringLiteral("size")).toInt();
    image.width = data.value(QStringLiteral("width")).toInt();
    result.provider = QStringLiteral("imgur");
    // The whole "data" object is kept with the result, besides the fields copied into the image.
    result.data = data;
    result.description = data.value(QStringLiteral("description")).toString();
    result.images.append(image);
}
