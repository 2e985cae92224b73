/*
 * Implements the application object and the routing of each start of the program. handleArguments
 * parses the command line and then does one of these: prints help, version or usage errors; writes
 * the release manifest; forwards a JSON command to the running instance through
 * SingleApplication's request channel; or sends the joined arguments as a message. In the running
 * instance, messages reach handleMessage and requests reach onRequest. onRequest passes a request
 * to the core's CommandRunner, whose done signal, connected in startCore, answers the same request
 * id. Requests that arrive while no core exists get a "not ready" outcome straight away.
 */
#include "app/App.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/CommandLine.h"
#include "app/CommandRunner.h"
#include "app/MetaTypes.h"
#include "app/Version.h"
#include "maintenance/ReleaseSignature.h"
#include "util/Json.h"

#include <BuildConfig.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>
#include <QVariantMap>

#include <cstdio>

namespace {
// How long sendMessage waits for a running instance to take a plain message.
constexpr int MessageTimeout = 5000;
// How long a command waits to reach a running program, and one it has just started.
constexpr int RequestConnectTimeout = 1000;
constexpr int StartTimeout = 20000;
// Arguments are joined with this string into a message and split on it again in isExitMessage, so
// both ends must use the same separator.
const QString Separator = QStringLiteral(", ");
} // namespace

App::App(int &argc, char **argv) : SingleApplication(argc, argv)
{
    setIdentity();
    // The tray program keeps running while no window is open.
    setQuitOnLastWindowClosed(false);
    registerMetaTypes();

    // Messages carry plain argument lists. Requests carry JSON commands with an id, and each one
    // must be answered.
    connect(this, &SingleApplication::messageReceived, this, &App::handleMessage);
    connect(this, &SingleApplication::requestReceived, this, &App::onRequest);

    // The style sheet is optional: if the resource cannot be opened, the default style stays.
    QFile style(QStringLiteral(":/style.css"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/PT_Sans-Web-Regular.ttf"));
}

void App::setIdentity()
{
    setApplicationName(QStringLiteral("Vistrelle"));
    setApplicationVersion(Version::current().toString());
    setOrganizationName(QStringLiteral("Vistrelle"));
    setOrganizationDomain(QStringLiteral("vistrelle.app"));
}

App::~App()
{
    stopCore();
}

bool App::handleArguments(const QStringList &arguments, int *status)
{
    *status = 0;
    // The parse is given this process's current directory, which the running instance does not
    // share.
    const CommandLine line = CommandLine::parse(arguments, QDir::currentPath());
    // The program path is dropped: "prog -exit" becomes the message "-exit".
    const QString message = arguments.mid(1).join(Separator);
    if (answerAlone(line, status))
        return true;
    switch (line.action) {
    case CommandLine::Help:
    case CommandLine::Version:
    case CommandLine::Error:
        return true;
    case CommandLine::Release:
        // A release tool run: what went wrong is on standard error, and no message is sent.
        *status = writeRelease() ? 0 : 1;
        return true;
    // The process ends after sending, whether or not a running instance took the message.
    case CommandLine::Exit:
        sendMessage(message, MessageTimeout);
        return true;
    case CommandLine::Exec:
        // False tells the caller that this process has not finished and must carry on itself.
        return false;
    case CommandLine::Request:
        *status = forward(line);
        return true;
    case CommandLine::Start:
        break;
    }
    // For Start, the result is true when a running instance took the message. The caller then
    // ends; when none answered, the caller goes on as the first instance.
    return sendMessage(message, MessageTimeout);
}

bool App::answerAlone(const CommandLine &line, int *status)
{
    *status = 0;
    switch (line.action) {
    case CommandLine::Help:
    case CommandLine::Version:
        QTextStream(stdout) << line.text;
        return true;
    case CommandLine::Error:
        QTextStream(stderr) << line.text << Qt::endl;
        *status = CommandLine::UsageError;
        return true;
    default:
        return false;
    }
}

int App::forward(const CommandLine &line)
{
    // The lower-cased application name prefixes every error line printed here.
    const QString program = applicationName().toLower();
    const QByteArray payload = QJsonDocument(line.request).toJson(QJsonDocument::Compact);
    QByteArray reply;
    // The first attempt waits only RequestConnectTimeout to connect; line.timeout() bounds the
    // wait for the answer.
    Delivery delivery = request(payload, RequestConnectTimeout, line.timeout(), &reply);
    if (delivery == Delivery::Unreachable) {
        // Nothing runs yet: start the tray program on its own, detached from this
        // process's output so that a caller reading it is not held open, then ask it.
        QProcess tray;
        // The same executable started without arguments comes up as the tray instance.
        tray.setProgram(applicationFilePath());
        tray.setStandardOutputFile(QProcess::nullDevice());
        tray.setStandardErrorFile(QProcess::nullDevice());
        tray.setStandardInputFile(QProcess::nullDevice());
        if (!tray.startDetached()) {
            QTextStream(stderr) << tr("%1: cannot start the program").arg(program) << Qt::endl;
            return 1;
        }
        // The second attempt allows StartTimeout for the new instance to start listening.
        delivery = request(payload, StartTimeout, line.timeout(), &reply);
    }
    // Any delivery other than Answered, including a second Unreachable, is reported as no answer.
    if (delivery != Delivery::Answered) {
        QTextStream(stderr) << tr("%1: the running program did not answer").arg(program)
                            << Qt::endl;
        return 1;
    }
    // A reply that is not a JSON object gives an empty object. Its ok is then false and its error
    // empty, so the generic failure text is printed.
    const QJsonObject outcome = QJsonDocument::fromJson(reply).object();
    const QString output = outcome.value(QStringLiteral("output")).toString();
    if (!output.isEmpty())
        QTextStream(stdout) << output << Qt::endl;
    if (outcome.value(QStringLiteral("ok")).toBool())
        return 0;
    QString error = outcome.value(QStringLiteral("error")).toString();
    if (error.isEmpty())
        error = tr("the command failed");
    QTextStream err(stderr);
    // Each line of a multi-line error gets its own prefix, for example "name: first" and "name:
    // second".
    for (const QString &line : error.split(QLatin1Char('\n')))
        err << program << ": " << line << Qt::endl;
    return 1;
}

void App::onRequest(quint64 id, const QByteArray &request)
{
    // Malformed or non-object JSON gives an empty object, which is refused just like a request
    // that arrives before the core.
    const QJsonObject command = QJsonDocument::fromJson(request).object();
    if (!core || command.isEmpty()) {
        QJsonObject outcome;
        outcome.insert(QStringLiteral("ok"), false);
        outcome.insert(QStringLiteral("error"), tr("the program is not ready"));
        answer(id, QJsonDocument(outcome).toJson(QJsonDocument::Compact));
        return;
    }
    // The answer comes later, through CommandRunner::done, with the same id.
    core->commands()->run(id, command);
}

bool App::isExitMessage(const QString &message)
{
    // Matches whole arguments only: "a, -exit" asks to quit, "-exitnow" does not.
    return message.split(Separator).contains(QStringLiteral("-exit"));
}

void App::handleMessage(const QString &message)
{
    if (isExitMessage(message))
        exit(0);
}

bool App::installUpdate()
{
    // Packaged builds never install an update themselves.
    if (BuildConfig::packaged)
        return false;
    QSettings settings(AppPaths::settingsFile(), QSettings::IniFormat);
    if (!settings.value(QStringLiteral("Update/Ready"), false).toBool())
        return false;
    // Cleared before anything else, so a broken installer is tried only once.
    settings.setValue(QStringLiteral("Update/Ready"), false);
    settings.sync();

    // The downloaded version is stored with the ready flag; an absent value gives an empty
    // version.
    const Version pending(settings.value(QStringLiteral("Update/Version"), QString()).toString());
    // A key of 0 is refused, as is a version older than the running one; the same version still
    // passes.
    if (pending.versionKey() == 0 || pending.versionKey() < Version::current().versionKey())
        return false;
    const QString installer = AppPaths::installerPath(pending);
    QFile file(installer);
    if (!file.exists())
        return false;
    // Owner execute permission is added so that the file can be started.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // The result of the start is not checked; true is returned once the start has been attempted.
    QProcess::startDetached(installer, {QStringLiteral("-update")}, AppPaths::dataDir());
    return true;
}

bool App::writeRelease()
{
    // The private key stays with the release manager: a file named by the environment,
    // never part of the build.
    QByteArray seed;
    const QString keyFile = qEnvironmentVariable("VISTRELLE_RELEASE_KEY");
    // If the variable is unset, the manifest is written unsigned. If it is set but its file is
    // unreadable or malformed, nothing is written.
    if (!keyFile.isEmpty()) {
        QFile file(keyFile);
        if (file.open(QIODevice::ReadOnly))
            seed = ReleaseSignature::keyFromHex(file.readAll());
        if (seed.isEmpty()) {
            std::fputs("vistrelle: VISTRELLE_RELEASE_KEY does not name a file holding a key of "
                       "64 hexadecimal digits; release.json was not written\n",
                       stderr);
            return false;
        }
    }

    const Version version = Version::current();
    // The installer is expected in the data directory under the running version's installer name.
    QFile exe(AppPaths::dataDir() + QLatin1Char('/') + AppPaths::installerName(version));
    if (!exe.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vistrelle: %s cannot be read; release.json was not written\n",
                     qPrintable(QDir::toNativeSeparators(exe.fileName())));
        return false;
    }
    const QByteArray installer = exe.readAll();
    // The download address is updateUrl/version/installer name.
    const QString url = QStringLiteral("%1/%2/%3")
                            .arg(QString::fromUtf8(BuildConfig::updateUrl), version.toString(),
                                 AppPaths::installerName(version));
    // The same hex digest goes into the manifest and into the signed message, so the two always
    // agree.
    const QByteArray sha256 = ReleaseSignature::sha256(installer).toHex();

    QVariantMap release;
    release.insert(QStringLiteral("version"), version.toString());
    release.insert(QStringLiteral("url"), url);
    release.insert(QStringLiteral("size"), qint64(installer.size()));
    // The manifest carries a SHA-1 digest in "hash" next to the SHA-256 one.
    release.insert(
        QStringLiteral("hash"),
        QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha1).toHex()));
    release.insert(QStringLiteral("sha256"), QString::fromLatin1(sha256));
    if (seed.isEmpty()) {
        std::fputs("vistrelle: VISTRELLE_RELEASE_KEY is not set; release.json is unsigned and "
                   "no installed program will accept it\n",
                   stderr);
    } else {
        // The signature covers the version, address, size and SHA-256 together, so changing any
        // one of them invalidates it.
        const QByteArray message =
            ReleaseSignature::message(version.toString(), url, installer.size(), sha256);
        release.insert(QStringLiteral("signature"),
                       QString::fromLatin1(ReleaseSignature::sign(seed, message).toBase64()));
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier release.json in place.
    QSaveFile out(AppPaths::dataDir() + QStringLiteral("/release.json"));
    if (out.open(QIODevice::WriteOnly) && out.write(Json::generate(release, true)) >= 0 &&
        out.commit())
        return true;
    std::fprintf(stderr, "vistrelle: %s: %s\n",
                 qPrintable(QDir::toNativeSeparators(out.fileName())),
                 qPrintable(out.errorString()));
    return false;
}

void App::startCore()
{
    // The core is parented to the application, so it goes with it even if stopCore is never
    // called.
    core = new AppCore(this);
    // Each outcome is sent back as compact JSON to the request it belongs to.
    connect(core->commands(), &CommandRunner::done, this, [this](quint64 id, QJsonObject outcome) {
        answer(id, QJsonDocument(outcome).toJson(QJsonDocument::Compact));
    });
}

void App::stopCore()
{
    if (!core)
        return;
    // The service thread is stopped and joined before the core is deleted, so nothing still runs
    // in it while the core's objects are destroyed.
    core->stopServiceThread();
    delete core;
    // Reset so that onRequest and currentCore see no core; a second call does nothing.
    core = nullptr;
}
