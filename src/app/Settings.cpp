/*
 * Settings store backed by an INI file, with a table of per-key defaults kept beside the file's
 * values. value falls back to the registered default. setValue writes only real changes, removes a
 * key that is set back to its default, and then notifies the changed signal and each listener.
 */
#include "app/Settings.h"

#include "app/ISettingsListener.h"

Settings::Settings(const QString &fileName, QObject *parent)
    : QSettings(fileName, QSettings::IniFormat, parent)
{}

QVariant Settings::defaultValue(const QString &key) const
{
    return defaults.value(key);
}

QVariant Settings::value(const QString &key, const QVariant &defaultValue)
{
    // A valid default passed here is registered for later reads and for setValue's comparison.
    if (defaultValue.isValid())
        defaults.insert(key, defaultValue);
    return QSettings::value(key, defaults.value(key));
}

void Settings::addListener(ISettingsListener *listener)
{
    if (!listeners.contains(listener))
        listeners.append(listener);
}

void Settings::removeListener(ISettingsListener *listener)
{
    listeners.removeAll(listener);
}

void Settings::setDefault(const QString &key, const QVariant &value)
{
    defaults.insert(key, value);
}

void Settings::setValue(const QString &key, const QVariant &value, bool notify)
{
    const auto def = defaults.constFind(key);
    const QVariant current = QSettings::value(key, def != defaults.constEnd() ? *def : QVariant());
    if (sameValue(current, value))
        return;
    // Setting a key back to its default removes it from the file, so a later change of the default
    // takes effect.
    if (def != defaults.constEnd() && sameValue(*def, value))
        QSettings::remove(key);
    else
        QSettings::setValue(key, value);
    if (!notify)
        return;
    Q_EMIT changed(key, value);
    // A copy is walked so listeners may add or remove themselves during the call.
    const auto copy = listeners;
    for (ISettingsListener *listener : copy)
        listener->onSettingsChanged(key, value);
}

bool Settings::sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (a == b)
        return true;
    // A string equals a non-string when their texts match, so QString "5" equals int 5, as values
    // read back from an INI file are text; when both or neither are strings, only == counts.
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (aText == bText)
        return false;
    const QVariant &other = aText ? b : a;
    if (!other.canConvert<QString>())
        return false;
    return other.toString() == (aText ? a : b).toString();
}
