#pragma once

#include "app/Version.h"

// Versions around this build's own, so update tests keep their meaning when it changes.
inline Version newerVersion()
{
    const Version current = Version::current();
    return Version(current.major, current.minor + 1, 0);
}

inline Version olderVersion()
{
    const Version current = Version::current();
    if (current.patch > 0)
        return Version(current.major, current.minor, current.patch - 1);
    if (current.minor > 0)
        return Version(current.major, current.minor - 1, 0);
    return Version(current.major - 1, 0, 0);
}
