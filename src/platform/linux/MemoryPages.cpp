#include "platform/MemoryPages.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

void MemoryPages::populate(const void *data, qsizetype size)
{
#ifdef MADV_POPULATE_WRITE
    if (!data || size <= 0)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = start & ~(page - 1);
    // Kernels before 5.14 refuse the call; the pages then come in on first touch as usual.
    madvise(reinterpret_cast<void *>(first), std::size_t(start + std::uintptr_t(size) - first),
            MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data)
    Q_UNUSED(size)
#endif
}

void MemoryPages::releaseFreed()
{
#ifdef __GLIBC__
    // glibc keeps freed memory of every thread's arena until asked; other C libraries
    // return it on their own.
    malloc_trim(0);
#endif
}
