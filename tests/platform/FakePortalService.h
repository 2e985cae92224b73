#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// A private session bus (dbus-daemon) with the fake desktop portal (fake_portal.py) on it.
// The portal's files and its log of requests live in `dir`.
class FakePortalService
{
public:
    explicit FakePortalService(const QString &dir) : dir(dir) { QDir(dir).mkpath("portal"); }
    ~FakePortalService()
    {
        QDBusConnection::disconnectFromBus("fakeportal");
        stop();
        bus.kill();
        bus.waitForFinished();
    }

    bool startBus()
    {
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!bus.waitForStarted() || !QTest::qWaitFor([this] { return bus.canReadLine(); }, 20000))
            return false;
        busAddress = QString::fromUtf8(bus.readLine()).trimmed();
        return !busAddress.isEmpty();
    }
    QString address() const { return busAddress; }
    QDBusConnection connection() const
    {
        return QDBusConnection::connectToBus(busAddress, "fakeportal");
    }
    QString path(const QString &name) const { return QDir(dir).filePath(name); }

    // A fresh portal and an empty log; `env` sets the fake's variables (FAKE_PORTAL_IMAGE
    // at least, for screenshots).
    bool start(const QMap<QString, QString> &env)
    {
        stop();
        // The bus lets go of the stopped portal's names in its own time.
        QDBusConnectionInterface *names = connection().interface();
        if (!QTest::qWaitFor(
                [&] {
                    return !names->isServiceRegistered("org.freedesktop.portal.Desktop").value() &&
                           !names->isServiceRegistered("org.freedesktop.Notifications").value();
                },
                20000))
            return false;
        QFile::remove(path("requests.log"));
        QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
        all.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        all.insert("FAKE_PORTAL_DIR", path("portal"));
        all.insert("FAKE_PORTAL_LOG", path("requests.log"));
        for (auto it = env.begin(); it != env.end(); ++it)
            all.insert(it.key(), it.value());
        portal.setProcessEnvironment(all);
        portal.start(QStringLiteral(FAKE_PORTAL_PYTHON), {QStringLiteral(FAKE_PORTAL)});
        if (!portal.waitForStarted())
            return false;
        // Its names are its own once it says so.
        QByteArray said;
        return QTest::qWaitFor(
                   [&] {
                       said += portal.readAllStandardOutput();
                       return said.contains("ready\n") || portal.state() == QProcess::NotRunning;
                   },
                   20000) &&
               said.contains("ready\n");
    }
    void stop()
    {
        portal.kill();
        portal.waitForFinished();
    }

    // The logged requests, or those of one kind ("screenshot", "bind", ...).
    QStringList requests(const QString &kind = QString()) const
    {
        QFile log(path("requests.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        return kind.isEmpty() ? lines : lines.filter(QRegularExpression('^' + kind + ' '));
    }

    // Presses the desktop's shortcut `id` of the last bound session.
    bool activate(const QString &id)
    {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop",
                                                           "/org/freedesktop/portal/desktop",
                                                           "test.FakePortal", "Activate");
        call << id;
        return connection().call(call).type() == QDBusMessage::ReplyMessage;
    }

    // Clicks the desktop notice `number`.
    bool clickNotification(uint number)
    {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                           "/org/freedesktop/Notifications",
                                                           "test.FakePortal", "ClickNotification");
        call << number;
        return connection().call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    QString dir;
    QProcess bus;
    QProcess portal;
    QString busAddress;
};
