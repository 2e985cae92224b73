/*
 * Exercises XdgAutostart in a temporary configuration folder. The tests cover the Exec quoting and
 * reading it back, Exec values as other programs write them, adding, reading and removing an
 * entry, file names built from entry names, entries switched off by the desktop, and a folder that
 * cannot be made. initTestCase points XDG_CONFIG_HOME at the folder once, and init empties it
 * before each test, so every test starts with no autostart folder.
 */
#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The autostart entry in a private configuration folder ($XDG_CONFIG_HOME).
class TestXdgAutostart : public QObject
{
    Q_OBJECT

    QTemporaryDir config;

    // Reads an entry back as text; a missing or unreadable file gives an empty string.
    QString entryText(const QString &file)
    {
        QFile entry(config.filePath(QStringLiteral("autostart/") + file));
        return entry.open(QIODevice::ReadOnly) ? QString::fromUtf8(entry.readAll()) : QString();
    }
    // Needs the autostart folder to exist already, since init leaves only the empty configuration
    // folder.
    void writeEntry(const QString &file, const QByteArray &text)
    {
        QFile entry(config.filePath(QStringLiteral("autostart/") + file));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(config.isValid());
        // Set before any XdgAutostart is made, so every entry the tests write or look for lies
        // under the temporary folder.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void init()
    {
        // Removes the folder itself, so it has to be made again; a blocking file or an entry left
        // by the previous test is gone.
        QDir(config.path()).removeRecursively();
        QVERIFY(QDir().mkpath(config.path()));
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/vistrelle"
                               << "/usr/bin/vistrelle";
        QTest::newRow("spaces") << "/opt/My Tools/vistrelle"
                                << "\"/opt/My Tools/vistrelle\"";
        QTest::newRow("percent doubled") << "/opt/100%/vistrelle"
                                         << "/opt/100%%/vistrelle";
        // Inside quotes \ " ` $ take a backslash; the string escapes then double every one.
        QTest::newRow("quote and dollar") << "/opt/a\"b$c/v"
                                          << "\"/opt/a\\\\\"b\\\\$c/v\"";
        // Inside quotes one backslash becomes two, and the string escape doubles those, so
        // /opt/a\b/v ends with four backslashes between a and b.
        QTest::newRow("backslash") << "/opt/a\\b/v"
                                   << "\"/opt/a\\\\\\\\b/v\"";
        QTest::newRow("backtick and semicolon") << "/opt/`x`;y/v"
                                                << "\"/opt/\\\\`x\\\\`;y/v\"";
        // A newline is written inside quotes as the two characters backslash and n.
        QTest::newRow("newline") << "/opt/a\nb/v"
                                 << "\"/opt/a\\nb/v\"";
    }
    void execQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(XdgAutostart::execValue(program), exec);
        // Reading the value back must give the unchanged program, so each row checks the round
        // trip.
        QCOMPARE(XdgAutostart::execProgram(exec), program);
    }

    void execOfOtherWriters_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("program");
        // Only the program is read. Arguments after it are dropped, \s inside quotes reads as a
        // space, and an open quote or an empty value gives an empty string.
        QTest::newRow("with arguments") << "/usr/bin/vistrelle -exec %U"
                                        << "/usr/bin/vistrelle";
        QTest::newRow("quoted with arguments") << "\"/a b/v\" --x"
                                               << "/a b/v";
        QTest::newRow("escaped space") << "\"/a\\sb/v\""
                                       << "/a b/v";
        QTest::newRow("no closing quote") << "\"/a b/v"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void execOfOtherWriters()
    {
        QFETCH(QString, exec);
        QTEST(XdgAutostart::execProgram(exec), "program");
    }

    void writeReadRemove()
    {
        XdgAutostart autostart;
        // The spaces force quotes in Exec, and the entry file takes the name in lower case.
        const QString program = QStringLiteral("/home/a user/Vistrelle 1/vistrelle");
        QCOMPARE(autostart.program(QStringLiteral("Vistrelle")), QString());
        QVERIFY(autostart.add(QStringLiteral("Vistrelle"), program));
        const QString text = entryText(QStringLiteral("vistrelle.desktop"));
        QVERIFY2(text.startsWith(QLatin1String("[Desktop Entry]\n")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("\nType=Application\n")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("\nName=Vistrelle\n")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("\nExec=\"/home/a user/Vistrelle 1/vistrelle\"\n")),
                 qPrintable(text));
        QCOMPARE(autostart.program(QStringLiteral("Vistrelle")), program);

        autostart.remove(QStringLiteral("Vistrelle"));
        QVERIFY(!QFile::exists(config.filePath(QStringLiteral("autostart/vistrelle.desktop"))));
        QCOMPARE(autostart.program(QStringLiteral("Vistrelle")), QString());
    }

    void entryNamesStayInTheFolder()
    {
        XdgAutostart autostart;
        // Each of the seven characters " ../../" becomes one dash, as does the space before
        // edition, so the entry stays a single file in the autostart folder.
        QVERIFY(autostart.add(QStringLiteral("Vistrelle ../../x edition"), QStringLiteral("/v")));
        QVERIFY(QFile::exists(
            config.filePath(QStringLiteral("autostart/vistrelle-------x-edition.desktop"))));
        QCOMPARE(autostart.program(QStringLiteral("Vistrelle ../../x edition")),
                 QStringLiteral("/v"));
        // A shorter name that shares the prefix finds no entry.
        QCOMPARE(autostart.program(QStringLiteral("Vistrelle")), QString());
    }

    void switchedOffByTheDesktop_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("program");
        // Hidden=true and X-GNOME-Autostart-enabled=false mean no program. Exec counts only in the
        // [Desktop Entry] group, comment lines are skipped, and spaces around key and value are
        // trimmed.
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=/v\nHidden=true\n") << "";
        QTest::newRow("disabled")
            << QByteArray("[Desktop Entry]\nExec=/v\nX-GNOME-Autostart-enabled=false\n") << "";
        QTest::newRow("other group only")
            << QByteArray("[Desktop Action x]\nExec=/w\n[Desktop Entry]\nExec=/v\n") << "/v";
        QTest::newRow("comments and spaces")
            << QByteArray("# Exec=/w\n[Desktop Entry]\n Exec = /v \n") << "/v";
    }
    void switchedOffByTheDesktop()
    {
        QFETCH(QByteArray, text);
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("autostart"))));
        writeEntry(QStringLiteral("vistrelle.desktop"), text);
        QTEST(XdgAutostart().program(QStringLiteral("Vistrelle")), "program");
    }

    void unwritableFolderFails()
    {
        // A file where the folder should be.
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        // A plain file named autostart keeps the folder from being made, so add must fail and
        // leave no entry to read.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostart autostart;
        QVERIFY(!autostart.add(QStringLiteral("Vistrelle"), QStringLiteral("/v")));
        QCOMPARE(autostart.program(QStringLiteral("Vistrelle")), QString());
    }
};

QTEST_GUILESS_MAIN(TestXdgAutostart)

#include "tst_xdgautostart.moc"
