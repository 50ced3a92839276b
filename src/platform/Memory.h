#pragma once

#include <cstddef>

// Memory as the operating system hands it out, for the record store's large
// blocks, and the allocator's memory given back to the system.
namespace Memory {

// Memory straight from the system, given back to it whole by unmapBlock; a
// block of large-page size (kLargePage and more) is aligned to a large page
// and asks to be backed by large pages. Null when the system has none left.
inline constexpr size_t kLargePage = 2 * 1024 * 1024;
char *mapBlock(size_t size);
void unmapBlock(char *base, size_t size);

// Whether populate() does anything here.
bool canPopulate();
// Faults the pages of a mapped block in, as a first write to each would.
void populate(char *base, size_t size);

// Whether trimAllocator() does anything here.
bool canTrimAllocator();
// Gives the allocator's free memory back to the system when more than
// worthTrimming bytes of it are free.
void trimAllocator(size_t worthTrimming);

} // namespace Memory
