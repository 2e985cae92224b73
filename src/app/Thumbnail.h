#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>

// A small picture of an upload (at most 32x32) with its encoded bytes.
struct Thumbnail
{
    QImage image;
    QByteArray data;
};

Q_DECLARE_METATYPE(Thumbnail)
