#include "pipeline/Uploader.h"

#include <QNetworkReply>

namespace {
const char *const IdProperty = "id";
const char *const PercentProperty = "%";
} // namespace

Uploader::Uploader(QObject *parent) : QObject(parent) {}

void Uploader::remove(QNetworkAccessManager *, const QString &, const QVariant &) {}

void Uploader::request(QNetworkAccessManager *, const ChatId &, const QVariant &) {}

void Uploader::read(UploadResult &, QNetworkReply *) {}

int Uploader::percent(qint64 sent, qint64 total)
{
    return total == 0 ? 0 : int(sent * 100 / total);
}

void Uploader::track(QNetworkReply *reply, const ChatId &id)
{
    if (!reply)
        return;
    reply->setProperty(IdProperty, id.toByteArray());
    reply->setProperty(PercentProperty, 0);
    connect(reply, &QNetworkReply::finished, this, &Uploader::onFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, &Uploader::onUploadProgress);
}

void Uploader::discard(QNetworkReply *reply)
{
    if (reply)
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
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
    if (result.error != 0 && result.status == 0)
        result.status = 503;
    read(result, reply);
    reply->deleteLater();
    Q_EMIT finished(result);
}

void Uploader::onUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const int value = percent(bytesSent, bytesTotal);
    if (value == reply->property(PercentProperty).toInt())
        return;
    reply->setProperty(PercentProperty, value);
    Q_EMIT uploadProgress(ChatId::fromBytes(reply->property(IdProperty).toByteArray()), value);
}
