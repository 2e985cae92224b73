#include "platform/SystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <unistd.h>

QString SystemInfo::userAgentSystem()
{
    return QStringLiteral("X11; Linux ") + QSysInfo::currentCpuArchitecture();
}

QString SystemInfo::sessionScope()
{
    // The display belongs to the scope too: two X sessions of one user (or two test
    // servers) each get their own instance.
    return QStringLiteral("%1|%2|%3")
        .arg(getuid())
        .arg(qEnvironmentVariable("XDG_SESSION_ID"), qEnvironmentVariable("DISPLAY"));
}

QString SystemInfo::executableSuffix()
{
    return QString();
}

QString SystemInfo::runtimeDir()
{
    // Unlike /tmp, nobody else can create files here first.
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir())
        return QDir::cleanPath(xdg);
    // The toolkit makes /tmp/runtime-<user> with owner-only permissions.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}
