#pragma once

#include "pipeline/Uploader.h"

#include <QList>

class QNetworkRequest;

// Talks to the Imgur API: anonymous or account uploads, deletions and token requests.
// The credentials travel with every call in data["a"]: client id, client secret, and for
// an account the refresh token and (while valid) the access token; data["url"] is the
// API base.
class ImgurUploader : public Uploader
{
    Q_OBJECT
public:
    using Uploader::Uploader;

    void remove(QNetworkAccessManager *net, const QString &deletehash,
                const QVariant &data) override;
    void request(QNetworkAccessManager *net, const ChatId &id, const QVariant &data) override;
    void upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data) override;
    void read(UploadResult &result, QNetworkReply *reply) override;

public Q_SLOTS:
    void tokenReady();

private:
    void tokenRequest(const ChatId &id, const QByteArray &grantType, const QByteArray &value);
    QNetworkRequest apiRequest(const QString &path) const;

    QNetworkAccessManager *net = nullptr;
    QList<UploadItemPtr> pending;
    QString clientId;
    QString clientSecret;
    QString base;
};
