/*
 * Tells an X11 session from a Wayland session by the environment, with a forced value taking
 * precedence, and detects the Flatpak sandbox by its marker file.
 */
#include "platform/linux/LinuxSession.h"

#include <QFileInfo>

LinuxSession::Kind LinuxSession::detect(const QProcessEnvironment &environment)
{
    // Compared case-insensitively; any other value, empty included, falls through to detection.
    const QString forced = environment.value(QStringLiteral("VISTRELLE_SESSION")).toLower();
    if (forced == QLatin1String("x11"))
        return X11;
    if (forced == QLatin1String("wayland"))
        return Wayland;
    const QString type = environment.value(QStringLiteral("XDG_SESSION_TYPE")).toLower();
    if (type == QLatin1String("wayland") ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return Wayland;
    return X11;
}

bool LinuxSession::isSandboxed(const QString &marker)
{
    return QFileInfo::exists(marker);
}
