#pragma once

#include "app/ISettings.h"

#include <QList>
#include <QMap>
#include <QSettings>

// "vistrelle.ini": values that differ from their registered defaults, plus the defaults
// themselves in memory, plus change listeners.
class Settings : public QSettings, public ISettings
{
    Q_OBJECT
public:
    Settings(const QString &fileName, QObject *parent = nullptr);

    QVariant defaultValue(const QString &key) const override;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) override;
    void addListener(ISettingsListener *listener) override;
    void removeListener(ISettingsListener *listener) override;
    void setDefault(const QString &key, const QVariant &value) override;
    void setValue(const QString &key, const QVariant &value, bool notify = true) override;

    // Values read back from the ini file are text; compare them in the form they were
    // written in, so "true" on disk equals a boolean true.
    static bool sameValue(const QVariant &a, const QVariant &b);

Q_SIGNALS:
    void changed(const QString &key, const QVariant &value);

private:
    QMap<QString, QVariant> defaults;
    QList<ISettingsListener *> listeners;
};
