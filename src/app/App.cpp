#include "app/App.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/MetaTypes.h"
#include "app/Version.h"
#include "util/Json.h"

#include <BuildConfig.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QSettings>
#include <QVariantMap>

namespace {
constexpr int MessageTimeout = 5000;
const QString Separator = QStringLiteral(", ");
} // namespace

App::App(int &argc, char **argv) : SingleApplication(argc, argv)
{
    setIdentity();
    setQuitOnLastWindowClosed(false);
    registerMetaTypes();

    connect(this, &SingleApplication::messageReceived, this, &App::handleMessage);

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

bool App::handleArguments(const QStringList &arguments)
{
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return sendMessage(QString(), MessageTimeout);
    if (args.contains(QStringLiteral("-release")))
        return writeRelease();
    const QString message = args.join(Separator);
    if (args.contains(QStringLiteral("-exit"))) {
        sendMessage(message, MessageTimeout);
        return true;
    }
    if (args.contains(QStringLiteral("-exec")))
        return false;
    return sendMessage(message, MessageTimeout);
}

bool App::isExitMessage(const QString &message)
{
    return message.split(Separator).contains(QStringLiteral("-exit"));
}

void App::handleMessage(const QString &message)
{
    if (isExitMessage(message))
        exit(0);
}

bool App::installUpdate()
{
    QSettings settings(AppPaths::settingsFile(), QSettings::IniFormat);
    if (!settings.value(QStringLiteral("Update/Ready"), false).toBool())
        return false;
    // Cleared before anything else, so a broken installer is tried only once.
    settings.setValue(QStringLiteral("Update/Ready"), false);
    settings.sync();

    const Version pending(settings.value(QStringLiteral("Update/Version"), QString()).toString());
    if (pending.versionKey() == 0 || pending.versionKey() < Version::current().versionKey())
        return false;
    const QString installer = AppPaths::installerPath(pending);
    QFile file(installer);
    if (!file.exists())
        return false;
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    QProcess::startDetached(installer, {QStringLiteral("-update")}, AppPaths::dataDir());
    return true;
}

bool App::writeRelease()
{
    const Version version = Version::current();
    QFile exe(AppPaths::dataDir() + QLatin1Char('/') + AppPaths::installerName(version));
    if (!exe.open(QIODevice::ReadOnly))
        return true;
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(&exe);

    QVariantMap release;
    release.insert(QStringLiteral("version"), version.toString());
    release.insert(QStringLiteral("url"),
                   QStringLiteral("%1/%2/%3")
                       .arg(QString::fromUtf8(BuildConfig::updateUrl), version.toString(),
                            AppPaths::installerName(version)));
    release.insert(QStringLiteral("size"), qint64(exe.size()));
    release.insert(QStringLiteral("hash"), QString::fromLatin1(sha1.result().toHex()));

    QFile out(AppPaths::dataDir() + QStringLiteral("/release.json"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(Json::generate(release, true));
    return true;
}

void App::startCore()
{
    core = new AppCore(this);
}

void App::stopCore()
{
    if (!core)
        return;
    core->stopServiceThread();
    delete core;
    core = nullptr;
}
