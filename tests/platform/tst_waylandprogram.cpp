#include "FakePortalService.h"
#include "ProgramRunner.h"
#include "XTestMain.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

// The real program in a Wayland session, where only the desktop's portals reach the screen
// and the keys: an X server stands in for the display, the fake portal for the desktop.
class TestWaylandProgram : public QObject
{
    Q_OBJECT

    XServer &server;

public:
    explicit TestWaylandProgram(XServer &server) : server(server) {}

private Q_SLOTS:
    void desktopShortcutCapturesThePortalsPicture_data()
    {
        QTest::addColumn<bool>("compositor");
        // The X server stands in for the display; the program still draws through X.
        QTest::newRow("session announced on an X display") << false;
        // As on a Wayland desktop: the toolkit's Wayland platform on a compositor, with an
        // X display beside it as the desktop's compatibility server offers.
        QTest::newRow("toolkit on a Wayland compositor") << true;
    }

    void desktopShortcutCapturesThePortalsPicture()
    {
        QFETCH(bool, compositor);
        QTemporaryDir dir;
        FakePortalService fake(dir.path());
        QVERIFY(fake.startBus());
        // The portal's desktop, unlike anything the X server shows.
        QImage desktop(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
        desktop.fill(qRgb(30, 140, 200));
        for (int y = 0; y < desktop.height() / 3; ++y)
            for (int x = 0; x < desktop.width() / 4; ++x)
                desktop.setPixel(x, y, qRgb(240, 200, 10));
        QVERIFY(desktop.save(fake.path("desktop.png")));
        QVERIFY(fake.start({{"FAKE_PORTAL_IMAGE", fake.path("desktop.png")}}));

        ProgramRunner runner(server);
        // As a Wayland session announces itself to the programs it starts.
        runner.setEnv("XDG_SESSION_TYPE", "wayland");
        QTemporaryDir runtime;
        QProcess weston;
        const auto stopWeston = qScopeGuard([&weston] {
            weston.terminate();
            if (!weston.waitForFinished(5000))
                weston.kill();
        });
        if (compositor) {
            QVERIFY(QFile::setPermissions(runtime.path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QProcessEnvironment env = runner.environment();
            env.insert("XDG_RUNTIME_DIR", runtime.path());
            weston.setProcessEnvironment(env);
            weston.setProcessChannelMode(QProcess::MergedChannels);
            weston.start("weston", {"--backend=headless-backend.so", "--socket=wayland-test",
                                    "--width=1024", "--height=768", "--idle-time=0"});
            QVERIFY2(weston.waitForStarted(), qPrintable(weston.errorString()));
            QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(runtime.filePath("wayland-test")),
                                      weston.readAll().constData(), 20000);
            runner.setEnv("XDG_RUNTIME_DIR", runtime.path());
            runner.setEnv("WAYLAND_DISPLAY", "wayland-test");
            // No fallback: without the compositor the program could not start at all.
            runner.setEnv("QT_QPA_PLATFORM", "wayland");
        }
        runner.setEnv("DBUS_SESSION_BUS_ADDRESS", fake.address());
        {
            QSettings ini(runner.home() + "/vistrelle.ini", QSettings::IniFormat);
            ini.setValue("Provider", "none");
            ini.setValue("Editor", false);
            ini.setValue("Shortcuts/Fullscreen", "Ctrl+F7");
        }
        // Its output, debug lines included, tells why should nothing be kept.
        runner.setKeepOutput(true);
        runner.setEnv("QT_LOGGING_RULES", "vistrelle.debug=true");
        QProcess *program = runner.start();

        // The stored keys are the preferred ones of one binding.
        QTRY_COMPARE_WITH_TIMEOUT(fake.requests("bind").size(), 1, 30000);
        const QString bind = fake.requests("bind").first();
        QVERIFY2(bind.endsWith(" fullscreen=CTRL+F7 rectangle=Print window=ALT+Print"),
                 qPrintable(bind));

        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(runner.home() + "/history.db");
        QVERIFY(db.open());
        const auto kept = [&db] {
            QSqlQuery q(db);
            return q.exec("SELECT file FROM uploads ORDER BY id") && q.next()
                       ? q.value(0).toString()
                       : QString();
        };
        // The region overlay opens on the portal's picture, and the program lives on.
        for (int press = 0; press < 20 && fake.requests("screenshot").isEmpty(); ++press) {
            QVERIFY(fake.activate("rectangle"));
            if (QTest::qWaitFor([&] { return !fake.requests("screenshot").isEmpty(); }, 3000))
                break;
        }
        QVERIFY2(!fake.requests("screenshot").isEmpty(), qPrintable(program->readAll()));

        // The desktop presses the shortcut. The program hears it once its binding has been
        // answered, which the test cannot see: it presses again until a capture is kept.
        for (int press = 0; press < 20 && kept().isEmpty(); ++press) {
            QVERIFY(fake.activate("fullscreen"));
            if (QTest::qWaitFor([&] { return !kept().isEmpty(); }, 3000))
                break;
        }
        QVERIFY2(!kept().isEmpty(), qPrintable(fake.requests().join("\n") + program->readAll()));
        QCOMPARE(QImage(kept()).convertToFormat(QImage::Format_RGB32), desktop);
        // The region's and the full screen's, at least (a press may repeat under load).
        QVERIFY(fake.requests("screenshot").size() >= 2);
        for (const QString &request : fake.requests("screenshot"))
            QVERIFY(request.startsWith("screenshot interactive=False "));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("check");
    }
};

int main(int argc, char **argv)
{
    return runOnXServer<TestWaylandProgram>(argc, argv, XServer::Options());
}

#include "tst_waylandprogram.moc"
