#include "app/App.h"

int main(int argc, char **argv)
{
    App app(argc, argv);
    const QStringList arguments = App::arguments();
    // A crash-report run does nothing else; with no report uploader in this build it
    // has nothing to do.
    if (arguments.contains(QStringLiteral("-report")))
        return 0;
    if (app.handleArguments(arguments) || App::installUpdate())
        return 0;
    app.startCore();
    return App::exec();
}
