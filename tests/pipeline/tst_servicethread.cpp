/*
 * Tests ServiceThread, which numbers the IServiceTask objects given to add() from 0 and runs each
 * task's create() on itself once started. It emits ready(counter, object) per task and a ready()
 * without arguments when its queue is flushed. Tasks added before start() wait in a queue, and
 * later ones go straight to the running thread. The shared atomic alive counts live Probes,
 * runOrder records the counter of each create() call, and debugLines collects prefixed log lines.
 * Together they let the cases check order, ownership and debug output.
 */
#include "pipeline/ServiceThread.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

namespace {
// Each Probe, and each Counted task, moves this count, and a finished case expects it back at 0.
QAtomicInt alive;
// Counters of the tasks in the order their create() ran; init() clears it for each case.
QList<qint64> runOrder;
QStringList debugLines;

struct Probe : QObject
{
    Probe(QObject *parent) : QObject(parent) { alive.ref(); }
    ~Probe() override { alive.deref(); }
};

struct Task : IServiceTask
{
    // Where to record the thread create() ran on; null means nothing is recorded.
    QThread **ranOn;
    // When set, create() returns null, to check that ready still reports a task that made nothing.
    bool makeNothing;
    explicit Task(QThread **ranOn = nullptr, bool makeNothing = false)
        : ranOn(ranOn), makeNothing(makeNothing)
    {}
    QObject *create(QNetworkAccessManager *, QObject *parent) override
    {
        // counter comes from IServiceTask, and the cases expect it to equal the number add()
        // returned for this task.
        runOrder.append(counter);
        if (ranOn)
            *ranOn = QThread::currentThread();
        // The Probe is parented to the object the thread passes in, so it dies with that parent,
        // and alive drops to 0 after the thread ends.
        return makeNothing ? nullptr : new Probe(parent);
    }
};

// Keeps only messages with the project's prefix, so other Qt output stays out of debugLines.
void recordDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("[vistrelle]")))
        debugLines.append(message);
}
} // namespace

class TestServiceThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        runOrder.clear();
        debugLines.clear();
    }

    void tasksBeforeStartRunOnTheThreadInOrder()
    {
        qInstallMessageHandler(recordDebug);
        // Turns on the debug category, so the thread's debug lines reach recordDebug.
        QLoggingCategory::setFilterRules(QStringLiteral("vistrelle.debug=true"));
        {
            ServiceThread thread;
            QSignalSpy objects(&thread, qOverload<qint64, QObject *>(&ServiceThread::ready));
            QThread *ranOn = nullptr;
            // Ids are handed out in add() order, starting from 0, even before the thread has
            // started.
            QCOMPARE(thread.add(new Task(&ranOn)), qint64(0));
            QCOMPARE(thread.add(new Task), qint64(1));
            QCOMPARE(thread.add(new Task(nullptr, true)), qint64(2));
            QVERIFY(!thread.isReady());
            thread.start();
            // QTRY_COMPARE spins the event loop, which the queued ready signals from the service
            // thread need in order to reach the spy.
            QTRY_COMPARE(objects.size(), 3);
            QVERIFY(thread.isReady());
            // create() ran on the service thread, not on the test's thread.
            QCOMPARE(ranOn, &thread);
            QCOMPARE(runOrder, (QList<qint64>{0, 1, 2}));
            QCOMPARE(objects[0][0].toLongLong(), qint64(0));
            QVERIFY(objects[0][1].value<QObject *>());
            // A task that made nothing still gets its ready, with a null object.
            QCOMPARE(objects[2][1].value<QObject *>(), nullptr);
            QCOMPARE(objects[0][1].value<QObject *>()->thread(), &thread);

            // After ready, tasks go straight to the thread.
            QCOMPARE(thread.add(new Task), qint64(3));
            QTRY_COMPARE(objects.size(), 4);
            QCOMPARE(objects[3][0].toLongLong(), qint64(3));
            // Three Probes are alive, from tasks 0, 1 and 3; task 2 made none.
            QCOMPARE(alive.loadRelaxed(), 3);

            thread.quit();
            thread.wait();
            // Ending the thread destroys every object its tasks created.
            QCOMPARE(alive.loadRelaxed(), 0);
        }
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!debugLines.isEmpty());
        // The last debug line counts all four tasks, exactly one line reports elapsed time, and
        // the line for task 2 ends with its pointer in hex.
        QVERIFY(debugLines.last().contains(QLatin1String("tasks = 4")));
        QVERIFY(debugLines.filter(QLatin1String("elapsed = ")).size() == 1);
        QVERIFY(!debugLines
                     .filter(QRegularExpression(QStringLiteral("counter = 2 task = 0x[0-9a-f]+$")))
                     .isEmpty());
    }

    // Tasks added after the thread has flushed its queue, but before isReady() turns true, must
    // each run exactly once: neither lost nor run twice.
    void taskBetweenFlushAndReadyRunsOnce()
    {
        ServiceThread thread;
        QSemaphore flushed;
        // Runs on the service thread right after it flushed its queue, before the main
        // thread has seen the news.
        connect(
            &thread, qOverload<>(&ServiceThread::ready), &thread, [&flushed] { flushed.release(); },
            Qt::DirectConnection);
        QSignalSpy objects(&thread, qOverload<qint64, QObject *>(&ServiceThread::ready));
        qInstallMessageHandler(recordDebug);
        thread.add(new Task);
        thread.start();
        // Waits up to 10 s for the flush.
        QVERIFY(flushed.tryAcquire(1, 10000));
        // ready() was delivered directly on the service thread, so the main thread's view has not
        // changed yet.
        QVERIFY(!thread.isReady());
        thread.add(new Task);
        thread.add(new Task);
        QTRY_COMPARE(objects.size(), 3);
        // A further 100 ms gives any duplicate ready time to show up.
        QTest::qWait(100);
        QCOMPARE(objects.size(), 3);
        QCOMPARE(runOrder, (QList<qint64>{0, 1, 2}));
        thread.quit();
        thread.wait();
        QCOMPARE(alive.loadRelaxed(), 0);
        qInstallMessageHandler(nullptr);
        // Unless the logging rules ask for them, the debug lines stay quiet.
        QCOMPARE(debugLines, QStringList());
    }

    // Tasks added to a thread that never started are deleted along with it.
    void neverStartedThreadFreesItsTasks()
    {
        struct Counted : Task
        {
            ~Counted() override { alive.deref(); }
        };
        // The destructor of Counted derefs, and this ref balances it, so 0 afterwards proves the
        // task was deleted; no Probe is made, since create() never runs.
        alive.ref();
        {
            ServiceThread thread;
            thread.add(new Counted);
        }
        QCOMPARE(alive.loadRelaxed(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServiceThread)
#include "tst_servicethread.moc"
