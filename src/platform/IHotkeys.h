#pragma once

#include <QKeyCombination>
#include <QString>

#include <functional>

// System-wide hotkeys: a registered combination fires wherever the keyboard focus is.
class IHotkeys
{
public:
    virtual ~IHotkeys() = default;

    // Registers the combination and returns an id above 0, or 0 when the system refuses it
    // (another program holds it, or the key has no system equivalent). `activated` runs on
    // the main thread at every press until the id is removed.
    virtual int add(QKeyCombination keys, std::function<void()> activated) = 0;
    virtual void remove(int id) = 0;
    // Names the hotkey `id` for desktops that list what each program's shortcut does, and
    // tells of a refusal that comes after add() returned: a desktop that binds keys later
    // may still turn them down, with its reason, and the id is dead then. Call right after
    // add(), before the event loop runs again. Systems that bind at once ignore it.
    virtual void describe(int id, const QString &name, const QString &description,
                          std::function<void(const QString &reason)> refused)
    {
        Q_UNUSED(id)
        Q_UNUSED(name)
        Q_UNUSED(description)
        Q_UNUSED(refused)
    }
};
