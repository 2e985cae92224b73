#pragma once

#include <QProcessEnvironment>

// The kind of graphical session a Linux process runs in.
class LinuxSession
{
public:
    enum Kind
    {
        X11,
        Wayland
    };

    // Wayland when the session says so (XDG_SESSION_TYPE) or a compositor's socket is
    // named (WAYLAND_DISPLAY); X11 grabs see nothing of such a desktop even through
    // XWayland. "VISTRELLE_SESSION" ("x11" or "wayland") overrides both.
    static Kind detect(const QProcessEnvironment &environment);
    // Whether the process runs in a Flatpak sandbox, which marks itself with this file.
    static bool isSandboxed(const QString &marker = QStringLiteral("/.flatpak-info"));
};
