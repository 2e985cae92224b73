#pragma once

#include "pipeline/Uploader.h"

// Posts images to the Plarion endpoint (data["url"]) and reads its flat JSON reply.
class PlarionUploader : public Uploader
{
    Q_OBJECT
public:
    using Uploader::Uploader;

    void remove(QNetworkAccessManager *net, const QString &deletehash,
                const QVariant &data) override;
    void upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data) override;
    void read(UploadResult &result, QNetworkReply *reply) override;
};
