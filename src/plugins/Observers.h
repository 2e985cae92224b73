#pragma once

#include "plugins/IObserverListener.h"

#include <QList>
#include <QObject>

class IObserver;
class IVistrelle;

// Usage events go to every observer plug-in; reachable process-wide while it exists.
class Observers : public QObject, public IObserverListener
{
    Q_OBJECT
public:
    Observers(IVistrelle *core, const QList<QObject *> &plugins, QObject *parent = nullptr);
    ~Observers() override;

    static void event(const QString &category, const QString &action,
                      const QString &label = QString());
    static void watch(QObject *object);

private:
    static Observers *instance;
    QList<IObserver *> observers;
};
