/*
 * Parses, prints and packs major.minor.patch versions.
 */
#include "app/Version.h"

#include <QStringList>

Version::Version(qint32 major, qint32 minor, qint32 patch)
    : major(major), minor(minor), patch(patch)
{}

Version::Version(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    qint32 *fields[] = {&major, &minor, &patch};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        *fields[i] = parts.at(i).toInt(nullptr, 10);
}

QString Version::toString() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

quint32 Version::versionKey() const
{
    // Each field gets 12 bits, so 1.2.3 gives (4098 << 12) | 3 = 16785411; the order holds while
    // minor and patch stay below 4096.
    return ((quint32(major) << 12 | quint32(minor)) << 12) | quint32(patch);
}

Version Version::current()
{
    return Version(QStringLiteral(VISTRELLE_VERSION));
}
