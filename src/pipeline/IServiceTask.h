#pragma once

#include <QMetaType>
#include <QQueue>

class QNetworkAccessManager;
class QObject;

// Builds one long-lived object on the service thread.
class IServiceTask
{
public:
    virtual ~IServiceTask() = default;
    // Runs on the service thread; the result is owned by `parent` and may be null.
    virtual QObject *create(QNetworkAccessManager *net, QObject *parent) = 0;

    qint64 counter = 0;
};

Q_DECLARE_METATYPE(IServiceTask *)
Q_DECLARE_METATYPE(QQueue<IServiceTask *>)
