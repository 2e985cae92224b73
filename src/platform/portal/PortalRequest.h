#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

// One call to a desktop portal that answers later: the call returns a request object, whose
// Response signal carries the outcome. The signal is subscribed to before the call, at the
// path the handle token makes predictable, so a quick answer is not missed.
class PortalRequest : public QObject
{
    Q_OBJECT
public:
    enum Response
    {
        Success = 0,
        Cancelled = 1,
        Failed = 2,
        Unavailable = 3
    };

    explicit PortalRequest(const QDBusConnection &bus, QObject *parent = nullptr);

    // Sends the call (whose options carry `token` as "handle_token") and waits for the
    // answer, running the event loop; Unavailable when no portal answers the call.
    Response run(const QDBusMessage &call, const QString &token, int timeoutMs);
    // Sends the call and returns at once; finished() tells the outcome, as run() would.
    void start(const QDBusMessage &call, const QString &token, int timeoutMs);
    QVariantMap results() const { return answer; }
    // The bus's words when the call itself failed.
    QString error() const { return callError; }

    // A fresh "handle_token" for the next call.
    static QString newToken();
    // The "version" the portal gives for one of its interfaces; 0 when it does not offer
    // the interface (or no portal answers within the timeout).
    static uint version(const QDBusConnection &bus, const QString &interface, int timeoutMs = -1);

    static const QString Service; // "org.freedesktop.portal.Desktop"
    static const QString Path;    // "/org/freedesktop/portal/desktop"

Q_SIGNALS:
    void done();
    void finished(PortalRequest::Response response);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    bool watch(const QString &path);
    void unwatch();
    QString predictedPath(const QString &token) const;
    Response outcome() const;

    QDBusConnection bus;
    QString watched;
    bool answered = false;
    uint code = Failed;
    QVariantMap answer;
    QString callError;
};
