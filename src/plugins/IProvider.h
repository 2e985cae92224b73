#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class IProviderListener;
class IVistrelle;
class QWidget;

// An image host as the user sees it.
class IProvider
{
public:
    virtual ~IProvider() = default;
    virtual bool isRemote() const = 0;
    virtual int maxImages() const = 0;
    virtual QIcon icon() const = 0;
    virtual qint64 maxSize() const = 0; // bytes; 0 means no limit
    virtual QString id() const = 0;
    virtual QString name() const = 0;
    // Travels with every upload to this provider.
    virtual QVariant data() = 0;
    // A page for the settings dialog, or null.
    virtual QWidget *settings(QWidget *parent) = 0;
    virtual void init(IVistrelle *core, IProviderListener *listener) = 0;
};

Q_DECLARE_INTERFACE(IProvider, "io.qel.IProvider/1.1")
Q_DECLARE_METATYPE(IProvider *)
