#pragma once

#include "app/ChatId.h"

#include <QImage>
#include <QSharedPointer>
#include <QString>

// One capture or opened file on its way from the grabber to the history.
class UploadItem
{
public:
    UploadItem();
    virtual ~UploadItem();

    virtual qint32 type() const;
    virtual bool isNull() const;
    virtual QString toString() const;

    ChatId id;
    // 0 full screen, 1 region, 2 active window, -1 opened from a file.
    qint32 kind = -1;
    qint32 retries = 0;
    qint64 date = 0; // ms since the epoch, UTC
    QString title;
    QImage thumbnail;
    QByteArray thumbnailData;

protected:
    // The type tag as four characters, most significant byte first.
    static QString tagText(qint32 tag);
};

using UploadItemPtr = QSharedPointer<UploadItem>;

Q_DECLARE_METATYPE(UploadItemPtr)
