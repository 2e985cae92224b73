#include "platform/Platform.h"

#include "app/AppPaths.h"
#include "platform/linux/LinuxSession.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/portal/PortalAutostart.h"
#include "platform/portal/PortalPlatform.h"
#include "platform/x11/X11Platform.h"

Platform *Platform::createForSystem()
{
    if (LinuxSession::detect(QProcessEnvironment::systemEnvironment()) == LinuxSession::Wayland)
        return new PortalPlatform;
    return new X11Platform;
}

IAutostart *createSystemAutostart()
{
    // A sandbox keeps the session's autostart folder from the program; the desktop's
    // background portal writes the entry instead.
    if (LinuxSession::isSandboxed())
        return new PortalAutostart(AppPaths::dataDir() + QStringLiteral("/autostart.ini"));
    return new XdgAutostart;
}
