#pragma once

#include "app/ChatId.h"
#include "app/Thumbnail.h"

#include <QImage>
#include <QObject>
#include <QRunnable>
#include <QSize>

// Encodes an image (unless its bytes are at hand), makes its thumbnail and writes an
// optional copy to disk, on a pool thread.
class SaveTask : public QObject, public QRunnable
{
    Q_OBJECT
public:
    static constexpr int ThumbnailLimit = 32;

    // A negative thumbnail size means no thumbnail; an empty file name means no copy.
    SaveTask(const ChatId &id, const QImage &image, const QString &fileName, const QByteArray &body,
             const QSize &thumbnailSize);

    void run() override;

Q_SIGNALS:
    // Emitted as soon as the body is at hand, so the upload can start; the thumbnail
    // follows in thumbnailReady() and the copy is written after that.
    void ready(ChatId id, QByteArray body, Thumbnail thumbnail = Thumbnail());
    void thumbnailReady(ChatId id, Thumbnail thumbnail);
    // After the copy was tried (only with a file name and bytes to write); error is empty
    // when the whole body reached the file.
    void written(ChatId id, QString fileName, QString error);

private:
    ChatId id;
    QByteArray body;
    QImage image;
    QSize thumbnailSize;
    QString fileName;
};
