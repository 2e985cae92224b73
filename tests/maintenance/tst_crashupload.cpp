/*
 * Tests CrashUpload directly in KeepRunning mode, against a FakeHttpServer and report files in a
 * QTemporaryDir. The test creates a CrashUpload on the heap and never starts it by hand; the
 * upload reports through its finished signal with a QNetworkReply error code. The tests then
 * inspect the recorded multipart request and which files remain on disk. findReports is checked on
 * its own for how it filters a directory.
 */
#include "FakeHttpServer.h"
#include "maintenance/CrashUpload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The uploader as a normal start uses it: it sends and the program goes on. The "-report"
// process, which ends with the upload, is tested with the real program.
class TestCrashUpload : public QObject
{
    Q_OBJECT

    static QFileInfo writeReport(const QTemporaryDir &dir, const QString &name,
                                 const QByteArray &content)
    {
        // An open failure is ignored here, and the returned QFileInfo then names a file that does
        // not exist.
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return QFileInfo(file.fileName());
    }

private Q_SLOTS:
    // Of the three entries, the missing middle one is skipped. The other two must be sent in the
    // given order, not by name (b-1 before a-é), followed by a path part that has no file name.
    void sendsReadableReportsInOrderThenPath()
    {
        FakeHttpServer server;
        server.enqueue(200, "ok");
        QTemporaryDir dir;
        const QFileInfoList files = {
            writeReport(dir, QStringLiteral("b-1.dmp"), "first"),
            // Gone before the upload starts: left out of the request, nothing else changes.
            QFileInfo(dir.filePath(QStringLiteral("gone.dmp"))),
            writeReport(dir, QStringLiteral("a-\u00e9.dmp"), "second"),
        };
        // The QPointer turns null once the upload object is deleted; the last check relies on this
        // to show that KeepRunning mode deletes it after finishing.
        QPointer<CrashUpload> upload = new CrashUpload(
            files, QUrl(server.url(QStringLiteral("/1/upload"))), CrashUpload::KeepRunning);
        QSignalSpy finished(upload.data(), &CrashUpload::finished);

        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        // The first signal argument is the network error code, here NoError.
        QCOMPARE(finished.first().first().toInt(), int(QNetworkReply::NoError));
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/1/upload"));
        QCOMPARE(request.parts.size(), 3);
        QCOMPARE(request.parts[0].name, QByteArray("minidump"));
        QCOMPARE(request.parts[0].fileName, QByteArray("b-1.dmp"));
        QCOMPARE(request.parts[0].body, QByteArray("first"));
        QCOMPARE(request.parts[1].name, QByteArray("minidump"));
        // A non-ASCII file name is sent as UTF-8 bytes.
        QCOMPARE(request.parts[1].fileName, QStringLiteral("a-\u00e9.dmp").toUtf8());
        QCOMPARE(request.parts[1].body, QByteArray("second"));
        QCOMPARE(request.parts[2].name, QByteArray("path"));
        QVERIFY(request.parts[2].fileName.isEmpty());
        // The path part is the running executable's directory with native separators.
        QCOMPARE(request.parts[2].body,
                 QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toUtf8());

        // A successful upload removes every sent report from the directory.
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.dmp")}).isEmpty());
        // A normal start goes on running; the uploader is done and goes.
        QTRY_VERIFY(upload.isNull());
    }

    void failureKeepsReports_data()
    {
        // "%1" in the endpoint is replaced with the fake server's base URL; the third row has no
        // "%1" and gets status 0.
        QTest::addColumn<QString>("endpoint"); // "%1": the fake server
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::newRow("server error")
            << "%1/1/upload" << 500 << int(QNetworkReply::InternalServerError);
        QTest::newRow("not found")
            << "%1/1/upload" << 404 << int(QNetworkReply::ContentNotFoundError);
        // A plain http URL to another host must fail with ProtocolUnknownError before any request
        // is made, so the fake server records nothing.
        QTest::newRow("plain http to another host") << "http://crash.example.test/1/upload" << 0
                                                    << int(QNetworkReply::ProtocolUnknownError);
    }
    void failureKeepsReports()
    {
        QFETCH(QString, endpoint);
        QFETCH(int, status);
        QFETCH(int, error);
        FakeHttpServer server;
        server.enqueue(status, "no");
        QTemporaryDir dir;
        const QFileInfoList files = {writeReport(dir, QStringLiteral("x.dmp"), "dump")};
        auto *upload =
            new CrashUpload(files, QUrl(endpoint.arg(server.url())), CrashUpload::KeepRunning);
        QSignalSpy finished(upload, &CrashUpload::finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().first().toInt(), error);
        // Rows with status 0 must never reach the fake server.
        QCOMPARE(server.requests().size(), status ? 1 : 0);
        // Any failure leaves the report file on disk.
        QVERIFY(files.first().exists());
    }

    // A directory named folder.dmp and a .txt file must both be skipped; only the regular .dmp
    // file is returned.
    void findsOnlyPlainReportFiles()
    {
        QTemporaryDir dir;
        writeReport(dir, QStringLiteral("one.dmp"), "1");
        writeReport(dir, QStringLiteral("other.txt"), "2");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.dmp")));
        const QFileInfoList found = CrashUpload::findReports(dir.path());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().fileName(), QStringLiteral("one.dmp"));
    }
};

QTEST_MAIN(TestCrashUpload)
#include "tst_crashupload.moc"
