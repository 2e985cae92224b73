#pragma once

#include "app/ChatId.h"
#include "pipeline/UploadImage.h"

#include <QList>
#include <QMetaType>
#include <QVariant>

// The outcome of one upload.
struct UploadResult
{
    ChatId id;
    int error = 0;  // QNetworkReply::NetworkError
    int status = 0; // HTTP status; 503 for a network failure without one
    QList<UploadImage> images;
    QString errorText;
    QString description;
    QString provider;
    QVariant data; // the host's reply object, when it could be read

    // No stored image counts as a failure too: a host that answers 200 without a link
    // has not published anything.
    bool failed() const { return error != 0 || status != 200 || images.isEmpty(); }
};

Q_DECLARE_METATYPE(UploadResult)
