#pragma once

#include "pipeline/IServiceTask.h"

#include <QList>
#include <QObject>

class QNetworkAccessManager;

// Lives on the service thread: owns the network manager and runs the tasks there.
class ServiceList : public QObject
{
    Q_OBJECT
public:
    explicit ServiceList(QObject *parent = nullptr);

    qsizetype count() const { return objects.size(); }

public Q_SLOTS:
    void append(IServiceTask *task);
    void append(QQueue<IServiceTask *> queue);

Q_SIGNALS:
    void ready(qint64 counter, QObject *object);

private:
    QList<QObject *> objects;
    QNetworkAccessManager *net;
};
