#pragma once

#include <QtGlobal>

// Fresh memory is mapped in page by page as it is first touched, at the cost of a trap per
// page; for a buffer the size of a screen that can take longer than filling it.
class MemoryPages
{
public:
    // Maps in every page of the range at once, leaving its contents as they are; does
    // nothing where the system offers no such call.
    static void populate(const void *data, qsizetype size);
    // Hands memory that the allocator keeps after it was freed back to the system, so a
    // program that has worked hard returns to its idle size. Nothing to do where the heap
    // returns it by itself.
    static void releaseFreed();
};
