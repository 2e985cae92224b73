/*
 * Stamps each item with a fresh id and the current time, and prints it as tag/id/kind.
 */
#include "app/UploadItem.h"

#include <QDateTime>

UploadItem::UploadItem() : id(ChatId::objectId()), date(QDateTime::currentMSecsSinceEpoch()) {}

UploadItem::~UploadItem() = default;

qint32 UploadItem::type() const
{
    return 0;
}

bool UploadItem::isNull() const
{
    return date == 0 || id.isNull();
}

QString UploadItem::toString() const
{
    return QStringLiteral("%1/%2/%3")
        .arg(tagText(type()), QString::fromLatin1(id.toBase32()))
        .arg(kind);
}

QString UploadItem::tagText(qint32 tag)
{
    const quint32 t = quint32(tag);
    // One Latin-1 character per byte: a tag built from 'A','B','C','D' reads "ABCD".
    const char chars[4] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
    return QString::fromLatin1(chars, 4);
}
