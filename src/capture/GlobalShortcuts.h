#pragma once

#include <QKeySequence>
#include <QMap>
#include <QObject>

class AppCore;
class GlobalHotkey;
class ISettings;

// The three system-wide capture hotkeys, read from and written to the settings.
class GlobalShortcuts : public QObject
{
    Q_OBJECT
public:
    static const QString Fullscreen; // "Shortcuts/Fullscreen"
    static const QString Rectangle;  // "Shortcuts/Rectangle"
    static const QString Window;     // "Shortcuts/Window"

    GlobalShortcuts(AppCore *core, QObject *parent = nullptr);

    // Registers the sequence for the key and stores it; true when it is registered now.
    bool set(const QString &key, const QKeySequence &sequence);
    // Switches the hotkey off and stores "-" followed by the sequence.
    bool disable(const QString &key, const QKeySequence &sequence);
    // The registered hotkey of the key, or null.
    GlobalHotkey *hotkey(const QString &key) const { return shortcuts.value(key); }
    bool isRegistered(const QString &key) const { return shortcuts.value(key) != nullptr; }
    // The hotkey shown for the key: the registered sequence, else the stored one (also
    // when it is switched off or another program holds it).
    QKeySequence sequenceOf(const QString &key) const;
    // The switched-on hotkeys the system refused (another program holds them, mostly);
    // none on a system without global hotkeys.
    QList<QKeySequence> refused() const;
    // Why the system turned the key's hotkey down after accepting it (a desktop that binds
    // keys later); empty when it did not.
    QString refusal(const QString &key) const { return refusals.value(key); }
    // Whether the system lets programs register global hotkeys at all (a Wayland desktop
    // without the shortcut portal does not).
    static bool systemHasHotkeys();
    // How to capture with a key where the system has no global hotkeys.
    static QString desktopShortcutHint();

Q_SIGNALS:
    // The system turned these hotkeys down after accepting them, for the reason given.
    void refusedLater(const QList<QKeySequence> &sequences, const QString &reason);

public Q_SLOTS:
    void grabRect();
    void grabScreen();
    void grabWindow();

private:
    void load(const QString &key, const QString &defaultText);
    // Registers the sequence for the key; the hotkey, or null when the system refused it.
    GlobalHotkey *registerHotkey(const QString &key, const QKeySequence &sequence);
    void connectHotkey(const QString &key, GlobalHotkey *hotkey);
    void onRefused(const QString &key, GlobalHotkey *hotkey, const QString &reason);
    // Reports the use of the key's hotkey; false when none is registered.
    bool report(const QString &key, const QString &action);

    AppCore *core;
    ISettings *settings;
    QMap<QString, GlobalHotkey *> shortcuts;
    QMap<QString, QString> refusals;
    // Refusals of one answer, told together: reason → sequences.
    QMap<QString, QList<QKeySequence>> refusedNow;
};
