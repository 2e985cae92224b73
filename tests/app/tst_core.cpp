/*
 * Tests of AppCore running inside this process on a private X server, with two fake upload hosts
 * and a recording observer linked in as static plugins. For each test, init makes a fresh
 * temporary home through VISTRELLE_HOME, two FakeHttpServers and an empty event list. startCore
 * writes the settings file before constructing AppCore, and cleanup stops the service thread
 * before deleting the core. Tests trigger captures or opened files, then poll the uploads table
 * through the "history" connection, the tray icon's last message and the recent model. Results
 * arrive asynchronously, so most checks use QTRY macros with timeouts.
 */
#include "FakeHostPlugins.h"
#include "FakeHttpServer.h"
#include "KeyHolder.h"
#include "XTestMain.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/Settings.h"
#include "capture/Grabber.h"
#include "editor/EditorWindow.h"
#include "history/RecentItem.h"
#include "history/RecentItemDelegate.h"
#include "history/RecentModel.h"
#include "history/ShareHistoryDB.h"
#include "pipeline/ServiceThread.h"
#include "plugins/IProvider.h"
#include "plugins/Providers.h"
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <X11/keysym.h>

// Registers the statically linked test plugins so they appear among
// QPluginLoader::staticInstances.
Q_IMPORT_PLUGIN(FakeHostA)
Q_IMPORT_PLUGIN(FakeHostB)
Q_IMPORT_PLUGIN(RecordingObserver)

namespace {
// One row of the uploads table, read in id order.
struct Row
{
    QString provider, link, file;
    QByteArray thumbnail;
};

// Appends its number to a shared list when the thread pool runs it, so the test can see the start
// order.
class OrderTask : public QRunnable
{
public:
    OrderTask(QList<int> *order, int n) : order(order), n(n) {}
    // No lock is taken; the test limits the pool to one thread.
    void run() override { order->append(n); }

private:
    QList<int> *order;
    int n;
};
} // namespace

// The core on a private X server: captures and files travel to the history.
class TestCore : public QObject
{
    Q_OBJECT

    XServer &server;
    // Created in init and deleted in cleanup; core stays null until startCore runs.
    QTemporaryDir *home = nullptr;
    AppCore *core = nullptr;
    FakeHttpServer *hostA = nullptr;
    FakeHttpServer *hostB = nullptr;

    void startCore(const QVariantMap &settings)
    {
        // The settings file is filled before AppCore is constructed, so the core finds these
        // values at start.
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        // First run, statistics and the editor are off, so a capture goes on without dialogs or
        // editor windows.
        ini.setValue(QStringLiteral("FirstRun"), false);
        ini.setValue(QStringLiteral("Statistics"), false);
        ini.setValue(QStringLiteral("Editor"), false);
        ini.setValue(QStringLiteral("Update/Enabled"), false); // no real update server
        ini.setValue(QStringLiteral("SaveCopyIn"), home->filePath(QStringLiteral("shots")));
        // Both fake hosts are reached under /upload, which FakeHostBase::data reads back as the
        // post address.
        ini.setValue(QStringLiteral("Servers/hosta"), hostA->url(QStringLiteral("/upload")));
        ini.setValue(QStringLiteral("Servers/hostb"), hostB->url(QStringLiteral("/upload")));
        // Per-test values are written after the defaults and override them, as SaveCopyIn does in
        // captureKeptLocallyWithCopy.
        for (auto it = settings.begin(); it != settings.end(); ++it)
            ini.setValue(it.key(), it.value());
        // sync makes sure the file holds every value before AppCore reads it.
        ini.sync();
        core = new AppCore;
    }

    QList<Row> rows()
    {
        QList<Row> result;
        // Uses the connection named history; before it exists QSqlDatabase::database gives an
        // invalid one, the query fails and no rows come back, which polling loops simply retry.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("history")));
        q.exec(QStringLiteral("SELECT provider, link, file, thumbnail FROM uploads ORDER BY id"));
        while (q.next())
            result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toByteArray()});
        return result;
    }

    // A solid w by h PNG in memory; openedFiles uses 40 by 30, and the thumbnail test 4000 by
    // 2000.
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Write errors are not checked; the result is the file's path inside the temporary home.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(home->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

public:
    explicit TestCore(XServer &server) : server(server) {}

private Q_SLOTS:
    void init()
    {
        // A new home per test keeps settings, history and copies apart between tests.
        home = new QTemporaryDir;
        qputenv("VISTRELLE_HOME", home->path().toUtf8());
        hostA = new FakeHttpServer;
        hostB = new FakeHttpServer;
        // The event list is static, so it is cleared here to keep counts per test.
        RecordingObserver::events().clear();
    }

    void cleanup()
    {
        if (core) {
            // The service thread is stopped before the core is deleted.
            core->stopServiceThread();
            delete core;
            core = nullptr;
        }
        delete hostA;
        delete hostB;
        delete home;
    }

    void captureKeptLocallyWithCopy()
    {
        const QString shots = home->filePath(QStringLiteral("shots"));
        startCore({{"Provider", "none"}, {"SaveCopy", true}, {"SaveCopyIn", shots}});
        core->grabScreen();
        // Waits up to 10 s, because the row is written after the capture has travelled through the
        // core.
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 10000);
        const Row row = rows().first();
        QCOMPARE(row.provider, QStringLiteral("none"));
        QVERIFY(row.file.startsWith(shots + QLatin1Char('/')));
        QVERIFY(row.file.endsWith(QStringLiteral(".png")));
        // For the local provider, the link is the file URL of the saved copy.
        QCOMPARE(row.link, QUrl::fromLocalFile(row.file).toString());
        QTRY_VERIFY(QFile::exists(row.file));
        const QImage saved(row.file);
        QCOMPARE(saved.size(), QGuiApplication::primaryScreen()->geometry().size());
        // The local provider finishes at once, usually before the thumbnail is made (it
        // follows the upload's start); the row still gets it.
        QCOMPARE(QImage::fromData(row.thumbnail, "PNG").size(),
                 saved.size().scaled(32, 32, Qt::KeepAspectRatio));
        // Each event is category/action/label; the labels are empty here, hence the trailing
        // slashes.
        QCOMPARE(RecordingObserver::events(), (QStringList{"capture/fullscreen/", "upload/none/"}));
    }

    void localProviderAlwaysKeepsACopy()
    {
        // SaveCopy false still yields a copy, under the shots folder that startCore sets by
        // default.
        startCore({{"Provider", "none"}, {"SaveCopy", false}});
        core->grabScreen();
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 10000);
        const Row row = rows().first();
        QVERIFY(row.file.startsWith(home->filePath(QStringLiteral("shots/"))));
        QCOMPARE(row.link, QUrl::fromLocalFile(row.file).toString());
        QTRY_VERIFY(QFile::exists(row.file));
    }

    void capturesInOneSecondKeepTheirOwnCopies()
    {
        startCore({{"Provider", "none"}, {"SaveCopy", true}});
        core->grabScreen();
        core->grabScreen();
        core->grabScreen();
        // Three captures in quick succession must each get their own file, so the set of paths
        // must hold three.
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 10000);
        QSet<QString> files;
        for (const Row &row : rows()) {
            QTRY_VERIFY(QFile::exists(row.file));
            files.insert(row.file);
        }
        QCOMPARE(files.size(), 3);
    }

    void failedUploadIsRetriedOnceOnFailback()
    {
        // hosta fails once with 500 and hostb succeeds; each host must receive exactly one
        // request.
        hostA->enqueue(500, "{}");
        hostB->enqueue(200, "{\"link\":\"https://b.example.test/1.png\"}");
        startCore({{"Provider", "hosta"}, {"FailbackProvider", "hostb"}});
        core->grabScreen();
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 10000);
        QCOMPARE(rows().first().provider, QStringLiteral("hostb"));
        QCOMPARE(rows().first().link, QStringLiteral("https://b.example.test/1.png"));
        QCOMPARE(hostA->requests().size(), 1);
        QCOMPARE(hostB->requests().size(), 1);
        // The failback receives the raw PNG bytes, which begin with the PNG signature.
        QVERIFY(hostB->requests().first().body.startsWith("\x89PNG"));
        // Exactly one retry event, naming the failback.
        QCOMPARE(RecordingObserver::events().filter(QStringLiteral("retry/")),
                 QStringList{"retry/hostb/"});
    }

    void imgurFailureRetriedOnPlarion()
    {
        hostA->enqueue(500, "{\"data\":{\"error\":\"Over capacity\"}}");
        hostB->enqueue(200, "{\"id\":\"p9\",\"link\":\"http://plarion.example.test/p9.png\","
                            "\"deletehash\":\"d9\"}");
        // The default provider and failback.
        startCore({{"Servers/Imgur", hostA->url()},
                   {"Servers/Plarion", hostB->url(QStringLiteral("/client.php"))}});
        QCOMPARE(core->providers()->current()->id(), QStringLiteral("imgur"));
        core->grabScreen();
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 10000);
        QCOMPARE(rows().first().provider, QStringLiteral("plarion"));
        QCOMPARE(rows().first().link, QStringLiteral("http://plarion.example.test/p9.png"));
        // Each provider uses its own path: /3/image for imgur, and the configured /client.php for
        // plarion.
        QCOMPARE(hostA->requests().first().path, QByteArray("/3/image"));
        QCOMPARE(hostB->requests().first().path, QByteArray("/client.php"));
        QCOMPARE(RecordingObserver::events().filter(QStringLiteral("retry/")),
                 QStringList{"retry/plarion/"});
    }

    void failedRetryIsFinal_data()
    {
        QTest::addColumn<QString>("failback");
        QTest::addColumn<int>("retries");
        // None and an unknown id both mean no retry; a failback that also fails is tried exactly
        // once.
        QTest::newRow("failback none") << "none" << 0;
        QTest::newRow("failback unknown") << "nowhere" << 0;
        QTest::newRow("failback fails too") << "hostb" << 1;
    }
    void failedRetryIsFinal()
    {
        QFETCH(QString, failback);
        QFETCH(int, retries);
        ScriptedReply failure;
        failure.status = 500;
        // Every request to either host gets a 500 reply.
        hostA->setDefaultReply(failure);
        hostB->setDefaultReply(failure);
        startCore({{"Provider", "hosta"}, {"FailbackProvider", failback}});
        core->grabScreen();
        // The final failure keeps the capture and says so; every request was made by then.
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon() && core->trayIcon()->lastMessage().contains(
                                                         QStringLiteral("The image is kept in")),
                                 10000);
        // The first host is asked once, and the failback as many times as the row says.
        QCOMPARE(hostA->requests().size(), 1);
        QCOMPARE(hostB->requests().size(), retries);
        QCOMPARE(RecordingObserver::events().filter(QStringLiteral("retry/")).size(), retries);
        // No upload succeeded, so the history holds no row.
        QVERIFY(rows().isEmpty());
    }

    void hostsEndAsTheUserSees_data()
    {
        QTest::addColumn<ScriptedReply>("first");
        QTest::addColumn<ScriptedReply>("failback");
        QTest::addColumn<QString>("balloon"); // empty: the failback's link succeeds
        // Per the row names, silent never answers and endless starts a reply that never finishes.
        ScriptedReply silent;
        silent.silent = true;
        ScriptedReply endless;
        endless.endless = true;
        ScriptedReply fileLink;
        fileLink.body = "{\"link\":\"file:///etc/passwd\"}";
        ScriptedReply scriptLink;
        scriptLink.body = "{\"link\":\"javascript:alert(1)\"}";
        ScriptedReply failure;
        failure.status = 500;
        failure.body = "{}";
        ScriptedReply success;
        success.body = "{\"link\":\"https://b.example.test/1.png\"}";
        // Each row pairs the first host's reply with the failback's; only the failback's outcome
        // decides the balloon.
        QTest::newRow("never answers, failback works") << silent << success << QString();
        QTest::newRow("reply without end, failback works") << endless << success << QString();
        QTest::newRow("neither answers")
            << silent << silent << QStringLiteral("The host sent nothing for 2 seconds");
        // Both links are refused; the balloon quotes the failback's, since it failed last.
        QTest::newRow("links that are no web addresses")
            << fileLink << scriptLink
            << QStringLiteral(
                   "The host sent a link that is not a web address: javascript:alert(1)");
        QTest::newRow("500 on both")
            << failure << failure << QStringLiteral("server replied: Internal Server Error");
    }
    // The whole road through the core, ending with what the user sees: a link on the
    // clipboard, or a balloon with the cause and the capture kept on disk for a retry.
    void hostsEndAsTheUserSees()
    {
        QFETCH(ScriptedReply, first);
        QFETCH(ScriptedReply, failback);
        QFETCH(QString, balloon);
        hostA->setDefaultReply(first);
        hostB->setDefaultReply(failback);
        // A StallTimeout of 2 is where the "2 seconds" in the stall balloon comes from.
        startCore(
            {{"Provider", "hosta"}, {"FailbackProvider", "hostb"}, {"Upload/StallTimeout", 2}});
        // A known clipboard text shows whether a link replaced it or the user's text was left
        // alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("copied by the user"));
        core->grabScreen();
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 10000);
        // An empty balloon means the failback succeeds and its link reaches the clipboard.
        if (balloon.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 20000);
            QCOMPARE(rows().first().provider, QStringLiteral("hostb"));
            QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                         QStringLiteral("https://b.example.test/1.png"));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(core->trayIcon()->lastMessageKind(), int(TrayIcon::Problem),
                                  20000);
        const QString message = core->trayIcon()->lastMessage();
        QVERIFY2(message.contains(balloon), qPrintable(message));
        QVERIFY(rows().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied by the user"));
        // Each host is asked once, with no further attempts.
        QCOMPARE(hostA->requests().size(), 1);
        QCOMPARE(hostB->requests().size(), 1);

        // The capture is kept whole although no copy was asked for, the row offers it again,
        // and a retry uploads that very file without another copy.
        RecentModel *model = core->recentModel();
        QCOMPARE(model->rowCount(), 1);
        // The index's internal pointer is the RecentItem, which carries the kept file's path.
        const QModelIndex index = model->index(0, 1);
        const QString kept = static_cast<RecentItem *>(index.internalPointer())->file;
        // The balloon names the kept file with native separators.
        QVERIFY(message.contains(QDir::toNativeSeparators(kept)));
        QCOMPARE(QImage(kept).size(), QGuiApplication::primaryScreen()->geometry().size());
        QMenu menu;
        // The row's context menu must offer both Retry and Show file.
        RecentItemDelegate(core).buildMenu(&menu, index);
        QStringList commands;
        for (QAction *action : menu.actions())
            commands.append(action->text());
        QVERIFY(commands.contains(QStringLiteral("Retry")));
        QVERIFY(commands.contains(QStringLiteral("Show file")));

        ScriptedReply success;
        success.body = "{\"link\":\"https://a.example.test/2.png\"}";
        hostA->setDefaultReply(success);
        // With hosta now succeeding, the retry stores the kept file itself, and the folder still
        // holds a single file, so no second copy was made.
        core->retry(kept);
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 20000);
        QCOMPARE(rows().first().link, QStringLiteral("https://a.example.test/2.png"));
        QCOMPARE(rows().first().file, kept);
        QCOMPARE(QDir(QFileInfo(kept).absolutePath()).entryList(QDir::Files).size(), 1);
    }

    void capturesThatCannotBeKept_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("balloon");
        QTest::newRow("local copy refused")
            << "none" << QStringLiteral("The image could not be saved as");
        QTest::newRow("upload failed, copy refused")
            << "hosta" << QStringLiteral("The image could not be kept:");
    }
    // With a folder for copies that cannot exist, no image is reported as stored.
    void capturesThatCannotBeKept()
    {
        QFETCH(QString, provider);
        QFETCH(QString, balloon);
        ScriptedReply failure;
        failure.status = 500;
        hostA->setDefaultReply(failure);
        // A plain file called not-a-folder makes blocker/shots impossible to create as a
        // directory.
        const QString blocker = writeFile(QStringLiteral("not-a-folder"), "x");
        startCore({{"Provider", provider},
                   {"FailbackProvider", "none"},
                   {"SaveCopyIn", blocker + QStringLiteral("/shots")}});
        core->grabScreen();
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(core->trayIcon()->lastMessageKind(), int(TrayIcon::Problem),
                                  20000);
        QVERIFY2(core->trayIcon()->lastMessage().contains(balloon),
                 qPrintable(core->trayIcon()->lastMessage()));
        QVERIFY(rows().isEmpty());
        QTRY_COMPARE(core->recentModel()->rowCount(), 1);
        // The recent list keeps the item, with a state below zero.
        QVERIFY(
            static_cast<RecentItem *>(core->recentModel()->index(0, 1).internalPointer())->state <
            0);
    }

    void hotkeysHeldElsewhereAreNamedOnce()
    {
        // Print and Alt+Print are held by another client before the core starts, so the core
        // cannot take them.
        KeyHolder print(server.display(), XK_Print, 0);
        KeyHolder altPrint(server.display(), XK_Print, XCB_MOD_MASK_1);
        QVERIFY(print.held && altPrint.held);
        startCore({{"Provider", "none"}});
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 10000);
        const QString message = core->trayIcon()->lastMessage();
        // Both keys are named in one message, separated by a comma, and no Ctrl combination is
        // listed.
        QVERIFY2(message.contains(QStringLiteral(": Print, Alt+Print.")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Ctrl")), qPrintable(message));
        QCOMPARE(core->trayIcon()->lastMessageKind(), int(TrayIcon::Problem));
    }

    void nullCaptureIsReportedAndDropped()
    {
        startCore({{"Provider", "none"}});
        // An ImageItem holding a null QImage must produce a balloon and no recent row.
        core->add(UploadItemPtr(new ImageItem(0, QImage())));
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 10000);
        QTRY_COMPARE(core->trayIcon()->lastMessage(),
                     QStringLiteral("The screen could not be captured."));
        QCOMPARE(core->recentModel()->rowCount(), 0);
    }

    void tasksOfOneTurnStartTogetherInOrder()
    {
        startCore({{"Provider", "none"}});
        // With one thread, the order in which tasks run is the order in which they start.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QList<int> order;
        core->add(new OrderTask(&order, 1));
        core->add(new OrderTask(&order, 2));
        // A bounded wait: any task already handed to the pool would have run by now.
        QThreadPool::globalInstance()->waitForDone(200);
        QVERIFY(order.isEmpty()); // nothing starts before the event loop turns
        // One turn of the event loop hands both tasks to the pool, in order.
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(order, (QList<int>{1, 2}));
        // Restores the pool size for the tests that follow.
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }

    void openedFiles()
    {
        const QString shots = home->filePath(QStringLiteral("shots"));
        startCore({{"Provider", "none"}, {"SaveCopy", true}, {"SaveCopyIn", shots}});
        const QByteArray jpeg = [] {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG");
            return bytes;
        }();
        const QByteArray image = png(40, 30);
        // A file of exactly MaxFileSize is accepted; one byte more is refused.
        const qint64 limit = AppCore::MaxFileSize;
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 10000);
        core->openFile(writeFile(QStringLiteral("photo.jpg"), jpeg));
        // Refused files are refused at once, each with a balloon naming it.
        const auto refused = [this](const QString &fileName) {
            core->openFile(fileName);
            return core->trayIcon()->lastMessage().contains(QDir::toNativeSeparators(fileName));
        };
        // The PNG is padded with zero bytes to limit+1; for example, a 300-byte PNG with a limit
        // of 1000 gets 701 zero bytes.
        QVERIFY(refused(writeFile(QStringLiteral("big.png"),
                                  image + QByteArray(limit + 1 - image.size(), '\0'))));
        QVERIFY(refused(writeFile(QStringLiteral("notes.txt"), "just text")));
        // A file that does not exist is refused like the others, with a balloon naming it.
        QVERIFY(refused(home->filePath(QStringLiteral("missing.png"))));
        // An empty name adds nothing, as the final count of two rows shows.
        core->openFile(QString());
        // Padded to exactly the limit: accepted, and no balloon names it.
        core->openFile(
            writeFile(QStringLiteral("limit.png"), image + QByteArray(limit - image.size(), '\0')));
        QVERIFY(!core->trayIcon()->lastMessage().contains(QStringLiteral("limit.png")));
        // Two rows are expected: photo.jpg and limit.png.
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, 10000);

        const QList<Row> stored = rows();
        // Row order is not relied on; each row is picked by its extension.
        const Row jpegRow = stored[0].file.endsWith(QStringLiteral(".jpg")) ? stored[0] : stored[1];
        const Row pngRow = stored[0].file.endsWith(QStringLiteral(".jpg")) ? stored[1] : stored[0];
        QVERIFY(jpegRow.file.endsWith(QStringLiteral(".jpg")));
        QVERIFY(pngRow.file.endsWith(QStringLiteral(".png")));
        QTRY_VERIFY(QFile::exists(jpegRow.file));
        QFile copy(jpegRow.file);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy of the JPEG is byte-for-byte the opened file, not a re-encoding.
        QCOMPARE(copy.readAll(), jpeg);
        // Opening a file stores its folder as LastOpenDir.
        QCOMPARE(core->settings()->value(QStringLiteral("LastOpenDir")).toString(),
                 QDir(home->path()).absolutePath());
    }

    void damagedHistoryIsSetAsideAndSaidOnce()
    {
        // 8192 bytes of filler that SQLite cannot read as a database.
        writeFile(QStringLiteral("history.db"), QByteArray(8192, '\x5a'));
        startCore({{"Provider", "none"}});
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 10000);
        // The damaged history is reported once at start, as a problem balloon.
        QCOMPARE(core->trayIcon()->lastMessageKind(), int(TrayIcon::Problem));
        core->grabScreen();
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 10000);
        // The damaged file is set aside as exactly one history-*.db, and a new history takes the
        // uploads.
        QCOMPARE(QDir(home->path()).entryList({QStringLiteral("history-*.db")}).size(), 1);
    }

    void lockedHistoryRecordsTheUploadWhenFree()
    {
        startCore({{"Provider", "none"}});
        QTRY_VERIFY_WITH_TIMEOUT(core->recentModel(), 10000);
        {
            // A second connection to the same file takes an exclusive lock, which holds off the
            // core's writes.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(home->filePath(QStringLiteral("history.db")));
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(lock.exec(QStringLiteral("CREATE TABLE held (x)")));
            core->grabScreen();
            // The recent list shows the finished capture while its row waits.
            QTRY_COMPARE_WITH_TIMEOUT(core->history()->pendingWrites(), 1, 10000);
            RecentModel *model = core->recentModel();
            QCOMPARE(model->rowCount(), 1);
            auto *item = static_cast<RecentItem *>(model->index(0, 0).internalPointer());
            // State 100 with id 0: the capture is finished but not yet stored.
            QCOMPARE(item->state, 100);
            QCOMPARE(item->id, qint64(0));
            // Releasing the lock lets the waiting write through.
            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 20000);
            // The row learnt its history id: hiding it removes the stored row too.
            QTRY_VERIFY(item->id != 0);
            // Removing the item from the model also deletes its stored row, which relies on the id
            // learnt after the write.
            model->remove(model->index(0, 0));
            QTRY_COMPARE(rows().size(), 0);
            other.close();
        }
        // Called after the QSqlDatabase handle has left its scope, so no copy of the connection is
        // still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void uploadFinishedBeforeItsThumbnailKeepsIt()
    {
        // An opened file needs no encoding and a loopback host answers at once, while a big
        // picture takes a while to shrink: the result tends to come back before the thumbnail.
        hostA->enqueue(200, "{\"link\":\"https://a.example.test/wide.png\"}");
        startCore({{"Provider", "hosta"}});
        QTRY_VERIFY_WITH_TIMEOUT(core->recentModel(), 10000);
        core->openFile(writeFile(QStringLiteral("wide.png"), png(4000, 2000)));
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 10000);
        // Example: 4000 by 2000 scaled to fit 32 by 32 with its aspect kept gives 32 by 16.
        QCOMPARE(QImage::fromData(rows().first().thumbnail, "PNG").size(), QSize(32, 16));
    }

    void captureBeforeTheDispatcherIsKnown()
    {
        startCore({{"Provider", "none"}});
        // The service thread is not ready right after construction; both captures must still reach
        // the history.
        QVERIFY(!core->serviceThread()->isReady());
        core->grabScreen();
        core->grabWindow();
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, 10000);
    }

    void settingsReachTheirParts()
    {
        startCore({{"Provider", "hosta"}});
        QCOMPARE(core->providers()->current()->id(), QStringLiteral("hosta"));
        // A setting change reaches its part at once: the current provider here, and the grabber's
        // cursor flag below.
        core->settings()->setValue(QStringLiteral("Provider"), QStringLiteral("hostb"));
        QCOMPARE(core->providers()->current()->id(), QStringLiteral("hostb"));
        core->settings()->setValue(QStringLiteral("CaptureMouse"), false);
        QVERIFY(!core->grabber()->captureCursor());
    }

    // With the editor on, every capture waits in its own editor window; a published one goes
    // on like any capture, a cancelled one is gone.
    void capturesOpenInTheEditor()
    {
        startCore({{"Editor", true}, {"Provider", "hosta"}});
        hostA->enqueue(200, "{\"link\":\"https://a.example.test/1.png\"}");
        // Collects the visible top-level EditorWindows.
        const auto editors = [] {
            QList<EditorWindow *> open;
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *widget : windows)
                if (auto *editor = qobject_cast<EditorWindow *>(widget);
                    editor && editor->isVisible())
                    open << editor;
            return open;
        };
        // Two captures open two separate editor windows.
        core->grabScreen();
        core->grabScreen();
        QTRY_COMPARE(editors().size(), 2);
        QCOMPARE(editors().first()->publishButton()->text(), QStringLiteral("Publish to hosta"));
        // Changing the provider relabels the publish button of every open editor.
        core->settings()->setValue(QStringLiteral("Provider"), QStringLiteral("hostb"));
        for (EditorWindow *editor : editors())
            QCOMPARE(editor->publishButton()->text(), QStringLiteral("Publish to hostb"));
        core->settings()->setValue(QStringLiteral("Provider"), QStringLiteral("hosta"));

        QPointer<EditorWindow> cancelled = editors().first();
        // The second action of the context menu cancels; the QPointer becomes null once the window
        // is deleted.
        cancelled->showContextMenu(QPoint(10, 10))->actions().at(1)->trigger();
        QTRY_VERIFY(!cancelled);
        QCOMPARE(editors().size(), 1);
        // Publishing the remaining editor uploads to hosta and closes it.
        QTest::mouseClick(editors().first()->publishButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 10000);
        QCOMPARE(rows().first().link, QStringLiteral("https://a.example.test/1.png"));
        QVERIFY(editors().isEmpty());
        // Only one upload event, so the cancelled capture was never uploaded.
        QCOMPARE(RecordingObserver::events().count(QStringLiteral("upload/hosta/")), 1);
    }
};

int main(int argc, char **argv)
{
    XServer::Options options;
    // The tray and the window manager are both turned off for these tests.
    options.tray = false;
    options.windowManager = false;
    return runOnXServer<TestCore>(argc, argv, options);
}

#include "tst_core.moc"
