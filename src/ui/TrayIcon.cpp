#include "ui/TrayIcon.h"

#include "app/App.h"
#include "app/AppCore.h"
#include "app/ISettings.h"
#include "history/RecentItemDelegate.h"
#include "history/RecentModel.h"
#include "history/RecentView.h"
#include "platform/IDesktopNotifications.h"
#include "platform/Platform.h"
#include "ui/TrayWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QPointer>
#include <QTimer>

TrayIcon::TrayIcon(AppCore *core) : QSystemTrayIcon(core), core(core)
{
    setIcon(QIcon(QStringLiteral(":/images/icon16.svg")));
    setToolTip(QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                           QCoreApplication::applicationVersion()));
    ownerWidget = new QWidget;
    auto *delegate = new RecentItemDelegate(core, this);
    window = new TrayWindow(core, ownerWidget);
    window->installEventFilter(this);
    window->recentView()->setItemDelegate(delegate);
    window->recentView()->setModel(core->recentModel());

    // The second show makes the icon appear when the tray was not ready for the first.
    QTimer::singleShot(0, this, &QSystemTrayIcon::show);
    QTimer::singleShot(1000, this, [this] {
        show();
        // Balloons of the first moments, such as the problems met at start, went nowhere
        // while the tray had not taken the icon in; they are shown again.
        trayReady = true;
        if (!balloonShown.hasExpired() && !onDesktop)
            showMessage(earlyBalloon.title, earlyBalloon.text, earlyBalloon.icon,
                        int(balloonShown.remainingTime()));
    });

    connect(this, &QSystemTrayIcon::messageClicked, this, &TrayIcon::onMessageClicked);
    connect(this, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    connect(window, &TrayWindow::grabRect, core, &AppCore::grabRect);
    connect(window, &TrayWindow::grabScreen, core, &AppCore::grabScreen);
    connect(window, &TrayWindow::openFile, core, qOverload<>(&AppCore::openFile));
    connect(delegate, &RecentItemDelegate::closeRequest, window, &QWidget::close);
    connect(delegate, &RecentItemDelegate::linkCopied, this, &TrayIcon::onLinkCopied);
}

TrayIcon::~TrayIcon()
{
    delete ownerWidget;
}

void TrayIcon::notify(MessageKind kind)
{
    messageKind = kind;
    const QString name = QCoreApplication::applicationName();
    switch (kind) {
    case UploadFinished:
        messageText = tr("Link %1 copied to the clipboard").arg(lastUrl.toString());
        balloon(tr("%1 - Task completed").arg(name), messageText, Information, 30000);
        break;
    case LinkCopied:
        messageText = tr("Link %1 copied to the clipboard").arg(lastUrl.toString());
        balloon(name, messageText, Information, 10000);
        break;
    case UpdateReady:
        messageText =
            tr("Update to version %1 is ready to install")
                .arg(core->settings()->value(QStringLiteral("Update/Version")).toString());
        balloon(tr("%1 - Update Available").arg(name), messageText, Information, 60000);
        break;
    case Problem:
        break;
    }
}

void TrayIcon::onUploadFinished(UploadResult result)
{
    if (result.failed())
        return;
    const QUrl link = result.images.first().link;
    if (link.scheme() == QLatin1String("file"))
        return;
    lastUrl = link;
    QGuiApplication::clipboard()->setText(lastUrl.toString());
    notify(UploadFinished);
}

void TrayIcon::showProblem(const QString &title, const QString &text)
{
    messageKind = Problem;
    messageText = text;
    balloon(title.isEmpty() ? QCoreApplication::applicationName() : title, text, Warning, 30000);
}

IDesktopNotifications *TrayIcon::desktopNotices()
{
    // Without a notification area (many Wayland desktops) no balloon would show; the
    // desktop shows the notice itself then.
    if (isSystemTrayAvailable())
        return nullptr;
    IDesktopNotifications *notices = Platform::instance()->desktopNotifications();
    return notices && notices->isAvailable() ? notices : nullptr;
}

void TrayIcon::balloon(const QString &title, const QString &text, MessageIcon icon, int msecs)
{
    onDesktop = false;
    if (IDesktopNotifications *notices = desktopNotices()) {
        onDesktop = true;
        notices->show(title, text, icon == Warning, msecs, [self = QPointer<TrayIcon>(this)] {
            if (self)
                self->onMessageClicked();
        });
        balloonShown.setRemainingTime(msecs);
        return;
    }
    showMessage(title, text, icon, msecs);
    if (!trayReady)
        earlyBalloon = {title, text, icon};
    if (supportsMessages())
        balloonShown.setRemainingTime(msecs);
}

bool TrayIcon::hideMessage()
{
    if (balloonShown.hasExpired())
        return false;
    balloonShown = QDeadlineTimer();
    if (onDesktop) {
        if (IDesktopNotifications *notices = Platform::instance()->desktopNotifications())
            notices->close();
        return true;
    }
    // An empty message takes the balloon down, in the toolkit's own balloon and in the
    // system's notification area alike.
    showMessage(QString(), QString(), NoIcon, 0);
    return true;
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // With a balloon up, some trays report a click on the icon as a click on the balloon
    // too, just before or after it, from the same event.
    if (!iconClicked) {
        iconClicked = true;
        QTimer::singleShot(0, this, [this] { iconClicked = false; });
    }
    if (reason == Trigger) {
        core->grabRect();
        return;
    }
    if (window->isVisible())
        window->close();
    else
        TrayWindow::showNearTray(window, geometry());
}

void TrayIcon::onLinkCopied(QUrl url)
{
    lastUrl = url;
    notify(LinkCopied);
}

void TrayIcon::onMessageClicked()
{
    balloonShown = QDeadlineTimer();
    if (iconClicked)
        return;
    // The icon's click, if that is what it was, is reported before this turn ends.
    QTimer::singleShot(0, this, [this] {
        if (!iconClicked)
            onBalloonClicked();
    });
}

void TrayIcon::onBalloonClicked()
{
    if (messageKind == UploadFinished) {
        QDesktopServices::openUrl(lastUrl);
    } else if (messageKind == UpdateReady) {
        // Stopping the core deletes this icon, so the steps run once its handler returned.
        QTimer::singleShot(0, qApp, [] {
            auto *app = qobject_cast<App *>(qApp);
            if (!app)
                return;
            app->stopCore();
            if (App::installUpdate())
                QCoreApplication::exit(0);
            else
                app->startCore();
        });
    }
}

void TrayIcon::onUpdateDone(int status)
{
    if (status == 5)
        notify(UpdateReady);
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::FocusOut && !window->isPinned()) {
        const QPoint cursor = QCursor::pos();
        if (!window->geometry().contains(cursor) && !geometry().contains(cursor))
            window->close();
    }
    return false;
}
