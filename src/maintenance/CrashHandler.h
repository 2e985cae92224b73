#pragma once

#include <QString>

// Installs the crash handler of this system; called first thing in main, before the
// application object exists. Reports go to the data folder, named
// "<program>-<version>-<7 revision digits>-<UTC time>.dmp"; a crash starts "vistrelle" from
// the executable's folder with "-report", unless this process is that reporter. False when
// no handler could be installed.
bool installCrashHandler(int argc, char **argv, const char *revision);

// The report name up to its time. When it would be longer than maxLength, the program name
// is shortened; when even that cannot make it fit, the result is empty (no reports).
QString crashReportBase(const QString &dir, const QString &program, const QString &version,
                        const QString &revision, int maxLength);
