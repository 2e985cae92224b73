#pragma once

#include "app/SingleApplication.h"

#include <QStringList>

class AppCore;
class CommandLine;

class App : public SingleApplication
{
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    // Name, version and organisation; also set before the application object exists, for
    // the crash handler's file names.
    static void setIdentity();

    // True when this process has done its job (printed help, handed over to the running
    // instance, carried a command out through it, written the release manifest) and must
    // end with *status.
    bool handleArguments(const QStringList &arguments, int *status);
    // Help, version and usage errors need neither a display nor the running instance;
    // true when the line was one of them and the process must end with *status.
    static bool answerAlone(const CommandLine &line, int *status);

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
    // Hands a command to the running instance (started for it when none runs), prints
    // its outcome and returns the exit status.
    int forward(const CommandLine &line);
    void onRequest(quint64 id, const QByteArray &request);

    AppCore *core = nullptr;
};
