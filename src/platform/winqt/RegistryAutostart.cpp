#include "platform/winqt/RegistryAutostart.h"

#include "platform/win/WinRunKey.h"

IAutostart *createSystemAutostart()
{
    return new RegistryAutostart;
}

QString RegistryAutostart::program(const QString &name) const
{
    QString value = QString::fromStdWString(WinRunKey::value(name.toStdWString()));
    // Entries may carry the path in quotes (ours do); the program is what is inside.
    if (value.startsWith(QLatin1Char('"'))) {
        const qsizetype end = value.indexOf(QLatin1Char('"'), 1);
        if (end < 0)
            return QString();
        value = value.mid(1, end - 1);
    }
    return value.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool RegistryAutostart::add(const QString &name, const QString &program)
{
    // Quoted, so that a path with spaces cannot start another program on its way.
    const QString command =
        QLatin1Char('"') + QString(program).replace(QLatin1Char('/'), QLatin1Char('\\')) +
        QLatin1Char('"');
    return WinRunKey::set(name.toStdWString(), command.toStdWString());
}

void RegistryAutostart::remove(const QString &name)
{
    WinRunKey::remove(name.toStdWString());
}
