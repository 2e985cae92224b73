#include "plugins/PluginManager.h"

#include <QPluginLoader>

// The registration order is the order of the providers everywhere in the program.
Q_IMPORT_PLUGIN(NoneProviderPlugin)
Q_IMPORT_PLUGIN(PlarionProviderPlugin)
Q_IMPORT_PLUGIN(ImgurProviderPlugin)
Q_IMPORT_PLUGIN(StatisticsPlugin)

PluginManager::PluginManager(QObject *parent) : QObject(parent) {}

PluginManager::~PluginManager()
{
    qDeleteAll(QPluginLoader::staticInstances());
}

QList<QObject *> PluginManager::plugins(const char *interfaceName) const
{
    QList<QObject *> result;
    for (QObject *plugin : QPluginLoader::staticInstances())
        if (plugin && plugin->qt_metacast(interfaceName))
            result.append(plugin);
    return result;
}
