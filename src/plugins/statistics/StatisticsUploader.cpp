/*
 * Posts each statistics hit to its URL and throws the reply away. A counter of requests in flight
 * caps how many can wait on a silent collector.
 */
#include "plugins/statistics/StatisticsUploader.h"

#include "util/UserAgent.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

StatisticsUploader::StatisticsUploader(QObject *parent) : Uploader(parent) {}

void StatisticsUploader::request(QNetworkAccessManager *net, const ChatId &, const QVariant &data)
{
    const QVariantMap hit = data.toMap();
    const QUrl url = hit.value(QStringLiteral("url")).toUrl();
    // Above MaxPending, or with a URL that is not valid, the hit is lost.
    if (pending >= MaxPending || !url.isValid())
        return;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader(QByteArrayLiteral("User-Agent"), userAgent());
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply *reply = net->post(request, hit.value(QStringLiteral("hit")).toByteArray());
    ++pending;
    // Finishing also covers errors and the transfer timeout, so each request frees its place in
    // the count.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        --pending;
        reply->deleteLater();
    });
}

void StatisticsUploader::upload(QNetworkAccessManager *, UploadItemPtr, const QVariant &) {}
