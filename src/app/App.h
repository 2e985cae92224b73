#pragma once

#include "app/SingleApplication.h"

#include <QStringList>

class AppCore;

class App : public SingleApplication
{
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    // Name, version and organisation; also set before the application object exists, for
    // the crash handler's file names.
    static void setIdentity();

    // True when this process has done its job (handed over to the running instance,
    // written the release manifest) and must end.
    bool handleArguments(const QStringList &arguments);

    // Starts a downloaded installer that waits in the settings; true when one was started
    // and this process must end.
    static bool installUpdate();
    // Writes "release.json" for the running version; false, with the reason on standard
    // error, when it could not.
    static bool writeRelease();
    // Whether a message from another start asks this instance to quit.
    static bool isExitMessage(const QString &message);

    void startCore();
    void stopCore();
    // Null while no core runs.
    AppCore *currentCore() const { return core; }

public Q_SLOTS:
    void handleMessage(const QString &message);

private:
    AppCore *core = nullptr;
};
