#pragma once

#include <QKeySequence>
#include <QObject>

class IHotkeys;

// A system-wide hotkey: while registered, pressing its key anywhere emits activated().
// Only the first key of a sequence counts.
class GlobalHotkey : public QObject
{
    Q_OBJECT
public:
    // Registers through the platform's hotkeys.
    explicit GlobalHotkey(QObject *parent = nullptr);
    GlobalHotkey(IHotkeys *hotkeys, QObject *parent = nullptr);
    ~GlobalHotkey() override; // unregisters

    // A stable name and what the hotkey does, for desktops that list the programs'
    // shortcuts; set before setShortcut().
    void setDescription(const QString &name, const QString &description);

    // Registers the sequence (replacing any earlier one); false when the system refuses it
    // (another program holds it, or the key has no system equivalent).
    bool setShortcut(const QKeySequence &sequence);
    QKeySequence shortcut() const { return sequence; }
    bool isRegistered() const { return id != 0; }

Q_SIGNALS:
    void activated();
    // The system turned the keys down after setShortcut() had accepted them (a desktop that
    // binds keys later); the hotkey is no longer registered.
    void refused(const QString &reason);

private:
    void unregister();

    IHotkeys *hotkeys;
    QKeySequence sequence;
    QString name;
    QString description;
    int id = 0;
};
