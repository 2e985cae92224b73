#pragma once

#include <QString>

// major.minor.patch; versions are compared only through versionKey().
struct Version
{
    qint32 major = 0;
    qint32 minor = 0;
    qint32 patch = 0;

    Version() = default;
    Version(qint32 major, qint32 minor, qint32 patch);
    // Missing or non-numeric parts are 0: "1.2" is 1.2.0, "" is 0.0.0.
    explicit Version(const QString &text);

    QString toString() const;
    // ((major << 12) | minor) << 12 | patch; 0 means "no version".
    quint32 versionKey() const;

    // The version of this build.
    static Version current();
};
