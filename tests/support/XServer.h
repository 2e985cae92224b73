#pragma once

#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>

struct xcb_connection_t;

// A private Xvfb for tests of the real program, optionally with a window manager and a
// tray host. Everything it started is stopped when it goes.
class XServer
{
public:
    struct Options
    {
        QList<QSize> screens = {QSize(1280, 800)};
        // Several screens as one desktop, side by side from the left and aligned at the top
        // (RandR monitors of one Xvfb screen).
        bool xinerama = false;
        // Which of them is the primary one.
        int primary = 0;
        bool windowManager = true;
        bool tray = true;
    };

    XServer();
    explicit XServer(const Options &options);
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool isReady() const { return ready; }
    QString display() const { return displayName; } // ":93"
    QString error() const { return failure; }
    // The environment for a program that should use this server.
    QProcessEnvironment environment() const;

    // Runs a helper program (xdotool, xclip, import...) on this display; returns stdout.
    QByteArray run(const QString &program, const QStringList &arguments, int timeout = 10000,
                   int *exitCode = nullptr) const;
    // The owner of a selection (such as "_NET_SYSTEM_TRAY_S0"), 0 when none.
    quint32 selectionOwner(const QString &selection) const;
    // Windows whose WM_CLASS instance name is the given one, with their geometry.
    QList<QPair<quint32, QRect>> windowsOfClass(const QString &className,
                                                bool visibleOnly = false) const;
    // A program's icon in the tray host (its small window of that class), 0 when none.
    quint32 trayIconOf(const QString &className) const;

    // Raw windows and properties, for faking what a window manager leaves on the server.
    // Windows are never mapped and live until destroyed or until the server goes; every
    // call has reached the server when it returns. Window 0 stands for the root window.
    quint32 atom(const QString &name) const;
    quint32 createWindow(const QRect &geometry, quint32 parent = 0);
    void destroyWindow(quint32 window);
    // A 32-bit property of the given type ("WINDOW", "CARDINAL", "ATOM"...).
    void setProperty(quint32 window, const QString &name, const QString &type,
                     const QList<quint32> &values);
    void deleteProperty(quint32 window, const QString &name);

private:
    QString windowManagerConfig();
    bool start(const Options &options);
    bool waitFor(const std::function<bool()> &condition, int timeout) const;
    QProcess *spawn(const QString &program, const QStringList &arguments);
    xcb_connection_t *helper() const;
    bool windowManagerFrames() const;
    void sync() const;

    QTemporaryDir configDir;
    QProcess xvfb;
    QList<QProcess *> clients;
    QString displayName;
    QString failure;
    bool ready = false;
    mutable xcb_connection_t *helperConnection = nullptr;
};
