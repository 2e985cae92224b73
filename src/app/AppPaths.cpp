#include "app/AppPaths.h"

#include "app/Version.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString AppPaths::dataDir()
{
    return dataDirFor(QCoreApplication::applicationDirPath());
}

QString AppPaths::dataDirFor(const QString &executableDir)
{
    QString dir = qEnvironmentVariable("VISTRELLE_HOME");
    if (dir.isEmpty()) {
        dir = executableDir;
        if (!QFileInfo(dir).isWritable())
            dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QDir().mkpath(dir);
    return QDir::cleanPath(QDir(dir).absolutePath());
}

QString AppPaths::settingsFile()
{
    return dataDir() + QStringLiteral("/vistrelle.ini");
}

QString AppPaths::installerName(const Version &version)
{
    return QStringLiteral("%1-%2%3").arg(QCoreApplication::applicationName().toLower(),
                                         version.toString(), SystemInfo::executableSuffix());
}

QString AppPaths::installerPath(const Version &version)
{
    return dataDir() + QStringLiteral("/update/") + installerName(version);
}
