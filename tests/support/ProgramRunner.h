#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class XServer;

// Starts the built program on a test X server with its own data folder (VISTRELLE_HOME).
class ProgramRunner
{
public:
    explicit ProgramRunner(const XServer &server);
    ~ProgramRunner();

    QString home() const { return dir.path(); }
    static QString executable() { return QStringLiteral(VISTRELLE_EXECUTABLE); }

    // Starts the program in the background; the runner stops it at the end if needed.
    QProcess *start(const QStringList &arguments = {});
    // Runs it to the end; the exit code, or -1 when it did not end within the timeout.
    int run(const QStringList &arguments, int timeout = 15000);
    // Waits for a started program to end; its exit code, or -1 when it is still running.
    static int waitForExit(QProcess *process, int timeout);
    QProcessEnvironment environment() const { return env; }
    // Sets extra environment variables for later starts.
    void setEnv(const QString &name, const QString &value) { env.insert(name, value); }
    // Later starts keep their output (both channels) for readAll() instead of passing it on.
    void setKeepOutput(bool keep) { keepOutput = keep; }

private:
    // Processes still running with this runner's data folder.
    QStringList stragglers() const;

    QTemporaryDir dir;
    QProcessEnvironment env;
    QList<QProcess *> processes;
    bool keepOutput = false;
};
