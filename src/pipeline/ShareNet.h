#pragma once

#include "app/UploadItem.h"
#include "pipeline/UploadResult.h"

#include <QMap>
#include <QObject>

class Providers;
class QNetworkAccessManager;
class Uploader;

// The service thread's dispatcher: routes uploads, deletions and requests to the
// uploader of the named handle and relays their results.
class ShareNet : public QObject
{
    Q_OBJECT
public:
    ShareNet(Providers *providers, QNetworkAccessManager *net, QObject *parent = nullptr);
    ~ShareNet() override;

public Q_SLOTS:
    void add(UploadItemPtr item, QString provider, QVariant data);
    void add(ChatId id, QString provider, QVariant data);
    void remove(QString deletehash, QString provider, QVariant data);
    // A transfer that moves no byte for this long is aborted; 0 waits forever.
    void setStallTimeout(int seconds);

Q_SIGNALS:
    void finished(UploadResult result);
    void finished(ChatId id, QString provider, QVariant data);
    void uploadProgress(ChatId id, int percent);

private:
    QMap<QString, Uploader *> uploaders;
    QNetworkAccessManager *net;
};
