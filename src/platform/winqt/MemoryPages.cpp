#include "platform/MemoryPages.h"

// Windows has no call that maps in committed pages for writing ahead of use.
void MemoryPages::populate(const void *data, qsizetype size)
{
    Q_UNUSED(data)
    Q_UNUSED(size)
}

// The Windows heap decommits large freed blocks by itself.
void MemoryPages::releaseFreed() {}
