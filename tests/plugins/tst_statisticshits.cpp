/*
 * Runs the real AppCore on an X server against two FakeHttpServer instances, one as the statistics
 * collector and one as the plarion upload endpoint, so hits and uploads go over real HTTP on
 * loopback. Each test points VISTRELLE_HOME at a fresh temporary directory. startCore writes the
 * ini before the core is built, and the test then waits on the servers' recorded requests. cleanup
 * stops the core's service thread before deleting it, and only then removes the servers and the
 * directory.
 */
#include "FakeHttpServer.h"
#include "XTestMain.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/ISettings.h"
#include "util/UserAgent.h"

#include <QBuffer>
#include <QImage>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// Hits of the real core reach a fake collector; a collector that is down changes nothing
// the user sees.
class TestStatisticsHits : public QObject
{
    Q_OBJECT

    QTemporaryDir *home = nullptr;
    AppCore *core = nullptr;
    FakeHttpServer *collector = nullptr;
    FakeHttpServer *plarion = nullptr;

    // The inner scope destroys the QSettings, and with it writes the ini out, before AppCore is
    // created and reads it. Caller values are written last, so they override the defaults set
    // above.
    void startCore(const QVariantMap &values)
    {
        {
            QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FirstRun"), false);
            ini.setValue(QStringLiteral("Editor"), false);
            ini.setValue(QStringLiteral("Provider"), QStringLiteral("plarion"));
            ini.setValue(QStringLiteral("FailbackProvider"), QStringLiteral("none"));
            ini.setValue(QStringLiteral("Servers/Plarion"),
                         plarion->url(QStringLiteral("/client.php")));
            ini.setValue(QStringLiteral("Servers/Statistics"),
                         collector->url(QStringLiteral("/collect")));
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                ini.setValue(it.key(), it.value());
        }
        core = new AppCore;
    }
    void stopCore()
    {
        core->stopServiceThread();
        delete core;
        core = nullptr;
    }
    QString image()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString file = home->filePath(QStringLiteral("picture.png"));
        picture.save(file);
        return file;
    }
    // Counts history rows that have a non-empty link; a failed query yields -1, which never equals
    // an expected count.
    int rows() const
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("history")));
        return q.exec(QStringLiteral("SELECT count(*) FROM uploads WHERE link <> ''")) && q.next()
                   ? q.value(0).toInt()
                   : -1;
    }
    // Decodes the stored base64 CID back into the braceless UUID form that appears in hit bodies.
    QString cid()
    {
        const QByteArray bytes = QByteArray::fromBase64(
            core->settings()->value(QStringLiteral("CID")).toString().toLatin1());
        return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
    }
    // Keeps only the fields that identify a hit, in body order, so an event hit reduces to
    // t=event, ec=..., ea=....
    static QStringList parts(const QByteArray &body)
    {
        QStringList result;
        for (const QByteArray &field : body.split('&'))
            if (field.startsWith("t=") || field.startsWith("cd=") || field.startsWith("sc=") ||
                field.startsWith("ec=") || field.startsWith("ea="))
                result.append(QString::fromLatin1(field));
        return result;
    }

public:
    explicit TestStatisticsHits(XServer &) {}

private Q_SLOTS:
    void init()
    {
        home = new QTemporaryDir;
        // Set before any core exists, so the core's settings file and other data land in this
        // test's directory.
        qputenv("VISTRELLE_HOME", home->path().toUtf8());
        collector = new FakeHttpServer;
        plarion = new FakeHttpServer;
        ScriptedReply ok;
        // Default answer to every upload; the non-empty link is what rows() counts.
        ok.body = "{\"id\":\"p1\",\"link\":\"https://p.test/p1.png\"}";
        plarion->setDefaultReply(ok);
    }
    void cleanup()
    {
        if (core)
            stopCore();
        delete collector;
        delete plarion;
        delete home;
    }

    void hitsReachTheCollector()
    {
        startCore({});
        // The first hit must be the session start screenview, and the 15 s timeout leaves time for
        // the core to start up.
        QVERIFY(collector->waitForRequests(1, 15000));
        const RecordedRequest start = collector->requests().first();
        QCOMPARE(start.method, QByteArray("POST"));
        QCOMPARE(start.path, QByteArray("/collect"));
        QCOMPARE(start.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(start.header("User-Agent"), userAgent());
        QVERIFY2(start.body.startsWith("v=1&tid="), start.body.constData());
        QVERIFY(start.body.contains("&cid=" + cid().toLatin1() + "&an="));
        QVERIFY(start.body.endsWith("&t=screenview&cd=app&sc=start"));

        // A capture: its events reach the collector, the Plarion form carries the id.
        core->grabScreen();
        QVERIFY(plarion->waitForRequests(1, 15000));
        QCOMPARE(plarion->requests().first().part("cid").body, cid().toLatin1());
        QVERIFY(collector->waitForRequests(3, 15000));
        QList<QStringList> events; // separate connections: any order
        // The start hit is skipped and the check uses contains, because the capture and upload
        // events may arrive in either order.
        for (const RecordedRequest &hit : collector->requests().mid(1))
            events.append(parts(hit.body));
        QVERIFY(events.contains(QStringList{"t=event", "ec=capture", "ea=fullscreen"}));
        QVERIFY(events.contains(QStringList{"t=event", "ec=upload", "ea=plarion"}));
    }

    void offMeansNoIdAndNoCid()
    {
        startCore({{QStringLiteral("Statistics"), false}});
        core->openFile(image());
        QVERIFY(plarion->waitForRequests(1, 15000));
        const RecordedRequest upload = plarion->requests().first();
        QVERIFY(!upload.parts.isEmpty());
        // part() returns an empty part when no field matches, so an empty name means the form had
        // no cid.
        QVERIFY(upload.part("cid").name.isEmpty());
        // Waiting for the finished upload first gives the core time in which any hit would already
        // have been sent.
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 10000);
        QCOMPARE(collector->requests().size(), 0);
        QCOMPARE(core->settings()->value(QStringLiteral("CID")), QVariant());
    }

    void collectorDownCostsNothing()
    {
        // Every hit is dropped on the floor; the upload goes on as if nothing happened.
        ScriptedReply drop;
        // Every connection to the collector is aborted without an answer.
        drop.drop = true;
        collector->setDefaultReply(drop);
        startCore({});
        core->openFile(image());
        // The upload still completes and reaches history, and the plarion server saw exactly one
        // request.
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 15000);
        QCOMPARE(plarion->requests().size(), 1);
    }
};

int main(int argc, char **argv)
{
    // The X server is started without a window manager and without a tray.
    XServer::Options options;
    options.windowManager = false;
    options.tray = false;
    return runOnXServer<TestStatisticsHits>(argc, argv, options);
}

#include "tst_statisticshits.moc"
