#include "XServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>

#include <functional>
#include <xcb/xcb.h>

XServer::XServer() : XServer(Options()) {}

XServer::XServer(const Options &options)
{
    ready = start(options);
}

XServer::~XServer()
{
    for (QProcess *client : clients) {
        client->terminate();
        if (!client->waitForFinished(3000))
            client->kill();
        client->waitForFinished(1000);
        delete client;
    }
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(5000))
            xvfb.kill();
        xvfb.waitForFinished(1000);
    }
}

bool XServer::start(const Options &options)
{
    QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-noreset")};
    if (options.xinerama)
        args << QStringLiteral("+xinerama");
    for (int i = 0; i < options.screens.size(); ++i)
        args << QStringLiteral("-screen") << QString::number(i)
             << QStringLiteral("%1x%2x24").arg(options.screens[i].width()).arg(options.screens[i].height());
    xvfb.start(QStringLiteral("Xvfb"), args);
    if (!xvfb.waitForStarted(5000)) {
        failure = QStringLiteral("Xvfb did not start");
        return false;
    }
    QByteArray number;
    QDeadlineTimer deadline(15000);
    while (!number.contains('\n') && !deadline.hasExpired()) {
        xvfb.waitForReadyRead(200);
        number += xvfb.readAllStandardOutput();
        if (xvfb.state() == QProcess::NotRunning)
            break;
    }
    if (!number.contains('\n')) {
        failure = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(xvfb.readAllStandardError());
        return false;
    }
    displayName = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    if (options.windowManager) {
        spawn(QStringLiteral("openbox"), {});
        if (!waitFor([this] { return selectionOwner(QStringLiteral("WM_S0")) != 0; }, 15000)) {
            failure = QStringLiteral("the window manager did not come up");
            return false;
        }
    }
    if (options.tray) {
        spawn(QStringLiteral("trayer"),
              {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
               QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
               QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
               QStringLiteral("true"), QStringLiteral("--expand"), QStringLiteral("true"),
               QStringLiteral("--transparent"), QStringLiteral("false")});
        if (!waitFor([this] { return selectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")) != 0; },
                     15000)) {
            failure = QStringLiteral("the tray host did not come up");
            return false;
        }
    }
    return true;
}

QProcess *XServer::spawn(const QString &program, const QStringList &arguments)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(5000);
    clients.append(process);
    return process;
}

bool XServer::waitFor(const std::function<bool()> &condition, int timeout) const
{
    QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

QProcessEnvironment XServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_SESSION_ID"));
    return env;
}

QByteArray XServer::run(const QString &program, const QStringList &arguments, int timeout,
                        int *exitCode) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished(1000);
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

quint32 XServer::selectionOwner(const QString &selection) const
{
    xcb_connection_t *c = xcb_connect(displayName.toLocal8Bit().constData(), nullptr);
    quint32 owner = 0;
    if (!xcb_connection_has_error(c)) {
        const QByteArray name = selection.toLatin1();
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t *reply =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            if (reply) {
                owner = reply->owner;
                free(reply);
            }
            free(atom);
        }
    }
    xcb_disconnect(c);
    return owner;
}

QList<quint32> XServer::findWindows(const QString &name) const
{
    QList<quint32> windows;
    const QByteArray out = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), name});
    for (const QByteArray &line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            windows.append(line.trimmed().toUInt());
    return windows;
}
