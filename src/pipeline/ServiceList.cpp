#include "pipeline/ServiceList.h"

#include "util/Log.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

ServiceList::ServiceList(QObject *parent) : QObject(parent), net(new QNetworkAccessManager(this))
{
    // Warms the manager up (its first request loads the network and TLS back-ends), so
    // the first real upload does not pay for it.
    net->get(QNetworkRequest())->deleteLater();
}

void ServiceList::append(IServiceTask *task)
{
    qCDebug(lcVistrelle).nospace()
        << "[vistrelle] " << Q_FUNC_INFO << " " << QThread::currentThread()
        << " counter = " << task->counter << " task = " << static_cast<const void *>(task);
    QObject *object = task->create(net, this);
    objects.append(object);
    const qint64 counter = task->counter;
    delete task;
    Q_EMIT ready(counter, object);
}

void ServiceList::append(QQueue<IServiceTask *> queue)
{
    while (!queue.isEmpty())
        append(queue.dequeue());
}
