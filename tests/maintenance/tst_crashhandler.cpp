/*
 * Checks the crash handler by running a renamed copy of the crash helper in a child process with
 * its own VISTRELLE_HOME and inspecting what it leaves behind. initTestCase prepares the copy and
 * a "vistrelle" script beside it; each crash row then expects exactly one report file whose name,
 * permissions and contents are checked, plus a record of how the script was started.
 * crashReportBase is tested separately on how it shortens the report name to fit a length limit.
 */
#include "maintenance/CrashHandler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// A copy of the helper under another name crashes in a temporary data folder; beside it a
// "vistrelle" script stands in for the program and records how it was started.
class TestCrashHandler : public QObject
{
    Q_OBJECT

    QTemporaryDir bin;
    // Copied helper named "crashy", so report names begin with that name instead of the helper's
    // own.
    QString crashy;

    // Only .dmp files count; the reporter record sits in the same folder.
    QStringList reports(const QString &home) const
    {
        return QDir(home).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    }

private Q_SLOTS:
    void initTestCase()
    {
        crashy = bin.filePath(QStringLiteral("crashy"));
        QVERIFY(QFile::copy(QStringLiteral(CRASH_HELPER), crashy));
        QFile reporter(bin.filePath(QStringLiteral("vistrelle")));
        QVERIFY(reporter.open(QIODevice::WriteOnly));
        // Appends its arguments to a file in the crashing process's home, so the test can see
        // whether and how it was run.
        reporter.write("#!/bin/sh\necho \"$@\" >> \"$VISTRELLE_HOME/reporter\"\n");
        reporter.close();
        QVERIFY(reporter.setPermissions(reporter.permissions() | QFileDevice::ExeOwner));
    }

    void baseName_data()
    {
        QTest::addColumn<int>("dirLength");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("name"); // the program's part of the base; empty: none
        // 271 is what the 291 units of the Windows buffer leave beside the time and ".dmp".
        QTest::newRow("short path") << 10 << 271 << "vistrelle";
        // 245 + 1 separator + 9 name + 16 for "-0.15.2-0123456-" is exactly 271.
        QTest::newRow("fits exactly") << 271 - 1 - 9 - 16 << 271 << "vistrelle";
        // 250 + 1 + 16 leaves 4 characters of the name within 271, hence "vist".
        QTest::newRow("long path cuts the name") << 250 << 271 << "vist";
        // 260 + 1 + 16 is 277, over 271 even with no name, so the base is empty.
        QTest::newRow("folder alone too long") << 260 << 271 << "";
    }
    void baseName()
    {
        QFETCH(int, dirLength);
        QFETCH(int, maxLength);
        QFETCH(QString, name);
        // A root slash plus dirLength - 1 letters makes the folder exactly dirLength characters
        // long.
        const QString dir = QLatin1Char('/') + QString(dirLength - 1, QLatin1Char('d'));
        const QString base =
            crashReportBase(dir, QStringLiteral("vistrelle"), QStringLiteral("0.15.2"),
                            QStringLiteral("0123456789abcdef"), maxLength);
        QVERIFY(base.size() <= maxLength);
        if (name.isEmpty()) {
            QVERIFY(base.isEmpty());
            return;
        }
        // Only the first seven digits of the revision appear in the base.
        QCOMPARE(base, QDir::toNativeSeparators(dir + QLatin1Char('/')) + name +
                           QStringLiteral("-0.15.2-0123456-"));
    }

    void crashWritesReportAndStartsReporter_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("frame"); // a function the backtrace must name
        QTest::addColumn<bool>("reporter");
        QTest::newRow("null write") << QStringList{"segv"} << "11 SIGSEGV"
                                    << "crashHelperFault" << true;
        QTest::newRow("abort") << QStringList{"abort"} << "6 SIGABRT"
                               << "abort" << true;
        // The reporter crashing too: reported, but no further reporter (no crash loop).
        QTest::newRow("reporter crashes") << QStringList{"segv", "-report"} << "11 SIGSEGV"
                                          << "crashHelperFault" << false;
    }
    void crashWritesReportAndStartsReporter()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, signal);
        QFETCH(QString, frame);
        QFETCH(bool, reporter);
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VISTRELLE_HOME"), home.path());
        process.setProcessEnvironment(env);
        process.start(crashy, arguments);
        QVERIFY(process.waitForFinished(30000));
        // The helper must die by the signal, not return its fallback exit code.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        const QStringList files = reports(home.path());
        QCOMPARE(files.size(), 1);
        const QRegularExpression name(
            QStringLiteral("^crashy-0\\.15\\.2-0123456-(\\d{8}-\\d{6})\\.dmp$"));
        const QRegularExpressionMatch match = name.match(files.first());
        QVERIFY2(match.hasMatch(), qPrintable(files.first()));
        // The stamp in the name is read as UTC and must lie within ten minutes of now.
        QDateTime stamp =
            QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        stamp.setTimeZone(QTimeZone::utc());
        QVERIFY2(qAbs(stamp.secsTo(QDateTime::currentDateTimeUtc())) < 600,
                 qPrintable(match.captured(1)));

        QFile file(home.filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The report must not be readable by group or others.
        QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        const QString report = QString::fromUtf8(file.readAll());
        // The first line carries the version and the full forty-digit revision given to
        // installCrashHandler.
        QVERIFY2(report.startsWith(QStringLiteral(
                     "Vistrelle 0.15.2, revision 0123456789abcdef0123456789abcdef01234567\n")),
                 qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("signal: ") + signal + QLatin1Char('\n')));
        QVERIFY(report.contains(QStringLiteral("backtrace:\n")));
        QVERIFY2(report.contains(frame), qPrintable(report));
        QVERIFY(report.contains(reporter ? QStringLiteral("reporter: started\n")
                                         : QStringLiteral("reporter: none\n")));

        if (reporter) {
            QFile record(home.filePath(QStringLiteral("reporter")));
            QTRY_VERIFY_WITH_TIMEOUT(record.size() > 0, 30000);
            QVERIFY(record.open(QIODevice::ReadOnly));
            // The reporter is started with "-report" as its only argument.
            QCOMPARE(record.readAll(), QByteArray("-report\n"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashHandler)
#include "tst_crashhandler.moc"
