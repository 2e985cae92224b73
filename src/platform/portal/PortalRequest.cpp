/*
 * Runs one portal request: it sends a method call and waits for the Response signal on the request
 * object the portal creates. run blocks in a local event loop; start works asynchronously and
 * emits finished once. Both subscribe to the path predicted from the token before sending, so an
 * answer that arrives before the call's reply is not missed, and both switch to the path the reply
 * names when it differs. onResponse keeps the first answer, outcome maps it to Success, Cancelled
 * or Failed, and a call the bus rejects is Unavailable.
 */
#include "platform/portal/PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

const QString PortalRequest::Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::Path = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
} // namespace

QString PortalRequest::newToken()
{
    // A fixed prefix plus a random 32-bit number in decimal; collisions are not checked.
    return QStringLiteral("vistrelle%1").arg(QRandomGenerator::global()->generate());
}

uint PortalRequest::version(const QDBusConnection &bus, const QString &interface, int timeoutMs)
{
    // Without a connection, or when the call errors or times out, the result is 0.
    if (!bus.isConnected())
        return 0;
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, timeoutMs);
    return reply.isValid() ? reply.value().variant().toUInt() : 0;
}

PortalRequest::PortalRequest(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus(bus)
{}

bool PortalRequest::watch(const QString &path)
{
    // Only one path is watched at a time, so the earlier subscription is dropped first.
    unwatch();
    watched = path;
    // Returns whether the subscription succeeded; run and start ignore this result.
    return bus.connect(Service, path, RequestInterface, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::unwatch()
{
    if (!watched.isEmpty())
        bus.disconnect(Service, watched, RequestInterface, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap)));
    watched.clear();
}

PortalRequest::Response PortalRequest::run(const QDBusMessage &call, const QString &token,
                                           int timeoutMs)
{
    if (!bus.isConnected()) {
        callError = bus.lastError().message();
        return Unavailable;
    }
    watch(predictedPath(token));

    // The blocking reply carries the path of the request object the portal made.
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid()) {
        unwatch();
        callError = reply.error().message();
        return Unavailable;
    }
    // Portals older than the predictable path name another object.
    if (reply.value().path() != watched && !answered)
        watch(reply.value().path());

    if (!answered) {
        // The local loop ends on done or on the timeout. User input is held back meanwhile, but
        // other events, D-Bus signals among them, are still delivered.
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &PortalRequest::done, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    unwatch();
    // A timeout leaves answered false, so outcome returns Failed.
    return outcome();
}

void PortalRequest::start(const QDBusMessage &call, const QString &token, int timeoutMs)
{
    if (!bus.isConnected()) {
        callError = bus.lastError().message();
        // Queued, so that finished comes only after start has returned, as on every other path.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(Unavailable); }, Qt::QueuedConnection);
        return;
    }
    watch(predictedPath(token));
    auto *timeout = new QTimer(this);
    timeout->setSingleShot(true);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), this);
    // Exactly one finished(): whichever of the call's error, the answer or the timeout
    // comes first.
    auto finish = [this, timeout, watcher](Response response) {
        timeout->stop();
        // Cutting the watcher and the done handler off ensures that a late reply or answer after a
        // timeout cannot emit finished a second time.
        watcher->disconnect(this);
        disconnect(this, &PortalRequest::done, this, nullptr);
        unwatch();
        Q_EMIT finished(response);
    };
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, finish](QDBusPendingCallWatcher *w) {
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError()) {
                    callError = reply.error().message();
                    finish(Unavailable);
                } else if (!answered && reply.value().path() != watched) {
                    watch(reply.value().path());
                }
            });
    connect(this, &PortalRequest::done, this, [this, finish] { finish(outcome()); });
    // No answer within timeoutMs counts as Failed.
    connect(timeout, &QTimer::timeout, this, [finish] { finish(Failed); });
    timeout->start(timeoutMs);
}

QString PortalRequest::predictedPath(const QString &token) const
{
    // ":1.42" → "1_42", as the portal names its request objects.
    QString sender = bus.baseService();
    // With the token "vistrelle7", this gives
    // "/org/freedesktop/portal/desktop/request/1_42/vistrelle7".
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(Path, sender, token);
}

PortalRequest::Response PortalRequest::outcome() const
{
    // No answer at all counts as Failed.
    if (!answered)
        return Failed;
    // Any code other than the Success and Cancelled values counts as Failed.
    return code == Success ? Success : code == Cancelled ? Cancelled : Failed;
}

void PortalRequest::onResponse(uint response, const QVariantMap &results)
{
    // Only the first answer counts; any later signal is dropped.
    if (answered)
        return;
    answered = true;
    code = response;
    answer = results;
    Q_EMIT done();
}
