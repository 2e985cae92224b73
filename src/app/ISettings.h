#pragma once

#include <QString>
#include <QVariant>

class ISettingsListener;

// The only way into the settings for every part but start-up.
class ISettings
{
public:
    virtual ~ISettings() = default;
    virtual QVariant defaultValue(const QString &key) const = 0;
    // A valid defaultValue is registered as the key's default first.
    virtual QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) = 0;
    virtual void addListener(ISettingsListener *listener) = 0;
    virtual void removeListener(ISettingsListener *listener) = 0;
    virtual void setDefault(const QString &key, const QVariant &value) = 0;
    virtual void setValue(const QString &key, const QVariant &value, bool notify = true) = 0;
};
