/*
 * Runs the built program under an X server and checks its crash reporting from start to finish,
 * with a FakeHttpServer standing in for the crash endpoint. Each test builds a ProgramRunner and
 * writes its settings through configure. It then starts the program and waits on four things: the
 * process state, the tray icon, the requests the fake server records and the .dmp files left in
 * the runner's home. The three cases cover a real SIGSEGV that must end in an upload, a "-report"
 * run whose exit code follows the upload result, and a normal start that sends leftover reports
 * and keeps running.
 */
#include "FakeHttpServer.h"
#include "ProgramRunner.h"
#include "XTestMain.h"

#include <BuildRevision.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <signal.h>

// The real program: a crash leaves a report and starts the reporter, which sends it; the
// "-report" process ends with the upload's outcome; a normal start sends what it finds.
class TestCrashReport : public QObject
{
    Q_OBJECT

    XServer &server;

    // Writes the ini file in the runner's home, so it must run before runner.start(). FirstRun and
    // Statistics are turned off, and Servers/Crash points the program at the given upload URL.
    static void configure(const ProgramRunner &runner, const QString &endpoint)
    {
        QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("FirstRun"), false);
        ini.setValue(QStringLiteral("Statistics"), false);
        ini.setValue(QStringLiteral("Servers/Crash"), endpoint);
    }
    // Lists only regular files matching *.dmp in the runner's home; the tests count pending
    // reports with this list.
    static QStringList reports(const ProgramRunner &runner)
    {
        return QDir(runner.home()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    }
    // A failed open is recorded as a test failure, but QVERIFY only returns from this helper, so
    // the calling test goes on.
    static void writeReport(const ProgramRunner &runner, const QString &name,
                            const QByteArray &content)
    {
        QFile file(runner.home() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

public:
    explicit TestCrashReport(XServer &server) : server(server) {}

private Q_SLOTS:
    // Kills a fully started program with SIGSEGV. The process must end as CrashExit, and within a
    // minute exactly one request must arrive with two parts: the minidump and the program's
    // directory.
    void crashedProgramRestartsAsReporter()
    {
        FakeHttpServer crash;
        crash.enqueue(200, "ok");
        ProgramRunner runner(server);
        configure(runner, crash.url(QStringLiteral("/1/upload")));
        QProcess *program = runner.start();
        // A nonzero tray icon id shows the instance is up before the signal is sent.
        QTRY_VERIFY_WITH_TIMEOUT(server.trayIconOf(QStringLiteral("vistrelle")) != 0, 30000);

        // kill returns 0 when the signal was delivered to the process id.
        QCOMPARE(::kill(pid_t(program->processId()), SIGSEGV), 0);
        QTRY_COMPARE_WITH_TIMEOUT(program->state(), QProcess::NotRunning, 30000);
        QCOMPARE(program->exitStatus(), QProcess::CrashExit);

        QTRY_COMPARE_WITH_TIMEOUT(crash.requests().size(), 1, 60000);
        const RecordedRequest request = crash.requests().first();
        QCOMPARE(request.parts.size(), 2);
        const MultipartPart report = request.parts.first();
        QCOMPARE(report.name, QByteArray("minidump"));
        // A report name must hold the version, the first seven characters of the build revision,
        // then an eight-digit and a six-digit group; a revision starting abcdef1 must appear as
        // -abcdef1- after the version.
        const QRegularExpression name(
            QStringLiteral("^vistrelle-0\\.15\\.2-%1-\\d{8}-\\d{6}\\.dmp$")
                .arg(QString::fromLatin1(BuildRevision::id).left(7)));
        QVERIFY2(name.match(QString::fromUtf8(report.fileName)).hasMatch(), report.fileName);
        // The report body must record the signal, that the reporter started, and a backtrace
        // section.
        QVERIFY(report.body.contains("signal: 11 SIGSEGV\n"));
        QVERIFY(report.body.contains("reporter: started\n"));
        QVERIFY(report.body.contains("backtrace:\n"));
        QCOMPARE(request.parts.last().name, QByteArray("path"));
        // The path part carries the executable's directory with native separators, encoded as
        // UTF-8.
        QCOMPARE(request.parts.last().body,
                 QDir::toNativeSeparators(QFileInfo(ProgramRunner::executable()).absolutePath())
                     .toUtf8());
        // Sent and accepted: nothing is left to send at the next start.
        QTRY_VERIFY_WITH_TIMEOUT(reports(runner).isEmpty(), 30000);
    }

    void reporterExitsWithUploadOutcome_data()
    {
        // Only a 200 reply counts as success; status 0 makes the test delete the fake server
        // before the program starts.
        QTest::addColumn<int>("status"); // 0: no server listens
        QTest::addColumn<bool>("success");
        QTest::newRow("accepted") << 200 << true;
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("no server") << 0 << false;
    }
    void reporterExitsWithUploadOutcome()
    {
        QFETCH(int, status);
        QFETCH(bool, success);
        // Kept on the heap so the no-server row can delete it after taking its URL.
        auto *crash = new FakeHttpServer;
        crash->enqueue(status, "reply");
        const QString endpoint = crash->url(QStringLiteral("/1/upload"));
        // Deleting the server after taking the URL leaves an endpoint whose port no longer
        // listens.
        if (status == 0) {
            delete crash;
            crash = nullptr;
        }
        ProgramRunner runner(server);
        configure(runner, endpoint);
        // Two pending reports, which must both go out in a single request.
        writeReport(runner, QStringLiteral("vistrelle-0.15.2-aaaaaaa-20261201-101010.dmp"), "A");
        writeReport(runner, QStringLiteral("vistrelle-0.15.2-aaaaaaa-20261201-101011.dmp"), "B");

        // With "-report" the program must exit normally with code 0 exactly when the upload
        // succeeded. Both files are removed on success and both are kept otherwise.
        QProcess *reporter = runner.start({QStringLiteral("-report")});
        QTRY_COMPARE_WITH_TIMEOUT(reporter->state(), QProcess::NotRunning, 60000);
        QCOMPARE(reporter->exitStatus(), QProcess::NormalExit);
        QCOMPARE(reporter->exitCode() == 0, success);
        QCOMPARE(reports(runner).size(), success ? 0 : 2);
        // A 500 reply still records a request, so these checks run for every row that has a live
        // server.
        if (crash) {
            QCOMPARE(crash->requests().size(), 1);
            const QList<MultipartPart> parts = crash->requests().first().parts;
            QCOMPARE(parts.size(), 3);
            // The test does not fix the order of the two minidump parts, so their bodies are
            // sorted before the comparison.
            QByteArrayList bodies = {parts[0].body, parts[1].body};
            std::sort(bodies.begin(), bodies.end());
            QCOMPARE(bodies, QByteArrayList({"A", "B"}));
            QCOMPARE(parts[0].name, QByteArray("minidump"));
            QCOMPARE(parts[1].name, QByteArray("minidump"));
            QCOMPARE(parts[2].name, QByteArray("path"));
        }
        // The reporter is no instance: it started no tray icon.
        QCOMPARE(server.trayIconOf(QStringLiteral("vistrelle")), 0u);
        // In the no-server row crash is null here, and deleting it does nothing.
        delete crash;
    }

    // A normal start with one pending report must upload it, delete it, bring up the tray icon and
    // still be running afterwards.
    void normalStartSendsReportsAndRuns()
    {
        FakeHttpServer crash;
        crash.enqueue(200, "ok");
        ProgramRunner runner(server);
        configure(runner, crash.url(QStringLiteral("/1/upload")));
        writeReport(runner, QStringLiteral("vistrelle-0.15.2-aaaaaaa-20261201-101010.dmp"), "A");

        QProcess *program = runner.start();
        QTRY_COMPARE_WITH_TIMEOUT(crash.requests().size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(reports(runner).isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(server.trayIconOf(QStringLiteral("vistrelle")) != 0, 30000);
        QCOMPARE(program->state(), QProcess::Running);
    }
};

// Runs the tests through runOnXServer with default XServer::Options.
int main(int argc, char **argv)
{
    return runOnXServer<TestCrashReport>(argc, argv, XServer::Options());
}
#include "tst_crashreport.moc"
