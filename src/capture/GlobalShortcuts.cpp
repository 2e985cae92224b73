/*
 * Keeps the three capture hotkeys in the shortcuts map, keyed by settings key, each entry a
 * registered hotkey or null when switched off, empty or refused. The constructor loads each key
 * from the settings; set() and disable() replace an entry and store the choice. An activated
 * hotkey reaches a grab slot, which reports the use to the observers and then calls the core.
 * Refusals arriving after registration are gathered per event-loop turn and told once per reason
 * through refusedLater.
 */
#include "capture/GlobalShortcuts.h"

#include "app/AppCore.h"
#include "app/ISettings.h"
#include "platform/GlobalHotkey.h"
#include "platform/Platform.h"
#include "plugins/Observers.h"

#include <QTimer>

#include <utility>

const QString GlobalShortcuts::Fullscreen = QStringLiteral("Shortcuts/Fullscreen");
const QString GlobalShortcuts::Rectangle = QStringLiteral("Shortcuts/Rectangle");
const QString GlobalShortcuts::Window = QStringLiteral("Shortcuts/Window");

GlobalShortcuts::GlobalShortcuts(AppCore *core, QObject *parent)
    : QObject(parent), core(core), settings(core->settings())
{
    // Defaults: Ctrl+Print for the full screen, Print for a region, Alt+Print for the active
    // window.
    load(Fullscreen, QStringLiteral("Ctrl+Print"));
    load(Rectangle, QStringLiteral("Print"));
    load(Window, QStringLiteral("Alt+Print"));
}

void GlobalShortcuts::load(const QString &key, const QString &defaultText)
{
    settings->setDefault(key, defaultText);
    const QString text = settings->value(key).toString();
    // A leading "-" marks a hotkey the user switched off.
    const QKeySequence sequence = text.startsWith(QLatin1Char('-'))
                                      ? QKeySequence()
                                      : QKeySequence::fromString(text, QKeySequence::PortableText);
    GlobalHotkey *hotkey = nullptr;
    if (!sequence.isEmpty() && sequence[0].toCombined() != 0)
        hotkey = registerHotkey(key, sequence);
    // The key is entered even without a hotkey, so set() and disable() still accept it later.
    shortcuts.insert(key, hotkey);
    connectHotkey(key, hotkey);
}

GlobalHotkey *GlobalShortcuts::registerHotkey(const QString &key, const QKeySequence &sequence)
{
    auto *hotkey = new GlobalHotkey(this);
    // Desktops that list the programs' shortcuts show these.
    if (key == Fullscreen)
        hotkey->setDescription(QStringLiteral("fullscreen"), tr("Capture fullscreen"));
    else if (key == Rectangle)
        hotkey->setDescription(QStringLiteral("rectangle"), tr("Capture rectangle"));
    else if (key == Window)
        hotkey->setDescription(QStringLiteral("window"), tr("Capture active window"));
    // A refusal at registration leaves no entry in refusals; refused() finds it as a switched-on
    // stored sequence without a hotkey.
    if (!hotkey->setShortcut(sequence)) {
        delete hotkey;
        return nullptr;
    }
    connect(hotkey, &GlobalHotkey::refused, this,
            [this, key, hotkey](const QString &reason) { onRefused(key, hotkey, reason); });
    return hotkey;
}

void GlobalShortcuts::onRefused(const QString &key, GlobalHotkey *hotkey, const QString &reason)
{
    // A hotkey already dropped stays alive until deleteLater runs and may report again; only the
    // current hotkey of the key counts.
    if (shortcuts.value(key) != hotkey)
        return;
    shortcuts.insert(key, nullptr);
    refusals.insert(key, reason);
    // Deleted later, since this runs inside the hotkey's own signal.
    hotkey->deleteLater();
    // The first refusal of an event-loop turn schedules one delivery; later ones only add to
    // refusedNow. Two hotkeys refused for the same reason thus make one refusedLater carrying both
    // sequences. The map is emptied before emitting, so a refusal raised meanwhile starts a new
    // batch.
    if (refusedNow.isEmpty())
        QTimer::singleShot(0, this, [this] {
            const auto now = std::exchange(refusedNow, {});
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                Q_EMIT refusedLater(it.value(), it.key());
        });
    refusedNow[reason].append(hotkey->shortcut());
}

void GlobalShortcuts::connectHotkey(const QString &key, GlobalHotkey *hotkey)
{
    if (!hotkey)
        return;
    if (key == Fullscreen)
        connect(hotkey, &GlobalHotkey::activated, this, &GlobalShortcuts::grabScreen);
    else if (key == Rectangle)
        connect(hotkey, &GlobalHotkey::activated, this, &GlobalShortcuts::grabRect);
    else if (key == Window)
        connect(hotkey, &GlobalHotkey::activated, this, &GlobalShortcuts::grabWindow);
}

bool GlobalShortcuts::set(const QString &key, const QKeySequence &sequence)
{
    if (!shortcuts.contains(key))
        return false;
    GlobalHotkey *current = shortcuts.value(key);
    // An unchanged sequence keeps its registration and writes nothing.
    if (current && current->shortcut() == sequence)
        return true;
    // Deleting the old hotkey first frees its registration before the new one is asked for.
    delete current;
    refusals.remove(key);
    GlobalHotkey *hotkey = sequence.isEmpty() ? nullptr : registerHotkey(key, sequence);
    // The sequence is stored even when refused, so refused() lists it; an empty sequence stores
    // empty text, which refused() skips.
    settings->setValue(key, sequence.toString(QKeySequence::PortableText));
    shortcuts.insert(key, hotkey);
    connectHotkey(key, hotkey);
    return hotkey != nullptr;
}

bool GlobalShortcuts::disable(const QString &key, const QKeySequence &sequence)
{
    if (!shortcuts.contains(key))
        return false;
    delete shortcuts.value(key);
    shortcuts.insert(key, nullptr);
    refusals.remove(key);
    // Keeping the sequence after the "-" lets sequenceOf() still show it, as in "-Ctrl+Print".
    settings->setValue(key, QLatin1Char('-') + sequence.toString(QKeySequence::PortableText));
    return true;
}

QKeySequence GlobalShortcuts::sequenceOf(const QString &key) const
{
    if (const GlobalHotkey *hotkey = shortcuts.value(key))
        return hotkey->shortcut();
    QString text = settings->value(key).toString();
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

bool GlobalShortcuts::systemHasHotkeys()
{
    return Platform::instance()->hotkeys() != nullptr;
}

QString GlobalShortcuts::desktopShortcutHint()
{
    return tr("This desktop lets no program register global hotkeys. To capture with a key, "
              "bind it in the desktop's keyboard settings to one of the commands "
              "\"vistrelle capture region\", \"vistrelle capture full\" or "
              "\"vistrelle capture window\".");
}

QList<QKeySequence> GlobalShortcuts::refused() const
{
    QList<QKeySequence> result;
    // A system without global hotkeys refuses nothing: it was never asked.
    if (!systemHasHotkeys())
        return result;
    // The result follows this order: region, full screen, window.
    for (const QString &key : {Rectangle, Fullscreen, Window}) {
        const QString text = settings->value(key).toString();
        if (!shortcuts.value(key) && !text.isEmpty() && !text.startsWith(QLatin1Char('-')))
            result.append(QKeySequence::fromString(text, QKeySequence::PortableText));
    }
    return result;
}

bool GlobalShortcuts::report(const QString &key, const QString &action)
{
    GlobalHotkey *hotkey = shortcuts.value(key);
    // An activation that arrives after a refusal has dropped the hotkey finds null here and starts
    // no capture.
    if (!hotkey)
        return false;
    Observers::event(QStringLiteral("shortcut"), action,
                     hotkey->shortcut().toString(QKeySequence::PortableText));
    return true;
}

void GlobalShortcuts::grabRect()
{
    if (report(Rectangle, QStringLiteral("rectangle")))
        core->grabRect();
}

void GlobalShortcuts::grabScreen()
{
    if (report(Fullscreen, QStringLiteral("fullscreen")))
        core->grabScreen();
}

void GlobalShortcuts::grabWindow()
{
    if (report(Window, QStringLiteral("window")))
        core->grabWindow();
}
