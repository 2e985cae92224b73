/*
 * Sets up the Plarion provider. It keeps the upload endpoint in the settings under
 * "Servers/Plarion", with the built-in URL as the default, and hands that endpoint to each upload
 * as {"url": …}.
 */
#include "plugins/plarion/PlarionProviderPlugin.h"

#include "app/ISettings.h"
#include "app/IVistrelle.h"
#include "plugins/plarion/PlarionUploader.h"

#include <BuildConfig.h>

namespace {
const QString ServerKey = QStringLiteral("Servers/Plarion");
}

QIcon PlarionProviderPlugin::icon() const
{
    return QIcon(QStringLiteral(":/images/providers/plarion.svg"));
}

void PlarionProviderPlugin::init(IVistrelle *core, IProviderListener *)
{
    // Without a core there is no store, and data() falls back to the built-in URL.
    store = core ? core->settings() : nullptr;
    if (store)
        store->setDefault(ServerKey, QString::fromUtf8(BuildConfig::plarionUrl));
}

QVariant PlarionProviderPlugin::data()
{
    QVariantMap data;
    // A user's value in the settings wins over the built-in default.
    data.insert(QStringLiteral("url"), store ? store->value(ServerKey).toString()
                                             : QString::fromUtf8(BuildConfig::plarionUrl));
    return data;
}

Uploader *PlarionProviderPlugin::createUploader(QObject *parent)
{
    return new PlarionUploader(parent);
}
