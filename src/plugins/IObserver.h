#pragma once

#include <QString>
#include <QtPlugin>

class IObserverListener;
class IVistrelle;
class QWidget;

// Receives usage events.
class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void event(const QString &category, const QString &action, const QString &label,
                       int value) = 0;
    virtual void init(IVistrelle *core, IObserverListener *listener) = 0;
    // A window the observer may follow from now on; may be null.
    virtual void watch(QWidget *widget) = 0;
};

Q_DECLARE_INTERFACE(IObserver, "io.qel.IObserver/1.0")
