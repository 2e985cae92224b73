/*
 * Runs the update cycle as a small state machine: 0 idle, 1 reading the manifest, 2 downloading
 * the installer. check() fetches the manifest through startDownload() and onReadyRead(), and
 * onFinished() hands it to readManifest(), which verifies its Ed25519 signature and schedules
 * download() when it names a newer version. The installer then streams through the same slots into
 * file while SHA-1 and SHA-256 run over it, and completeDownload() keeps it only if its size and
 * both digests match. Every outcome passes through finish(), which returns to idle, records
 * Update/Ready and emits done().
 */
#include "maintenance/AutoUpdate.h"

#include "app/AppPaths.h"
#include "app/ISettings.h"
#include "maintenance/ReleaseSignature.h"
#include "util/Json.h"
#include "util/UserAgent.h"

#include <BuildConfig.h>

#include <QBasicTimer>
#include <QDateTime>
#include <QDir>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QTimerEvent>

#include <nettle/sha2.h>

namespace {
// One hour and twelve hours in milliseconds: the timer ticks hourly, and a tick checks only when
// the last good manifest is more than twelve hours old.
constexpr int HourlyMs = 3600000;
constexpr qint64 CheckIntervalMs = 43200000;
// A manifest is a few hundred bytes; a server that sends more is not a release server.
constexpr qint64 MaxManifestSize = 1 << 20;
const QString EnabledKey = QStringLiteral("Update/Enabled");
const QString UrlKey = QStringLiteral("Update/Url");
const QString ReadyKey = QStringLiteral("Update/Ready");
const QString VersionKey = QStringLiteral("Update/Version");

// The sha256 text goes into the signed message exactly as written, so only lower case is accepted
// and each digest has a single spelling; the SHA-1 text may use either case.
bool isHex(const QString &text, int digits, bool lowerOnly)
{
    static const QRegularExpression any(QStringLiteral("^[0-9a-fA-F]*$"));
    static const QRegularExpression lower(QStringLiteral("^[0-9a-f]*$"));
    return text.size() == digits && (lowerOnly ? lower : any).match(text).hasMatch();
}

bool isLoopback(const QUrl &url)
{
    return QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
}
} // namespace

AutoUpdate::AutoUpdate(ISettings *settings, QObject *parent, const QByteArray &releaseKey)
    : QObject(parent), settings(settings), sha256(std::make_unique<sha256_ctx>()), key(releaseKey)
{
    settings->setDefault(EnabledKey, true);
    settings->setDefault(
        UrlKey, QUrl(QString::fromUtf8(BuildConfig::updateUrl) + QStringLiteral("/release.json")));
    nam = new QNetworkAccessManager(this);
    hash = new QCryptographicHash(QCryptographicHash::Sha1);
    timer = new QBasicTimer;
    timer->start(HourlyMs, this);
    // The installer of the running version has done its work.
    QFile::remove(AppPaths::installerPath(Version::current()));
    // Deferred to the next event-loop turn, so the owner can connect to done() before the first
    // result arrives.
    QTimer::singleShot(0, this, &AutoUpdate::check);
}

AutoUpdate::~AutoUpdate()
{
    timer->stop();
    delete timer;
    delete hash;
    // The settings may be gone already (they are the core's older child): a reply that
    // ends now must not report.
    if (reply)
        reply->disconnect(this);
}

QByteArray AutoUpdate::builtInKey()
{
    // With an empty key verify() refuses every manifest, so every check ends in ManifestFailed.
    return ReleaseSignature::keyFromHex(QByteArray(BuildConfig::releasePublicKey));
}

int AutoUpdate::hourlyTimerId() const
{
    return timer->timerId();
}

void AutoUpdate::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer->timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // qAbs also lets a clock set back past lastCheck trigger a check. lastCheck moves only when a
    // manifest verifies, so after failures every hourly tick tries again.
    if (qAbs(QDateTime::currentMSecsSinceEpoch() - lastCheck) > CheckIntervalMs)
        check();
}

void AutoUpdate::check()
{
    if (state != 0 || !settings->value(EnabledKey).toBool())
        return;
    state = 1;
    buffer.clear();
    received = 0;
    // The time defeats caches between here and the server: every check reads a fresh copy.
    const QString address = settings->value(UrlKey).toString() + QLatin1Char('?') +
                            QString::number(QDateTime::currentSecsSinceEpoch());
    // release.url holds whatever startDownload() fetches next: the manifest now, the installer
    // once readManifest() replaces it. manifestUrl keeps the manifest's address for the plain-http
    // rule in readManifest().
    release = Release();
    release.url = QUrl(address);
    manifestUrl = release.url;
    if (!release.url.isValid() || release.url.scheme().isEmpty()) {
        finish(ManifestFailed);
        return;
    }
    QTimer::singleShot(0, this, &AutoUpdate::startDownload);
}

void AutoUpdate::startDownload()
{
    // Serves both transfers: the request goes to release.url, and onReadyRead() uses the state to
    // tell whether the bytes are manifest or installer.
    QNetworkRequest request(release.url);
    request.setRawHeader("Referer", release.url.toEncoded());
    request.setRawHeader("User-Agent", userAgent());
    reply = nam->get(request);
    connect(reply, &QNetworkReply::finished, this, &AutoUpdate::onFinished);
    connect(reply, &QNetworkReply::readyRead, this, &AutoUpdate::onReadyRead);
}

void AutoUpdate::onReadyRead()
{
    if (!reply)
        return;
    const QByteArray data = reply->readAll();
    received += data.size();
    // Example: with an announced size of 5000000 bytes, a chunk that brings received to 5000001
    // aborts the transfer before that chunk is hashed or written; the abort then reaches
    // onFinished() as an error.
    const qint64 limit = state == 2 ? release.size : MaxManifestSize;
    if (received > limit) {
        // More than announced: a hostile or broken server must not fill the disk.
        reply->abort();
        return;
    }
    if (state == 2) {
        hash->addData(data);
        sha256_update(sha256.get(), size_t(data.size()),
                      reinterpret_cast<const uint8_t *>(data.constData()));
        file.write(data);
    } else {
        buffer.append(data);
    }
}

void AutoUpdate::onFinished()
{
    QNetworkReply *finished = qobject_cast<QNetworkReply *>(sender());
    if (!finished)
        return;
    // Every reply that finishes is freed, but one that is no longer the current reply changes
    // nothing.
    finished->deleteLater();
    if (finished != reply)
        return;
    reply = nullptr;
    if (finished->error() != QNetworkReply::NoError) {
        finish(state == 1 ? ManifestFailed : DownloadFailed);
        return;
    }
    if (state == 1)
        readManifest();
    else
        completeDownload();
}

void AutoUpdate::readManifest()
{
    const QVariantMap manifest = Json::parse(buffer).toMap();
    buffer.clear();
    // toMap() gives an empty map for any value that is not a map, so anything other than a
    // non-empty object ends here.
    if (manifest.isEmpty()) {
        finish(ManifestFailed);
        return;
    }
    const QString versionText = manifest.value(QStringLiteral("version")).toString();
    const QString urlText = manifest.value(QStringLiteral("url")).toString();
    const QString hashText = manifest.value(QStringLiteral("hash")).toString();
    const QString sha256Text = manifest.value(QStringLiteral("sha256")).toString();
    release.version = Version(versionText);
    release.url = QUrl(urlText);
    release.size = manifest.value(QStringLiteral("size")).toLongLong();
    // Malformed digest text becomes an empty array, which the 20- and 32-byte size checks below
    // reject.
    release.hash =
        isHex(hashText, 40, false) ? QByteArray::fromHex(hashText.toLatin1()) : QByteArray();
    release.sha256 =
        isHex(sha256Text, 64, true) ? QByteArray::fromHex(sha256Text.toLatin1()) : QByteArray();
    const QByteArray signature =
        QByteArray::fromBase64(manifest.value(QStringLiteral("signature")).toString().toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors);

    // The installer comes over TLS; plain http only from the loopback host that served
    // the manifest (tests).
    const bool trustedPlace = release.url.scheme() == QLatin1String("https") ||
                              (release.url.scheme() == QLatin1String("http") &&
                               manifestUrl.scheme() == QLatin1String("http") &&
                               isLoopback(release.url) && release.url.host() == manifestUrl.host());
    // The signature covers the version, the URL text as received, the size and the sha256 text; a
    // change to any of them makes verify() fail.
    if (release.size <= 0 || release.version.versionKey() == 0 || urlText.isEmpty() ||
        !release.url.isValid() || !trustedPlace || release.hash.size() != 20 ||
        release.sha256.size() != 32 ||
        !ReleaseSignature::verify(
            key,
            ReleaseSignature::message(versionText, urlText, release.size, sha256Text.toLatin1()),
            signature)) {
        finish(ManifestFailed);
        return;
    }
    // Only a verified manifest counts as a check, whether or not it names a newer version.
    lastCheck = QDateTime::currentMSecsSinceEpoch();
    if (Version::current().versionKey() >= release.version.versionKey()) {
        finish(Current);
        return;
    }
    // finish() returns the state to 0 first, so the download() scheduled here passes its guard; it
    // runs after the handlers of done(Found).
    finish(Found);
    QTimer::singleShot(0, this, &AutoUpdate::download);
}

void AutoUpdate::download()
{
    if (state != 0 || release.version.versionKey() == 0)
        return;
    state = 2;
    hash->reset();
    sha256_init(sha256.get());
    received = 0;
    QDir().mkpath(AppPaths::dataDir() + QStringLiteral("/update"));
    file.setFileName(AppPaths::installerPath(release.version));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        finish(DownloadFailed);
        return;
    }
    startDownload();
}

void AutoUpdate::completeDownload()
{
    file.close();
    QByteArray digest(SHA256_DIGEST_SIZE, '\0');
    sha256_digest(sha256.get(), SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t *>(digest.data()));
    if (received != release.size || hash->result() != release.hash || digest != release.sha256) {
        // Never left where it could be mistaken for a verified installer.
        file.remove();
        finish(DownloadFailed);
        return;
    }
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    settings->setValue(VersionKey, release.version.toString());
    finish(Ready);
}

void AutoUpdate::finish(int result)
{
    // Covers every failure during the download, including an abort from onReadyRead(): the partial
    // installer is closed and removed.
    if (state == 2 && result != Ready && file.isOpen()) {
        file.close();
        file.remove();
    }
    state = 0;
    received = 0;
    status = result;
    if (file.isOpen())
        file.close();
    // Any result other than Ready clears Update/Ready, including a later Current or ManifestFailed
    // check.
    settings->setValue(ReadyKey, result == Ready);
    emit done(result);
}
