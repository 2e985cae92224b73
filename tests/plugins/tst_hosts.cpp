/*
 * Exercises the two uploader plug-ins end to end against a local FakeHttpServer. Each test queues
 * scripted replies and starts an upload, remove or token request through the shared
 * QNetworkAccessManager. It then inspects the request the server recorded and the result the
 * uploader emitted. Uploaders report through two overloads of Uploader::finished: one carries an
 * UploadResult for uploads, the other a ChatId, provider name and QVariant for token replies, so
 * tests spy on each one separately. Requests go out asynchronously, so every check first waits
 * with QTRY_COMPARE or waitForRequests before reading the server's log.
 */
#include "FakeHttpServer.h"

#include "app/ImageItem.h"
#include "app/MetaTypes.h"
#include "plugins/imgur/ImgurUploader.h"
#include "plugins/plarion/PlarionUploader.h"
#include "util/UserAgent.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace {
// Canned success reply shared by several imgur tests; imgurAnonymousUpload asserts each of its
// fields back, so changing a value here means changing those checks too.
const QByteArray ImgurSuccess =
    "{\"data\":{\"id\":\"aB3dE\",\"link\":\"https://i.example.test/aB3dE.png\",\"deletehash\":"
    "\"dh1\",\"width\":640,\"height\":480,\"size\":12345,\"title\":\"A title\",\"description\":"
    "\"about it\"},\"success\":true,\"status\":200}";

// Builds a 64x48 upload item with known body bytes, an optional title and a fixed date; the
// uploaders derive the sent file name from that date, and the plarion test compares 64 and 48 with
// the stored dimensions.
QSharedPointer<ImageItem> item(const QString &title = QString())
{
    auto image = QSharedPointer<ImageItem>::create(0, QImage(64, 48, QImage::Format_RGB32));
    // The explicit length 18 keeps the embedded zero bytes; without it the QByteArray constructor
    // would stop at the first zero byte.
    image->body = QByteArray("\x89PNG fake body \x00\x01", 18);
    image->title = title;
    // The uploaders turn this local time into the file name 2017-03-03_14-05-09.png, which several
    // tests compare verbatim.
    image->date = QDateTime(QDate(2017, 3, 3), QTime(14, 5, 9)).toMSecsSinceEpoch();
    return image;
}

// Puts the server address under "url" and the credentials as a QVariantList under "a". The tests
// pass two entries (client id, secret) for anonymous uploads, three to add a refresh token, and
// four to add an access token as well.
QVariantMap imgurData(const FakeHttpServer &server, const QStringList &credentials)
{
    QVariantList list;
    for (const QString &entry : credentials)
        list.append(entry);
    return {{"url", server.url()}, {"a", list}};
}

// Reads the UploadResult from the i-th emission caught by a spy on the UploadResult overload; the
// caller must already have waited for at least i+1 emissions.
UploadResult resultOf(QSignalSpy &spy, int i = 0)
{
    return spy.at(i).at(0).value<UploadResult>();
}
} // namespace

// Every request in every test goes through the one QNetworkAccessManager member, while each test
// builds its own server and uploaders so queued replies do not carry over between tests.
class TestHosts : public QObject
{
    Q_OBJECT

    QNetworkAccessManager net;

private Q_SLOTS:
    // Runs once before all tests so the spied argument types, UploadResult and ChatId, can be held
    // by QSignalSpy and read back with value<>().
    void initTestCase() { registerMetaTypes(); }

    // Without a title the multipart body holds only the image part; with one, a second part named
    // title follows. That title mixes non-Latin letters and an ampersand to check it is sent as
    // raw UTF-8.
    void imgurAnonymousUpload_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("parts");
        QTest::newRow("no title") << QString() << 1;
        QTest::newRow("title") << QStringLiteral("Снимок & co") << 2;
    }
    void imgurAnonymousUpload()
    {
        QFETCH(QString, title);
        FakeHttpServer server;
        server.enqueue(200, ImgurSuccess);
        ImgurUploader uploader;
        // One spy per finished overload: an anonymous upload must emit the result once and the
        // token overload not at all.
        QSignalSpy results(&uploader, qOverload<UploadResult>(&Uploader::finished));
        QSignalSpy tokens(&uploader, qOverload<ChatId, QString, QVariant>(&Uploader::finished));
        const auto image = item(title);
        // Two credential entries mean an anonymous upload, so the first entry becomes the
        // Client-ID authorization checked below.
        uploader.upload(&net, image, imgurData(server, {"0123456789abcde", "secret"}));
        // The upload is asynchronous, so the spy is polled until the reply arrives before the
        // recorded request is read.
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(tokens.size(), 0);

        const RecordedRequest request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/3/image"));
        QCOMPARE(request.header("authorization"), QByteArray("Client-ID 0123456789abcde"));
        QCOMPARE(request.header("user-agent"), userAgent());
        QFETCH(int, parts);
        QCOMPARE(request.parts.size(), parts);
        // The image is always the first part; its file name comes from the item date and its
        // content type from the PNG body.
        const MultipartPart imagePart = request.parts.first();
        QCOMPARE(imagePart.headers.value("content-type"), QByteArray("image/png"));
        QCOMPARE(imagePart.headers.value("content-disposition"),
                 QByteArray("form-data; name=\"image\"; filename=\"2017-03-03_14-05-09.png\""));
        QCOMPARE(imagePart.body, image->body);
        if (parts == 2) {
            QCOMPARE(request.parts[1].headers.value("content-disposition"),
                     QByteArray("form-data; name=\"title\""));
            QCOMPARE(request.parts[1].body, title.toUtf8());
        }

        // The result carries the item's own id and the host's status, with the reply fields copied
        // into a single UploadImage; description comes from the reply, not from the item title.
        const UploadResult result = resultOf(results);
        QCOMPARE(result.id, image->id);
        QCOMPARE(result.status, 200);
        QCOMPARE(result.provider, QStringLiteral("imgur"));
        QCOMPARE(result.description, QStringLiteral("about it"));
        QCOMPARE(result.images.size(), 1);
        const UploadImage stored = result.images.first();
        QCOMPARE(stored.id, QStringLiteral("aB3dE"));
        QCOMPARE(stored.link, QUrl(QStringLiteral("https://i.example.test/aB3dE.png")));
        QCOMPARE(stored.deletehash, QStringLiteral("dh1"));
        QCOMPARE(stored.width, 640);
        QCOMPARE(stored.height, 480);
        QCOMPARE(stored.size, 12345);
        QCOMPARE(stored.title, QStringLiteral("A title"));
        // The reply's data object is also passed through in result.data.
        QCOMPARE(result.data.toMap().value(QStringLiteral("id")).toString(),
                 QStringLiteral("aB3dE"));
    }

    // Each row pairs a leading file signature with the MIME type and extension expected, so only
    // the first bytes of the body decide how the file is labelled.
    void openedFilesAreSentWithTheirType_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("png") << QByteArray("\x89PNG\r\n") << QByteArray("image/png")
                             << QByteArray("2017-03-03_14-05-09.png");
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0") << QByteArray("image/jpeg")
                              << QByteArray("2017-03-03_14-05-09.jpg");
        QTest::newRow("gif") << QByteArray("GIF89a") << QByteArray("image/gif")
                             << QByteArray("2017-03-03_14-05-09.gif");
    }
    void openedFilesAreSentWithTheirType()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, name);
        FakeHttpServer server;
        ScriptedReply success;
        success.body = ImgurSuccess;
        // A default reply answers every request, since both uploaders post to the same server and
        // their order is not fixed.
        server.setDefaultReply(success);
        const auto image = item();
        // Sixteen zero bytes follow the signature, so the type must be recognised from a prefix
        // rather than from a complete file.
        image->body = body + QByteArray(16, '\0');
        ImgurUploader imgur;
        PlarionUploader plarion;
        QSignalSpy imgurDone(&imgur, qOverload<UploadResult>(&Uploader::finished));
        QSignalSpy plarionDone(&plarion, qOverload<UploadResult>(&Uploader::finished));
        imgur.upload(&net, image, imgurData(server, {"id", "secret"}));
        plarion.upload(&net, image,
                       QVariantMap{{"url", server.url(QStringLiteral("/client.php"))}});
        // Waits for both uploaders together, since either may finish first.
        QTRY_COMPARE(imgurDone.size() + plarionDone.size(), 2);
        // Requests are told apart by path: imgur posts to /3/image, and the other uploader posts
        // to /client.php, where the derived name travels in a field called name instead of as a
        // part's file name.
        for (const RecordedRequest &request : server.requests()) {
            if (request.path == "/3/image") {
                QCOMPARE(request.part("image").headers.value("content-type"), type);
                QCOMPARE(request.part("image").fileName, name);
            } else {
                QCOMPARE(request.part("name").body, name);
            }
        }
    }

    // Rows cover a textual error field, a structured error field, a non-JSON error page and a 200
    // that is not JSON; for the middle two the expected text is the HTTP reason phrase after
    // "server replied:".
    void imgurFailedReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorText");
        QTest::newRow("error text")
            << 400
            << QByteArray("{\"data\":{\"error\":\"Image format not supported\"},\"status\":400}")
            << QStringLiteral("Image format not supported");
        QTest::newRow("error object")
            << 400 << QByteArray("{\"data\":{\"error\":{\"code\":1003,\"message\":\"x\"}}}")
            << QStringLiteral("server replied: Bad Request");
        QTest::newRow("not json") << 500 << QByteArray("<html>Server error</html>")
                                  << QStringLiteral("server replied: Internal Server Error");
        // A 200 status alone does not make an upload succeed: a body that cannot be read still
        // fails.
        QTest::newRow("200 not json") << 200 << QByteArray("<html>ok?</html>")
                                      << QStringLiteral("The reply of the host could not be read");
    }
    void imgurFailedReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeHttpServer server;
        server.enqueue(status, body);
        ImgurUploader uploader;
        QSignalSpy results(&uploader, qOverload<UploadResult>(&Uploader::finished));
        uploader.upload(&net, item(), imgurData(server, {"id", "secret"}));
        QTRY_COMPARE(results.size(), 1);
        const UploadResult result = resultOf(results);
        QCOMPARE(result.status, status);
        // The host's own text, else the network's description of the failure.
        QFETCH(QString, errorText);
        // endsWith allows any prefix the uploader puts before the message, and the full text is
        // printed when the check fails.
        QVERIFY2(result.errorText.endsWith(errorText), qPrintable(result.errorText));
        QVERIFY(result.images.isEmpty());
        // A failed result names no provider and holds no images.
        QVERIFY(result.provider.isEmpty());
        QVERIFY(result.failed());
    }

    // With four credential entries the fourth is sent as a bearer token and no refresh is made, so
    // exactly one request reaches the server.
    void imgurAccountWithAccessToken()
    {
        FakeHttpServer server;
        server.enqueue(200, ImgurSuccess);
        ImgurUploader uploader;
        QSignalSpy results(&uploader, qOverload<UploadResult>(&Uploader::finished));
        uploader.upload(&net, item(), imgurData(server, {"id", "secret", "refresh", "access1"}));
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().header("authorization"), QByteArray("Bearer access1"));
    }

    // Three entries give a refresh token but no access token, so the uploader must obtain one
    // first; replies are queued in the order the requests must come, token then upload.
    void imgurRefreshThenUpload()
    {
        FakeHttpServer server;
        server.enqueue(200, "{\"access_token\":\"new access\",\"refresh_token\":\"new "
                            "refresh\",\"expires_in\":3600}");
        server.enqueue(200, ImgurSuccess);
        ImgurUploader uploader;
        QSignalSpy results(&uploader, qOverload<UploadResult>(&Uploader::finished));
        QSignalSpy tokens(&uploader, qOverload<ChatId, QString, QVariant>(&Uploader::finished));
        const auto image = item();
        // Values with form characters must not add or change fields.
        uploader.upload(&net, image,
                        imgurData(server, {"my id", "s&cret=1", "r+t&grant_type=pin"}));
        // Waits for the token request alone, so its form can be checked while the upload is still
        // pending.
        QVERIFY(server.waitForRequests(1));
        // The token is asked for first; the upload waits for it.
        const RecordedRequest token = server.requests().first();
        QCOMPARE(token.path, QByteArray("/oauth2/token"));
        QCOMPARE(token.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(token.header("user-agent"), userAgent());
        const QMap<QString, QString> fields = token.formFields();
        // Worked case: the third entry r+t&grant_type=pin arrives as a single refresh_token value,
        // and its plus sign stays a plus rather than decoding to a space.
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.value("client_id"), QStringLiteral("my id"));
        QCOMPARE(fields.value("client_secret"), QStringLiteral("s&cret=1"));
        QCOMPARE(fields.value("grant_type"), QStringLiteral("refresh_token"));
        QCOMPARE(fields.value("refresh_token"), QStringLiteral("r+t&grant_type=pin"));

        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(server.requests().size(), 2);
        // The upload uses the access token issued by the first reply.
        QCOMPARE(server.requests()[1].header("authorization"), QByteArray("Bearer new access"));
        QCOMPARE(resultOf(results).id, image->id);
        QCOMPARE(resultOf(results).status, 200);
        // The token reply is also emitted once through the three-argument overload, tagged with
        // provider imgur and wrapped as type token around the raw reply, so a listener can store
        // the new tokens.
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens[0][1].toString(), QStringLiteral("imgur"));
        const QVariantMap reported = tokens[0][2].toMap();
        QCOMPARE(reported.value("type").toString(), QStringLiteral("token"));
        QCOMPARE(reported.value("reply").toMap().value("access_token").toString(),
                 QStringLiteral("new access"));
        QCOMPARE(tokens[0][0].value<ChatId>().type(), 'm');
    }

    // Two uploads share credentials that hold only a refresh token, so each one triggers its own
    // refresh, and both refusals must end their uploads without any image request.
    void imgurFailedRefreshFailsThePendingUploads()
    {
        FakeHttpServer server;
        // The two refreshes race over two connections, so both are refused alike.
        const QByteArray refused =
            "{\"error\":\"invalid_grant\",\"error_description\":\"Invalid refresh token\"}";
        server.enqueue(400, refused);
        server.enqueue(400, refused);
        ImgurUploader uploader;
        QSignalSpy results(&uploader, qOverload<UploadResult>(&Uploader::finished));
        QSignalSpy tokens(&uploader, qOverload<ChatId, QString, QVariant>(&Uploader::finished));
        const auto first = item(), second = item();
        const QVariantMap data = imgurData(server, {"id", "secret", "refresh"});
        uploader.upload(&net, first, data);
        uploader.upload(&net, second, data);
        // Both refusals are still reported through the token overload.
        QTRY_COMPARE(tokens.size(), 2);
        QTRY_COMPARE(results.size(), 2);
        // The extra wait gives any late upload request time to reach the server, so a count of two
        // shows none was sent.
        QTest::qWait(100);
        QCOMPARE(server.requests().size(), 2); // two token requests, no upload
        // The order of results is not fixed, so only the presence of both item ids is checked.
        QList<ChatId> ids{resultOf(results, 0).id, resultOf(results, 1).id};
        QVERIFY(ids.contains(first->id) && ids.contains(second->id));
        QCOMPARE(resultOf(results).status, 400);
        QVERIFY(resultOf(results).error != 0);
        // The error text is the host's error_description, not its error code.
        QCOMPARE(resultOf(results).errorText, QStringLiteral("Invalid refresh token"));
    }

    // request() sends nothing when the data has no pin and sends a pin grant when it has one; the
    // pin holds a space, & and = to check the form encoding.
    void imgurPinRequest()
    {
        FakeHttpServer server;
        server.enqueue(200, "{\"access_token\":\"a\",\"refresh_token\":\"r\"}");
        ImgurUploader uploader;
        QSignalSpy tokens(&uploader, qOverload<ChatId, QString, QVariant>(&Uploader::finished));
        const ChatId id = ChatId::make('m', "pin");
        QVariantMap data = imgurData(server, {"id", "secret"});
        uploader.request(&net, id, data); // no pin: nothing
        data.insert(QStringLiteral("pin"), QStringLiteral("12 34&x=y"));
        uploader.request(&net, id, data);
        QTRY_COMPARE(tokens.size(), 1);
        // A single request proves that the call without a pin produced none.
        QCOMPARE(server.requests().size(), 1);
        const QMap<QString, QString> fields = server.requests().first().formFields();
        QCOMPARE(fields.value("grant_type"), QStringLiteral("pin"));
        QCOMPARE(fields.value("pin"), QStringLiteral("12 34&x=y"));
        QCOMPARE(fields.size(), 4);
        // The token emission carries back the caller's ChatId so the caller can match the reply to
        // its request.
        QCOMPARE(tokens[0][0].value<ChatId>(), id);
    }

    void imgurRemove()
    {
        FakeHttpServer server;
        ImgurUploader uploader;
        // The delete hash is percent-encoded as one path segment: dh/../1 becomes dh%2F..%2F1
        // after /3/image/.
        uploader.remove(&net, QStringLiteral("dh/../1"), imgurData(server, {"cid", "secret"}));
        // No reply is queued; only the outgoing request is inspected, so the test does not wait
        // for a result.
        QVERIFY(server.waitForRequests(1));
        const RecordedRequest request = server.requests().first();
        QCOMPARE(request.method, QByteArray("DELETE"));
        QCOMPARE(request.path, QByteArray("/3/image/dh%2F..%2F1"));
        QCOMPARE(request.header("authorization"), QByteArray("Client-ID cid"));
        QCOMPARE(request.header("user-agent"), userAgent());
    }

    // The image, name and description parts are always sent, and a cid in the data adds a fourth
    // part; with no title, the description falls back to the derived file name.
    void plarionUpload_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<int>("parts");
        QTest::newRow("no title") << QString() << QVariantMap() << 3;
        QTest::newRow("title") << QStringLiteral("Моя картинка") << QVariantMap() << 3;
        QTest::newRow("with cid") << QString() << QVariantMap{{"cid", "555.777"}} << 4;
    }
    void plarionUpload()
    {
        QFETCH(QString, title);
        QFETCH(QVariantMap, extra);
        QFETCH(int, parts);
        FakeHttpServer server;
        server.enqueue(200, "{\"id\":\"p1\",\"link\":\"http://plarion.example.test/"
                            "p1.png\",\"deletehash\":\"pd\",\"width\":1,\"height\":1,\"size\":1}");
        PlarionUploader uploader;
        QSignalSpy results(&uploader, qOverload<UploadResult>(&Uploader::finished));
        const auto image = item(title);
        // Extra keys such as cid travel in the same data map as url.
        QVariantMap data = extra;
        data.insert(QStringLiteral("url"), server.url(QStringLiteral("/client.php")));
        uploader.upload(&net, image, data);
        QTRY_COMPARE(results.size(), 1);

        const RecordedRequest request = server.requests().first();
        QCOMPARE(request.path, QByteArray("/client.php"));
        QCOMPARE(request.header("user-agent"), userAgent());
        QCOMPARE(request.parts.size(), parts);
        // This host receives the image as base64 text in a form field, not as raw bytes.
        QCOMPARE(request.part("image").body, image->body.toBase64());
        QCOMPARE(request.part("name").body, QByteArray("2017-03-03_14-05-09.png"));
        QCOMPARE(request.part("description").body,
                 title.isEmpty() ? QByteArray("2017-03-03_14-05-09.png") : title.toUtf8());
        if (parts == 4)
            QCOMPARE(request.part("cid").body, QByteArray("555.777"));

        const UploadResult result = resultOf(results);
        QCOMPARE(result.provider, QStringLiteral("plarion"));
        QCOMPARE(result.images.size(), 1);
        const UploadImage stored = result.images.first();
        QCOMPARE(stored.id, QStringLiteral("p1"));
        QCOMPARE(stored.link, QUrl(QStringLiteral("http://plarion.example.test/p1.png")));
        QCOMPARE(stored.deletehash, QStringLiteral("pd"));
        // Dimensions and size come from the request, not from the reply.
        QCOMPARE(stored.width, 64);
        QCOMPARE(stored.height, 48);
        // The size is the byte count of the body before base64 encoding, 18 for this item.
        QCOMPARE(stored.size, int(image->body.size()));
    }

    // A 200 with plain text, a 200 JSON reply lacking link, and a 500 whose body would otherwise
    // parse must each give a failed result that keeps the host's status.
    void plarionUnreadableReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200 not json") << 200 << QByteArray("Upload OK!");
        QTest::newRow("200 without link") << 200 << QByteArray("{\"id\":\"x\"}");
        QTest::newRow("500") << 500 << QByteArray("{\"link\":\"http://x.test/y\"}");
    }
    void plarionUnreadableReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeHttpServer server;
        server.enqueue(status, body);
        PlarionUploader uploader;
        QSignalSpy results(&uploader, qOverload<UploadResult>(&Uploader::finished));
        uploader.upload(&net, item(),
                        QVariantMap{{"url", server.url(QStringLiteral("/client.php"))}});
        QTRY_COMPARE(results.size(), 1);
        const UploadResult result = resultOf(results);
        QCOMPARE(result.status, status);
        QVERIFY(result.images.isEmpty());
        QVERIFY(result.failed());
    }

    void plarionRemove()
    {
        FakeHttpServer server;
        PlarionUploader uploader;
        // A hash containing &deletehash= must stay a single field value: the form below holds one
        // deletehash entry equal to the whole string.
        uploader.remove(&net, QStringLiteral("h&deletehash=other"),
                        QVariantMap{{"url", server.url(QStringLiteral("/client.php"))}});
        QVERIFY(server.waitForRequests(1));
        const RecordedRequest request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        // The delete goes out as a POST carrying a method-override header, not as a real DELETE.
        QCOMPARE(request.header("x-http-method-override"), QByteArray("DELETE"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.formFields(),
                 (QMap<QString, QString>{{"deletehash", "h&deletehash=other"}}));
    }
};

// Runs without a GUI application, since this file creates no widgets.
QTEST_GUILESS_MAIN(TestHosts)
#include "tst_hosts.moc"
