/*
 * Callback interface that receives each changed setting's key and new value.
 */
#pragma once

#include <QString>
#include <QVariant>

class ISettingsListener
{
public:
    virtual ~ISettingsListener() = default;
    virtual void onSettingsChanged(const QString &key, const QVariant &value) = 0;
};
