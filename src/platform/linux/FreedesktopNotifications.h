#pragma once

#include "platform/IDesktopNotifications.h"

#include <QObject>

// Desktop notices through the desktop's notification service on the session bus
// (org.freedesktop.Notifications), which every Linux desktop runs.
class FreedesktopNotifications : public QObject, public IDesktopNotifications
{
    Q_OBJECT

public:
    explicit FreedesktopNotifications(QObject *parent = nullptr);
    // The one the program uses; lives as long as the process.
    static FreedesktopNotifications *instance();

    bool isAvailable() override;
    void show(const QString &title, const QString &text, bool warning, int msecs,
              std::function<void()> clicked) override;
    void close() override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void closeNotice(uint id);

    bool connected = false;
    // The notice on the screen, 0 while none is or its number is not known yet.
    uint current = 0;
    // Counts show() and close() calls, so a late answer to an older show is recognised.
    quint64 shown = 0;
    std::function<void()> onClick;
};
