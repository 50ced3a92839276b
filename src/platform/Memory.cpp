#include "platform/Memory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Memory {

namespace {

size_t roundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

} // namespace

char *mapBlock(size_t size)
{
#if defined(__linux__)
    const bool large = size >= kLargePage;
    const size_t span = large ? size + kLargePage : size;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    char *const start = static_cast<char *>(raw);
    if (!large)
        return start;
    char *const aligned =
        reinterpret_cast<char *>(roundUp(reinterpret_cast<size_t>(start), kLargePage));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    if (char *const tail = aligned + size; tail < start + span)
        munmap(tail, size_t(start + span - tail));
#ifdef MADV_HUGEPAGE
    madvise(aligned, size, MADV_HUGEPAGE);
#endif
    return aligned;
#else
    return static_cast<char *>(std::malloc(size));
#endif
}

void unmapBlock(char *base, size_t size)
{
#if defined(__linux__)
    munmap(base, size);
#else
    (void)size;
    std::free(base);
#endif
}

bool canPopulate()
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    return true;
#else
    return false;
#endif
}

void populate(char *base, size_t size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    madvise(base, size, MADV_POPULATE_WRITE);
#else
    (void)base;
    (void)size;
#endif
}

bool canTrimAllocator()
{
#ifdef __GLIBC__
    return true;
#else
    return false;
#endif
}

void trimAllocator(size_t worthTrimming)
{
#ifdef __GLIBC__
    if (mallinfo2().fordblks > worthTrimming)
        malloc_trim(0);
#else
    (void)worthTrimming;
#endif
}

} // namespace Memory
