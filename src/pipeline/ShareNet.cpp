/*
 * Creates one Uploader for each provider handle that offers one, keyed by the handle's name, and
 * relays their results and progress as its own signals. The add and remove slots look up the
 * uploader by provider name and give it the shared network manager; an unknown name does nothing.
 */
#include "pipeline/ShareNet.h"

#include "pipeline/Uploader.h"
#include "plugins/INetHandle.h"
#include "plugins/Providers.h"

#include <QNetworkAccessManager>

ShareNet::ShareNet(Providers *providers, QNetworkAccessManager *net, QObject *parent)
    : QObject(parent), net(net)
{
    const auto handles = providers->handles();
    for (auto it = handles.begin(); it != handles.end(); ++it) {
        Uploader *uploader = it.value()->createUploader(this);
        // A handle may offer no uploader; it then gets no entry.
        if (!uploader)
            continue;
        uploaders.insert(it.key(), uploader);
        connect(uploader, qOverload<UploadResult>(&Uploader::finished), this,
                qOverload<UploadResult>(&ShareNet::finished));
        connect(uploader, qOverload<ChatId, QString, QVariant>(&Uploader::finished), this,
                qOverload<ChatId, QString, QVariant>(&ShareNet::finished));
        connect(uploader, &Uploader::uploadProgress, this, &ShareNet::uploadProgress);
    }
}

ShareNet::~ShareNet()
{
    // Deleting a child removes it from this object's children, so Qt does not delete it again.
    qDeleteAll(uploaders);
    uploaders.clear();
}

void ShareNet::add(UploadItemPtr item, QString provider, QVariant data)
{
    if (Uploader *uploader = uploaders.value(provider))
        uploader->upload(net, item, data);
}

void ShareNet::add(ChatId id, QString provider, QVariant data)
{
    if (Uploader *uploader = uploaders.value(provider))
        uploader->request(net, id, data);
}

void ShareNet::remove(QString deletehash, QString provider, QVariant data)
{
    if (Uploader *uploader = uploaders.value(provider))
        uploader->remove(net, deletehash, data);
}

void ShareNet::setStallTimeout(int seconds)
{
    // A negative value counts as 0, which turns the limit off; 30 seconds becomes 30000 ms.
    net->setTransferTimeout(qMax(0, seconds) * 1000);
}
