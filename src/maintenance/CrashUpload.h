#pragma once

#include <QFileInfoList>
#include <QObject>
#include <QUrl>

class ISettings;
class QNetworkAccessManager;
class QNetworkReply;

// Sends crash reports to the crash collection server in one multipart request and deletes
// them once the server took them. Starts on the next event-loop turn.
class CrashUpload : public QObject
{
    Q_OBJECT
public:
    enum Mode
    {
        KeepRunning, // a normal start found reports: send them and go on
        ExitWhenDone // the "-report" process: end with the network error code
    };

    CrashUpload(const QFileInfoList &files, const QUrl &endpoint, Mode mode,
                QObject *parent = nullptr);

    // The plain "*.dmp" files of a folder.
    static QFileInfoList findReports(const QString &dir);
    // Registers the default of "Servers/Crash".
    static void registerDefaults(ISettings *settings);
    // "Servers/Crash" from the settings file (there is no core in the "-report" process).
    static QUrl configuredEndpoint();

    // The network error code of the finished upload; -1 until it has finished.
    int result() const { return code; }

Q_SIGNALS:
    void finished(int result);

public Q_SLOTS:
    void onFinished(QNetworkReply *reply);
    void start();

private:
    void finish(int result);

    QFileInfoList files;
    QUrl endpoint;
    Mode mode;
    int code = -1;
    QNetworkAccessManager *nam;
};
