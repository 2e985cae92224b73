#include "plugins/imgur/ImgurProviderPlugin.h"

#include "app/ISettings.h"
#include "app/IVistrelle.h"
#include "plugins/imgur/ImgurUploader.h"

#include <BuildConfig.h>

namespace {
const QString ServerKey = QStringLiteral("Servers/Imgur");
}

QIcon ImgurProviderPlugin::icon() const
{
    return QIcon(QStringLiteral(":/images/providers/imgur.svg"));
}

void ImgurProviderPlugin::init(IVistrelle *core, IProviderListener *)
{
    store = core ? core->settings() : nullptr;
    if (store)
        store->setDefault(ServerKey, QStringLiteral("https://api.imgur.com"));
}

QVariant ImgurProviderPlugin::data()
{
    QVariantMap data;
    data.insert(QStringLiteral("a"),
                QVariantList{QString::fromUtf8(BuildConfig::imgurClientId),
                             QString::fromUtf8(BuildConfig::imgurClientSecret)});
    data.insert(QStringLiteral("url"), store ? store->value(ServerKey).toString()
                                             : QStringLiteral("https://api.imgur.com"));
    return data;
}

Uploader *ImgurProviderPlugin::createUploader(QObject *parent)
{
    return new ImgurUploader(parent);
}
