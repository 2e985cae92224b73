#include "ProgramRunner.h"

#include "XServer.h"

#include <QSettings>

ProgramRunner::ProgramRunner(const XServer &server) : env(server.environment())
{
    env.insert(QStringLiteral("VISTRELLE_HOME"), dir.path());
    // Nothing of the program reaches the user's own configuration (autostart entries).
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Usage hits would go to the real collector and update checks to the real server; tests
    // that want either set "Statistics" or "Update/..." themselves.
    QSettings ini(dir.filePath(QStringLiteral("vistrelle.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Statistics"), false);
    ini.setValue(QStringLiteral("Update/Enabled"), false);
    // The first start would open the project's web site in a browser.
    ini.setValue(QStringLiteral("FirstRun"), false);
}

ProgramRunner::~ProgramRunner()
{
    for (QProcess *process : processes) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(1000);
        }
        delete process;
    }
}

QProcess *ProgramRunner::start(const QStringList &arguments)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(keepOutput ? QProcess::MergedChannels
                                              : QProcess::ForwardedChannels);
    process->start(executable(), arguments);
    process->waitForStarted(5000);
    processes.append(process);
    return process;
}

int ProgramRunner::run(const QStringList &arguments, int timeout)
{
    return waitForExit(start(arguments), timeout);
}

int ProgramRunner::waitForExit(QProcess *process, int timeout)
{
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(timeout))
        return -1;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
}
