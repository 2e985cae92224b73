#include "pipeline/SaveTask.h"

#include "pipeline/PngEncoder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

SaveTask::SaveTask(const ChatId &id, const QImage &image, const QString &fileName,
                   const QByteArray &body, const QSize &thumbnailSize)
    : id(id), body(body), image(image), thumbnailSize(thumbnailSize), fileName(fileName)
{}

void SaveTask::run()
{
    if (!image.isNull()) {
        if (body.isEmpty())
            body = PngEncoder::encodeShared(image);
        Q_EMIT ready(id, body);
        if (thumbnailSize.width() >= 0 && thumbnailSize.height() >= 0) {
            Thumbnail thumbnail;
            if (image.width() > ThumbnailLimit || image.height() > ThumbnailLimit)
                thumbnail.image =
                    image.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            else
                thumbnail.image = image;
            thumbnail.data = PngEncoder::encodeShared(thumbnail.image);
            Q_EMIT thumbnailReady(id, thumbnail);
        }
    }
    if (fileName.isEmpty() || body.isEmpty())
        return;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // Written beside the final name and renamed into place, so neither a crash nor a full
    // disk ever leaves a partial copy under that name.
    QSaveFile file(fileName);
    QString error;
    // Unbuffered, so a short write shows here: a buffered one would only fail when the
    // file is committed, and the toolkit then renames the partial file into place anyway.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
    } else if (file.write(body) != body.size()) {
        error = file.errorString();
        file.cancelWriting();
        file.commit();
    } else if (!file.commit()) {
        error = file.errorString();
    }
    if (error.isEmpty() && file.error() != QFileDevice::NoError)
        error = tr("The file could not be written");
    Q_EMIT written(id, fileName, error);
}
