/*
 * Binds global hotkeys through the desktop's GlobalShortcuts portal. add and remove change the
 * entries map and call bindSoon, which queues a single bind for the next turn of the event loop.
 * bind creates a new portal session asynchronously, bindShortcuts sends every entry of that round
 * to it, and finishRound makes that session the one whose Activated signals run callbacks, closing
 * the previous session. Only one round runs at a time: changes made during a round set again, and
 * another round follows when it ends. Entries the portal refuses or leaves unbound are dropped,
 * and their refused callbacks are told why.
 */
#include "platform/portal/PortalHotkeys.h"

#include "platform/portal/PortalRequest.h"
#include "util/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDebug>
#include <QTimer>

namespace {
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// The desktop may show the user a dialog to confirm or change the keys.
constexpr int AnswerTimeoutMs = 300000;

// One shortcut as the portal exchanges it: an id and a property dictionary, marshalled as a D-Bus
// structure of a string and a dictionary.
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

// Said of a call that no portal answered.
QString unavailable(const PortalRequest *request)
{
    return PortalHotkeys::tr("The desktop offers no global shortcuts service (portal): %1")
        .arg(request->error());
}
} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace {
// These operators let QDBusArgument marshal and unmarshal PortalShortcut and lists of it once the
// types are registered.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}
} // namespace

PortalHotkeys::PortalHotkeys(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus(bus)
{
    // Needed before QVariant::fromValue(shortcuts) can be sent, and before qdbus_cast can read the
    // portal's results.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // The slot is found by its types' names, known only once registered.
    qRegisterMetaType<QDBusObjectPath>();
    // Listens to Activated from every session on the portal object; onActivated then filters by
    // the current session.
    if (!this->bus.connect(PortalRequest::Service, PortalRequest::Path, Interface,
                           QStringLiteral("Activated"), this,
                           SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap))))
        qCWarning(lcVistrelle) << "Desktop shortcuts cannot be heard:" << this->bus.lastError();
}

PortalHotkeys::~PortalHotkeys()
{
    // Closing the current session makes the desktop drop its keys. When no session is bound this
    // does nothing.
    close(session);
}

bool PortalHotkeys::isOffered(const QDBusConnection &bus)
{
    // A portal started on demand by the bus takes a moment.
    return PortalRequest::version(bus, Interface, 10000) > 0;
}

QString PortalHotkeys::trigger(QKeyCombination keys)
{
    // Names for keys that are not letters, digits or function keys. The static map is built once.
    static const QMap<int, QString> names{
        {Qt::Key_Print, QStringLiteral("Print")},
        {Qt::Key_Pause, QStringLiteral("Pause")},
        {Qt::Key_ScrollLock, QStringLiteral("Scroll_Lock")},
        {Qt::Key_SysReq, QStringLiteral("Sys_Req")},
        {Qt::Key_Escape, QStringLiteral("Escape")},
        {Qt::Key_Tab, QStringLiteral("Tab")},
        {Qt::Key_Backspace, QStringLiteral("BackSpace")},
        {Qt::Key_Return, QStringLiteral("Return")},
        {Qt::Key_Enter, QStringLiteral("KP_Enter")},
        {Qt::Key_Insert, QStringLiteral("Insert")},
        {Qt::Key_Delete, QStringLiteral("Delete")},
        {Qt::Key_Home, QStringLiteral("Home")},
        {Qt::Key_End, QStringLiteral("End")},
        {Qt::Key_Left, QStringLiteral("Left")},
        {Qt::Key_Up, QStringLiteral("Up")},
        {Qt::Key_Right, QStringLiteral("Right")},
        {Qt::Key_Down, QStringLiteral("Down")},
        {Qt::Key_PageUp, QStringLiteral("Page_Up")},
        {Qt::Key_PageDown, QStringLiteral("Page_Down")},
        {Qt::Key_Space, QStringLiteral("space")},
        {Qt::Key_Menu, QStringLiteral("Menu")},
        {Qt::Key_Minus, QStringLiteral("minus")},
        {Qt::Key_Equal, QStringLiteral("equal")},
        {Qt::Key_Comma, QStringLiteral("comma")},
        {Qt::Key_Period, QStringLiteral("period")},
        {Qt::Key_Slash, QStringLiteral("slash")},
        {Qt::Key_Backslash, QStringLiteral("backslash")},
        {Qt::Key_Semicolon, QStringLiteral("semicolon")},
        {Qt::Key_Apostrophe, QStringLiteral("apostrophe")},
        {Qt::Key_BracketLeft, QStringLiteral("bracketleft")},
        {Qt::Key_BracketRight, QStringLiteral("bracketright")},
        {Qt::Key_QuoteLeft, QStringLiteral("grave")},
    };
    const int key = keys.key();
    QString name = names.value(key);
    // Letters become lowercase, so Key_C gives "c". Function keys are numbered from 1, so Key_F5
    // gives "F5".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        name = QChar(u'a' + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        name = QChar(u'0' + (key - Qt::Key_0));
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // A key with no name yields an empty result even when modifiers are held.
    if (name.isEmpty())
        return QString();
    // Modifiers always come in the order CTRL, ALT, SHIFT, LOGO. For example, Ctrl+Shift+C gives
    // "CTRL+SHIFT+c".
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    parts << name;
    return parts.join(QLatin1Char('+'));
}

int PortalHotkeys::add(QKeyCombination keys, std::function<void()> activated)
{
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    const int id = ++lastId;
    const QString name = QStringLiteral("hotkey%1").arg(id);
    // The generated name serves both as the portal's shortcut id, which onActivated matches, and
    // as the default description.
    entries.insert(id, Entry{keys, name, name, std::move(activated), nullptr});
    bindSoon();
    return id;
}

void PortalHotkeys::remove(int id)
{
    // Only an id that exists triggers a new round. Its key stays live until the new session
    // replaces the old one.
    if (entries.remove(id))
        bindSoon();
}

void PortalHotkeys::describe(int id, const QString &name, const QString &description,
                             std::function<void(const QString &)> refused)
{
    auto entry = entries.find(id);
    if (entry == entries.end())
        return;
    // Empty values keep the previous text. describe queues no round itself, so its text reaches
    // the portal with the round already queued by add, or with a later one.
    if (!name.isEmpty())
        entry->name = name;
    if (!description.isEmpty())
        entry->description = description;
    entry->refused = std::move(refused);
}

void PortalHotkeys::bindSoon()
{
    // Any number of add and remove calls in one turn of the event loop collapse into a single
    // bind.
    if (scheduled)
        return;
    scheduled = true;
    QTimer::singleShot(0, this, &PortalHotkeys::bind);
}

void PortalHotkeys::bind()
{
    scheduled = false;
    // One round at a time; what changed meanwhile is bound when it ends.
    if (binding) {
        again = true;
        return;
    }
    // With no entries, no session is made. finishRound with an empty handle closes the old
    // session, so nothing fires.
    if (entries.isEmpty()) {
        finishRound(QString());
        return;
    }
    binding = true;
    // A snapshot of the ids, in ascending order. Entries added later wait for the round that again
    // triggers.
    round = entries.keys();
    const QString token = PortalRequest::newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(PortalRequest::Service, PortalRequest::Path,
                                                       Interface, QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
    auto *request = new PortalRequest(bus, this);
    connect(request, &PortalRequest::finished, this,
            [this, request](PortalRequest::Response response) {
                request->deleteLater();
                if (response == PortalRequest::Unavailable) {
                    // No portal means the whole round is refused, so every entry in it is dropped.
                    refuse(round, unavailable(request));
                    finishRound(QString());
                    return;
                }
                // The handle comes as a string, though it names an object.
                const QVariant value = request->results().value(QStringLiteral("session_handle"));
                const QString handle = value.canConvert<QDBusObjectPath>()
                                           ? value.value<QDBusObjectPath>().path()
                                           : value.toString();
                // A cancelled or failed answer, or one without a handle, refuses the whole round.
                if (response != PortalRequest::Success || handle.isEmpty()) {
                    refuse(round, tr("The desktop's global shortcuts service failed."));
                    finishRound(QString());
                    return;
                }
                bindShortcuts(handle);
            });
    request->start(call, token, AnswerTimeoutMs);
}

void PortalHotkeys::bindShortcuts(const QString &handle)
{
    QList<PortalShortcut> shortcuts;
    for (int id : std::as_const(round)) {
        const auto entry = entries.constFind(id);
        // Removed entries are skipped here, so they never reach the portal.
        if (entry == entries.cend())
            continue; // removed while the session was being made
        QVariantMap properties{{QStringLiteral("description"), entry->description}};
        const QString keys = trigger(entry->keys);
        // A key the format cannot name is left for the user to choose on the desktop.
        if (!keys.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), keys);
        shortcuts.append({entry->name, properties});
    }
    const QString token = PortalRequest::newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(PortalRequest::Service, PortalRequest::Path,
                                                       Interface, QStringLiteral("BindShortcuts"));
    // The arguments are the session handle as an object path, the shortcut list, an empty parent
    // window, and options carrying the request token.
    call << QVariant::fromValue(QDBusObjectPath(handle)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto *request = new PortalRequest(bus, this);
    connect(request, &PortalRequest::finished, this,
            [this, request, handle](PortalRequest::Response response) {
                request->deleteLater();
                QString reason;
                if (response == PortalRequest::Cancelled)
                    reason = tr("The desktop did not allow them.");
                else if (response == PortalRequest::Unavailable)
                    reason = unavailable(request);
                else if (response != PortalRequest::Success)
                    reason = tr("The desktop's global shortcuts service failed.");
                if (!reason.isEmpty()) {
                    // The new session bound nothing, so it is closed. finishRound with an empty
                    // handle then closes the previous session too, so no hotkey fires until a
                    // later round succeeds.
                    close(handle);
                    refuse(round, reason);
                    finishRound(QString());
                    return;
                }
                QStringList bound;
                const QVariant value = request->results().value(QStringLiteral("shortcuts"));
                // The portal answers with the shortcuts it actually bound; only their ids are
                // kept.
                for (const PortalShortcut &shortcut :
                     qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>()))
                    bound.append(shortcut.id);
                QList<int> left;
                // Entries that are still present but missing from the answer are refused. Ids
                // removed during the round are ignored.
                for (int id : std::as_const(round))
                    if (entries.contains(id) && !bound.contains(entries.value(id).name))
                        left.append(id);
                refuse(left, tr("The desktop did not bind them."));
                finishRound(handle);
            });
    request->start(call, token, AnswerTimeoutMs);
}

void PortalHotkeys::finishRound(const QString &handle)
{
    // The new session's set replaces the old one's.
    if (session != handle)
        close(session);
    session = handle;
    qCDebug(lcVistrelle) << "Desktop shortcuts bound in session" << handle;
    binding = false;
    round.clear();
    // Emitted after every round, whether it succeeded or failed.
    Q_EMIT settled();
    if (again) {
        again = false;
        // Goes through bindSoon, so the follow-up round starts on a later turn of the event loop.
        bindSoon();
    }
}

void PortalHotkeys::refuse(const QList<int> &ids, const QString &reason)
{
    for (int id : ids) {
        if (!entries.contains(id))
            continue;
        // The entry is taken out before its callback runs, so the id is dead by then and removing
        // it again does nothing.
        const Entry entry = entries.take(id);
        qCWarning(lcVistrelle).noquote()
            << "Desktop refused hotkey" << entry.name << trigger(entry.keys) << ":" << reason;
        if (entry.refused)
            entry.refused(reason);
    }
}

void PortalHotkeys::close(const QString &handle)
{
    // An empty handle means there is no session to close.
    if (handle.isEmpty())
        return;
    // Sent without waiting for a reply, so this works from the destructor too.
    bus.send(QDBusMessage::createMethodCall(PortalRequest::Service, handle,
                                            QStringLiteral("org.freedesktop.portal.Session"),
                                            QStringLiteral("Close")));
}

void PortalHotkeys::onActivated(const QDBusObjectPath &from, const QString &shortcut,
                                qulonglong timestamp, const QVariantMap &options)
{
    Q_UNUSED(timestamp)
    Q_UNUSED(options)
    qCDebug(lcVistrelle) << "Desktop shortcut" << shortcut << "of session" << from.path();
    // Activations from any other session, such as one that is being replaced, are ignored.
    if (session.isEmpty() || from.path() != session)
        return;
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.name == shortcut) {
            // The callback may remove hotkeys, and so this entry.
            const auto activated = entry.activated;
            activated();
            return;
        }
    }
}
