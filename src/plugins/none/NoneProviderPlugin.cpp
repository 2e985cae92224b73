/*
 * Gives the local provider its translated name and its uploader.
 */
#include "plugins/none/NoneProviderPlugin.h"

#include "plugins/none/NoneUploader.h"

QString NoneProviderPlugin::name() const
{
    return tr("None");
}

Uploader *NoneProviderPlugin::createUploader(QObject *parent)
{
    return new NoneUploader(parent);
}
