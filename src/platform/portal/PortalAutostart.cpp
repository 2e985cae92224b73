/*
 * Asks the desktop's background portal to start the program with the session, or to stop doing so,
 * and records the answer in an INI file because the portal cannot be read back. add and remove
 * first run a blocking request through PortalRequest, and they change the record only when the
 * portal agrees, so program() reports what the portal last accepted. On a refusal, request stores
 * the reason in error, which errorString returns.
 */
#include "platform/portal/PortalAutostart.h"

#include "platform/portal/PortalRequest.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
// The desktop may ask the user first.
constexpr int AnswerTimeoutMs = 120000;
const QString Group = QStringLiteral("Autostart");

// Builds the entry's key inside the Autostart group, so the name "tray" is stored as
// "Autostart/tray" in the record file.
QString key(const QString &name)
{
    return Group + QLatin1Char('/') + name;
}
} // namespace

PortalAutostart::PortalAutostart(const QString &recordFile, const QDBusConnection &bus)
    : record(recordFile), bus(bus)
{}

QString PortalAutostart::program(const QString &name) const
{
    // Opens the record afresh on each call; a name that was never recorded gives an empty string.
    return QSettings(record, QSettings::IniFormat).value(key(name)).toString();
}

bool PortalAutostart::add(const QString &name, const QString &program)
{
    // The record is written only after the portal agrees, so a refusal leaves the previous entry
    // in place.
    if (!request(true, program))
        return false;
    QSettings settings(record, QSettings::IniFormat);
    settings.setValue(key(name), program);
    // Writes the file now rather than when settings goes out of scope; the result of the write is
    // not checked.
    settings.sync();
    return true;
}

void PortalAutostart::remove(const QString &name)
{
    // Removal asks with autostart false and no command line; if the portal refuses, the recorded
    // entry stays.
    if (!request(false, QString()))
        return;
    QSettings settings(record, QSettings::IniFormat);
    settings.remove(key(name));
}

bool PortalAutostart::request(bool autostart, const QString &program)
{
    // Cleared first, so a granted request leaves errorString empty.
    error.clear();
    const QString token = PortalRequest::newToken();
    QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("reason"),
         QCoreApplication::translate("PortalAutostart",
                                     "%1 starts with the session to take screenshots from the "
                                     "notification area.")
             .arg(QCoreApplication::applicationName())},
        {QStringLiteral("autostart"), autostart}};
    // The command line is sent only when enabling, as a one-element list, so the program is never
    // split into arguments.
    if (autostart)
        options.insert(QStringLiteral("commandline"), QStringList{program});
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalRequest::Service, PortalRequest::Path,
        QStringLiteral("org.freedesktop.portal.Background"), QStringLiteral("RequestBackground"));
    call << QString() << options;

    PortalRequest portal(bus);
    const PortalRequest::Response response = portal.run(call, token, AnswerTimeoutMs);
    // The desktop may let the program run but still not start it with the session.
    const bool granted = response == PortalRequest::Success &&
                         portal.results().value(QStringLiteral("autostart")).toBool() == autostart;
    if (granted)
        return true;
    // Unavailable reports the bus error. Failed, or a refused removal, reads as "could not
    // change". A refused enable reads as "did not allow", whether the portal was cancelled or it
    // answered with autostart false.
    if (response == PortalRequest::Unavailable)
        error = QCoreApplication::translate("PortalAutostart",
                                            "The desktop offers no background service (portal): %1")
                    .arg(portal.error());
    else if (response == PortalRequest::Failed || !autostart)
        error = QCoreApplication::translate("PortalAutostart",
                                            "The desktop could not change whether %1 starts with "
                                            "the system.")
                    .arg(QCoreApplication::applicationName());
    else
        error = QCoreApplication::translate(
                    "PortalAutostart", "The desktop did not allow %1 to start with the system.")
                    .arg(QCoreApplication::applicationName());
    return false;
}
