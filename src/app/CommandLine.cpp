/*
 * Turns one start's arguments into a CommandLine: help or version text, an old switch, an error,
 * or a JSON request for the running instance. The checks run in a fixed order (parse errors, help,
 * version, -release, -exit), each returning at once, so a later switch is ignored when an earlier
 * one is set. Next, the positional command is checked against the capture options, and relative
 * paths are resolved against the caller's working folder. timeout adds the request's delay to a
 * fixed allowance.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {
// A capture or an upload that takes longer than this is given up by the caller.
constexpr int WorkTimeout = 300000; // ms
// Upper bound of --delay in seconds, also printed in its error message.
constexpr double MaxDelay = 3600;   // s

// A switch with no value or description, accepted but left out of the --help output.
QCommandLineOption hidden(const QString &name)
{
    QCommandLineOption option(name);
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}
} // namespace

CommandLine CommandLine::parse(const QStringList &arguments, const QString &workingDir)
{
    CommandLine result;
    const QString program = QCoreApplication::applicationName().toLower();

    QCommandLineParser parser;
    // The old switches are single words after one dash ("-exit"), not bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Captures the screen and shares it. Without a command the "
                       "program starts in the notification area, or hands over "
                       "to the copy already running there."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("CommandLine", "Show this help."));
    const QCommandLineOption version(
        QStringLiteral("version"), QCoreApplication::translate("CommandLine", "Show the version."));
    const QCommandLineOption delay(
        QStringLiteral("delay"),
        QCoreApplication::translate("CommandLine", "Wait SECONDS before capturing."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption noCursor(
        QStringLiteral("no-cursor"),
        QCoreApplication::translate("CommandLine", "Leave the mouse pointer out of the capture."));
    const QCommandLineOption upload(
        QStringLiteral("upload"),
        QCoreApplication::translate("CommandLine",
                                    "Upload to the current provider and print the link (the "
                                    "default); the link is also put on the clipboard."));
    const QCommandLineOption save(
        QStringLiteral("save"),
        QCoreApplication::translate("CommandLine", "Write the capture to PATH as PNG; no upload."),
        QStringLiteral("PATH"));
    const QCommandLineOption clipboard(
        QStringLiteral("clipboard"),
        QCoreApplication::translate("CommandLine",
                                    "Put the image itself on the clipboard; no upload."));
    const QCommandLineOption exit(
        QStringLiteral("exit"),
        QCoreApplication::translate("CommandLine", "Tell the running copy to quit."));
    const QCommandLineOption exec(
        QStringLiteral("exec"),
        QCoreApplication::translate("CommandLine", "Start another full copy even if one runs."));
    // -release is acted on below; -report and -update are only accepted, so on their own they lead
    // to Start or Exec.
    const QCommandLineOption release = hidden(QStringLiteral("release"));
    const QCommandLineOption report = hidden(QStringLiteral("report"));
    const QCommandLineOption update = hidden(QStringLiteral("update"));
    parser.addOptions({help, version, delay, noCursor, upload, save, clipboard, exit, exec, release,
                       report, update});
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QCoreApplication::translate("CommandLine",
                                    "capture full|window|region: capture the whole screen, "
                                    "the active window or a region you select.\n"
                                    "open FILE...: upload image files."),
        QStringLiteral("[capture MODE | open FILE...]"));

    // Marks result as Error with the program name, the message and a hint to --help, and returns
    // it by value so each caller can return it directly.
    const auto fail = [&result, &program](const QString &message) {
        result.action = Error;
        result.text = QStringLiteral("%1: %2\n%3")
                          .arg(program, message,
                               QCoreApplication::translate("CommandLine",
                                                           "Try '%1 --help' for more information.")
                                   .arg(program));
        return result;
    };

    // Unknown options, and options that need a value but lack one, end here with the parser's own
    // message.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        result.action = Help;
        // The parser names the program from the application object, which does not exist
        // yet when help is printed: it would say "<executable_name>".
        const QString shown =
            QCoreApplication::instance() && !QCoreApplication::arguments().isEmpty()
                ? QCoreApplication::arguments().constFirst()
                : QStringLiteral("<executable_name>");
        // The name actually typed (the file name of the first argument) replaces the placeholder;
        // with no arguments the lowercase application name is used.
        const QString name = QFileInfo(arguments.value(0)).fileName();
        result.text = parser.helpText();
        // Only the first occurrence is replaced.
        const int at = result.text.indexOf(shown);
        if (at >= 0)
            result.text.replace(at, shown.size(), name.isEmpty() ? program : name);
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Version;
        result.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion());
        return result;
    }
    // The old switches, in their old order of precedence.
    if (parser.isSet(release)) {
        result.action = Release;
        return result;
    }
    if (parser.isSet(exit)) {
        result.action = Exit;
        return result;
    }

    const QStringList positional = parser.positionalArguments();
    // Counts how many of --upload, --save and --clipboard are set, by their first names; capture
    // refuses more than one below.
    const QStringList targets = {upload.names().first(), save.names().first(),
                                 clipboard.names().first()};
    int targetCount = 0;
    for (const QString &target : targets)
        targetCount += parser.isSet(target) ? 1 : 0;
    // Any of these without the capture command is an error, both with no command and with open.
    const bool captureOptions = targetCount > 0 || parser.isSet(delay) || parser.isSet(noCursor);

    if (positional.isEmpty()) {
        if (captureOptions)
            return fail(QCoreApplication::translate("CommandLine",
                                                    "these options belong to the capture command"));
        result.action = parser.isSet(exec) ? Exec : Start;
        return result;
    }
    // A command given with -exec is refused rather than silently dropped.
    if (parser.isSet(exec))
        return fail(QCoreApplication::translate("CommandLine", "-exec takes no command"));

    const QString command = positional.first();
    // Relative paths resolve against the caller's folder: workingDir /home/u with shots/../a.png
    // gives /home/u/a.png after cleanPath.
    const QDir base(workingDir);
    if (command == QLatin1String("capture")) {
        const QStringList modes = {QStringLiteral("full"), QStringLiteral("window"),
                                   QStringLiteral("region")};
        // Exactly one known mode must follow capture, so "capture full extra" and "capture screen"
        // both fail.
        if (positional.size() != 2 || !modes.contains(positional.at(1)))
            return fail(QCoreApplication::translate(
                "CommandLine", "capture needs one mode: full, window or region"));
        if (targetCount > 1)
            return fail(QCoreApplication::translate(
                "CommandLine", "choose one of --upload, --save and --clipboard"));
        double seconds = 0;
        if (parser.isSet(delay)) {
            bool ok = false;
            // Text that fails to convert, negative values and values over MaxDelay are refused;
            // "1.5" passes, while "-1" and "4000" fail.
            seconds = parser.value(delay).toDouble(&ok);
            if (!ok || seconds < 0 || seconds > MaxDelay)
                return fail(QCoreApplication::translate(
                                "CommandLine", "--delay needs a number of seconds from 0 to %1")
                                .arg(MaxDelay));
        }
        // Upload is the default, with or without --upload; at most one target can be set here,
        // because more were refused above.
        QString target = QStringLiteral("upload");
        if (parser.isSet(save)) {
            target = QStringLiteral("save");
            // An empty value, as in --save=, is refused.
            if (parser.value(save).isEmpty())
                return fail(QCoreApplication::translate("CommandLine", "--save needs a path"));
            result.request.insert(QStringLiteral("path"),
                                  QDir::cleanPath(base.absoluteFilePath(parser.value(save))));
        } else if (parser.isSet(clipboard)) {
            target = QStringLiteral("clipboard");
        }
        result.request.insert(QStringLiteral("command"), command);
        result.request.insert(QStringLiteral("mode"), positional.at(1));
        // Stored even when 0, so timeout and the runner can read it in every case.
        result.request.insert(QStringLiteral("delay"), seconds);
        // True unless --no-cursor was given.
        result.request.insert(QStringLiteral("cursor"), !parser.isSet(noCursor));
        result.request.insert(QStringLiteral("target"), target);
    } else if (command == QLatin1String("open")) {
        if (positional.size() < 2)
            return fail(QCoreApplication::translate("CommandLine", "open needs at least one file"));
        if (captureOptions)
            return fail(QCoreApplication::translate("CommandLine",
                                                    "these options belong to the capture command"));
        QJsonArray files;
        // Each file after "open" is made absolute; whether it exists is not checked here.
        for (const QString &file : positional.mid(1))
            files.append(QDir::cleanPath(base.absoluteFilePath(file)));
        result.request.insert(QStringLiteral("command"), command);
        result.request.insert(QStringLiteral("files"), files);
    } else {
        return fail(
            QCoreApplication::translate("CommandLine", "unknown command '%1'").arg(command));
    }
    // Reached only after the capture or open branch has filled the request.
    result.action = Request;
    return result;
}

int CommandLine::timeout() const
{
    // A missing delay, as in open requests, reads as 0 and leaves 300000 ms; a delay of 2.5 s
    // gives 300000 + 2500 = 302500 ms.
    return WorkTimeout + int(request.value(QStringLiteral("delay")).toDouble() * 1000);
}
