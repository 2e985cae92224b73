#pragma once

#include "platform/IHotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>

// Key grabs on the root window; the presses arrive as the toolkit's X events.
class X11Hotkeys : public IHotkeys, public QAbstractNativeEventFilter
{
public:
    ~X11Hotkeys() override;

    int add(QKeyCombination keys, std::function<void()> activated) override;
    void remove(int id) override;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override;

    // The keysym of a toolkit key; 0 when the key cannot be registered.
    static quint32 keysym(Qt::Key key);

private:
    struct Grab
    {
        int id;
        quint32 keycode;
        quint32 modifiers;
        std::function<void()> activated;
    };
    QList<Grab> grabs;
    int lastId = 0;
    bool filtering = false;
};
