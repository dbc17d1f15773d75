// Per-thread size-class cache for small system-heap blocks. Each thread carves
// its blocks from chunks of its own and keeps freed blocks in per-class lists,
// so the common path takes no lock and touches no shared line. A block freed on
// another thread goes back to its owner through the owner's atomic return list.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define NORVA_SMALL_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORVA_SMALL_BLOCK_CACHE 0
#endif
#endif
#ifndef NORVA_SMALL_BLOCK_CACHE
#define NORVA_SMALL_BLOCK_CACHE 1
#endif

namespace SmallBlockCache
{
// Whole blocks (header included) up to this many bytes are cached.
const size_t kMaxBlockBytes = 2048;
// Classes: 16-byte steps to 256, then four per power of two to 2048.
const int kClassCount = 28;

constexpr size_t ClassBytes(int index)
{
    if (index < 16)
        return size_t(index + 1) * 16;
    int group = (index - 16) / 4;
    int step = (index - 16) % 4;
    return size_t(5 + step) << (group + 6);
}

constexpr int ComputeClassOf(size_t bytes)
{
    if (bytes <= 256)
        return bytes == 0 ? 0 : int((bytes - 1) >> 4);
    int log = 63 - __builtin_clzll(bytes - 1);
    return 16 + (log - 8) * 4 + int(((bytes - 1) >> (log - 2)) & 3);
}

// Class boundaries are multiples of 16, so the class follows from the
// 16-byte step a size rounds up to.
struct ClassTable
{
    uint8_t classOfStep[kMaxBlockBytes / 16 + 1];
    constexpr ClassTable()
        : classOfStep()
    {
        for (size_t step = 0; step <= kMaxBlockBytes / 16; ++step)
            classOfStep[step] = uint8_t(ComputeClassOf(step * 16));
    }
};
inline constexpr ClassTable kClassTable{};

// bytes <= kMaxBlockBytes.
inline int ClassOf(size_t bytes) { return kClassTable.classOfStep[(bytes + 15) >> 4]; }

// A block's word 0 names its owner (heap and class) for as long as the
// block exists; a free block links through word 1.
struct FreeBlock
{
    uintptr_t owner;
    FreeBlock* next;
};

struct alignas(64) ThreadHeap
{
    FreeBlock* free[kClassCount];
    char* carve;
    char* carveEnd;
    ThreadHeap* nextParked;
    // Chunks carved so far: a busy heap moves on to large chunks.
    size_t chunkCount;
    // Blocks freed by other threads, by class; only the owner takes them out, a
    // class's list at once when that class runs out (it becomes the class's free
    // list without a walk over cold blocks).
    alignas(64) std::atomic<FreeBlock*> returned[kClassCount];
};
static_assert(alignof(ThreadHeap) >= 64, "owner words keep the class in the low six bits");

inline uintptr_t OwnerWord(ThreadHeap* heap, int index) { return reinterpret_cast<uintptr_t>(heap) | uintptr_t(index); }
inline ThreadHeap* OwnerOf(uintptr_t word) { return reinterpret_cast<ThreadHeap*>(word & ~uintptr_t(63)); }
inline int ClassIndexOf(uintptr_t word) { return int(word & 63); }

// The calling thread's heap: null before its first block, a marker once it exits.
// At a fixed offset in the thread data: reached without a call.
extern __attribute__((tls_model("initial-exec"))) constinit thread_local ThreadHeap* t_Heap;

void* AllocateSlow(size_t bytes);
void FreeRemote(FreeBlock* block, ThreadHeap* owner);

// A block of at least `bytes` (<= kMaxBlockBytes) whose word 0 is the
// cache's (the owner word Free needs) and the rest the caller's. Null when
// the calling thread has no cache (it is exiting), or the system refuses a chunk.
inline void* Allocate(size_t bytes)
{
    if (!NORVA_SMALL_BLOCK_CACHE || bytes > kMaxBlockBytes)
        return nullptr;
    if (ThreadHeap* heap = t_Heap) [[likely]]
    {
        int index = ClassOf(bytes);
        if (FreeBlock* block = heap->free[index]) [[likely]]
        {
            // The next pop reads the new head's link: start fetching it now,
            // freed blocks are often cold.
            FreeBlock* next = block->next;
            heap->free[index] = next;
            __builtin_prefetch(next);
            return block;
        }
    }
    return AllocateSlow(bytes);
}

// Usable bytes of a cached block, from its owner word.
inline size_t BlockBytes(uintptr_t ownerWord) { return ClassBytes(ClassIndexOf(ownerWord)); }
// The owner word of a block handed out by Allocate.
inline uintptr_t OwnerWordOf(const void* block) { return static_cast<const FreeBlock*>(block)->owner; }

// Returns a block to its owner.
inline void Free(void* memory)
{
    auto* block = static_cast<FreeBlock*>(memory);
    ThreadHeap* owner = OwnerOf(block->owner);
    if (owner == t_Heap) [[likely]]
    {
        int index = ClassIndexOf(block->owner);
        block->next = owner->free[index];
        owner->free[index] = block;
        return;
    }
    FreeRemote(block, owner);
}

// Whether blocks come from the cache at all (off under AddressSanitizer so
// that it keeps seeing every block).
inline bool IsEnabled() { return NORVA_SMALL_BLOCK_CACHE != 0; }
}
