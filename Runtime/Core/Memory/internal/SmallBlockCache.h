// Per-thread size-class cache for small system-heap blocks. Each thread carves
// its blocks from segments of its own, each class from 64 KiB pages of its own
// (a class's blocks lie together), and keeps freed blocks in per-class lists,
// so the common path takes no lock and touches no shared line. A block freed on
// another thread goes back to its owner through the owner's atomic return list.
//
// Segments are aligned to their size and known to a process-wide map, and each
// starts with a table of its pages' classes: whether an address is the start
// of a cached block is answered exactly from the address alone. A
// block's word 0 (the owner word) also carries a tag that a client may set
// while the block is its own (the engine heaps record their live blocks so).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/internal/AllocationCounters.h"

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

// Segments: aligned to their size; the first bytes hold the segment's header.
const int kSegmentShift = 22;
const size_t kSegmentBytes = size_t(1) << kSegmentShift;
// User addresses the segment map covers.
const int kAddressBits = 47;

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
// block exists, with the client's tag; a free block links through word 1.
struct FreeBlock
{
    uintptr_t owner;
    FreeBlock* next;
    // The block after next when the block was pushed (blocks of 32 bytes or
    // more): a pop starts fetching two blocks ahead. Only a hint: lists taken
    // over whole (see ThreadHeap::returned) carry stale ones.
    FreeBlock* skip;
};

// Owner word: the heap's address, the tag in bits 5-11, the class in bits 0-4.
const int kTagShift = 5;
const uintptr_t kTagMask = uintptr_t(127) << kTagShift;
// Tags clients may use: 1 to kTagCount - 1 (0 is no tag).
const int kTagCount = 128;

// A tag's allocation counters in one thread heap: written by the heap's
// thread only, summed by the tag's client on read. `client` names the
// counters the shard is registered with (0: none yet).
struct alignas(64) TagCounters
{
    AllocationCounters::Shard shard;
    std::atomic<uint64_t> client{0};
    // The client again once the tag is marked in every segment of the heap
    // (see MarkTagUsed), 0 from the heap's next segment on: a block of the
    // heap's lists then needs no check of its own segment.
    std::atomic<uint64_t> ready{0};
    // The shard's high mark while the counters are ready for the client,
    // kClosed otherwise: an allocation whose bytes stay at or below it needs
    // no other test of the counters.
    std::atomic<intptr_t> limit{kClosed};
    static constexpr intptr_t kClosed = INTPTR_MIN;
};

struct alignas(4096) ThreadHeap
{
    FreeBlock* free[kClassCount];
    // The block after each list's head (a hint, as FreeBlock::skip): a push
    // learns its skip link here instead of from the head, which is often cold.
    FreeBlock* afterHead[kClassCount];
    // Each class carves from a page of its own, so that its blocks lie together.
    char* carve[kClassCount];
    char* carveEnd[kClassCount];
    // What is left of the current segment for new pages.
    char* pages;
    char* pagesEnd;
    ThreadHeap* nextParked;
    // Segments taken so far: a busy heap's further segments get huge pages.
    size_t segmentCount;
    // Blocks freed by other threads, by class; only the owner takes them out, a
    // class's list at once when that class runs out (it becomes the class's free
    // list without a walk over cold blocks, so their skip links are stale: a pop
    // only prefetches through them).
    alignas(64) std::atomic<FreeBlock*> returned[kClassCount];
    // Counters of the blocks this heap's threads allocate and free, per tag.
    alignas(64) TagCounters tagCounters[kTagCount];
};
static_assert(alignof(ThreadHeap) >= 4096, "owner words keep the tag and class in the low twelve bits");

inline uintptr_t OwnerWord(ThreadHeap* heap, int index) { return reinterpret_cast<uintptr_t>(heap) | uintptr_t(index); }
inline ThreadHeap* OwnerOf(uintptr_t word) { return reinterpret_cast<ThreadHeap*>(word & ~uintptr_t(4095)); }
inline int ClassIndexOf(uintptr_t word) { return int(word & 31); }

// Segment header, at the segment's start. The segment is cut into 64 KiB
// pages of one class each (the first page holds the header alone); a page's
// entry tells its class and block size, so a block start follows from the
// address with one multiply and no bitmap.
const int kPageShift = 16;
const size_t kPageBytes = size_t(1) << kPageShift;
const size_t kPagesPerSegment = kSegmentBytes / kPageBytes;

// A page entry: 0 before the page has a class, else in bits 0-31 the
// multiplier that tells offsets within a page divisible by the block size:
// m = ceil(2^32 / size), and n is a multiple iff (n * m) mod 2^32 < m (exact
// for offsets below 2^16 and sizes of 16 to 2^12); the block size in bits
// 32-47 and the class in bits 48-52. Blocks start at the page's start.
inline uint64_t PageEntry(size_t blockBytes, int index)
{
    const uint64_t multiplier = ((uint64_t(1) << 32) + blockBytes - 1) / blockBytes;
    return multiplier | (uint64_t(blockBytes) << 32) | (uint64_t(index) << 48);
}
inline size_t PageBlockBytes(uint64_t entry) { return size_t(entry >> 32) & 0xFFFF; }
inline int PageClassOf(uint64_t entry) { return int(entry >> 48); }

struct SegmentHeader
{
    // Written by the owner when it gives a page to a class, before any block
    // of it. First, so that an entry's address is the segment's plus its index.
    std::atomic<uint64_t> pages[kPagesPerSegment];
    SegmentHeader* next; // every segment of the process, newest first
    ThreadHeap* heap;    // the heap that carves it, for as long as it exists
    // Tags that ever marked a block here (see MarkTagUsed).
    alignas(64) std::atomic<uint64_t> tagsUsed[kTagCount / 64];
};

// One byte per segment of the address space (1: a segment of the cache), so
// that a test is one compare; only the lines of used ranges are ever touched.
const size_t kSegmentMapBytes = size_t(1) << (kAddressBits - kSegmentShift);
extern std::atomic<uint8_t> g_SegmentMap[kSegmentMapBytes];

inline SegmentHeader* SegmentOf(uintptr_t address)
{
    return reinterpret_cast<SegmentHeader*>(address & ~uintptr_t(kSegmentBytes - 1));
}
inline bool InSegment(uintptr_t address)
{
    const uintptr_t segment = address >> kSegmentShift;
    return segment < kSegmentMapBytes && g_SegmentMap[segment].load(std::memory_order_acquire) != 0;
}
// The page entry of an address in a segment.
inline uint64_t PageEntryOf(uintptr_t address)
{
    const uintptr_t offset = address & (kSegmentBytes - 1);
    return SegmentOf(address)->pages[offset >> kPageShift].load(std::memory_order_acquire);
}
// Whether the address is where a block would start on its page (`entry` is
// the page's entry). Memory where no block was ever carved (a page's tail
// too short for a block) is never written and holds zeros: for an address
// whose word 0 carries a tag, this is exactly IsBlockStart. An unclassed
// page (multiplier 0) holds no place.
inline bool IsBlockPlaceIn(uint64_t entry, uintptr_t address)
{
    const uint32_t multiplier = uint32_t(entry);
    return uint32_t(address & (kPageBytes - 1)) * multiplier < multiplier;
}
// The same, the address lying in a segment.
inline bool IsBlockPlace(uintptr_t address) { return IsBlockPlaceIn(PageEntryOf(address), address); }
// Whether the address is a block's start; the address lies in a segment.
inline bool IsBlockStart(uintptr_t address)
{
    const uint64_t entry = PageEntryOf(address);
    const size_t within = address & (kPageBytes - 1);
    return IsBlockPlaceIn(entry, address) && within + PageBlockBytes(entry) <= kPageBytes;
}

// The owner word of a block, read while other threads may tag it.
inline uintptr_t LoadOwnerWord(const void* block)
{
    return std::atomic_ref<uintptr_t>(const_cast<FreeBlock*>(static_cast<const FreeBlock*>(block))->owner)
        .load(std::memory_order_relaxed);
}
inline void StoreOwnerWord(void* block, uintptr_t word)
{
    std::atomic_ref<uintptr_t>(static_cast<FreeBlock*>(block)->owner).store(word, std::memory_order_relaxed);
}
inline int TagOf(uintptr_t word) { return int((word & kTagMask) >> kTagShift); }
inline uintptr_t WithTag(uintptr_t word, int tag) { return (word & ~kTagMask) | (uintptr_t(tag) << kTagShift); }

// Whether the address is the start of a cached block carrying the tag.
inline bool HoldsTagged(uintptr_t address, int tag)
{
    if (tag == 0)
        return InSegment(address) && IsBlockStart(address) && TagOf(LoadOwnerWord(reinterpret_cast<void*>(address))) == 0;
    return InSegment(address) && IsBlockPlace(address) && TagOf(LoadOwnerWord(reinterpret_cast<void*>(address))) == tag;
}

// Records in the block's segment that the tag was used there; false the first time.
inline bool MarkTagUsed(const void* block, int tag)
{
    std::atomic<uint64_t>& word = SegmentOf(reinterpret_cast<uintptr_t>(block))->tagsUsed[tag >> 6];
    const uint64_t bit = uint64_t(1) << (tag & 63);
    if (word.load(std::memory_order_relaxed) & bit) [[likely]]
        return true;
    return (word.fetch_or(bit, std::memory_order_relaxed) & bit) != 0;
}
// Clears the tag's marks in every segment and closes its counters in every
// heap (its client has gone).
void ForgetTag(int tag);
// The newest segment; the others follow through next.
SegmentHeader* FirstSegment();

// The heap of every thread before its first block, and of every exited
// thread: their lists stay empty and they own no block, so the common paths
// need no test for them.
extern ThreadHeap g_UnbornHeap;
extern ThreadHeap g_ExitedHeap;

// The calling thread's heap: g_UnbornHeap before its first block,
// g_ExitedHeap once it exits. At a fixed offset in the thread data: reached
// without a call.
extern __attribute__((tls_model("initial-exec"))) constinit thread_local ThreadHeap* t_Heap;

// The calling thread's heap, made on first use; null once the thread exits
// (or without the cache, or when no heap can be had).
ThreadHeap* MakeHeap();
inline ThreadHeap* LiveHeap()
{
    ThreadHeap* heap = t_Heap;
    if (heap == &g_UnbornHeap) [[unlikely]]
        return MakeHeap();
    return heap != &g_ExitedHeap ? heap : nullptr;
}

void* AllocateSlow(size_t bytes);
void FreeRemote(FreeBlock* block, ThreadHeap* owner);

// Puts a block of the heap's own at the head of its class list. A caller
// that never has blocks of the first class passes false for `anyClass`.
template<bool anyClass = true>
inline void Push(ThreadHeap* heap, int index, FreeBlock* block)
{
    FreeBlock* head = heap->free[index];
    block->next = head;
    if (!anyClass || index > 0)
        block->skip = heap->afterHead[index];
    heap->afterHead[index] = head;
    heap->free[index] = block;
}

// Takes the block at the head of the heap's class list (`anyClass` as for Push).
template<bool anyClass = true>
inline FreeBlock* Pop(ThreadHeap* heap, int index, FreeBlock* block)
{
    // The next pop reads the new head's link, and the one after it the link
    // after that: start fetching the block two ahead now, freed blocks are
    // often cold.
    FreeBlock* next = block->next;
    heap->free[index] = next;
    if (!anyClass || index > 0)
    {
        FreeBlock* skip = block->skip;
        heap->afterHead[index] = skip;
        __builtin_prefetch(skip);
    }
    else
        __builtin_prefetch(next);
    return block;
}

// A block of at least `bytes` (<= kMaxBlockBytes) whose word 0 is the
// cache's (the owner word Free needs, untagged) and the rest the caller's.
// Null when the calling thread has no cache (it is exiting), or the system
// refuses a segment.
inline void* Allocate(size_t bytes)
{
    if (!NORVA_SMALL_BLOCK_CACHE || bytes > kMaxBlockBytes)
        return nullptr;
    ThreadHeap* heap = t_Heap;
    int index = ClassOf(bytes);
    if (FreeBlock* block = heap->free[index]) [[likely]]
        return Pop(heap, index, block);
    return AllocateSlow(bytes);
}

// Usable bytes of a cached block, from its owner word.
inline size_t BlockBytes(uintptr_t ownerWord) { return ClassBytes(ClassIndexOf(ownerWord)); }
// The owner word of a block handed out by Allocate.
inline uintptr_t OwnerWordOf(const void* block) { return LoadOwnerWord(block); }

// Whether a block handed out by Allocate belongs to the calling thread's heap.
inline bool IsOwnBlock(uintptr_t ownerWord) { return OwnerOf(ownerWord) == t_Heap; }

// Returns an untagged block of the calling thread's own heap.
inline void FreeOwn(void* memory, uintptr_t ownerWord)
{
    auto* block = static_cast<FreeBlock*>(memory);
    int index = ClassIndexOf(ownerWord);
    Push(t_Heap, index, block);
}

// Returns a block (untagged) to its owner.
inline void Free(void* memory)
{
    const uintptr_t word = LoadOwnerWord(memory);
    if (IsOwnBlock(word)) [[likely]]
        FreeOwn(memory, word);
    else
        FreeRemote(static_cast<FreeBlock*>(memory), OwnerOf(word));
}

// Whether blocks come from the cache at all (off under AddressSanitizer so
// that it keeps seeing every block).
inline bool IsEnabled() { return NORVA_SMALL_BLOCK_CACHE != 0; }
}
