#include "app/Version.h"

#include "ProgramRunner.h"
#include "XServer.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
// Connects to a running instance's channel and sends one message: 0 when the instance
// took it, 1 when it dropped the connection, 2 when nothing could be reached.
int sendFrame(const QString &name, const QString &message)
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name);
    if (!socket.waitForConnected(5000))
        return 2;
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out << message.toUtf8();
    }
    socket.write(frame);
    socket.waitForBytesWritten(5000);
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(10000))
            return 1;
    return socket.read(1) == "A" ? 0 : 1;
}

// The abstract socket name the process listens on, found through its open sockets.
QString listeningName(qint64 pid)
{
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    static const QRegularExpression socketLink(QStringLiteral("socket:\\[(\\d+)\\]"));
    for (const QString &fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const auto match = socketLink.match(QFile::symLinkTarget(fds.filePath(fd)));
        if (match.hasMatch())
            inodes.insert(match.captured(1));
    }
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[7].startsWith("@vistrelle-") &&
            inodes.contains(QString::fromLatin1(fields[6])))
            return QString::fromLatin1(fields[7].mid(1));
    }
    return QString();
}
} // namespace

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
    int trayIcons() const
    {
        int count = 0;
        for (const auto &window : server->windowsOfClass(QStringLiteral("vistrelle")))
            count += window.second.width() <= 32 && window.second.width() > 1 ? 1 : 0;
        return count;
    }

    // Starts the program and waits until it listens for later starts.
    QProcess *startInstance(ProgramRunner &runner, const QStringList &args = {})
    {
        const int before = listeningInstances();
        QProcess *first = runner.start(args);
        // The checks that follow fail on their own when it never does.
        if (!QTest::qWaitFor([before] { return listeningInstances() > before; }, 15000))
            qWarning("the program does not listen for later starts");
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

        QCOMPARE(runner.run({}), 0);
        // Unknown arguments end the start with a usage error and leave the instance be.
        QCOMPARE(runner.run({QStringLiteral("-something")}), 2);
        QVERIFY(first->state() == QProcess::Running);

        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        QCOMPARE(ProgramRunner::waitForExit(first, 10000), 0);
    }

    void exitWithoutInstanceStartsNothing()
    {
        ProgramRunner runner(*server);
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        // Nothing took the channel: the next plain start becomes the instance.
        QProcess *next = startInstance(runner);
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
        QTRY_COMPARE_WITH_TIMEOUT(trayIcons(), 1, 15000);
        QProcess *second = runner.start({QStringLiteral("-exec")});
        // A full instance of its own: it shows a second tray icon.
        QTRY_COMPARE_WITH_TIMEOUT(trayIcons(), 2, 15000);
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
        QFile exe(runner.home() + QStringLiteral("/vistrelle-") + Version::current().toString());
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("binary");
        exe.close();
        QCOMPARE(runner.run({QStringLiteral("-release"), QStringLiteral("-exit")}), 0);
        QVERIFY(QFile::exists(runner.home() + QStringLiteral("/release.json")));
        // A later start is still answered by the first instance, which would be ending had
        // "-exit" been sent; messages are handled in the order they arrive.
        QCOMPARE(runner.run({}), 0);
        QVERIFY(first->state() == QProcess::Running);
    }

    void otherUsersCannotTalkToTheInstance()
    {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (geteuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to act as a second user");
        ProgramRunner runner(*server);
        QProcess *first = startInstance(runner);
        QString name;
        QTRY_VERIFY_WITH_TIMEOUT(!(name = listeningName(first->processId())).isEmpty(), 15000);

        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(setpriv,
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--send"), name, QStringLiteral("-exit")});
        QVERIFY(other.waitForFinished(20000));
        QCOMPARE(other.exitCode(), 1); // reached, then refused
        QVERIFY(first->state() == QProcess::Running);

        // The user's own processes still get through.
        QCOMPARE(sendFrame(name, QStringLiteral("-exit")), 0);
        QCOMPARE(ProgramRunner::waitForExit(first, 10000), 0);
    }

    void halfSentMessagesAreDropped()
    {
        ProgramRunner runner(*server);
        QProcess *first = startInstance(runner);
        QString name;
        QTRY_VERIFY_WITH_TIMEOUT(!(name = listeningName(first->processId())).isEmpty(), 15000);

        // Far more than the instance keeps open, each stuck halfway through its frame.
        QList<QLocalSocket *> stuck;
        for (int i = 0; i < 40; ++i) {
            auto *socket = new QLocalSocket(this);
            socket->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
            socket->connectToServer(name);
            QVERIFY(socket->waitForConnected(5000));
            socket->write(QByteArray("\0\0\x10\0half", 8));
            socket->flush();
            stuck.append(socket);
        }
        const auto open = [&stuck] {
            int n = 0;
            for (QLocalSocket *socket : stuck)
                n += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(open(), 0, 30000);
        qDeleteAll(stuck);

        // The channel still works after the flood.
        QCOMPARE(runner.run({}), 0);
        QVERIFY(first->state() == QProcess::Running);
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        QCOMPARE(ProgramRunner::waitForExit(first, 10000), 0);
    }

    void lockFileLivesInTheRuntimeFolder()
    {
        ProgramRunner runner(*server);
        QTemporaryDir runtime;
        QTemporaryDir temp;
        runner.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        runner.setEnv(QStringLiteral("TMPDIR"), temp.path());
        QFileSystemWatcher watcher({runtime.path(), temp.path()});
        QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
        QProcess *first = startInstance(runner);
        QTRY_VERIFY_WITH_TIMEOUT(changed.contains({runtime.path()}), 15000);
        QVERIFY(!changed.contains({temp.path()}));
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
        QCOMPARE(ProgramRunner::waitForExit(first, 10000), 0);
    }

    void simultaneousStartsGiveOneInstance()
    {
        ProgramRunner runner(*server);
        QList<QProcess *> started;
        for (int i = 0; i < 4; ++i)
            started.append(runner.start());
        // The later ones hand over to the one that won and end.
        const auto running = [&started] {
            int n = 0;
            for (QProcess *p : started)
                n += p->state() == QProcess::Running ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 30000);
        for (QProcess *p : started)
            if (p->state() != QProcess::Running)
                QCOMPARE(p->exitCode(), 0);
        QCOMPARE(runner.run({QStringLiteral("-exit")}), 0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The peer-credential test runs this executable as another user to send one message.
    if (argc == 4 && qstrcmp(argv[1], "--send") == 0)
        return sendFrame(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestInstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_instance.moc"
