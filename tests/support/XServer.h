#pragma once

#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>

#include <functional>

// A private Xvfb for tests of the real program, optionally with a window manager and a
// tray host. Everything it started is stopped when it goes.
class XServer
{
public:
    struct Options
    {
        QList<QSize> screens = {QSize(1280, 800)};
        bool xinerama = false; // several screens as one desktop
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
    // Top-level windows whose WM_NAME or WM_CLASS contains the text (xdotool search).
    QList<quint32> findWindows(const QString &name) const;

private:
    bool start(const Options &options);
    bool waitFor(const std::function<bool()> &condition, int timeout) const;
    QProcess *spawn(const QString &program, const QStringList &arguments);

    QProcess xvfb;
    QList<QProcess *> clients;
    QString displayName;
    QString failure;
    bool ready = false;
};
