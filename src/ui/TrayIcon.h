#pragma once

#include "pipeline/UploadResult.h"

#include <QSystemTrayIcon>
#include <QUrl>

class AppCore;
class RecentItemDelegate;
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

    AppCore *core;
    QUrl lastUrl;
    QWidget *ownerWidget;
    int messageKind = 0;
    QString messageText;
    TrayWindow *window;
};
