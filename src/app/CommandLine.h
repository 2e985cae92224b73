#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the arguments of one start ask for. Commands ("capture", "open") become a request
// that the running instance carries out; the old single-dash switches keep their meaning.
class CommandLine
{
public:
    enum Action
    {
        Start,   // no command: hand over to a running instance, else become it
        Help,    // print text and end with 0
        Version, // print text and end with 0
        Error,   // print text on standard error and end with 2
        Release, // "-release": write the update manifest
        Exit,    // "-exit": tell the running instance to quit
        Exec,    // "-exec": start a full instance regardless
        Request  // a command for the running instance
    };

    // Exit status of a start whose arguments could not be understood.
    static constexpr int UsageError = 2;

    // The arguments including the program path, as QCoreApplication::arguments() has them.
    // Relative paths are made absolute against workingDir, since the instance that does
    // the work runs elsewhere.
    static CommandLine parse(const QStringList &arguments, const QString &workingDir);

    Action action = Start;
    // Help or version text, or the one-line error.
    QString text;
    // For Request: "command" ("capture" or "open"); for capture "mode" (full, window,
    // region), "delay" (seconds), "cursor" (bool), "target" (upload, save, clipboard),
    // "path" (absolute); for open "files" (absolute paths).
    QJsonObject request;
    // How long the caller waits for the result of the request, in ms.
    int timeout() const;
};
