/*
 * Holds tasks added from the main thread until this thread's event loop runs, then passes them to
 * a ServiceList living on this thread through queued calls. run() builds the list, hands it what
 * was queued so far and emits ready(); onReady() then sets readyFlag on the main thread and
 * forwards any task queued in between.
 */
#include "pipeline/ServiceThread.h"

#include "pipeline/ServiceList.h"
#include "util/Log.h"

#include <QDebug>
#include <QElapsedTimer>

ServiceThread::ServiceThread(QObject *parent) : QThread(parent)
{
    // The queued calls below copy these types across threads, which needs them registered.
    qRegisterMetaType<IServiceTask *>("IServiceTask*");
    qRegisterMetaType<QQueue<IServiceTask *>>("QQueue<IServiceTask*>");
    // ready() is emitted from run(), while this object belongs to the creating thread, so
    // onReady() runs queued on that thread, the same one that calls add().
    connect(this, qOverload<>(&ServiceThread::ready), this, &ServiceThread::onReady);
}

ServiceThread::~ServiceThread()
{
    // Tasks of a thread that never ran are still ours.
    qDeleteAll(pending);
}

qint64 ServiceThread::add(IServiceTask *task)
{
    qCDebug(lcVistrelle).nospace()
        << "[vistrelle] " << Q_FUNC_INFO << " " << QThread::currentThread()
        << " task = " << static_cast<const void *>(task);
    // nextCounter starts at -1, so the first task gets counter 0.
    task->counter = ++nextCounter;
    if (readyFlag) {
        QMetaObject::invokeMethod(list, "append", Qt::QueuedConnection,
                                  Q_ARG(IServiceTask *, task));
    } else {
        QMutexLocker locker(&mutex);
        pending.enqueue(task);
    }
    return task->counter;
}

void ServiceThread::run()
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    list = new ServiceList;
    connect(list, &ServiceList::ready, this, qOverload<qint64, QObject *>(&ServiceThread::ready));
    qCDebug(lcVistrelle).nospace()
        << "[vistrelle] " << Q_FUNC_INFO << " elapsed = " << stopwatch.elapsed() << " ms";
    {
        QMutexLocker locker(&mutex);
        if (!pending.isEmpty()) {
            // The list lives on this thread, so it can be called directly here.
            list->append(pending);
            pending.clear();
        }
    }
    Q_EMIT ready();
    exec();
    qCDebug(lcVistrelle).nospace() << "[vistrelle] " << Q_FUNC_INFO << " tasks = " << list->count();
    // Deleting the list also deletes the objects the tasks created with it as parent.
    delete list;
    list = nullptr;
}

void ServiceThread::onReady()
{
    readyFlag = true;
    QMutexLocker locker(&mutex);
    if (!pending.isEmpty()) {
        QMetaObject::invokeMethod(list, "append", Qt::QueuedConnection,
                                  Q_ARG(QQueue<IServiceTask *>, pending));
        pending.clear();
    }
}
