/*
 * Drives AutoUpdate end to end against a FakeHttpServer that answers queued replies in order, so
 * each test enqueues the manifest reply first and the installer second. Every test gets a fresh
 * temporary home through VISTRELLE_HOME, a Settings file inside it whose Update/Url points at the
 * fake server, and a deterministic signing seed whose public key is handed to the updater as the
 * build key. Tests then wait on the done signal and check the statuses, the recorded requests, the
 * settings written and the installer file left in the update folder. The release writer and the
 * signature primitives are checked against the same seed.
 */
#include "FakeHttpServer.h"
#include "OtherVersions.h"
#include "app/App.h"
#include "app/AppPaths.h"
#include "app/Settings.h"
#include "app/Version.h"
#include "maintenance/AutoUpdate.h"
#include "maintenance/ReleaseSignature.h"
#include "util/Json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>

#include <memory>

// The updater against a fake release server, with a test key pair made here.
class TestAutoUpdate : public QObject
{
    Q_OBJECT

    QTemporaryDir *home = nullptr;
    // Created in init and deleted in cleanup, so queued replies and recorded requests never carry
    // over between tests.
    FakeHttpServer *server = nullptr;
    // Owned here and reset in cleanup before the server and home are deleted, so the settings file
    // is closed while its folder still exists.
    std::unique_ptr<Settings> settings;
    // Hashing a fixed phrase gives the same 32-byte seed on every run, so signatures made here are
    // reproducible and verify against publicKey().
    const QByteArray seed =
        QCryptographicHash::hash("vistrelle test release key", QCryptographicHash::Sha256);
    // The line is 25 bytes, so the installer is 1000 bytes; the same bytes feed the manifest's
    // size and hashes.
    const QByteArray installer = QByteArray("#!/bin/sh\necho installed\n").repeated(40);

    // Public half of seed, passed to AutoUpdate as the build key in most tests.
    QByteArray publicKey() const { return ReleaseSignature::publicKey(seed); }

    // Both held as strings because the manifest stores the version as text.
    const QString current = Version::current().toString();
    const QString newer = newerVersion().toString();

    // A correct, signed manifest for the next version of the given bytes, served here.
    QVariantMap manifest(const QByteArray &bytes) const
    {
        // Every member is derived from the given bytes: SHA-1 and SHA-256 as lowercase hex, and a
        // URL on the fake server whose path repeats the newer version.
        return {{"version", newer},
                {"url", server->url(QStringLiteral("/%1/vistrelle-%1").arg(newer))},
                {"size", qint64(bytes.size())},
                {"hash", QString::fromLatin1(
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())},
                {"sha256", QString::fromLatin1(ReleaseSignature::sha256(bytes).toHex())}};
    }
    // Builds the message from version, url, size and the sha256 text only, so the SHA-1 hash
    // member is not covered by the signature.
    QString signature(const QVariantMap &m, const QByteArray &withSeed) const
    {
        // Reads the members back from the map, so a signature made after changes are applied
        // covers the changed values.
        const QByteArray message = ReleaseSignature::message(
            m.value("version").toString(), m.value("url").toString(), m.value("size").toLongLong(),
            m.value("sha256").toString().toLatin1());
        return QString::fromLatin1(ReleaseSignature::sign(withSeed, message).toBase64());
    }
    void serveInstaller(const QByteArray &bytes)
    {
        // Queued after the manifest; the server answers in enqueue order, so this is the reply to
        // the installer download.
        ScriptedReply reply;
        reply.body = bytes;
        reply.contentType = "application/octet-stream";
        server->enqueue(reply);
    }
    QString installerPath(const QString &version) const
    {
        return AppPaths::installerPath(Version(version));
    }

private Q_SLOTS:
    void initTestCase() { App::setIdentity(); }

    // VISTRELLE_HOME is set before Settings is built so that AppPaths::settingsFile() resolves
    // inside the fresh temporary folder.
    void init()
    {
        home = new QTemporaryDir;
        qputenv("VISTRELLE_HOME", home->path().toUtf8());
        server = new FakeHttpServer;
        settings = std::make_unique<Settings>(AppPaths::settingsFile());
        settings->setValue(QStringLiteral("Update/Url"),
                           server->url(QStringLiteral("/release.json")));
    }
    void cleanup()
    {
        settings.reset();
        delete server;
        delete home;
    }

    // Fixes the signature primitives to a published vector before the updater tests rely on them.
    void signatureKnownAnswer()
    {
        // RFC 8032, Ed25519 test 1 (empty message).
        const QByteArray secret =
            QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
        const QByteArray key =
            QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
        const QByteArray expected = QByteArray::fromHex(
            "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bac"
            "c61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        QCOMPARE(ReleaseSignature::publicKey(secret), key);
        QCOMPARE(ReleaseSignature::sign(secret, QByteArray()), expected);
        QVERIFY(ReleaseSignature::verify(key, QByteArray(), expected));
        QVERIFY(!ReleaseSignature::verify(key, QByteArray("x"), expected));
        // keyFromHex accepts uppercase digits and a trailing newline, as a key file written by
        // hand would have.
        QCOMPARE(ReleaseSignature::keyFromHex(key.toHex().toUpper() + '\n'), key);
        // One digit short of 64 gives an empty key rather than a partial one.
        QVERIFY(ReleaseSignature::keyFromHex(key.toHex().left(63)).isEmpty());
    }

    void runs_data()
    {
        QTest::addColumn<QVariantMap>("changes"); // members replaced; a null value removes
        QTest::addColumn<QString>("signedBy");    // "test", "other" or "none"
        QTest::addColumn<QByteArray>("served");   // the installer bytes sent; "" = correct
        QTest::addColumn<bool>("buildKey");
        QTest::addColumn<QList<int>>("statuses");
        const QVariantMap none;
        const QByteArray correct;
        // A SHA-1 in hex is 40 digits, so these lengths sit just below and just above it.
        const QString h39 = QString(39, QLatin1Char('a')), h41 = QString(41, QLatin1Char('a'));
        // A manifest for the running version ends with status 2 and no download request.
        QTest::newRow("same version")
            << QVariantMap{{"version", current}} << "test" << correct << true << QList<int>{2};
        // The full success path: status 3 when the download starts, then the final status.
        QTest::newRow("newer") << none << "test" << correct << true << QList<int>{3, 5};
        QTest::newRow("hash of 39 digits")
            << QVariantMap{{"hash", h39}} << "test" << correct << true << QList<int>{1};
        QTest::newRow("hash of 41 digits")
            << QVariantMap{{"hash", h41}} << "test" << correct << true << QList<int>{1};
        // Each of these broken manifests is refused before any download, with the single status 1.
        QTest::newRow("size 0") << QVariantMap{{"size", 0}} << "test" << correct << true
                                << QList<int>{1};
        QTest::newRow("no url") << QVariantMap{{"url", QVariant()}} << "test" << correct << true
                                << QList<int>{1};
        // The URL points at another host over plain http, so the installer would not come from the
        // fake server; it must be refused.
        QTest::newRow("installer over plain http elsewhere")
            << QVariantMap{{"url",
                            QStringLiteral("http://downloads.example.test/vistrelle-") + newer}}
            << "test" << correct << true << QList<int>{1};
        // The signature is made after this change, so it is valid; the refusal comes from the
        // uppercase hex alone.
        QTest::newRow("sha256 in capitals")
            << QVariantMap{{"sha256", QStringLiteral("%1").arg(QString::fromLatin1(
                                          ReleaseSignature::sha256(installer).toHex().toUpper()))}}
            << "test" << correct << true << QList<int>{1};
        // A different 32-byte seed makes a well-formed signature that the build key does not
        // verify.
        QTest::newRow("signed by another key")
            << none << "other" << correct << true << QList<int>{1};
        QTest::newRow("not signed") << none << "none" << correct << true << QList<int>{1};
        // An empty build key means no manifest can be accepted, even one correctly signed.
        QTest::newRow("build without key") << none << "test" << correct << false << QList<int>{1};
        // Same length as the real installer but a changed first byte, so size matches while both
        // hashes differ; the download starts (3) and then fails (4).
        QByteArray wrong = installer;
        wrong[0] = 'X';
        QTest::newRow("wrong bytes") << none << "test" << wrong << true << QList<int>{3, 4};
        // SHA-1 right, SHA-256 of other bytes (signed): both must match.
        QTest::newRow("sha256 differs")
            << QVariantMap{{"sha256", QString::fromLatin1(ReleaseSignature::sha256(wrong).toHex())}}
            << "test" << correct << true << QList<int>{3, 4};
        // Extra 256 KiB beyond the announced size must end the download with status 4.
        QTest::newRow("larger than announced")
            << none << "test" << installer + QByteArray(256 * 1024, 'x') << true
            << QList<int>{3, 4};
    }
    void runs()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, signedBy);
        QFETCH(QByteArray, served);
        QFETCH(bool, buildKey);
        QFETCH(QList<int>, statuses);

        // Applies the row's changes to a correct manifest; a null value deletes the member, as in
        // the "no url" row.
        QVariantMap m = manifest(installer);
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                m.remove(it.key());
            else
                m.insert(it.key(), it.value());
        }
        // Signed after the changes, so rows that alter members still carry a signature over
        // exactly what is served.
        if (signedBy != QLatin1String("none"))
            m.insert(
                "signature",
                signature(m, signedBy == QLatin1String("test") ? seed : QByteArray(32, '\x07')));
        server->enqueue(200, Json::generate(m));
        // An empty served value means the correct installer.
        serveInstaller(served.isEmpty() ? installer : served);

        // No parent object; the check scheduled at construction starts once the event loop runs
        // inside the QTRY wait.
        AutoUpdate update(settings.get(), nullptr, buildKey ? publicKey() : QByteArray());
        QSignalSpy done(&update, &AutoUpdate::done);
        // Waits until as many done signals arrived as the row expects, up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), statuses.size(), 20000);
        QList<int> seen;
        for (const QList<QVariant> &signal : std::as_const(done))
            seen.append(signal.first().toInt());
        QCOMPARE(seen, statuses);
        QCOMPARE(update.lastStatus(), statuses.last());
        // Back to state 0 once the run is finished, whatever the outcome.
        QCOMPARE(update.currentState(), 0);

        // The manifest request always comes first.
        const RecordedRequest check = server->requests().first();
        // The manifest path carries a query of at least nine digits after release.json.
        QVERIFY2(QRegularExpression(QStringLiteral("^/release\\.json\\?\\d{9,}$"))
                     .match(QString::fromLatin1(check.path))
                     .hasMatch(),
                 check.path);
        // The Referer must be the full URL of that same request, query included.
        QCOMPARE(check.header("Referer"), server->url(QString::fromLatin1(check.path)).toUtf8());
        QVERIFY(check.header("User-Agent").startsWith("Mozilla/5.0 ("));
        // Only rows whose statuses include 3 fetch the installer, giving a second request.
        QCOMPARE(server->requests().size(), statuses.contains(3) ? 2 : 1);

        // Ready is derived from the last status, so every failing row expects no Ready flag and no
        // file.
        const bool ready = statuses.last() == AutoUpdate::Ready;
        QCOMPARE(settings->value(QStringLiteral("Update/Ready")).toBool(), ready);
        QFile file(installerPath(newer));
        // Only a verified installer is left in the update folder.
        QCOMPARE(file.exists(), ready);
        if (ready) {
            QCOMPARE(settings->value(QStringLiteral("Update/Version")).toString(), newer);
            // The kept installer must be executable by its owner and hold exactly the served
            // bytes.
            QVERIFY(file.permissions() & QFileDevice::ExeOwner);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), installer);
        }
    }

    // A Ready flag from an earlier run is cleared when a later check fails on a manifest that is
    // not JSON.
    void laterRunOverwritesReady()
    {
        server->enqueue(200, "not json");
        settings->setValue(QStringLiteral("Update/Ready"), true);
        AutoUpdate update(settings.get(), nullptr, publicKey());
        QSignalSpy done(&update, &AutoUpdate::done);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QCOMPARE(done.first().first().toInt(), 1);
        QCOMPARE(settings->value(QStringLiteral("Update/Ready")).toBool(), false);
    }

    // A disabled updater refuses checks without sending a request, yet keeps its hourly timer.
    void disabledChecksNothing()
    {
        settings->setValue(QStringLiteral("Update/Enabled"), false);
        AutoUpdate update(settings.get(), nullptr, publicKey());
        QSignalSpy done(&update, &AutoUpdate::done);
        // Lets the construction-time check run and be refused before the explicit check.
        QCoreApplication::processEvents(); // the check scheduled at construction
        update.check();
        // A refused check is decided at once: nothing started, nothing said.
        QCOMPARE(update.currentState(), 0);
        QCOMPARE(done.size(), 0);
        QCOMPARE(server->requests().size(), 0);
        // The timer stays armed while disabled, so re-enabling needs no restart.
        QVERIFY(update.hourlyTimerId() != 0);

        // Switched on again, the next check runs.
        settings->setValue(QStringLiteral("Update/Enabled"), true);
        // An empty object is a manifest without members, enough for one request and one done
        // signal.
        server->enqueue(200, "{}");
        update.check();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QCOMPARE(server->requests().size(), 1);
    }

    // A failed check (HTTP 500, status 1) leaves no manifest read, so the next hourly tick checks
    // again; a successful read blocks ticks for twelve hours.
    void hourlyTickChecksAfterTwelveHours()
    {
        server->enqueue(500, "down");
        AutoUpdate update(settings.get(), nullptr, publicKey());
        QSignalSpy done(&update, &AutoUpdate::done);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QCOMPARE(done.last().first().toInt(), 1);

        // No manifest read yet: the next tick tries again.
        QVariantMap m = manifest(installer);
        m.insert("version", current);
        m.insert("signature", signature(m, seed));
        server->enqueue(200, Json::generate(m));
        // A synthetic timer event with the hourly timer's id, sent synchronously, stands in for an
        // hour passing.
        QTimerEvent tick(update.hourlyTimerId());
        QCoreApplication::sendEvent(&update, &tick);
        // State 1 straight after sendEvent shows the tick starts the check synchronously.
        QCOMPARE(update.currentState(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
        QCOMPARE(done.last().first().toInt(), 2);

        // Read a moment ago: ticks leave it alone for twelve hours.
        QCoreApplication::sendEvent(&update, &tick);
        // The second tick right after a successful read starts nothing and sends no third request.
        QCOMPARE(update.currentState(), 0);
        QCOMPARE(server->requests().size(), 2);
    }

    // At construction, even when disabled, the installer for the running version is deleted while
    // the newer one is kept.
    void startDeletesInstalledInstaller()
    {
        // Creates the update folder so the empty installer files below can be opened.
        QDir().mkpath(home->filePath(QStringLiteral("update")));
        for (const QString &version : {current, newer}) {
            QFile file(installerPath(version));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        settings->setValue(QStringLiteral("Update/Enabled"), false);
        AutoUpdate update(settings.get(), nullptr, publicKey());
        QVERIFY(!QFile::exists(installerPath(current)));
        QVERIFY(QFile::exists(installerPath(newer)));
    }

    // App::writeRelease hashes the installer in the home folder and signs with the hex seed read
    // from the file named in VISTRELLE_RELEASE_KEY; without a key it writes an unsigned manifest,
    // with a broken key it writes nothing.
    void releaseWriter_data()
    {
        QTest::addColumn<QByteArray>("keyFile"); // content; empty: no key named
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("isSigned");
        QTest::newRow("signed") << seed.toHex() + '\n' << true << true;
        QTest::newRow("no key") << QByteArray() << true << false;
        QTest::newRow("broken key") << QByteArray("not a key") << false << false;
    }
    void releaseWriter()
    {
        QFETCH(QByteArray, keyFile);
        QFETCH(bool, written);
        QFETCH(bool, isSigned);
        // Placed under the installer name of the running version, the file the writer reads.
        QFile exe(home->filePath(AppPaths::installerName(Version::current())));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write(installer);
        exe.close();
        if (keyFile.isEmpty()) {
            qunsetenv("VISTRELLE_RELEASE_KEY");
        } else {
            QFile key(home->filePath(QStringLiteral("release.key")));
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(keyFile);
            qputenv("VISTRELLE_RELEASE_KEY", key.fileName().toUtf8());
        }
        QCOMPARE(App::writeRelease(), written);
        // Cleared so a key set here cannot reach later rows.
        qunsetenv("VISTRELLE_RELEASE_KEY");

        QFile out(home->filePath(QStringLiteral("release.json")));
        QCOMPARE(out.exists(), written);
        if (!written)
            return;
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QVariantMap m = Json::parse(out.readAll()).toMap();
        QCOMPARE(m.value("sha256").toString(),
                 QString::fromLatin1(ReleaseSignature::sha256(installer).toHex()));
        QCOMPARE(m.value("hash").toString(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(installer, QCryptographicHash::Sha1).toHex()));
        QCOMPARE(m.value("size").toLongLong(), qint64(installer.size()));
        QCOMPARE(m.contains("signature"), isSigned);
        if (isSigned) {
            // Rebuilds the signed message from the written members and verifies it with the seed's
            // public key.
            const QByteArray message = ReleaseSignature::message(
                m.value("version").toString(), m.value("url").toString(),
                m.value("size").toLongLong(), m.value("sha256").toString().toLatin1());
            QVERIFY(ReleaseSignature::verify(
                publicKey(), message,
                QByteArray::fromBase64(m.value("signature").toString().toLatin1())));
        }
    }
};

// QTEST_GUILESS_MAIN needs no display, since only networking and files are exercised.
QTEST_GUILESS_MAIN(TestAutoUpdate)
#include "tst_autoupdate.moc"
