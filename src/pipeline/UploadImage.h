#pragma once

#include <QString>
#include <QUrl>

// One image that a host reports as stored.
struct UploadImage
{
    int height = 0;
    int size = 0; // bytes
    int width = 0;
    QString deletehash;
    QString id; // the host's id of the image
    QString title;
    QString ext;
    QUrl link;
};
