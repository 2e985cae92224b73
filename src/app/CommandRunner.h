#pragma once

#include "app/ChatId.h"
#include "app/UploadItem.h"
#include "pipeline/UploadResult.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

class AppCore;

// Carries out the commands that other starts hand to the running instance ("capture",
// "open") and reports each outcome once: {"ok": bool, "output": text for standard
// output, "error": one line per failure}. Captures of a command skip the editor.
class CommandRunner : public QObject
{
    Q_OBJECT
public:
    explicit CommandRunner(AppCore *core);
    ~CommandRunner() override;

    void run(quint64 id, const QJsonObject &request);
    // Takes a captured item that a command waits for; false when none waits.
    bool claim(const UploadItemPtr &item);

Q_SIGNALS:
    void done(quint64 id, QJsonObject outcome);

public Q_SLOTS:
    void onCaptureCancelled();
    // The system refused the capture; message says why in its words.
    void onCaptureFailed(const QString &message);
    // A final upload result (after any retry); provider: the name of the host it came
    // from, empty when the item never left.
    void onUploadFinished(const UploadResult &result, const QString &provider);

private:
    struct Job
    {
        QJsonObject request;
        QList<ChatId> uploads;
        QStringList links;
        QStringList errors;
    };

    void startCapture(quint64 id);
    // Ends the command with an error that is also shown in a balloon.
    void fail(quint64 id, const QString &error);
    void finish(quint64 id, const QString &output, const QString &error);
    void finishIfDone(quint64 id);
    void restoreCursor();

    AppCore *core;
    QMap<quint64, Job> jobs;
    // The command whose capture is under way; 0 when none.
    quint64 capturing = 0;
    bool savedCursor = true;
};
