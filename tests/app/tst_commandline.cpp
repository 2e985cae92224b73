/*
 * Data-driven test of CommandLine::parse. Each row gives the arguments after the program name, the
 * expected action, and an expectation list. For Request rows that list holds key=value pairs the
 * request must carry; for the others it holds snippets the printed text must contain. Parsing
 * always runs against the working directory /work/dir, so relative paths in the expectations
 * resolve there. Error rows must also start with the program's prefix and hold exactly one
 * newline.
 */
#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>

// Lets the enum travel through QTest data columns, which store QVariants.
Q_DECLARE_METATYPE(CommandLine::Action)

// How the arguments of one start are understood; the real program's answers are in
// tst_commands.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The name and version set here are what the "version" row expects in the printed text, so
    // they must be set before any row runs.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vistrelle"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.15.2"));
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<CommandLine::Action>("action");
        // "key=value" pairs of the request, or a piece of the printed text.
        QTest::addColumn<QStringList>("expected");

        using L = QStringList;
        // No arguments at all means a plain start, with nothing else to check.
        QTest::newRow("nothing") << L{} << CommandLine::Start << L{};
        QTest::newRow("help") << L{"--help"} << CommandLine::Help
                              << L{"Usage: vistrelle [options]", "capture full|window|region",
                                   "--save <PATH>"};
        QTest::newRow("-h") << L{"-h"} << CommandLine::Help << L{"open FILE..."};
        QTest::newRow("version") << L{"--version"} << CommandLine::Version << L{"Vistrelle 0.15.2"};
        QTest::newRow("-exit") << L{"-exit"} << CommandLine::Exit << L{};
        // Precedence does not follow argument order: -release beats -exit, and -exit beats -exec.
        QTest::newRow("-exit wins over -exec") << L{"-exec", "-exit"} << CommandLine::Exit << L{};
        QTest::newRow("-release wins over -exit")
            << L{"-exit", "-release"} << CommandLine::Release << L{};
        QTest::newRow("-exec") << L{"-exec"} << CommandLine::Exec << L{};
        // -update is accepted but leads only to a plain start.
        QTest::newRow("-update starts") << L{"-update"} << CommandLine::Start << L{};
        // This row shows the defaults a bare capture gets: target upload, cursor on, delay 0.
        QTest::newRow("capture full")
            << L{"capture", "full"} << CommandLine::Request
            << L{"command=capture", "mode=full", "target=upload", "cursor=true", "delay=0"};
        QTest::newRow("window, delay, no cursor")
            << L{"capture", "window", "--delay", "2.5", "--no-cursor"} << CommandLine::Request
            << L{"mode=window", "delay=2.5", "cursor=false"};
        QTest::newRow("region to the clipboard")
            << L{"--clipboard", "capture", "region"} << CommandLine::Request
            << L{"mode=region", "target=clipboard"};
        // Example: shots/../a.png against /work/dir is made absolute and normalised to
        // /work/dir/a.png.
        QTest::newRow("save, relative path")
            << L{"capture", "full", "--save", "shots/../a.png"} << CommandLine::Request
            << L{"target=save", "path=/work/dir/a.png"};
        // Files come back as a JSON array; parse() joins it with commas, so the two files read
        // "/work/dir/a.png,/x/b.jpg".
        QTest::newRow("open two files") << L{"open", "a.png", "/x/b.jpg"} << CommandLine::Request
                                        << L{"command=open", "files=/work/dir/a.png,/x/b.jpg"};
        QTest::newRow("unknown option") << L{"--frobnicate"} << CommandLine::Error
                                        << L{"Unknown option 'frobnicate'", "--help"};
        QTest::newRow("unknown old switch")
            << L{"-something"} << CommandLine::Error << L{"Unknown option"};
        QTest::newRow("unknown command")
            << L{"paint"} << CommandLine::Error << L{"unknown command 'paint'"};
        QTest::newRow("capture without mode")
            << L{"capture"} << CommandLine::Error << L{"full, window or region"};
        QTest::newRow("capture, bad mode")
            << L{"capture", "screen"} << CommandLine::Error << L{"full, window or region"};
        // --save and --clipboard are both targets, and only one target may be given.
        QTest::newRow("two targets") << L{"capture", "full", "--save", "a.png", "--clipboard"}
                                     << CommandLine::Error << L{"choose one"};
        QTest::newRow("negative delay")
            << L{"capture", "full", "--delay", "-1"} << CommandLine::Error << L{"--delay"};
        QTest::newRow("delay not a number")
            << L{"capture", "full", "--delay", "soon"} << CommandLine::Error << L{"--delay"};
        QTest::newRow("missing delay value")
            << L{"capture", "full", "--delay"} << CommandLine::Error << L{"Missing value"};
        // Options that belong to capture are errors without it, and also with open.
        QTest::newRow("capture option without capture")
            << L{"--no-cursor"} << CommandLine::Error << L{"capture command"};
        QTest::newRow("open without files")
            << L{"open"} << CommandLine::Error << L{"at least one file"};
        QTest::newRow("open with a capture option")
            << L{"open", "a.png", "--save", "b.png"} << CommandLine::Error << L{"capture command"};
        // -exec cannot be combined with a command, so the text names -exec.
        QTest::newRow("-exec with a command")
            << L{"-exec", "capture", "full"} << CommandLine::Error << L{"-exec"};
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(CommandLine::Action, action);
        QFETCH(QStringList, expected);

        // The program name is prepended as argv[0] would be.
        const CommandLine line = CommandLine::parse(QStringList{QStringLiteral("vistrelle")} + args,
                                                    QStringLiteral("/work/dir"));
        QCOMPARE(line.action, action);
        for (const QString &want : expected) {
            // For non-request actions, each expectation only has to appear somewhere in the text.
            if (action != CommandLine::Request) {
                QVERIFY2(line.text.contains(want), qPrintable(line.text));
                continue;
            }
            // section splits at the first '=' only, so a value may itself contain '='.
            const QString key = want.section(QLatin1Char('='), 0, 0);
            const QString value = want.section(QLatin1Char('='), 1);
            const QJsonValue got = line.request.value(key);
            // Scalars compare through their variant text: true gives "true", 2.5 gives "2.5" and a
            // zero delay gives "0".
            QString text = got.toVariant().toString();
            // Arrays are joined with commas to match how the expectation writes a list of files.
            if (got.isArray()) {
                QStringList parts;
                for (const QJsonValue &v : got.toArray())
                    parts.append(v.toString());
                text = parts.join(QLatin1Char(','));
            }
            QCOMPARE(text, value);
        }
        // Error text must begin with the program's name and a colon.
        if (action == CommandLine::Error) {
            QVERIFY(line.text.startsWith(QStringLiteral("vistrelle: ")));
            QCOMPARE(line.text.count(QLatin1Char('\n')), 1); // the reason and the hint
        }
    }
};

// Needs no GUI, since parsing only reads the application name and version.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
