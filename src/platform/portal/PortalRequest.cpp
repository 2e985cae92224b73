#include "platform/portal/PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusReply>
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
    return QStringLiteral("vistrelle%1").arg(QRandomGenerator::global()->generate());
}

PortalRequest::PortalRequest(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus(bus)
{}

bool PortalRequest::watch(const QString &path)
{
    unwatch();
    watched = path;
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
    // ":1.42" → "1_42", as the portal names its request objects.
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    watch(QStringLiteral("%1/request/%2/%3").arg(Path, sender, token));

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
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &PortalRequest::done, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    unwatch();
    if (!answered)
        return Failed;
    return code == Success ? Success : code == Cancelled ? Cancelled : Failed;
}

void PortalRequest::onResponse(uint response, const QVariantMap &results)
{
    if (answered)
        return;
    answered = true;
    code = response;
    answer = results;
    Q_EMIT done();
}
