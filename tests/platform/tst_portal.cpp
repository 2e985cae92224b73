#include "FakePlatform.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "capture/Grabber.h"
#include "platform/portal/PortalCapture.h"
#include "platform/portal/PortalPlatform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Captures through a fake desktop portal on a private session bus.
class TestPortal : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QProcess bus;
    QProcess portal;
    QString address;
    QImage picture;

    QString path(const QString &name) const { return dir.filePath(name); }

    QDBusConnection connection() { return QDBusConnection::connectToBus(address, "test"); }

    bool startPortal(int response)
    {
        portal.kill();
        portal.waitForFinished();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        env.insert("FAKE_PORTAL_RESPONSE", QString::number(response));
        env.insert("FAKE_PORTAL_IMAGE", path("desktop.png"));
        env.insert("FAKE_PORTAL_DIR", path("portal"));
        env.insert("FAKE_PORTAL_LOG", path("requests.log"));
        portal.setProcessEnvironment(env);
        portal.start(QStringLiteral(FAKE_PORTAL_PYTHON), {QStringLiteral(FAKE_PORTAL)});
        if (!portal.waitForStarted())
            return false;
        QDBusConnection c = connection();
        return QTest::qWaitFor(
            [&] {
                return c.interface()->isServiceRegistered("org.freedesktop.portal.Desktop").value();
            },
            20000);
    }

    QStringList requests() const
    {
        QFile log(path("requests.log"));
        log.open(QIODevice::ReadOnly);
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkdir("portal");
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 20000);
        address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());

        // The fake desktop: one screen's size, a colour per half so that cropping shows.
        const QRect screen = QApplication::primaryScreen()->geometry();
        picture = QImage(screen.size(), QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = picture.width() / 2; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(200, 120, 20));
        QVERIFY(picture.save(path("desktop.png")));
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus("test");
        portal.kill();
        portal.waitForFinished();
        bus.kill();
        bus.waitForFinished();
    }

    void screenshotGivesThePortalsPixels()
    {
        QVERIFY(startPortal(0));
        PortalCapture capture(connection());
        const QRect screen = QApplication::primaryScreen()->geometry();
        const QPixmap whole = capture.grab(0, screen, 1, true);
        QVERIFY2(!whole.isNull(), qPrintable(capture.errorString()));
        QCOMPARE(whole.toImage().convertToFormat(QImage::Format_RGB32), picture);
        // A part of the desktop is cut from the portal's picture.
        const QRect part(screen.width() / 2 - 10, 5, 20, 8);
        const QImage cut = capture.grab(0, part, 1, true).toImage();
        QCOMPARE(cut.size(), part.size());
        QCOMPARE(cut.pixelColor(0, 0), QColor(Qt::darkBlue));
        QCOMPARE(cut.pixelColor(19, 7), QColor(200, 120, 20));
        // Non-interactive requests, each with its own token; the portal's files are gone.
        const QStringList sent = requests();
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent[0].startsWith("interactive=False token="));
        QVERIFY(sent[0] != sent[1]);
        QCOMPARE(QDir(path("portal")).entryList(QDir::Files), QStringList());
    }

    void refusalsAreWordsNotPictures_data()
    {
        QTest::addColumn<int>("response");
        QTest::addColumn<QString>("words");
        QTest::newRow("denied") << 1 << "did not allow";
        QTest::newRow("failed") << 2 << "failed";
        QTest::newRow("no portal") << -1 << "no screenshot service";
    }
    void refusalsAreWordsNotPictures()
    {
        QFETCH(int, response);
        QFETCH(QString, words);
        if (response >= 0) {
            QVERIFY(startPortal(response));
        } else {
            portal.kill();
            portal.waitForFinished();
        }
        // The grabber of a Wayland session: the portal only, no toolkit grab to fall to.
        Grabber grabber({new PortalCapture(connection())});
        QSignalSpy ready(&grabber, &Grabber::ready);
        QSignalSpy failed(&grabber, &Grabber::failed);
        grabber.grabFullScreen();
        grabber.emitReady();
        QCOMPARE(ready.size(), 0);
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().first().toString().contains(words),
                 qPrintable(failed.first().first().toString()));
    }

    void waylandSessionUsesThePortals()
    {
        PortalPlatform platform;
        QVERIFY(!platform.toolkitCaptureWorks());
        QVERIFY(!platform.hotkeys());
        QVERIFY(!platform.windowBounds());
        std::unique_ptr<ICapture> capture(platform.createCapture());
        QVERIFY(dynamic_cast<PortalCapture *>(capture.get()));
    }
};

QTEST_MAIN(TestPortal)
#include "tst_portal.moc"
