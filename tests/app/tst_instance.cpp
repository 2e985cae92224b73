#include "ProgramRunner.h"
#include "XServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

// The real program: one instance per session, hand-over of arguments, "-exit".
class TestInstance : public QObject
{
    Q_OBJECT

    XServer *server = nullptr;

    static int listeningInstances()
    {
        QFile file(QStringLiteral("/proc/net/unix"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count("@vistrelle-"));
    }
    // Starts the program and waits until it listens for later starts.
    QProcess *startInstance(ProgramRunner &runner, const QStringList &args = {})
    {
        const int before = listeningInstances();
        QProcess *first = runner.start(args);
        QElapsedTimer timer;
        timer.start();
        while (listeningInstances() <= before && timer.elapsed() < 15000)
            QTest::qWait(50);
        return first;
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = new XServer;
        QVERIFY2(server->isReady(), qPrintable(server->error()));
    }
    void cleanupTestCase() { delete server; }

    void secondStartHandsOverAndExitEnds()
    {
        ProgramRunner runner(*server);
        QProcess *first = startInstance(runner);
        QVERIFY(first->state() == QProcess::Running);

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runner.run({}), 0);
        QVERIFY2(timer.elapsed() < 5000, "the second start waited");
        // Unknown arguments are handed over and ignored.
        QCOMPARE(runner.run({QStringLiteral("-something")}), 0);
        QVERIFY(first->state() == QProcess::Running);

        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        QCOMPARE(ProgramRunner::waitForExit(first, 10000), 0);
    }

    void exitWithoutInstanceStartsNothing()
    {
        ProgramRunner runner(*server);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        QVERIFY(timer.elapsed() < 5000);
        // Nothing took the channel: the next plain start becomes the instance.
        QProcess *next = startInstance(runner);
        QTest::qWait(500);
        QVERIFY(next->state() == QProcess::Running);
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        QCOMPARE(ProgramRunner::waitForExit(next, 10000), 0);
    }

    void exitWinsOverExec()
    {
        ProgramRunner runner(*server);
        QProcess *first = startInstance(runner);
        QCOMPARE(runner.run({QStringLiteral("-exec"), QStringLiteral("-exit")}), 0);
        QCOMPARE(ProgramRunner::waitForExit(first, 10000), 0);
    }

    void execStartsAnotherFullInstance()
    {
        ProgramRunner runner(*server);
        QProcess *first = startInstance(runner);
        QProcess *second = runner.start({QStringLiteral("-exec")});
        QTest::qWait(1500);
        QVERIFY(second->state() == QProcess::Running);
        // The channel still belongs to the first one: "-exit" ends it, not the second.
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        QCOMPARE(ProgramRunner::waitForExit(first, 10000), 0);
        QVERIFY(second->state() == QProcess::Running);
    }

    void releaseWithExitSendsNothing()
    {
        ProgramRunner runner(*server);
        QProcess *first = startInstance(runner);
        QFile exe(runner.home() + QStringLiteral("/vistrelle-0.15.2"));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("binary");
        exe.close();
        QCOMPARE(runner.run({QStringLiteral("-release"), QStringLiteral("-exit")}), 0);
        QVERIFY(QFile::exists(runner.home() + QStringLiteral("/release.json")));
        QTest::qWait(500);
        QVERIFY(first->state() == QProcess::Running);
    }

    void simultaneousStartsGiveOneInstance()
    {
        ProgramRunner runner(*server);
        QList<QProcess *> started;
        for (int i = 0; i < 4; ++i)
            started.append(runner.start());
        QTest::qWait(4000);
        int running = 0;
        for (QProcess *p : started)
            running += p->state() == QProcess::Running ? 1 : 0;
        QCOMPARE(running, 1);
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
    }
};

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
