#pragma once

#include <QString>
#include <QVariant>
#include <QtPlugin>

class QBoxLayout;
class QWidget;

// Lets a plug-in extend parts of the program.
class IHook
{
public:
    virtual ~IHook() = default;
    virtual void settingsPage(QBoxLayout *layout, QWidget *parent) = 0;
    // May change the data of an upload just before it is dispatched.
    virtual void upload(const QString &provider, QVariant &data) = 0;
};

Q_DECLARE_INTERFACE(IHook, "io.qel.IHook/1.0")
