#pragma once

#include "platform/IHotkeys.h"

#include <QDBusConnection>
#include <QMap>
#include <QObject>

class QDBusObjectPath;

// Global hotkeys through the desktop's shortcut portal, the one way to them in a Wayland
// session. The portal binds a whole set at once, answers later, and binds a session only
// once: the keys added and removed in one turn of the event loop are bound together in a
// new session, which then replaces the old one.
class PortalHotkeys : public QObject, public IHotkeys
{
    Q_OBJECT
public:
    explicit PortalHotkeys(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                           QObject *parent = nullptr);
    ~PortalHotkeys() override; // closes the session

    int add(QKeyCombination keys, std::function<void()> activated) override;
    void remove(int id) override;
    void describe(int id, const QString &name, const QString &description,
                  std::function<void(const QString &reason)> refused) override;

    // Whether the desktop offers the shortcut portal (asks the bus and waits for it).
    static bool isOffered(const QDBusConnection &bus = QDBusConnection::sessionBus());
    // The keys in the portals' shortcut format, "CTRL+Print"; empty when the key has no
    // name there.
    static QString trigger(QKeyCombination keys);

Q_SIGNALS:
    // A round of binding ended, bound or refused.
    void settled();

private Q_SLOTS:
    void onActivated(const QDBusObjectPath &session, const QString &shortcut, qulonglong timestamp,
                     const QVariantMap &options);

private:
    struct Entry
    {
        QKeyCombination keys;
        QString name;
        QString description;
        std::function<void()> activated;
        std::function<void(const QString &)> refused;
    };

    void bindSoon();
    void bind();
    void bindShortcuts(const QString &handle);
    // Ends the round: `handle` becomes the session whose shortcuts fire (empty for none).
    void finishRound(const QString &handle);
    void refuse(const QList<int> &ids, const QString &reason);
    void close(const QString &handle);

    QDBusConnection bus;
    QMap<int, Entry> entries;
    int lastId = 0;
    bool scheduled = false;
    bool binding = false;
    bool again = false;
    QList<int> round; // the ids being bound
    QString session;  // the bound session whose shortcuts fire
};
