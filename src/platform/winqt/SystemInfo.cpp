/*
 * Answers fixed questions about the running Windows system as strings, taking the version, session
 * and user name from WinSystem.
 */
#include "platform/SystemInfo.h"

#include "platform/win/WinSystem.h"

#include <QDir>

QString SystemInfo::userAgentSystem()
{
    unsigned long major = 0, minor = 0;
    WinSystem::version(&major, &minor);
    return QStringLiteral("Windows NT %1.%2").arg(major).arg(minor);
}

QString SystemInfo::sessionScope()
{
    // Session id and user name joined by a bar, such as 1|name.
    return QStringLiteral("%1|%2")
        .arg(WinSystem::sessionId())
        .arg(QString::fromStdWString(WinSystem::userName()));
}

QString SystemInfo::executableSuffix()
{
    return QStringLiteral(".exe");
}

QString SystemInfo::runtimeDir()
{
    // The temporary folder lies in the user's own profile.
    return QDir::tempPath();
}
