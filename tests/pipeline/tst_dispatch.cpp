/*
 * Tests the upload pipeline in two parts. The first is the Uploader base class, exercised through
 * a small PostingUploader subclass; the second is the ShareNet object that ServiceThread creates
 * from a ShareNetTask. PostingUploader posts a fixed body to the URL passed as data and hands the
 * reply to track, through which the base class emits throttled progress and a final UploadResult;
 * read then turns a 200 body into one image link. ManualReply lets a test emit uploadProgress by
 * hand, and FakeHttpServer scripts misbehaving replies. The last test reaches ShareNet only
 * through queued slot calls on its own thread.
 */
#include "FakeHttpServer.h"

#include "app/ImageItem.h"
#include "app/MetaTypes.h"
#include "pipeline/ServiceThread.h"
#include "pipeline/ShareNet.h"
#include "pipeline/ShareNetTask.h"
#include "pipeline/Uploader.h"
#include "plugins/PluginManager.h"
#include "plugins/Providers.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {
// A reply whose progress the test drives by hand.
class ManualReply : public QNetworkReply
{
public:
    explicit ManualReply(QObject *parent) : QNetworkReply(parent) {}
    // Does nothing, because no network transfer stands behind this reply.
    void abort() override {}
    // Emits uploadProgress directly, so the test controls every value and their order.
    void progress(qint64 sent, qint64 total) { Q_EMIT uploadProgress(sent, total); }

protected:
    // Returning -1 tells readers that no data can be read.
    qint64 readData(char *, qint64) override { return -1; }
};

class PostingUploader : public Uploader
{
public:
    using Uploader::Uploader;
    // data must hold the target URL. The reply is tracked under the item's id, which is what later
    // shows up as UploadResult.id.
    void upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data) override
    {
        QNetworkRequest request(data.toUrl());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("image/png"));
        track(net->post(request, QByteArray("body")), item->id);
    }
    // Attaches any reply, such as a ManualReply, to an id without posting anything.
    void watch(QNetworkReply *reply, const ChatId &id) { track(reply, id); }
    // Reads the body every time but adds an image only for status 200, using the whole body as the
    // link. No scheme check is done here, so the link errors in hostileHosts come from the base
    // class.
    void read(UploadResult &result, QNetworkReply *reply) override
    {
        const QByteArray body = reply->readAll();
        if (result.status != 200)
            return;
        UploadImage image;
        image.link = QUrl(QString::fromUtf8(body));
        result.images.append(image);
    }
};
} // namespace

class TestDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerMetaTypes(); }

    // percent truncates: 2 of 3 gives 66, not 67. A total of 0 or -1 gives 0, and sizes beyond 32
    // bits (5 GiB of 10 GiB) must still give 50.
    void percentages_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("half") << qint64(1) << qint64(2) << 50;
        QTest::newRow("truncated") << qint64(2) << qint64(3) << 66;
        QTest::newRow("unknown total") << qint64(5) << qint64(0) << 0;
        QTest::newRow("total not known yet") << qint64(5) << qint64(-1) << 0;
        QTest::newRow("all") << qint64(3) << qint64(3) << 100;
        QTest::newRow("large") << qint64(5) * 1024 * 1024 * 1024 << qint64(10) * 1024 * 1024 * 1024
                               << 50;
    }
    void percentages()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QTEST(Uploader::percent(sent, total), "percent");
    }

    // Five calls must give three signals. The repeated 1 of 2 is dropped because 50 was already
    // sent; 2 of 3 sends 66; the first 0 of 0 sends 0 and the second is dropped.
    void progressIsReportedOncePerPercentage()
    {
        PostingUploader uploader;
        auto *reply = new ManualReply(&uploader);
        const ChatId id = ChatId::objectId();
        uploader.watch(reply, id);
        QSignalSpy spy(&uploader, &Uploader::uploadProgress);
        reply->progress(1, 2);
        reply->progress(1, 2);
        reply->progress(2, 3);
        reply->progress(0, 0);
        reply->progress(0, 0);
        QCOMPARE(spy.size(), 3);
        // The id passed to watch travels with each progress signal.
        QCOMPARE(spy[0][0].value<ChatId>(), id);
        QCOMPARE(spy[0][1].toInt(), 50);
        QCOMPARE(spy[1][1].toInt(), 66);
        QCOMPARE(spy[2][1].toInt(), 0);
    }

    // Listens on a free local port and then closes it, so nothing should accept the connection
    // that follows.
    void closedPortGives503()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();

        QNetworkAccessManager net;
        PostingUploader uploader;
        QSignalSpy spy(&uploader, qOverload<UploadResult>(&Uploader::finished));
        UploadItemPtr item(new ImageItem(0, QImage(1, 1, QImage::Format_RGB32)));
        uploader.upload(&net, item, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        QTRY_COMPARE(spy.size(), 1);
        const auto result = spy.first().first().value<UploadResult>();
        QCOMPARE(result.id, item->id);
        QCOMPARE(result.error, int(QNetworkReply::ConnectionRefusedError));
        // A refused connection is reported as status 503 alongside the network error code.
        QCOMPARE(result.status, 503);
        QVERIFY(result.failed());
        QCOMPARE(result.errorText, QStringLiteral("Connection refused"));
    }

    void hostileHosts_data()
    {
        // Each row scripts how the fake server answers. An empty text means the upload must
        // succeed; any other text must match errorText exactly.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text"); // empty: a success
        ScriptedReply silent;
        silent.silent = true;
        ScriptedReply endless;
        endless.endless = true;
        ScriptedReply huge;
        // One byte above Uploader::MaxReplySize; it must fail with the same text as a reply that
        // never ends.
        huge.body = QByteArray(Uploader::MaxReplySize + 1, 'x');
        ScriptedReply file;
        file.body = "file:///etc/passwd";
        ScriptedReply script;
        script.body = "javascript:alert(1)";
        ScriptedReply web;
        web.body = "https://i.example.test/a.png";
        // The two seconds in this text match the setTransferTimeout(2000) applied in hostileHosts.
        QTest::newRow("never answers") << silent << "The host sent nothing for 2 seconds";
        QTest::newRow("reply without end") << endless << "The host's reply is larger than 1 MiB";
        QTest::newRow("reply over the cap") << huge << "The host's reply is larger than 1 MiB";
        QTest::newRow("file link")
            << file << "The host sent a link that is not a web address: file:///etc/passwd";
        QTest::newRow("script link")
            << script << "The host sent a link that is not a web address: javascript:alert(1)";
        QTest::newRow("web link") << web << QString();
    }
    void hostileHosts()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        FakeHttpServer server;
        server.setDefaultReply(reply);
        QNetworkAccessManager net;
        // A 2000 ms transfer timeout lets the silent row fail well within the 20-second wait.
        net.setTransferTimeout(2000);
        PostingUploader uploader;
        QSignalSpy spy(&uploader, qOverload<UploadResult>(&Uploader::finished));
        UploadItemPtr item(new ImageItem(0, QImage(1, 1, QImage::Format_RGB32)));
        uploader.upload(&net, item, QUrl(server.url(QStringLiteral("/up"))));
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 20000);
        const auto result = spy.first().first().value<UploadResult>();
        QCOMPARE(result.id, item->id);
        QCOMPARE(result.failed(), !text.isEmpty());
        QCOMPARE(result.errorText, text);
    }

    // Builds ShareNet the way ServiceThread supplies it: the thread announces each created object
    // through ready, together with the counter that add returned.
    void noneUploadThroughTheServiceThread()
    {
        PluginManager plugins;
        Providers providers(nullptr, nullptr, plugins.plugins("INetHandle"));
        ServiceThread thread;
        QSignalSpy objects(&thread, qOverload<qint64, QObject *>(&ServiceThread::ready));
        // add is called before start, and the counter it returns must match the first argument of
        // ready.
        const qint64 counter = thread.add(new ShareNetTask(&providers));
        thread.start();
        QTRY_COMPARE(objects.size(), 1);
        QCOMPARE(objects[0][0].toLongLong(), counter);
        auto *net = qobject_cast<ShareNet *>(objects[0][1].value<QObject *>());
        QVERIFY(net);
        QSignalSpy results(net, qOverload<UploadResult>(&ShareNet::finished));
        QSignalSpy replies(net, qOverload<ChatId, QString, QVariant>(&ShareNet::finished));

        auto image = QSharedPointer<ImageItem>::create(0, QImage(30, 20, QImage::Format_RGB32));
        image->savePath = QStringLiteral("/tmp/shots/2017-03/2017-03-03_14-05-09.png");
        image->body = QByteArray(1234, 'x');
        const UploadItemPtr item = image;
        // Unknown providers are ignored by every slot.
        QMetaObject::invokeMethod(net, "add", Qt::QueuedConnection, Q_ARG(UploadItemPtr, item),
                                  Q_ARG(QString, QStringLiteral("nowhere")),
                                  Q_ARG(QVariant, QVariant()));
        // The same unknown provider passed through the ChatId overload of add, and through remove,
        // must also produce no signal.
        QMetaObject::invokeMethod(net, "add", Qt::QueuedConnection, Q_ARG(ChatId, item->id),
                                  Q_ARG(QString, QStringLiteral("nowhere")),
                                  Q_ARG(QVariant, QVariant()));
        QMetaObject::invokeMethod(
            net, "remove", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("hash")),
            Q_ARG(QString, QStringLiteral("nowhere")), Q_ARG(QVariant, QVariant()));
        // Only this call produces a result. The calls are queued, so they run in order on the
        // thread that owns net.
        QMetaObject::invokeMethod(net, "add", Qt::QueuedConnection, Q_ARG(UploadItemPtr, item),
                                  Q_ARG(QString, QStringLiteral("none")),
                                  Q_ARG(QVariant, QVariant()));
        QTRY_COMPARE(results.size(), 1);
        // Waits a little longer so that a late second result or reply from the ignored calls would
        // be caught.
        QTest::qWait(100);
        QCOMPARE(results.size(), 1);
        QCOMPARE(replies.size(), 0);

        // The "none" provider answers 200 with one image. Its link is the local save path, and its
        // width, height and size (30, 20, 1234) come from the image and its body.
        const auto result = results.first().first().value<UploadResult>();
        QCOMPARE(result.id, item->id);
        QCOMPARE(result.status, 200);
        QCOMPARE(result.error, 0);
        QCOMPARE(result.provider, QStringLiteral("none"));
        QCOMPARE(result.images.size(), 1);
        QCOMPARE(result.images[0].link, QUrl::fromLocalFile(image->savePath));
        QCOMPARE(result.images[0].width, 30);
        QCOMPARE(result.images[0].height, 20);
        QCOMPARE(result.images[0].size, 1234);

        // Stops the thread's event loop and waits, so the thread is finished before the locals it
        // used are destroyed.
        thread.quit();
        thread.wait();
    }
};

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
