#pragma once

#include "app/Version.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class ISettings;
class QBasicTimer;
class QNetworkAccessManager;
class QNetworkReply;
struct sha256_ctx;

// Keeps the program current: about every twelve hours it reads the signed release manifest
// and, when it names a newer version, downloads and verifies that version's installer into
// the "update" folder, where the next start (or the tray balloon) installs it.
class AutoUpdate : public QObject
{
    Q_OBJECT
public:
    enum Status
    {
        ManifestFailed = 1, // not fetched, unusable, or not signed by the release key
        Current = 2,
        Found = 3,          // its download starts at once
        DownloadFailed = 4, // not stored, not fetched, too big, or a hash differs
        Ready = 5
    };

    struct Release
    {
        qint64 size = 0;
        QByteArray hash;   // SHA-1, raw
        QByteArray sha256; // raw
        QUrl url;
        Version version;
    };

    // releaseKey: the Ed25519 public key manifests must be signed with; the build's own
    // unless a test hands in another.
    AutoUpdate(ISettings *settings, QObject *parent = nullptr,
               const QByteArray &releaseKey = builtInKey());
    ~AutoUpdate() override;

    // The key of the build setting VISTRELLE_RELEASE_PUBKEY; empty when the build has none.
    static QByteArray builtInKey();

    int lastStatus() const { return status; }
    // 0 idle, 1 fetching the manifest, 2 downloading the installer.
    int currentState() const { return state; }
    int hourlyTimerId() const;

Q_SIGNALS:
    void done(int status);

public Q_SLOTS:
    void check();
    void download();
    void onFinished();
    void onReadyRead();
    void startDownload();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void readManifest();
    void completeDownload();
    void finish(int result);

    int state = 0;
    ISettings *settings;
    QBasicTimer *timer;
    QByteArray buffer;
    QCryptographicHash *hash;
    std::unique_ptr<sha256_ctx> sha256;
    QFile file;
    qint64 lastCheck = 0;
    QNetworkAccessManager *nam;
    QPointer<QNetworkReply> reply;
    int status = 0;
    Release release;
    QByteArray key;
    QUrl manifestUrl;
    qint64 received = 0;
};
