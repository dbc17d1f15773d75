// The system heap as the engine allocators see it: each block carries a 16-byte
// header holding its requested size, and stays 16-byte aligned.
#pragma once

#include <cstddef>

class LowLevelAllocator
{
public:
    static constexpr size_t kHeaderSize = 16;

    // Null when the system refuses (or the size cannot be represented).
    static void* Malloc(size_t size);
    // A block straight from the system heap, never from a thread's cache
    // (Realloc keeps it there).
    static void* MallocFromSystem(size_t size);
    // Zero-filled count x size bytes.
    static void* Calloc(size_t count, size_t size);
    // Rewrites the size word; null (old block kept) on failure.
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // The size the block was last requested with.
    static size_t GetSize(const void* ptr);
    // Asks the system to back the whole huge pages inside any block of memory
    // (this heap's or another's) with huge pages as they are first touched.
    // Only advice: blocks under a huge page hold none.
    static void OfferHugePages(void* block, size_t bytes);
};
