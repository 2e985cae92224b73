#include "platform/GlobalHotkey.h"

#include <QDebug>

GlobalHotkey::GlobalHotkey(QObject *parent) : QObject(parent) {}

GlobalHotkey::~GlobalHotkey()
{
    if (registered)
        unregisterNative();
}

bool GlobalHotkey::setShortcut(const QKeySequence &keys)
{
    if (registered)
        unregisterNative();
    registered = false;
    sequence = keys;
    if (keys.isEmpty())
        return false;
    const QKeyCombination combination = keys[0];
    const quint32 key = nativeKeyCode(combination.key());
    registered = key != 0 && registerNative(key, quint32(combination.keyboardModifiers().toInt()));
    if (!registered)
        qWarning().noquote() << "Global hotkey failed to register:"
                             << keys.toString(QKeySequence::PortableText);
    return registered;
}
