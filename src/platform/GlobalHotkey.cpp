/*
 * Wraps a registration with IHotkeys whose id is 0 while nothing is registered; unregister()
 * resets it, so both setShortcut() and the destructor remove the earlier key first.
 */
#include "platform/GlobalHotkey.h"

#include "platform/IHotkeys.h"
#include "platform/Platform.h"
#include "util/Log.h"

#include <QDebug>

GlobalHotkey::GlobalHotkey(QObject *parent) : GlobalHotkey(Platform::instance()->hotkeys(), parent)
{}

GlobalHotkey::GlobalHotkey(IHotkeys *hotkeys, QObject *parent) : QObject(parent), hotkeys(hotkeys)
{}

GlobalHotkey::~GlobalHotkey()
{
    unregister();
}

void GlobalHotkey::unregister()
{
    if (id != 0 && hotkeys)
        hotkeys->remove(id);
    id = 0;
}

void GlobalHotkey::setDescription(const QString &name, const QString &description)
{
    this->name = name;
    this->description = description;
}

bool GlobalHotkey::setShortcut(const QKeySequence &keys)
{
    unregister();
    sequence = keys;
    if (keys.isEmpty() || !hotkeys)
        return false;
    // The callbacks capture this, so the destructor has to unregister before the object goes away.
    id = hotkeys->add(keys[0], [this] { Q_EMIT activated(); });
    // The description is only sent for a key that was accepted.
    if (id != 0)
        hotkeys->describe(id, name, description, [this](const QString &reason) {
            // The system has already dropped the key, so a later unregister() must not remove it.
            id = 0;
            Q_EMIT refused(reason);
        });
    if (id == 0)
        qCWarning(lcVistrelle).noquote()
            << "Global hotkey failed to register:" << keys.toString(QKeySequence::PortableText);
    return id != 0;
}
