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
        Notice = 4
    };

    explicit TrayIcon(AppCore *core);
    ~TrayIcon() override;

    TrayWindow *trayWindow() const { return window; }
    int lastMessageKind() const { return messageKind; }
    QUrl lastLink() const { return lastUrl; }

public Q_SLOTS:
    void onUploadFinished(UploadResult result);
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void onLinkCopied(QUrl url);
    void onMessageClicked();
    void onUpdateDone(int status);
    // A balloon that asks nothing of a click.
    void showNotice(const QString &title, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notify(MessageKind kind);

    AppCore *core;
    QUrl lastUrl;
    QWidget *ownerWidget;
    int messageKind = 0;
    TrayWindow *window;
};
