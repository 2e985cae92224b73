#include "app/App.h"
#include "app/AppPaths.h"
#include "app/CommandLine.h"
#include "maintenance/CrashHandler.h"
#include "maintenance/CrashUpload.h"

#include <BuildRevision.h>

#include <QDir>

int main(int argc, char **argv)
{
    // The identity names the data folder and the reports, before the application exists.
    App::setIdentity();
    installCrashHandler(argc, argv, BuildRevision::id);

    // Answered before the application connects to a display: "--help" works on a console.
    QStringList early;
    for (int i = 0; i < argc; ++i)
        early.append(QString::fromLocal8Bit(argv[i]));
    int status = 0;
    if (App::answerAlone(CommandLine::parse(early, QDir::currentPath()), &status))
        return status;

    App app(argc, argv);
    const QStringList arguments = App::arguments();
    const bool reportOnly = arguments.contains(QStringLiteral("-report"));
    const QFileInfoList reports = CrashUpload::findReports(AppPaths::dataDir());
    if (!reports.isEmpty()) {
        new CrashUpload(reports, CrashUpload::configuredEndpoint(),
                        reportOnly ? CrashUpload::ExitWhenDone : CrashUpload::KeepRunning, &app);
    }
    if (reportOnly) {
        // The upload ends the reporter; with nothing to send there is nothing to wait for.
        return reports.isEmpty() ? 0 : App::exec();
    }
    if (app.handleArguments(arguments, &status))
        return status;
    if (App::installUpdate())
        return 0;
    app.startCore();
    return App::exec();
}
