/*
 * Uploads the found reports together with the program folder in one multipart POST, then deletes
 * the reports on success or keeps them on failure. finish() is the single exit: it records the
 * network error code, emits finished(), and either ends the event loop with that code (the
 * "-report" process) or deletes the object.
 */
#include "maintenance/CrashUpload.h"

#include "app/AppPaths.h"
#include "app/Settings.h"

#include <BuildConfig.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {
const QString ServerKey = QStringLiteral("Servers/Crash");
// A server that stops answering must not keep the reporter alive for ever.
constexpr int TransferTimeout = 120000;

QByteArray disposition(const QByteArray &name, const QString &fileName = QString())
{
    // A null fileName adds no filename parameter; an empty but non-null one still adds
    // filename="".
    QByteArray value = "form-data; name=\"" + name + '"';
    if (!fileName.isNull())
        value += "; filename=\"" + fileName.toUtf8() + '"';
    return value;
}

// Reports hold a backtrace and the program's folder: they travel only over TLS, or in
// plain text to this machine.
bool acceptable(const QUrl &url)
{
    // A URL without a host is refused, even over https.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") &&
           (host.isLoopback() || url.host() == QLatin1String("localhost"));
}
} // namespace

CrashUpload::CrashUpload(const QFileInfoList &files, const QUrl &endpoint, Mode mode,
                         QObject *parent)
    : QObject(parent), files(files), endpoint(endpoint), mode(mode),
      nam(new QNetworkAccessManager(this))
{
    connect(nam, &QNetworkAccessManager::finished, this, &CrashUpload::onFinished);
    // Deferred so the caller can connect to finished() before any result, even an immediate
    // refusal.
    QTimer::singleShot(0, this, &CrashUpload::start);
}

QFileInfoList CrashUpload::findReports(const QString &dir)
{
    return QDir(dir).entryInfoList({QStringLiteral("*.dmp")}, QDir::Files, QDir::Unsorted);
}

void CrashUpload::registerDefaults(ISettings *settings)
{
    settings->setDefault(ServerKey, QString::fromUtf8(BuildConfig::crashUrl));
}

QUrl CrashUpload::configuredEndpoint()
{
    Settings settings(AppPaths::settingsFile());
    // Defaults are registered first, so an unset key yields the build's crash URL.
    registerDefaults(&settings);
    return QUrl(settings.value(ServerKey).toString());
}

void CrashUpload::start()
{
    if (!acceptable(endpoint)) {
        // A refused endpoint sends nothing and keeps the reports; in ExitWhenDone mode the process
        // ends with this code.
        finish(QNetworkReply::ProtocolUnknownError);
        return;
    }
    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QFileInfo &info : std::as_const(files)) {
        // Each file is a child of body and is streamed from disk during the post; one that cannot
        // be opened is left out of the upload.
        auto *file = new QFile(info.absoluteFilePath(), body);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            continue;
        }
        QHttpPart part;
        part.setRawHeader("Content-Disposition", disposition("minidump", info.fileName()));
        part.setBodyDevice(file);
        body->append(part);
    }
    QHttpPart path;
    path.setRawHeader("Content-Disposition", disposition("path"));
    path.setBody(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toUtf8());
    body->append(path);

    QNetworkRequest request(endpoint);
    // 120000 ms is two minutes without traffic before the transfer is abandoned.
    request.setTransferTimeout(TransferTimeout);
    QNetworkReply *reply = nam->post(request, body);
    // The body must outlive the transfer, so it is handed to the reply, which onFinished() frees.
    body->setParent(reply);
}

void CrashUpload::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    finish(reply->error());
}

void CrashUpload::finish(int result)
{
    code = result;
    // Deleted only once the server has them; a failure keeps them for the next start.
    if (code == QNetworkReply::NoError) {
        for (const QFileInfo &info : std::as_const(files))
            QFile::remove(info.absoluteFilePath());
    }
    emit finished(code);
    if (mode == ExitWhenDone)
        QCoreApplication::exit(code);
    else
        deleteLater();
}
