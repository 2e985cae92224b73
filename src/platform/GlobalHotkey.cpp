#include "platform/GlobalHotkey.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDebug>
#include <QList>

// Hands the system's hotkey events to the registered hotkeys.
class GlobalHotkeyFilter : public QAbstractNativeEventFilter
{
public:
    static GlobalHotkeyFilter &instance()
    {
        static GlobalHotkeyFilter filter;
        return filter;
    }

    void add(GlobalHotkey *hotkey)
    {
        if (hotkeys.isEmpty())
            qApp->installNativeEventFilter(this);
        hotkeys.append(hotkey);
    }
    void remove(GlobalHotkey *hotkey)
    {
        hotkeys.removeAll(hotkey);
        if (hotkeys.isEmpty() && qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        quint32 key = 0, modifiers = 0;
        if (!GlobalHotkey::nativeKeyPress(type, message, &key, &modifiers))
            return false;
        // A copy: a slot may delete hotkeys.
        const auto copy = hotkeys;
        for (GlobalHotkey *hotkey : copy) {
            if (hotkeys.contains(hotkey) && hotkey->nativeKey == key &&
                hotkey->nativeModifiers == modifiers) {
                hotkey->trigger();
                return true;
            }
        }
        return false;
    }

private:
    QList<GlobalHotkey *> hotkeys;
};

GlobalHotkey::GlobalHotkey(QObject *parent) : QObject(parent) {}

GlobalHotkey::~GlobalHotkey()
{
    if (registered) {
        GlobalHotkeyFilter::instance().remove(this);
        unregisterNative();
    }
}

bool GlobalHotkey::setShortcut(const QKeySequence &keys)
{
    if (registered) {
        GlobalHotkeyFilter::instance().remove(this);
        unregisterNative();
    }
    registered = false;
    sequence = keys;
    if (keys.isEmpty())
        return false;
    const QKeyCombination combination = keys[0];
    const quint32 key = nativeKeyCode(combination.key());
    registered = key != 0 && registerNative(key, quint32(combination.keyboardModifiers().toInt()));
    if (registered)
        GlobalHotkeyFilter::instance().add(this);
    else
        qWarning().noquote() << "Global hotkey failed to register:"
                             << keys.toString(QKeySequence::PortableText);
    return registered;
}
