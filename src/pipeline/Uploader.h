#pragma once

#include "app/UploadItem.h"
#include "pipeline/UploadResult.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// Base of the hosts' uploaders, on the service thread: ties replies to upload ids and
// turns progress and finished replies into percentages and results.
class Uploader : public QObject
{
    Q_OBJECT
public:
    // Replies beyond this size are aborted and count as failures.
    static constexpr qint64 MaxReplySize = 1024 * 1024;

    explicit Uploader(QObject *parent = nullptr);

    virtual void remove(QNetworkAccessManager *net, const QString &deletehash,
                        const QVariant &data);
    virtual void request(QNetworkAccessManager *net, const ChatId &id, const QVariant &data);
    virtual void upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data) = 0;
    virtual void read(UploadResult &result, QNetworkReply *reply);

    // Percentage of bytes sent, truncated; 0 when the total is unknown (0 or -1).
    static int percent(qint64 sent, qint64 total);

Q_SIGNALS:
    void finished(UploadResult result);
    void finished(ChatId id, QString provider, QVariant data);
    void uploadProgress(ChatId id, int percent);

public Q_SLOTS:
    void onFinished();
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);

protected:
    // The reply's completion will produce one finished(UploadResult) for `id`.
    void track(QNetworkReply *reply, const ChatId &id);
    // The reply produces no result; it only has to go away when done.
    static void discard(QNetworkReply *reply);
    // Aborts the reply once it grows beyond MaxReplySize; track() and discard() do it
    // already, other replies an uploader reads itself need it too.
    static void limit(QNetworkReply *reply);
    static bool isTooLarge(const QNetworkReply *reply);
};
