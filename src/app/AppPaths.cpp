#include "app/AppPaths.h"

#include "app/Version.h"
#include "platform/SystemInfo.h"

#include <BuildConfig.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
// Folders can report themselves writable and still refuse files (a folder under Program
// Files with virtualisation off, a read-only mount), so a file is made and removed.
// Asked once per folder: the answer holds for the life of the process.
bool acceptsFiles(const QString &dir)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QMutexLocker lock(&mutex);
    const auto found = known.constFind(dir);
    if (found != known.constEnd())
        return *found;
    QTemporaryFile probe(dir + QStringLiteral("/.probe-XXXXXX"));
    const bool accepts = probe.open();
    known.insert(dir, accepts);
    return accepts;
}
} // namespace

QString AppPaths::dataDir()
{
    return dataDirFor(QCoreApplication::applicationDirPath());
}

QString AppPaths::dataDirFor(const QString &executableDir)
{
    QString dir = qEnvironmentVariable("VISTRELLE_HOME");
    if (dir.isEmpty()) {
        dir = executableDir;
        // A packaged program sits in a system folder that every user shares.
        if (BuildConfig::packaged || !acceptsFiles(dir))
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
