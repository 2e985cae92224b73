#include "platform/Platform.h"

#include "platform/linux/LinuxSession.h"
#include "platform/portal/PortalPlatform.h"
#include "platform/x11/X11Platform.h"

Platform *Platform::createForSystem()
{
    if (LinuxSession::detect(QProcessEnvironment::systemEnvironment()) == LinuxSession::Wayland)
        return new PortalPlatform;
    return new X11Platform;
}
