#include "platform/Platform.h"

#include "platform/linux/LinuxSession.h"
#include "platform/x11/X11Platform.h"

Platform *Platform::createForSystem()
{
    switch (LinuxSession::detect(QProcessEnvironment::systemEnvironment())) {
    case LinuxSession::Wayland:
        // Until the desktop portals are spoken, XWayland is the best there is.
    case LinuxSession::X11:
        break;
    }
    return new X11Platform;
}
