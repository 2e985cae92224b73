#pragma once

#include <QString>

struct Version;

// Where the program keeps its own files (settings, history, installers, crash dumps).
class AppPaths
{
public:
    // $VISTRELLE_HOME when set; else the executable's folder when writable; else the
    // per-user data folder. Created when missing.
    static QString dataDir();
    // The same for an executable in the given folder; works before the application object
    // exists (with the identity set).
    static QString dataDirFor(const QString &executableDir);
    static QString settingsFile();
    // File name of the installer (or release executable) of a version:
    // "vistrelle-0.15.2" with the system's executable suffix.
    static QString installerName(const Version &version);
    // "<data folder>/update/<installerName>".
    static QString installerPath(const Version &version);
};
