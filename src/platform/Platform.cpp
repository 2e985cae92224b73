/*
 * Supplies the default services that each system's platform inherits, and picks the platform in
 * use. The shared services are function-local statics, made on the first call and kept until exit;
 * createAutostart() hands out a new object on every call.
 */
#include "platform/Platform.h"

#include "platform/IAutostart.h"
#include "platform/ICrashHandler.h"
#include "platform/QtImageClipboard.h"
#include "util/SystemSecureRandom.h"

#include <memory>

namespace {
// Not owned. instance() checks it on every call, before it turns to the system's platform.
Platform *replacement = nullptr;
} // namespace

Platform::~Platform() = default;

IAutostart *Platform::createAutostart()
{
    return createSystemAutostart();
}

ICrashHandler *Platform::crashHandler()
{
    // Lives as long as the process: the handler may run at any moment until its end.
    static ICrashHandler *const handler = createCrashHandler();
    return handler;
}

SecureRandom *Platform::secureRandom()
{
    static SystemSecureRandom system;
    return &system;
}

IImageClipboard *Platform::imageClipboard()
{
    static QtImageClipboard toolkit;
    return &toolkit;
}

Platform *Platform::instance()
{
    if (replacement)
        return replacement;
    static const std::unique_ptr<Platform> system(createForSystem());
    return system.get();
}

void Platform::setInstance(Platform *platform)
{
    replacement = platform;
}
