/*
 * Gathers the plug-ins that implement IHook and passes each hook call to them in plug-in order, so
 * a later hook sees the upload data that earlier hooks changed.
 */
#include "plugins/Hooks.h"

Hooks::Hooks(const QList<QObject *> &plugins, QObject *parent) : QObject(parent)
{
    for (QObject *plugin : plugins)
        if (auto *hook = qobject_cast<IHook *>(plugin))
            hooks.append(hook);
}

void Hooks::settingsPage(QBoxLayout *layout, QWidget *parent)
{
    for (IHook *hook : std::as_const(hooks))
        hook->settingsPage(layout, parent);
}

void Hooks::upload(const QString &provider, QVariant &data)
{
    for (IHook *hook : std::as_const(hooks))
        hook->upload(provider, data);
}
