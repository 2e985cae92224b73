#pragma once

#include "app/ChatId.h"

#include <QString>
#include <QVariant>

// The core's service to plug-ins: runs a plug-in's own request on the service thread.
class IProviderListener
{
public:
    virtual ~IProviderListener() = default;
    virtual void request(const ChatId &id, const QString &provider, const QVariant &data) = 0;
};
