#pragma once

#include "pipeline/Uploader.h"

// Posts usage hits to the collection endpoint and forgets them: replies are not read, and
// a collector that does not answer costs at most a few pending requests.
class StatisticsUploader : public Uploader
{
    Q_OBJECT
public:
    // Hits in flight beyond this are dropped instead of queued.
    static constexpr int MaxPending = 8;
    static constexpr int TimeoutMs = 30000;

    explicit StatisticsUploader(QObject *parent = nullptr);

    // `data`: {"url": the endpoint, "hit": the form-encoded body}.
    void request(QNetworkAccessManager *net, const ChatId &id, const QVariant &data) override;
    void upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data) override;

private:
    int pending = 0;
};
