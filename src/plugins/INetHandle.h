#pragma once

#include "app/ChatId.h"

#include <QString>
#include <QVariant>
#include <QtPlugin>

class IProviderListener;
class IVistrelle;
class QObject;
class Uploader;

// The network side of a plug-in.
class INetHandle
{
public:
    virtual ~INetHandle() = default;
    virtual QString id() const = 0;
    // Called on the service thread.
    virtual Uploader *createUploader(QObject *parent) = 0;
    virtual void handleReply(const ChatId &id, const QVariant &data) = 0;
    virtual void init(IVistrelle *core, IProviderListener *listener) = 0;
    // The upload dispatcher is available.
    virtual void start() = 0;
};

Q_DECLARE_INTERFACE(INetHandle, "io.qel.INetHandle/1.0")
