#pragma once

#include "plugins/IHook.h"

#include <QList>
#include <QObject>

// Forwards every hook call to the plug-ins' hooks in order.
class Hooks : public QObject, public IHook
{
    Q_OBJECT
    Q_INTERFACES(IHook)
public:
    Hooks(const QList<QObject *> &plugins, QObject *parent = nullptr);

    void settingsPage(QBoxLayout *layout, QWidget *parent) override;
    void upload(const QString &provider, QVariant &data) override;

private:
    QList<IHook *> hooks;
};
