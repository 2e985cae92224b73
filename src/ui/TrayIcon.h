#pragma once

#include "pipeline/UploadResult.h"

#include <QDeadlineTimer>
#include <QSystemTrayIcon>
#include <QUrl>

class AppCore;
class RecentItemDelegate;
class IDesktopNotifications;
class TrayWindow;

// The icon in the notification area: balloons, the clipboard, the tray window.
class TrayIcon : public QSystemTrayIcon
{
    Q_OBJECT
public:
    enum MessageKind
    {
        UploadFinished = 1,
        LinkCopied = 2,
        UpdateReady = 3,
        Problem = 4
    };

    explicit TrayIcon(AppCore *core);
    ~TrayIcon() override;

    TrayWindow *trayWindow() const { return window; }
    int lastMessageKind() const { return messageKind; }
    QUrl lastLink() const { return lastUrl; }
    // The text of the most recent balloon.
    QString lastMessage() const { return messageText; }

    // A balloon with a warning: something the user asked for did not happen.
    void showProblem(const QString &title, const QString &text);
    // Takes down a balloon that may still be on the screen; true when one may have been,
    // so the screen needs a moment before it is captured.
    bool hideMessage();

public Q_SLOTS:
    void onUploadFinished(UploadResult result);
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void onLinkCopied(QUrl url);
    void onMessageClicked();
    void onUpdateDone(int status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notify(MessageKind kind);
    void balloon(const QString &title, const QString &text, MessageIcon icon, int msecs);
    // The desktop's own notices, when no tray can show balloons and the desktop has them.
    static IDesktopNotifications *desktopNotices();
    // Acts on a click on the balloon, unless it was a click on the icon.
    void onBalloonClicked();

    AppCore *core;
    QUrl lastUrl;
    QWidget *ownerWidget;
    int messageKind = 0;
    QString messageText;
    // Whether the tray has had the time to take the icon in, and the last balloon asked
    // for before.
    bool trayReady = false;
    struct
    {
        QString title, text;
        MessageIcon icon = NoIcon;
    } earlyBalloon;
    // When the balloon on the screen times out; expired while none is shown.
    QDeadlineTimer balloonShown;
    // The last balloon went to the desktop's notices.
    bool onDesktop = false;
    // The icon was clicked in the current turn of the event loop: a balloon click reported
    // in the same turn comes from that click.
    bool iconClicked = false;
    TrayWindow *window;
};
