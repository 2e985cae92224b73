#pragma once

#include <QList>
#include <QObject>

// The compiled-in plug-ins, in registration order.
class PluginManager : public QObject
{
    Q_OBJECT
public:
    explicit PluginManager(QObject *parent = nullptr);
    ~PluginManager() override; // deletes every plug-in instance

    // The instances that implement the interface (its class name or its id).
    QList<QObject *> plugins(const char *interfaceName) const;
};
