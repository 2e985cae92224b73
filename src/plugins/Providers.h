#pragma once

#include "app/ChatId.h"
#include "plugins/IProvider.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>

class INetHandle;
class IProviderListener;
class IVistrelle;

// The image hosts and network handles of the plug-ins, and the current host.
class Providers : public QObject
{
    Q_OBJECT
public:
    Providers(IVistrelle *core, IProviderListener *listener, const QList<QObject *> &plugins,
              QObject *parent = nullptr);

    IProvider *current() const;
    IProvider *provider(const QString &id) const;
    QStringList list() const { return order; }
    QMap<QString, INetHandle *> handles() const { return handleMap; }
    void setCurrent(const QString &id);
    // Calls start() on every handle, by id.
    void start();

Q_SIGNALS:
    void currentChanged(IProvider *provider);

public Q_SLOTS:
    void handleReply(ChatId id, QString provider, QVariant data);

private:
    QMap<QString, INetHandle *> handleMap;
    QMap<QString, IProvider *> providers;
    QString currentId;
    QStringList order;
};
