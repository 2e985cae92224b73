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
    static QString settingsFile();
    // File name of the installer (or release executable) of a version:
    // "vistrelle-0.15.2" with the system's executable suffix.
    static QString installerName(const Version &version);
    // "<data folder>/update/<installerName>".
    static QString installerPath(const Version &version);
};
