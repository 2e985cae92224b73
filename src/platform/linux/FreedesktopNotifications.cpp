/*
 * Sends notices to the desktop's notification service over the session bus without waiting, with
 * at most one Notify call in flight. show() either sends at once or parks the newest notice in
 * queued. The reply handler stores the returned id in current, then carries out a close asked for
 * meanwhile or sends the parked notice, which passes current so that it replaces the earlier one.
 * Click and close signals from the bus count only when their id matches current.
 */
#include "platform/linux/FreedesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

// These subscriptions take the service's signals for every notice on that path, other programs'
// included; the slots filter them by id.
FreedesktopNotifications::FreedesktopNotifications(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                SLOT(onClosed(uint, uint)));
}

FreedesktopNotifications *FreedesktopNotifications::instance()
{
    static FreedesktopNotifications *const notifications = new FreedesktopNotifications;
    return notifications;
}

bool FreedesktopNotifications::isAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The service may also be started by the bus on the first call.
    QDBusConnectionInterface *daemon = bus.interface();
    // A running service or one the bus can start both count as available. Both checks are blocking
    // bus calls.
    return daemon->isServiceRegistered(Service).value() ||
           daemon->activatableServiceNames().value().contains(Service);
}

void FreedesktopNotifications::show(const QString &title, const QString &text, bool warning,
                                    int msecs, std::function<void()> clicked)
{
    // Replaced at once, so a click on a notice still being replaced runs the new callback.
    onClick = std::move(clicked);
    const Notice notice{title, text, warning, msecs};
    // One call at a time: the next replaces the notice whose number the last one brings.
    closeWanted = false;
    // Only the newest request waits; a third show during one call overwrites the second.
    if (inFlight)
        queued = notice;
    else
        send(notice);
}

void FreedesktopNotifications::send(const Notice &notice)
{
    QVariantMap hints;
    // The notification spec wants a byte here: 1 is normal urgency and 2 critical.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.warning ? 2 : 1)));
    const QString entry = QGuiApplication::desktopFileName();
    if (!entry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), entry);
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // Argument order is app name, id to replace (0 makes a new notice), icon, summary, body,
    // actions as key/label pairs, hints, timeout in ms. The "default" action is a click on the
    // notice itself.
    call << QCoreApplication::applicationName() << current << QString() << notice.title
         << notice.text << QStringList{QStringLiteral("default"), QString()} << hints
         << notice.msecs;
    inFlight = true;
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                inFlight = false;
                // A failed call keeps the old current, so the next notice still replaces the one
                // shown.
                if (reply.isValid())
                    current = reply.value();
                // close() already emptied the queue, and show() clears closeWanted, so at most one
                // of these branches has work.
                if (closeWanted) {
                    closeWanted = false;
                    close();
                } else if (queued) {
                    const Notice next = *queued;
                    queued.reset();
                    send(next);
                }
            });
}

void FreedesktopNotifications::close()
{
    queued.reset();
    // The notice on its way is closed as soon as its number is known.
    if (inFlight) {
        closeWanted = true;
        return;
    }
    // 0 means no notice is known, so nothing is sent to close.
    if (current != 0)
        closeNotice(current);
    // Cleared at once, so a click that arrives before the desktop confirms the closing is ignored.
    current = 0;
}

void FreedesktopNotifications::closeNotice(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    QDBusConnection::sessionBus().asyncCall(call);
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString &action)
{
    // current is 0 while no notice is known, so the id != 0 test keeps a signal carrying id 0 from
    // running the callback.
    if (id == current && id != 0 && action == QLatin1String("default") && onClick)
        onClick();
}

void FreedesktopNotifications::onClosed(uint id, uint)
{
    // Once the notice is gone, the next show() makes a fresh notice instead of replacing a dead
    // id.
    if (id == current)
        current = 0;
}
