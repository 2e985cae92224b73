#include "ui/TrayIcon.h"

#include "app/App.h"
#include "app/AppCore.h"
#include "app/ISettings.h"
#include "history/RecentItemDelegate.h"
#include "history/RecentModel.h"
#include "history/RecentView.h"
#include "ui/TrayWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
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
    QTimer::singleShot(1000, this, &QSystemTrayIcon::show);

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
        showMessage(tr("%1 - Task completed").arg(name), messageText, Information, 30000);
        break;
    case LinkCopied:
        messageText = tr("Link %1 copied to the clipboard").arg(lastUrl.toString());
        showMessage(name, messageText, Information, 10000);
        break;
    case UpdateReady:
        messageText =
            tr("Update to version %1 is ready to install")
                .arg(core->settings()->value(QStringLiteral("Update/Version")).toString());
        showMessage(tr("%1 - Update Available").arg(name), messageText, Information, 60000);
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
    showMessage(title.isEmpty() ? QCoreApplication::applicationName() : title, text, Warning,
                30000);
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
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
