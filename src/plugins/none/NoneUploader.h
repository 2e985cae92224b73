/*
 * An uploader whose only work is upload(); it sends nothing over the network.
 */
#pragma once

#include "pipeline/Uploader.h"

class NoneUploader : public Uploader
{
    Q_OBJECT
public:
    using Uploader::Uploader;
    void upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data) override;
};
