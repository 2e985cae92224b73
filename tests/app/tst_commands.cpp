/*
 * End-to-end tests that start the built program as a child process on a private X server and check
 * its exit status, standard output and standard error. command() runs one invocation to its end;
 * it can optionally drive the program with mouse or key input while this test's event loop keeps a
 * fake HTTP host answering. The first test covers answers given without starting an instance. The
 * second runs a sequence of commands: the first start becomes the instance, later starts are
 * served by it, and -exit finally ends it. The steps of that sequence share the instance and the
 * fake host's queue of replies, so their order matters.
 */
#include "FakeHttpServer.h"
#include "ProgramRunner.h"
#include "XTestMain.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The command line of the real program: help, errors, and commands carried out by the
// running instance for the process that asked.
class TestCommands : public QObject
{
    Q_OBJECT

    XServer &server;

    // The result of one run; status -1 means the run was killed at the timeout, -2 that it did not
    // exit normally.
    struct Outcome
    {
        int status = -1;
        QString out;
        QString err;
    };

    // Runs one start to its end while this test keeps serving the fake host.
    static Outcome command(const ProgramRunner &runner, const QStringList &args,
                           const std::function<void()> &meanwhile = {})
    {
        QProcess process;
        // Uses the runner's environment so the child sees the same settings as runner.run.
        process.setProcessEnvironment(runner.environment());
        process.start(ProgramRunner::executable(), args);
        process.waitForStarted(5000);
        // meanwhile runs after the start and before the wait, so it can act on windows the child
        // opens.
        if (meanwhile)
            meanwhile();
        QElapsedTimer timer;
        timer.start();
        // qWait keeps this process's event loop turning, so the fake host can still answer the
        // child; waitForFinished would block it. The wait gives up after 60 seconds.
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 60000)
            QTest::qWait(50);
        Outcome outcome;
        // A child still running after the timeout is killed, and the run is reported with status
        // -1 and empty output.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
            return outcome;
        }
        // A crash becomes -2, so it can never match an expected exit code.
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    // The region overlay covers the screen; balloons of the program are smaller.
    bool overlayShown() const
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto windows = server.windowsOfClass(QStringLiteral("vistrelle"), true);
        for (const auto &[id, rect] : windows)
            if (rect == screen)
                return true;
        return false;
    }

public:
    explicit TestCommands(XServer &server) : server(server) {}

private Q_SLOTS:
    void answersWithoutStarting_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Help and version exit with 0; usage errors exit with 2.
        QTest::newRow("help") << QStringList{"--help"} << 0 << "capture full|window|region"
                              << "";
        // VISTRELLE_VERSION is a build-time macro joined to the literal, so the expectation
        // follows the build.
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Vistrelle " VISTRELLE_VERSION
                                 << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "vistrelle: Unknown option 'frobnicate'.";
        QTest::newRow("bad mode") << QStringList{"capture", "all"} << 2 << ""
                                  << "full, window or region";
    }
    void answersWithoutStarting()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        ProgramRunner runner(server);
        const Outcome outcome = command(runner, args);
        QCOMPARE(outcome.status, status);
        QVERIFY2(outcome.out.contains(out), qPrintable(outcome.out));
        QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
        // Every failure must also point the user to --help.
        if (status != 0)
            QVERIFY(outcome.err.contains(QStringLiteral("--help")));
        // Nothing was left running: the next plain start becomes the instance, and ends.
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
    }

    void commandsRunInTheInstance()
    {
        FakeHttpServer imgur;
        ProgramRunner runner(server);
        // As in a desktop session: Qt would otherwise warn on standard error about its absence.
        QTemporaryDir runtime;
        runner.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        {
            // The settings are written inside a scope, so QSettings' destructor writes them to the
            // file before the program starts.
            QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Servers/Imgur"), imgur.url());
            // Failback none makes a failed upload end at once instead of trying another host.
            ini.setValue(QStringLiteral("FailbackProvider"), QStringLiteral("none"));
        }
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();

        // No instance yet: the command starts one and gets its answer from it.
        const QString saved = runner.home() + QStringLiteral("/shot.png");
        // With --save the saved path is printed on standard output, and the file holds the whole
        // screen.
        Outcome outcome = command(runner, {QStringLiteral("capture"), QStringLiteral("full"),
                                           QStringLiteral("--save"), saved});
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out.trimmed(), saved);
        QCOMPARE(QImage(saved).size(), screen);

        // The image itself on the clipboard, served by the running instance.
        outcome = command(runner, {QStringLiteral("capture"), QStringLiteral("window"),
                                   QStringLiteral("--clipboard"), QStringLiteral("--no-cursor")});
        QCOMPARE(outcome.status, 0);
        const QImage pasted = QImage::fromData(
            server.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                 QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                 QStringLiteral("image/png")}));
        QCOMPARE(pasted.size(), screen); // no window manager: the window is the screen

        // Uploads print the link, the editor stays closed.
        imgur.enqueue(200, "{\"data\":{\"id\":\"a1\",\"link\":\"https://i.example.test/a1.png\","
                           "\"deletehash\":\"d\",\"width\":1,\"height\":1,\"size\":9}}");
        // One queued reply serves this one upload, and the link printed is that reply's data.link.
        outcome = command(runner, {QStringLiteral("capture"), QStringLiteral("full")});
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out.trimmed(), QStringLiteral("https://i.example.test/a1.png"));
        // The uploaded image arrives as the multipart part named "image".
        QCOMPARE(QImage::fromData(imgur.requests().last().part("image").body).size(), screen);

        imgur.enqueue(200, "{\"data\":{\"id\":\"b2\",\"link\":\"https://i.example.test/b2.png\","
                           "\"deletehash\":\"d\",\"width\":1,\"height\":1,\"size\":9}}");
        // Of one good file and one missing file, the good one still uploads and prints its link,
        // while the missing one is reported on standard error; any failure makes the status 1.
        outcome = command(
            runner, {QStringLiteral("open"), saved, runner.home() + QStringLiteral("/none.png")});
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out.trimmed(), QStringLiteral("https://i.example.test/b2.png"));
        QCOMPARE(
            outcome.err.trimmed(),
            QStringLiteral("vistrelle: %1/none.png could not be read: No such file or directory")
                .arg(runner.home()));

        // A failed upload: non-zero, one line with the host's words.
        imgur.enqueue(500, "{\"data\":{\"error\":\"Over capacity\"},\"status\":500}");
        // A 500 reply gives status 1 and a message quoting the host's data.error text.
        outcome = command(runner, {QStringLiteral("capture"), QStringLiteral("full")});
        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.err.startsWith(
                     QStringLiteral("vistrelle: upload to Imgur failed: Over capacity")),
                 qPrintable(outcome.err));
        // Exactly one newline, so the whole failure fits on one line.
        QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);

        // A region chosen with the mouse after a delay; a file that cannot be written.
        const QString region = runner.home() + QStringLiteral("/region.png");
        // The 0.2 s delay passes before the overlay appears, so meanwhile polls for it for up to
        // 20 s before moving the mouse.
        outcome = command(
            runner,
            {QStringLiteral("capture"), QStringLiteral("region"), QStringLiteral("--delay"),
             QStringLiteral("0.2"), QStringLiteral("--save"), region},
            [this] {
                QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 20000);
                // Presses at (900,600), drags to (600,400) and releases; the move to (600,400) is
                // repeated before the button goes up.
                server.run(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QStringLiteral("900"),
                            QStringLiteral("600"), QStringLiteral("mousedown"), QStringLiteral("1"),
                            QStringLiteral("mousemove"), QStringLiteral("600"),
                            QStringLiteral("400"), QStringLiteral("mousemove"),
                            QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("mouseup"),
                            QStringLiteral("1")});
            });
        QCOMPARE(outcome.status, 0);
        // Example: 301 by 201 is the 900-to-600 and 600-to-400 span with both end pixels included.
        QCOMPARE(QImage(region).size(), QSize(301, 201));
        // The path lies under a directory that does not exist, so writing it fails and the status
        // is 1.
        outcome = command(runner, {QStringLiteral("capture"), QStringLiteral("full"),
                                   QStringLiteral("--save"), runner.home() + "/no/such/dir.png"});
        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.err.startsWith(QStringLiteral("vistrelle: %1/no/such/dir.png could not be "
                                                       "written")
                                            .arg(runner.home())),
                 qPrintable(outcome.err));

        // A cancelled region.
        outcome = command(runner, {QStringLiteral("capture"), QStringLiteral("region")}, [this] {
            // Escape on the overlay cancels the capture: status 1 and one message line.
            QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 20000);
            server.run(QStringLiteral("xdotool"),
                       {QStringLiteral("key"), QStringLiteral("Escape")});
        });
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.err.trimmed(), QStringLiteral("vistrelle: the capture was cancelled"));

        // Ends the instance, which must exit with 0, so no process outlives the test.
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
    }
};

int main(int argc, char **argv)
{
    // Default options; tst_core turns the tray and the window manager off instead.
    return runOnXServer<TestCommands>(argc, argv, XServer::Options());
}

#include "tst_commands.moc"
