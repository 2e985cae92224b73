#pragma once

#include "pipeline/IServiceTask.h"

#include <QMutex>
#include <QQueue>
#include <QThread>

class ServiceList;

// The one background thread that does all network work. Tasks build their objects on it;
// the objects come back to the main thread through ready(qint64, QObject*).
class ServiceThread : public QThread
{
    Q_OBJECT
public:
    explicit ServiceThread(QObject *parent = nullptr);
    ~ServiceThread() override;

    // Main thread only. Takes ownership of the task; returns its counter.
    qint64 add(IServiceTask *task);
    bool isReady() const { return readyFlag; }

Q_SIGNALS:
    void ready();
    void ready(qint64 counter, QObject *object);

private Q_SLOTS:
    void onReady();

protected:
    void run() override;

private:
    bool readyFlag = false;
    qint64 nextCounter = -1;
    QMutex mutex;
    QQueue<IServiceTask *> pending;
    ServiceList *list = nullptr;
};
