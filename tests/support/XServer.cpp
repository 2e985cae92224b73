/*
 * Builds a private X display for tests. start launches Xvfb and reads the display number it
 * prints. It can then turn one wide screen into side-by-side RandR monitors with xrandr, and
 * starts openbox and trayer, polling until each owns its selection. Every child gets environment()
 * and is tied to this process's death; the destructor stops the clients before Xvfb. Fake windows
 * and property changes go through one lazily opened xcb connection, helper(), and end with sync(),
 * so the server has handled them on return. selectionOwner opens a short connection of its own
 * instead.
 */
#include "XServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdlib>

#include <functional>
#include <signal.h>
#include <sys/prctl.h>
#include <xcb/xcb.h>

namespace {
// The server and its clients end with the test, even one that ctest kills on a timeout.
void endWithTest(QProcess &process)
{
    // The lambda runs in the child between fork and exec. PR_SET_PDEATHSIG makes the kernel send
    // SIGTERM to the child when the thread that started it exits.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}
} // namespace

XServer::XServer() : XServer(Options()) {}

QString XServer::windowManagerConfig()
{
    // The stock configuration binds Print and Alt+Print to a screenshot tool; a desktop
    // under test leaves the keys to the program.
    QFile stock(QStringLiteral("/etc/xdg/openbox/rc.xml"));
    // A missing stock file gives an empty config, which the regex leaves empty, so openbox then
    // gets an empty file.
    QByteArray config = stock.open(QIODevice::ReadOnly) ? stock.readAll() : QByteArray();
    // The lazy .*? ends each match at the first closing keybind, so only the Print and A-Print
    // bindings go, not everything up to the last keybind in the file.
    config =
        QString::fromUtf8(config)
            .remove(QRegularExpression(QStringLiteral("<keybind key=\"(A-)?Print\">.*?</keybind>"),
                                       QRegularExpression::DotMatchesEverythingOption))
            .toUtf8();
    // The file lives in configDir, a temporary folder removed with this object, so openbox can
    // read it by path while the server runs.
    const QString path = configDir.filePath(QStringLiteral("rc.xml"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(config);
    return path;
}

XServer::XServer(const Options &options)
{
    // ready is true only if every step of start succeeded; otherwise failure describes the first
    // step that did not.
    ready = start(options);
}

XServer::~XServer()
{
    // The helper connection closes first, while Xvfb still runs. Each client then gets SIGTERM and
    // three seconds before SIGKILL.
    if (helperConnection)
        xcb_disconnect(helperConnection);
    for (QProcess *client : clients) {
        client->terminate();
        if (!client->waitForFinished(3000))
            client->kill();
        client->waitForFinished(1000);
        delete client;
    }
    // Xvfb may already have exited during start, so it is stopped only if still running.
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(5000))
            xvfb.kill();
        xvfb.waitForFinished(1000);
    }
}

bool XServer::start(const Options &options)
{
    // With -displayfd 1, Xvfb picks a free display itself and writes its number to standard
    // output. -noreset keeps the server from resetting when its last client disconnects.
    QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-noreset")};
    // Xvfb would stack several screens of one desktop at the same origin, so they become
    // RandR monitors side by side on one screen instead (after the start, below).
    const bool monitors = options.xinerama && options.screens.size() > 1;
    QList<QSize> screens = options.screens;
    if (monitors) {
        // Widths add up and the tallest height wins: screens 1280x800 and 1920x1080 become one
        // 3200x1080 screen.
        QSize desktop(0, 0);
        for (const QSize &size : options.screens)
            desktop = QSize(desktop.width() + size.width(), qMax(desktop.height(), size.height()));
        screens = {desktop};
    } else if (options.xinerama) {
        args << QStringLiteral("+xinerama");
    }
    // Each size becomes an argument pair such as "-screen 0 1280x800x24", a 24-bit depth.
    for (int i = 0; i < screens.size(); ++i)
        args << QStringLiteral("-screen") << QString::number(i)
             << QStringLiteral("%1x%2x24").arg(screens[i].width()).arg(screens[i].height());
    endWithTest(xvfb);
    xvfb.start(QStringLiteral("Xvfb"), args);
    if (!xvfb.waitForStarted(5000)) {
        failure = QStringLiteral("Xvfb did not start");
        return false;
    }
    QByteArray number;
    QDeadlineTimer deadline(15000);
    // The short waits let the loop notice a dead Xvfb quickly instead of sitting out the full 15
    // seconds.
    while (!number.contains('\n') && !deadline.hasExpired()) {
        xvfb.waitForReadyRead(200);
        number += xvfb.readAllStandardOutput();
        if (xvfb.state() == QProcess::NotRunning)
            break;
    }
    if (!number.contains('\n')) {
        failure = QStringLiteral("Xvfb gave no display: ") +
                  QString::fromLocal8Bit(xvfb.readAllStandardError());
        return false;
    }
    // Output "93\n" becomes the display ":93".
    displayName = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    if (monitors) {
        int x = 0;
        for (int i = 0; i < options.screens.size(); ++i) {
            const QSize size = options.screens[i];
            // The first takes over Xvfb's only output, which then shows no monitor of its own.
            int exitCode = -1;
            // In xrandr's name geometry output form, a leading * makes the monitor primary, and
            // geometry is width/mm x height/mm +x+y. For the first of 1280x800 and 1920x1080 this
            // is "1280/338x800/211+0+0", and the second starts at +1280.
            run(QStringLiteral("xrandr"),
                {QStringLiteral("--setmonitor"),
                 (i == options.primary ? QStringLiteral("*XVFB-%1") : QStringLiteral("XVFB-%1"))
                     .arg(i),
                 QStringLiteral("%1/%2x%3/%4+%5+0")
                     .arg(size.width())
                     .arg(size.width() * 254 / 960)
                     .arg(size.height())
                     .arg(size.height() * 254 / 960)
                     .arg(x),
                 i == 0 ? QStringLiteral("screen") : QStringLiteral("none")},
                10000, &exitCode);
            // run reports -1 for a crashed or killed xrandr, so a timeout also fails the start
            // here.
            if (exitCode != 0) {
                failure = QStringLiteral("xrandr could not add the monitors");
                return false;
            }
            x += size.width();
        }
    }

    if (options.windowManager) {
        spawn(QStringLiteral("openbox"), {QStringLiteral("--config-file"), windowManagerConfig()});
        // Owning the selection is not enough: openbox drops map requests made while it
        // still starts up, so wait until it frames a window.
        if (!waitFor([this] { return selectionOwner(QStringLiteral("WM_S0")) != 0; }, 15000) ||
            !waitFor([this] { return windowManagerFrames(); }, 15000)) {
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
        // trayer counts as up once it owns the system tray selection of screen 0.
        if (!waitFor([this] { return selectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")) != 0; },
                     15000)) {
            failure = QStringLiteral("the tray host did not come up");
            return false;
        }
    }
    return true;
}

// Output goes to the null device, and errors go to the test's own stderr. The waitForStarted
// result is not checked. Keeping the process in clients makes the destructor stop and delete it.
QProcess *XServer::spawn(const QString &program, const QStringList &arguments)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    endWithTest(*process);
    process->start(program, arguments);
    process->waitForStarted(5000);
    clients.append(process);
    return process;
}

// Polls every 50 ms and checks once more after the deadline, so even a timeout of 0 evaluates the
// condition once. A timeout of 1000 gives about 20 checks plus the last one.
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
    // Starts from this process's own environment and replaces only the display and session
    // variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Programs on this server are in an X11 session, even when the tests run from a
    // Wayland desktop.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    env.remove(QStringLiteral("VISTRELLE_SESSION"));
    env.remove(QStringLiteral("XDG_SESSION_ID"));
    return env;
}

// Only standard output is returned; standard error is read by nobody. A run that outlives the
// timeout is killed and waited for one more second.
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
    // The connection is opened and closed for each call. xcb_connect returns a connection object
    // even on failure, so xcb_disconnect runs in every case.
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
                // 0 (None) means nobody owns the selection, and that is also the result when
                // interning the atom or the query fails.
                owner = reply->owner;
                free(reply);
            }
            free(atom);
        }
    }
    xcb_disconnect(c);
    return owner;
}

bool XServer::windowManagerFrames() const
{
    // Maps a 10x10 probe window. A reparenting window manager moves it into a frame, so its parent
    // stops being the root.
    xcb_connection_t *c = helper();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, probe);
    xcb_flush(c);
    // The outer waitFor in start calls this again for up to 15 seconds, and each attempt creates a
    // fresh probe.
    const bool framed = waitFor(
        [c, probe, root] {
            xcb_query_tree_reply_t *tree =
                xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
            const bool reparented = tree && tree->parent != root;
            free(tree);
            return reparented;
        },
        1000);
    // sync makes sure the probe is gone before the next attempt or the test starts.
    xcb_destroy_window(c, probe);
    sync();
    return framed;
}

xcb_connection_t *XServer::helper() const
{
    // The connection is opened once, on first use, and kept until the destructor. It is mutable so
    // that const queries can share it.
    if (!helperConnection)
        helperConnection = xcb_connect(displayName.toLocal8Bit().constData(), nullptr);
    return helperConnection;
}

void XServer::sync() const
{
    xcb_connection_t *c = helper();
    // A GetInputFocus round trip: its reply arrives only after the server has handled every
    // earlier request on this connection.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

quint32 XServer::atom(const QString &name) const
{
    xcb_connection_t *c = helper();
    const QByteArray text = name.toLatin1();
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, text.size(), text.constData()), nullptr);
    // 0 when the request fails.
    const quint32 atom = reply ? reply->atom : 0;
    free(reply);
    return atom;
}

quint32 XServer::createWindow(const QRect &geometry, quint32 parent)
{
    xcb_connection_t *c = helper();
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // Parent 0 stands for the root window. Geometry is cast to X's 16-bit fields, and the window
    // is never mapped, so no window manager frames it.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent ? parent : screen->root,
                      qint16(geometry.x()), qint16(geometry.y()), quint16(geometry.width()),
                      quint16(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    sync();
    return window;
}

void XServer::destroyWindow(quint32 window)
{
    xcb_destroy_window(helper(), window);
    sync();
}

void XServer::setProperty(quint32 window, const QString &name, const QString &type,
                          const QList<quint32> &values)
{
    xcb_connection_t *c = helper();
    // Window 0 stands for the root window, as in deleteProperty.
    if (!window)
        window = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Interning the name and the type costs two round trips before the change. The count is the
    // number of 32-bit values.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(name), atom(type), 32,
                        quint32(values.size()), values.constData());
    sync();
}

void XServer::deleteProperty(quint32 window, const QString &name)
{
    xcb_connection_t *c = helper();
    if (!window)
        window = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_delete_property(c, window, atom(name));
    sync();
}

QList<QPair<quint32, QRect>> XServer::windowsOfClass(const QString &className,
                                                     bool visibleOnly) const
{
    QStringList arguments{QStringLiteral("search")};
    if (visibleOnly)
        arguments << QStringLiteral("--onlyvisible");
    arguments << QStringLiteral("--classname") << className;
    QList<QPair<quint32, QRect>> windows;
    // Getwindowgeometry output such as "Position: 10,20 (screen: 0)" and "Geometry: 300x200" on
    // separate lines gives QRect(10,20,300,200). DotMatchesEverything lets the match span the
    // lines, and negative positions are allowed.
    static const QRegularExpression form(
        QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
        QRegularExpression::DotMatchesEverythingOption);
    // xdotool search prints one window id per line. Each id then costs one more xdotool run, and
    // windows whose geometry does not parse are skipped.
    for (const QByteArray &line : run(QStringLiteral("xdotool"), arguments).split('\n')) {
        const QString id = QString::fromLatin1(line.trimmed());
        if (id.isEmpty())
            continue;
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(
            run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id})));
        if (match.hasMatch())
            windows.append(
                {id.toUInt(), QRect(match.captured(1).toInt(), match.captured(2).toInt(),
                                    match.captured(3).toInt(), match.captured(4).toInt())});
    }
    return windows;
}

quint32 XServer::trayIconOf(const QString &className) const
{
    // The first match in xdotool's order wins: at most 32x32 and wider than one pixel.
    for (const auto &window : windowsOfClass(className))
        if (window.second.width() <= 32 && window.second.height() <= 32 &&
            window.second.width() > 1)
            return window.first;
    return 0;
}
