/*
 * Sorts the plug-ins into image hosts, keyed by id and kept in registration order, and network
 * handles keyed by id, and tracks the current host. A plug-in that is both is initialised once, as
 * a provider. The first provider registered becomes current, and replies reach a handle by its id.
 */
#include "plugins/Providers.h"

#include "plugins/INetHandle.h"
#include "plugins/IProvider.h"

Providers::Providers(IVistrelle *core, IProviderListener *listener, const QList<QObject *> &plugins,
                     QObject *parent)
    : QObject(parent)
{
    for (QObject *plugin : plugins) {
        auto *provider = qobject_cast<IProvider *>(plugin);
        auto *handle = qobject_cast<INetHandle *>(plugin);
        if (provider) {
            provider->init(core, listener);
            const QString id = provider->id();
            // A provider whose id is already taken is deleted after its init has run, and continue
            // also keeps its handle out of handleMap.
            if (providers.contains(id)) {
                delete plugin;
                continue;
            }
            if (order.isEmpty())
                currentId = id;
            providers.insert(id, provider);
            order.append(id);
        } else if (handle) {
            handle->init(core, listener);
        }
        if (handle)
            handleMap.insert(handle->id(), handle);
    }
}

IProvider *Providers::current() const
{
    return providers.value(currentId);
}

IProvider *Providers::provider(const QString &id) const
{
    return providers.value(id);
}

void Providers::setCurrent(const QString &id)
{
    IProvider *provider = providers.value(id);
    // An unknown id, or the id that is already current, changes nothing and emits no signal.
    if (!provider || id == currentId)
        return;
    currentId = id;
    Q_EMIT currentChanged(provider);
}

void Providers::start()
{
    // QMap iterates in key order, so handles start in alphabetical order of id, not in plug-in
    // order.
    for (INetHandle *handle : std::as_const(handleMap))
        handle->start();
}

void Providers::handleReply(ChatId id, QString provider, QVariant data)
{
    if (INetHandle *handle = handleMap.value(provider))
        handle->handleReply(id, data);
}
