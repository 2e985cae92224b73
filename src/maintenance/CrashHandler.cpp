/*
 * Installs the platform crash handler with a report name prefix built from the executable's name,
 * the version and the revision, and points it at the "vistrelle" reporter unless this process
 * already is one. crashReportBase() fits that prefix into the handler's length limit.
 */
#include "maintenance/CrashHandler.h"

#include "app/AppPaths.h"
#include "platform/ICrashHandler.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>

QString crashReportBase(const QString &dir, const QString &program, const QString &version,
                        const QString &revision, int maxLength)
{
    const QString head = QDir::toNativeSeparators(dir + QLatin1Char('/'));
    const QString tail = QStringLiteral("-%1-%2-").arg(version, revision.left(7));
    // Example: a 10-character head and the 15-character tail "-1.2.3-abcdef1-" under a limit of 40
    // leave room for 15 characters of the program name.
    const int room = maxLength - int(head.size() + tail.size());
    if (room < 1)
        return QString();
    QString name = program.left(room);
    // Cutting between the two halves of a surrogate pair would leave half a character, so the lone
    // high surrogate is dropped as well.
    if (name.size() < program.size() && name.back().isHighSurrogate())
        name.chop(1);
    if (name.isEmpty())
        return QString();
    return head + name + tail;
}

bool installCrashHandler(int argc, char **argv, const char *revision)
{
    ICrashHandler *const handler = Platform::instance()->crashHandler();
    const QFileInfo executable(
        QDir::fromNativeSeparators(QString::fromStdU16String(handler->executablePath())));
    const QString dir = AppPaths::dataDirFor(executable.absolutePath());
    const QString base =
        crashReportBase(dir, executable.completeBaseName(), QCoreApplication::applicationVersion(),
                        QString::fromLatin1(revision), int(handler->maxBaseLength()));
    if (base.isEmpty())
        return false;

    // A crashing reporter must not start another one, or a crash loop would follow.
    bool isReporter = false;
    // argv[0] is the program itself, so the search starts at 1.
    for (int i = 1; i < argc; ++i)
        isReporter = isReporter || std::strcmp(argv[i], "-report") == 0;
    // The reporter process hands the handler an empty reporter path.
    const QString reporter = isReporter ? QString()
                                        : QDir::toNativeSeparators(executable.absolutePath() +
                                                                   QStringLiteral("/vistrelle") +
                                                                   SystemInfo::executableSuffix());
    const QString about =
        QStringLiteral("%1 %2, revision %3")
            .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                 QString::fromLatin1(revision));
    return handler->install(base.toStdU16String(), reporter.toStdU16String(), about.toStdString());
}
