/*
 * Checks start-up helpers with the data folder pointed at a temporary directory through
 * VISTRELLE_HOME. The helpers tested are version parsing and keys, detection of the exit message,
 * installing a pending update, writing the release manifest and the user agent text. initTestCase
 * must run first, since AppPaths reads the environment set there. The update rows share the
 * settings file and the update folder, so each row clears what the previous one left behind.
 */
#include "OtherVersions.h"
#include "app/App.h"
#include "app/AppPaths.h"
#include "app/Version.h"
#include "util/Json.h"
#include "util/UserAgent.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

    // Deletes the settings file before writing, so keys from an earlier data row cannot leak into
    // this one.
    void writeSettings(const QVariantMap &values)
    {
        QFile::remove(AppPaths::settingsFile());
        QSettings settings(AppPaths::settingsFile(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    // Opens a fresh QSettings each time, so the value comes from the file as App left it rather
    // than from a cached copy.
    QVariant readSetting(const QString &key)
    {
        return QSettings(AppPaths::settingsFile(), QSettings::IniFormat).value(key);
    }
    // An installer that records its arguments and working folder.
    void writeInstaller(const Version &version)
    {
        // The installer path lies inside the "update" folder, which installUpdate() removes before
        // each row, so the folder is created again here.
        QDir().mkpath(home.filePath(QStringLiteral("update")));
        QFile file(AppPaths::installerPath(version));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script writes its argument count, its first argument and its working folder into the
        // file "installed" in the data folder; that file is the only sign that it ran.
        file.write("#!/bin/sh\necho \"$# $1 $(pwd)\" > \"$VISTRELLE_HOME/installed\"\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vistrelle"));
        QCoreApplication::setApplicationVersion(Version::current().toString());
        qputenv("VISTRELLE_HOME", home.path().toUtf8());
        // The comparison uses the canonical path because the temporary folder may be reached
        // through a symbolic link.
        QCOMPARE(AppPaths::dataDir(), QDir(home.path()).canonicalPath());
    }

    void version_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form");
        QTest::addColumn<quint32>("key");
        // Each part takes twelve bits: major << 24 | minor << 12 | patch. For 0.15.2 that is 15 <<
        // 12 | 2 = 61442.
        QTest::newRow("full") << "0.15.2"
                              << "0.15.2" << quint32((15u << 12) | 2u);
        // A missing third part counts as 0, so "1.2" gives the same key as 1.2.0, that is (1 <<
        // 24) | (2 << 12).
        QTest::newRow("two parts") << "1.2"
                                   << "1.2.0" << quint32(((1u << 12) | 2u) << 12);
        QTest::newRow("empty") << ""
                               << "0.0.0" << 0u;
        // A part that is not a number counts as 0, while the parts after it keep their places.
        QTest::newRow("garbage part") << "2.x.7"
                                      << "2.0.7" << quint32((2u << 24) | 7u);
        // Parts after the third are dropped.
        QTest::newRow("extra parts") << "1.2.3.4"
                                     << "1.2.3" << quint32((1u << 24) | (2u << 12) | 3u);
    }
    void version()
    {
        QFETCH(QString, text);
        const Version v(text);
        QTEST(v.toString(), "form");
        QTEST(v.versionKey(), "key");
    }

    void versionOrder()
    {
        QVERIFY(Version(QStringLiteral("0.16.0")).versionKey() >
                Version(QStringLiteral("0.15.9")).versionKey());
        // 4095 is the largest value twelve bits hold, so no minor or patch value can overtake the
        // next major.
        QVERIFY(Version(QStringLiteral("1.0.0")).versionKey() >
                Version(QStringLiteral("0.4095.4095")).versionKey());
    }

    void exitMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("exits");
        // Going by these rows, "-exit" counts only as a whole part of a list separated by a comma
        // and a space; empty parts are allowed.
        QTest::newRow("alone") << "-exit" << true;
        QTest::newRow("beside a word") << "foo, -exit" << true;
        QTest::newRow("with -exec") << "-exit, -exec" << true;
        QTest::newRow("longer word") << "-exited" << false;
        QTest::newRow("without space") << "foo,-exit" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("empty parts kept") << ", , -exit" << true;
    }
    void exitMessage()
    {
        QFETCH(QString, message);
        QTEST(App::isExitMessage(message), "exits");
    }

    void installUpdate_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("installer");
        QTest::addColumn<bool>("started");
        const QString current = Version::current().toString();
        QTest::newRow("not ready")
            << QVariantMap{{"Update/Ready", false}, {"Update/Version", current}} << current
            << false;
        QTest::newRow("same version")
            << QVariantMap{{"Update/Ready", true}, {"Update/Version", current}} << current << true;
        const QString newer = newerVersion().toString();
        const QString older = olderVersion().toString();
        QTest::newRow("newer") << QVariantMap{{"Update/Ready", true}, {"Update/Version", newer}}
                               << newer << true;
        QTest::newRow("older") << QVariantMap{{"Update/Ready", true}, {"Update/Version", older}}
                               << older << false;
        // Without a stored version the update is refused even when it is marked ready.
        QTest::newRow("no version") << QVariantMap{{"Update/Ready", true}} << current << false;
        QTest::newRow("installer missing")
            << QVariantMap{{"Update/Ready", true}, {"Update/Version", newerVersion().toString()}}
            << QString() << false;
    }
    void installUpdate()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, installer);
        QFETCH(bool, started);
        // Removes the installer and the marker left by the previous row.
        QDir(home.filePath(QStringLiteral("update"))).removeRecursively();
        QFile::remove(home.filePath(QStringLiteral("installed")));
        writeSettings(settings);
        if (!installer.isEmpty())
            writeInstaller(Version(installer));

        // The first attempt consumes the ready flag, so a second call has nothing left to install.
        QCOMPARE(App::installUpdate(), started);
        // Tried once only, whatever happened.
        QCOMPARE(readSetting(QStringLiteral("Update/Ready")).toBool(), false);
        QCOMPARE(App::installUpdate(), false);

        const QString marker = home.filePath(QStringLiteral("installed"));
        if (started) {
            const auto contents = [&marker] {
                QFile file(marker);
                return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
            };
            // The installer runs on its own, so the marker is polled for up to ten seconds instead
            // of being read at once.
            QTRY_VERIFY_WITH_TIMEOUT(!contents().isEmpty(), 10000);
            // Expected output: one argument, "-update", and the data folder as the working folder.
            QCOMPARE(contents(),
                     QByteArray("1 -update ") + QDir(home.path()).canonicalPath().toUtf8());
        }
    }

    void writeRelease()
    {
        const QString release = home.filePath(QStringLiteral("release.json"));
        const QString exe = home.filePath(AppPaths::installerName(Version::current()));
        QFile::remove(release);
        // The manifest is built from the installer file named for the current version; with no
        // such file in the data folder, the call fails and writes nothing.
        QVERIFY(!App::writeRelease()); // no versioned executable, nothing written
        QVERIFY(!QFile::exists(release));

        QFile file(exe);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
        file.close();
        QVERIFY(App::writeRelease());
        QFile manifest(release);
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        const QByteArray text = manifest.readAll();
        // The opening brace followed by a one-space indent shows the JSON is written indented, not
        // compact.
        QVERIFY(text.startsWith("{\n \""));
        // The hash expected for the three bytes "abc" written above.
        QVERIFY(text.contains("\"hash\": \"a9993e364706816aba3e25717850c26c9cd0d89d\""));
        QVERIFY(text.contains("\"size\": 3"));
        const QByteArray version = Version::current().toString().toUtf8();
        QVERIFY(text.contains("\"version\": \"" + version + '"'));
        // The download address ends in the version folder followed by the executable named for
        // that version.
        QVERIFY(text.contains('/' + version + "/vistrelle-" + version + '"'));
        QFile::remove(exe);
    }

    void userAgentText()
    {
        // userAgent() returns bytes; Latin-1 decoding keeps them one to one.
        const QString agent = QString::fromLatin1(userAgent());
        const QRegularExpression form(
            QStringLiteral("^Mozilla/5\\.0 \\(X11; Linux [^)]+\\) Qt/%1 Vistrelle/%2$")
                .arg(QRegularExpression::escape(QString::fromLatin1(qVersion())),
                     QRegularExpression::escape(Version::current().toString())));
        // The pattern allows any system description inside the parentheses, but the Qt version and
        // the program version must match exactly.
        QVERIFY2(form.match(agent).hasMatch(), qPrintable(agent));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
