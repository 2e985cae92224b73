#pragma once

#include <QKeyCombination>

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
};
