#pragma once

#include "platform/IDesktopNotifications.h"

#include <QObject>
#include <QString>

#include <optional>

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
    struct Notice
    {
        QString title, text;
        bool warning = false;
        int msecs = 0;
    };
    void send(const Notice &notice);
    void closeNotice(uint id);

    // The notice on the screen, 0 while none is known.
    uint current = 0;
    // A call is on its way; what is asked meanwhile waits for its answer.
    bool inFlight = false;
    bool closeWanted = false;
    std::optional<Notice> queued;
    std::function<void()> onClick;
};
