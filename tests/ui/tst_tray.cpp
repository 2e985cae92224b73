#include "FakeHttpServer.h"
#include "KeyHolder.h"
#include "ProgramRunner.h"
#include "XTestMain.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

#include <X11/keysym.h>

// The real program in a real tray: a click opens the region overlay, the dragged region is
// uploaded, its link lands on the clipboard and the tray window lists it.
class TestTray : public QObject
{
    Q_OBJECT

    XServer &server;

    quint32 trayIcon() const { return server.trayIconOf(QStringLiteral("vistrelle")); }

    void click(quint32 window, int button)
    {
        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"),
                    QString::number(window), QStringLiteral("10"), QStringLiteral("10"),
                    QStringLiteral("click"), QString::number(button)});
    }

    // The region overlay: a visible window of the program over the whole screen.
    bool overlayShown() const
    {
        const QByteArray ids =
            server.run(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--classname"), QStringLiteral("vistrelle")});
        for (const QByteArray &id : ids.split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            const QByteArray geometry =
                server.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                       QString::fromLatin1(id.trimmed())});
            if (geometry.contains("Geometry: 1280x800"))
                return true;
        }
        return false;
    }

    QString clipboard() const
    {
        return QString::fromUtf8(
            server.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                 QStringLiteral("clipboard")}));
    }

    QImage screenshot(const QString &file) const
    {
        server.run(QStringLiteral("import"),
                   {QStringLiteral("-window"), QStringLiteral("root"), file});
        return QImage(file);
    }

public:
    explicit TestTray(XServer &server) : server(server) {}

private Q_SLOTS:
    void clickCapturesUploadsAndLists()
    {
        FakeHttpServer imgur;
        imgur.enqueue(200, "{\"data\":{\"id\":\"xyz\",\"link\":\"https://i.example.test/xyz.png\","
                           "\"deletehash\":\"d\",\"width\":1280,\"height\":800,\"size\":999}}");
        ProgramRunner runner(server);
        {
            QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Editor"), false);
            ini.setValue(QStringLiteral("CaptureMouse"), false);
            ini.setValue(QStringLiteral("Servers/Imgur"), imgur.url());
        }
        runner.start();
        QTRY_VERIFY_WITH_TIMEOUT(trayIcon() != 0, 15000);

        // A screen that shows one colour, so its thumbnail can be found later.
        QWidget backdrop;
        backdrop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        backdrop.setStyleSheet(QStringLiteral("background: #ff00ff"));
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -40));
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        // The screen itself shows it before the capture starts.
        const QString shotFile = QDir::temp().filePath(QStringLiteral("vistrelle-tray.png"));
        QTRY_COMPARE_WITH_TIMEOUT(screenshot(shotFile).pixelColor(900, 600), QColor(255, 0, 255),
                                  10000);

        // The click opens the region overlay; a rectangle dragged over the magenta is sent.
        click(trayIcon(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("600"),
                    QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                    QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("mousemove"),
                    QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("mouseup"),
                    QStringLiteral("1")});
        QVERIFY(imgur.waitForRequests(1, 15000));
        const RecordedRequest upload = imgur.requests().first();
        QCOMPARE(upload.path, QByteArray("/3/image"));
        const QImage sent = QImage::fromData(upload.part("image").body);
        QCOMPARE(sent.size(), QSize(601, 401));
        QCOMPARE(sent.pixelColor(sent.width() / 2, sent.height() / 2), QColor(255, 0, 255));
        QCOMPARE(sent.pixelColor(0, 0), QColor(255, 0, 255));
        QCOMPARE(sent.pixelColor(600, 400), QColor(255, 0, 255));

        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), QStringLiteral("https://i.example.test/xyz.png"),
                                  10000);
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(runner.home() + QStringLiteral("/history.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QTRY_VERIFY(q.exec(QStringLiteral("SELECT link FROM uploads")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("https://i.example.test/xyz.png"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));

        backdrop.hide();
        QTRY_VERIFY_WITH_TIMEOUT(screenshot(shotFile).pixelColor(900, 600) != QColor(255, 0, 255),
                                 10000);
        click(trayIcon(), 3);
        // The window opens by the icon, wherever the tray host keeps it; with the backdrop gone
        // the only magenta left on the screen is the thumbnail in its list.
        const auto magenta = [&] {
            const QImage shot = screenshot(shotFile);
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    n += shot.pixelColor(x, y) == QColor(255, 0, 255) ? 1 : 0;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(magenta() > 200, 15000);
    }

    // A balloon asked for at start, before the tray took the icon in, still reaches the
    // screen: here the one that names a hotkey another program holds.
    void startBalloonReachesTheScreen()
    {
        KeyHolder other(server.display(), XK_Print, 0);
        QVERIFY(other.held);
        ProgramRunner runner(server);
        const QString shotFile = QDir::temp().filePath(QStringLiteral("vistrelle-start.png"));
        // Above the tray, where the balloon opens: nothing but the desktop's colour yet.
        const QRect above(640, 560, 640, 800 - 24 - 560);
        const auto drawn = [&] {
            const QImage shot = screenshot(shotFile);
            const QColor desktop = shot.pixelColor(10, 10);
            int n = 0;
            for (int y = above.top(); y <= above.bottom(); ++y)
                for (int x = above.left(); x <= above.right(); ++x)
                    n += shot.pixelColor(x, y) != desktop ? 1 : 0;
            return n;
        };
        QCOMPARE(drawn(), 0);
        runner.start();
        QTRY_VERIFY_WITH_TIMEOUT(trayIcon() != 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn() > 2000, 15000);
    }

    // The balloon of the last link is taken down before the next capture: it is not in it.
    void balloonStaysOutOfTheNextCapture()
    {
        FakeHttpServer imgur;
        for (const char *id : {"one", "two"})
            imgur.enqueue(200, QByteArray("{\"data\":{\"id\":\"") + id +
                                   "\",\"link\":\"https://i.example.test/" + id +
                                   ".png\",\"deletehash\":\"d\",\"width\":1280,"
                                   "\"height\":800,\"size\":999}}");
        ProgramRunner runner(server);
        {
            QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Editor"), false);
            ini.setValue(QStringLiteral("CaptureMouse"), false);
            ini.setValue(QStringLiteral("Servers/Imgur"), imgur.url());
        }
        runner.start();
        QTRY_VERIFY_WITH_TIMEOUT(trayIcon() != 0, 15000);
        // Magenta everywhere above the tray, where the balloon opens.
        const QRect above(0, 0, 1280, 800 - 40);
        QWidget backdrop;
        backdrop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        backdrop.setStyleSheet(QStringLiteral("background: #ff00ff"));
        backdrop.setGeometry(above);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        const QString shotFile = QDir::temp().filePath(QStringLiteral("vistrelle-balloon.png"));
        const auto foreign = [](const QImage &image, const QRect &area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += image.pixelColor(x, y) != QColor(255, 0, 255) ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(foreign(screenshot(shotFile), above), 0, 10000);

        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("ctrl+Print")});
        QVERIFY(imgur.waitForRequests(1, 15000));
        // The balloon with the first link is on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(foreign(screenshot(shotFile), above) > 1000, 15000);

        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("ctrl+Print")});
        QVERIFY(imgur.waitForRequests(2, 15000));
        const QImage sent = QImage::fromData(imgur.requests().at(1).part("image").body);
        QCOMPARE(sent.size(), QSize(1280, 800));
        QCOMPARE(foreign(sent, above), 0);
    }

    // Hosts that stall or send without end hold no capture and no exit hostage.
    void exitEndsWhileHostsStall()
    {
        FakeHttpServer imgur;
        ScriptedReply endless;
        endless.endless = true;
        imgur.setDefaultReply(endless);
        FakeHttpServer plarion;
        ScriptedReply silent;
        silent.silent = true;
        plarion.setDefaultReply(silent);
        ProgramRunner runner(server);
        {
            QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Editor"), false);
            ini.setValue(QStringLiteral("Servers/Imgur"), imgur.url());
            ini.setValue(QStringLiteral("Servers/Plarion"), plarion.url());
        }
        QProcess *program = runner.start();
        QTRY_VERIFY_WITH_TIMEOUT(trayIcon() != 0, 15000);
        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("ctrl+Print")});
        // The endless reply is cut off and the failback tried; that one never answers.
        QVERIFY(plarion.waitForRequests(1, 20000));
        QCOMPARE(imgur.requests().size(), 1);
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        QCOMPARE(ProgramRunner::waitForExit(program, 10000), 0);
    }
};

int main(int argc, char **argv)
{
    return runOnXServer<TestTray>(argc, argv, XServer::Options());
}

#include "tst_tray.moc"
