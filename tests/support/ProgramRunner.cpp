#include "ProgramRunner.h"

#include "XServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <QtDebug>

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
    // An instance the program started on its own (the command line starts one when none
    // runs) would otherwise outlive the test and answer the next test's start here.
    QStringList left = stragglers();
    for (const QString &pid : std::as_const(left)) {
        qInfo() << "stopping a process the program started:" << pid;
        QProcess::execute(QStringLiteral("kill"), {pid});
    }
    QDeadlineTimer deadline(5000);
    while (!left.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(25);
        left = stragglers();
    }
    for (const QString &pid : std::as_const(left))
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), pid});
}

QStringList ProgramRunner::stragglers() const
{
    const QByteArray mark = "VISTRELLE_HOME=" + QFile::encodeName(dir.path());
    QStringList pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number || entry.toLongLong() == QCoreApplication::applicationPid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> variables = environ.readAll().split('\0');
        if (variables.contains(mark))
            pids.append(entry);
    }
    return pids;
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
