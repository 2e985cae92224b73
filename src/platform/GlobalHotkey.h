#pragma once

#include <QKeySequence>
#include <QObject>

// A system-wide hotkey: while registered, pressing its key anywhere emits activated().
// Only the first key of a sequence counts.
class GlobalHotkey : public QObject
{
    Q_OBJECT
public:
    explicit GlobalHotkey(QObject *parent = nullptr);
    ~GlobalHotkey() override; // unregisters

    // Registers the sequence (replacing any earlier one); false when the system refuses
    // it (another program holds it, or the key has no system equivalent).
    bool setShortcut(const QKeySequence &sequence);
    QKeySequence shortcut() const { return sequence; }
    bool isRegistered() const { return registered; }

    // The system's code for a toolkit key: a keysym on X11, a virtual-key code on
    // Windows; 0 when the key cannot be registered.
    static quint32 nativeKeyCode(Qt::Key key);

Q_SIGNALS:
    void activated();

private:
    bool registerNative(quint32 key, quint32 modifiers);
    void unregisterNative();
    // Whether a native event is a key press of a hotkey, and which.
    static bool nativeKeyPress(const QByteArray &type, void *message, quint32 *key,
                               quint32 *modifiers);
    void trigger() { Q_EMIT activated(); }
    friend class GlobalHotkeyFilter;

    QKeySequence sequence;
    bool registered = false;
    quint32 nativeKey = 0;
    quint32 nativeModifiers = 0;
};
