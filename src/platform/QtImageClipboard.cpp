/*
 * Rejects only a null picture, because the toolkit's clipboard call reports no failure of its own.
 */
#include "platform/QtImageClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

bool QtImageClipboard::setImage(const QImage &image)
{
    if (image.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}
