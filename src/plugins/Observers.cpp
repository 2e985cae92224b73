/*
 * Initialises the observer plug-ins and fans usage events out to them through static calls on the
 * most recently constructed instance.
 */
#include "plugins/Observers.h"

#include "plugins/IObserver.h"

#include <QWidget>

Observers *Observers::instance = nullptr;

Observers::Observers(IVistrelle *core, const QList<QObject *> &plugins, QObject *parent)
    : QObject(parent)
{
    // Only the newest instance is reachable, and the destructor clears the pointer only while it
    // still points here, so destroying an older instance leaves a newer one in place.
    instance = this;
    for (QObject *plugin : plugins) {
        if (auto *observer = qobject_cast<IObserver *>(plugin)) {
            observer->init(core, this);
            observers.append(observer);
        }
    }
}

Observers::~Observers()
{
    if (instance == this)
        instance = nullptr;
}

void Observers::event(const QString &category, const QString &action, const QString &label)
{
    if (!instance)
        return;
    for (IObserver *observer : std::as_const(instance->observers))
        observer->event(category, action, label, -1);
}

void Observers::watch(QObject *object)
{
    if (!instance)
        return;
    // An object that is not a widget is passed on as null.
    QWidget *widget = qobject_cast<QWidget *>(object);
    for (IObserver *observer : std::as_const(instance->observers))
        observer->watch(widget);
}
