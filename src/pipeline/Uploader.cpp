/*
 * Keeps each reply's state as dynamic properties on the reply itself (upload id, last reported
 * percentage, too-large flag), so one pair of slots serves every reply. track() ties a reply's
 * completion to one UploadResult and its upload progress to percentage signals; limit() caps the
 * reply size. onFinished() builds the result, lets the subclass's read() add the host's data, then
 * drops every image whose link is not a web address. The base remove(), request() and read() do
 * nothing.
 */
#include "pipeline/Uploader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
const char *const IdProperty = "id";
const char *const PercentProperty = "%";
const char *const TooLargeProperty = "tooLarge";

bool isWebLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !link.host().isEmpty();
}
} // namespace

Uploader::Uploader(QObject *parent) : QObject(parent) {}

void Uploader::remove(QNetworkAccessManager *, const QString &, const QVariant &) {}

void Uploader::request(QNetworkAccessManager *, const ChatId &, const QVariant &) {}

void Uploader::read(UploadResult &, QNetworkReply *) {}

int Uploader::percent(qint64 sent, qint64 total)
{
    // Example: 150 of 400 bytes gives 37; a sent count above the total is clamped to 100; a total
    // of -1 gives 0.
    return total <= 0 || sent < 0 ? 0 : int(qMin(sent, total) * 100 / total);
}

void Uploader::track(QNetworkReply *reply, const ChatId &id)
{
    if (!reply)
        return;
    reply->setProperty(IdProperty, id.toByteArray());
    // Starting at 0 means a first progress report of 0% emits nothing.
    reply->setProperty(PercentProperty, 0);
    limit(reply);
    connect(reply, &QNetworkReply::finished, this, &Uploader::onFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, &Uploader::onUploadProgress);
}

void Uploader::discard(QNetworkReply *reply)
{
    if (!reply)
        return;
    limit(reply);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void Uploader::limit(QNetworkReply *reply)
{
    if (!reply)
        return;
    // A host that sends without end would otherwise fill the memory; the reply is
    // aborted as soon as it announces or delivers more than the cap.
    auto check = [reply](qint64 received) {
        // Without a Content-Length header this is 0, so only the received bytes count then.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // isRunning() keeps an aborted reply from being aborted again by a later signal.
        if ((received > MaxReplySize || announced > MaxReplySize) && reply->isRunning()) {
            reply->setProperty(TooLargeProperty, true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [check] { check(0); });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [check](qint64 received, qint64) { check(received); });
}

bool Uploader::isTooLarge(const QNetworkReply *reply)
{
    return reply->property(TooLargeProperty).toBool();
}

void Uploader::onFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    UploadResult result;
    result.id = ChatId::fromBytes(reply->property(IdProperty).toByteArray());
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A failure without an HTTP status gets 503, so the result still carries a status.
    if (result.error != 0 && result.status == 0)
        result.status = 503;
    // A reply cut off by the cap is not handed to read().
    if (isTooLarge(reply)) {
        result.errorText = tr("The host's reply is larger than %1 MiB").arg(MaxReplySize >> 20);
    } else {
        if (result.error != 0)
            result.errorText = reply->errorString();
        // The host's own words, when it sends any, replace the network's.
        read(result, reply);
        if (result.error == QNetworkReply::OperationCanceledError ||
            result.error == QNetworkReply::TimeoutError) {
            // This text replaces any from read(); the timeout in ms is rounded up, 1500 ms giving
            // 2 seconds.
            const int timeout = reply->request().transferTimeout();
            if (timeout > 0)
                result.errorText =
                    tr("The host sent nothing for %n seconds", nullptr, (timeout + 999) / 1000);
        }
    }
    // A single bad link clears all images, which makes failed() true.
    for (const UploadImage &image : std::as_const(result.images)) {
        // The link goes to the clipboard, the browser and the history: only a web address
        // is acceptable from the outside.
        if (!isWebLink(image.link)) {
            result.errorText =
                tr("The host sent a link that is not a web address: %1").arg(image.link.toString());
            result.images.clear();
            break;
        }
    }
    // deleteLater() is used because the reply is still emitting the signal that called this slot.
    reply->deleteLater();
    Q_EMIT finished(result);
}

void Uploader::onUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const int value = percent(bytesSent, bytesTotal);
    // A signal is sent only when the whole percentage changes.
    if (value == reply->property(PercentProperty).toInt())
        return;
    reply->setProperty(PercentProperty, value);
    Q_EMIT uploadProgress(ChatId::fromBytes(reply->property(IdProperty).toByteArray()), value);
}
