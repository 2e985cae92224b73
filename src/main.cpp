#include "app/App.h"
#include "app/AppPaths.h"
#include "maintenance/CrashHandler.h"
#include "maintenance/CrashUpload.h"

#include <BuildRevision.h>

int main(int argc, char **argv)
{
    // The identity names the data folder and the reports, before the application exists.
    App::setIdentity();
    installCrashHandler(argc, argv, BuildRevision::id);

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
    if (app.handleArguments(arguments) || App::installUpdate())
        return 0;
    app.startCore();
    return App::exec();
}
