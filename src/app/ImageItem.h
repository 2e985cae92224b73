#pragma once

#include "app/UploadItem.h"

// An upload item that carries a picture.
class ImageItem : public UploadItem
{
public:
    static constexpr qint32 Type = 0x51494D47; // "QIMG"

    ImageItem(); // an opened file: kind -1
    ImageItem(qint32 kind, const QImage &image);

    qint32 type() const override;
    bool isNull() const override;
    QString toString() const override;

    // Where a copy of a capture made at `date` (ms since the epoch) is saved:
    // folder/yyyy-MM/yyyy-MM-dd_hh-mm-ss.extension in local time.
    static QString savedCopyPath(const QString &folder, const QString &extension, qint64 date);
    // The format of the body from its first bytes: "png", "jpg" or "gif"; "png" for
    // anything else (a capture's body is always PNG).
    QString format() const;
    QByteArray mimeType() const;
    // The name a host gets for the body: yyyy-MM-dd_hh-mm-ss.<format> in local time.
    QString fileName() const;
    // The item as an image item, or null for other kinds of items.
    static QSharedPointer<ImageItem> cast(const UploadItemPtr &item);

    QByteArray body; // the encoded image to upload
    QImage image;
    QString savePath; // empty: no copy
};
