// Thread heaps with per-class free lists, carved from segments that are kept for
// the life of the process. A thread's heap outlives the thread: at thread exit
// it is parked, and the next new thread adopts it together with its blocks.
#include "Runtime/Core/Memory/internal/SmallBlockCache.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include "Runtime/Core/Memory/internal/SystemHeap.h"

__attribute__((tls_model("initial-exec"))) constinit thread_local SmallBlockCache::ThreadHeap* SmallBlockCache::t_Heap =
    &g_UnbornHeap;

std::atomic<uint8_t> SmallBlockCache::g_SegmentMap[kSegmentMapBytes];

namespace
{
using namespace SmallBlockCache;

// The header comes first; blocks are carved after it.
constexpr size_t kSegmentHeaderBytes = (sizeof(SegmentHeader) + 63) & ~size_t(63);
static_assert(kSegmentHeaderBytes <= kPageBytes, "the header fits the first page");
const size_t kHugePageBytes = 2 * 1024 * 1024;

std::atomic<SegmentHeader*> s_Segments{nullptr};

// A segment straight from the system, aligned to its size, or null.
char* MapSegment()
{
    // Twice the size, then the unaligned ends go back.
    const size_t span = 2 * kSegmentBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(mapped);
    char* aligned =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kSegmentBytes - 1) & ~uintptr_t(kSegmentBytes - 1));
    if (aligned != start)
        munmap(start, size_t(aligned - start));
    char* end = aligned + kSegmentBytes;
    if (end != start + span)
        munmap(end, size_t(start + span - end));
    if ((reinterpret_cast<uintptr_t>(aligned) >> kAddressBits) != 0)
    {
        munmap(aligned, kSegmentBytes);
        return nullptr;
    }
    return aligned;
}

// The next segment of a heap, registered; null when the system refuses.
char* NewSegment(ThreadHeap* heap)
{
    char* memory = MapSegment();
    if (memory == nullptr)
        return nullptr;
    // A busy heap's blocks, freed and reused in mixed order, then cost a few
    // TLB entries instead of one per page. The first segment's first half
    // stays on small pages, for threads with few blocks.
    if (heap->segmentCount == 0)
        SystemHeap::OfferHugePages(memory + kHugePageBytes, kSegmentBytes - kHugePageBytes);
    else
        SystemHeap::OfferHugePages(memory, kSegmentBytes);
    ++heap->segmentCount;
    auto* header = ::new (memory) SegmentHeader();
    header->heap = heap;
    // No tag is marked here yet.
    for (TagCounters& counters : heap->tagCounters)
    {
        counters.ready.store(0, std::memory_order_relaxed);
        counters.limit.store(TagCounters::kClosed, std::memory_order_relaxed);
    }
    SegmentHeader* head = s_Segments.load(std::memory_order_relaxed);
    do
        header->next = head;
    while (!s_Segments.compare_exchange_weak(head, header, std::memory_order_release, std::memory_order_relaxed));
    const uintptr_t segment = reinterpret_cast<uintptr_t>(memory) >> kSegmentShift;
    g_SegmentMap[segment].store(1, std::memory_order_release);
    return memory;
}

// A block carved at `at`, with its owner word.
FreeBlock* Carve(ThreadHeap* heap, char* at, int index)
{
    auto* block = reinterpret_cast<FreeBlock*>(at);
    StoreOwnerWord(block, OwnerWord(heap, index));
    return block;
}
}

SmallBlockCache::SegmentHeader* SmallBlockCache::FirstSegment() { return s_Segments.load(std::memory_order_acquire); }

void SmallBlockCache::ForgetTag(int tag)
{
    const uint64_t bit = uint64_t(1) << (tag & 63);
    for (SegmentHeader* segment = FirstSegment(); segment != nullptr; segment = segment->next)
    {
        segment->tagsUsed[tag >> 6].fetch_and(~bit, std::memory_order_relaxed);
        // Every heap that served the client has a segment.
        segment->heap->tagCounters[tag].limit.store(TagCounters::kClosed, std::memory_order_relaxed);
    }
}

// An exited thread's heap: every list empty, so its requests reach the slow
// path, and it owns no block, so its frees go back to their owners.
SmallBlockCache::ThreadHeap SmallBlockCache::g_ExitedHeap;
SmallBlockCache::ThreadHeap SmallBlockCache::g_UnbornHeap;

namespace
{
ThreadHeap* const kThreadExited = &g_ExitedHeap;

std::mutex s_ParkedMutex;
ThreadHeap* s_Parked = nullptr;

struct HeapParker
{
    ~HeapParker()
    {
        ThreadHeap* heap = t_Heap;
        t_Heap = kThreadExited;
        if (heap == &g_UnbornHeap || heap == kThreadExited)
            return;
        std::lock_guard<std::mutex> lock(s_ParkedMutex);
        heap->nextParked = s_Parked;
        s_Parked = heap;
    }
};
thread_local HeapParker t_Parker;

ThreadHeap* AdoptHeap()
{
    ThreadHeap* heap = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_ParkedMutex);
        if (s_Parked != nullptr)
        {
            heap = s_Parked;
            s_Parked = heap->nextParked;
        }
    }
    if (heap == nullptr)
    {
        void* memory = std::aligned_alloc(alignof(ThreadHeap), sizeof(ThreadHeap));
        if (memory == nullptr)
            return nullptr;
        heap = ::new (memory) ThreadHeap();
    }
    heap->nextParked = nullptr;
    t_Heap = heap;
    // Touching the parker registers its destructor for this thread.
    (void)&t_Parker;
    return heap;
}

// Makes the blocks other threads returned of one class its free list, which is empty.
bool TakeReturned(ThreadHeap* heap, int index)
{
    FreeBlock* block = heap->returned[index].exchange(nullptr, std::memory_order_acquire);
    if (block == nullptr)
        return false;
    heap->free[index] = block;
    heap->afterHead[index] = block->next;
    return true;
}
}

SmallBlockCache::ThreadHeap* SmallBlockCache::MakeHeap()
{
    if (!NORVA_SMALL_BLOCK_CACHE)
        return nullptr;
    ThreadHeap* heap = t_Heap;
    if (heap == kThreadExited)
        return nullptr;
    return heap != &g_UnbornHeap ? heap : AdoptHeap();
}

void* SmallBlockCache::AllocateSlow(size_t bytes)
{
    if (!NORVA_SMALL_BLOCK_CACHE || bytes > kMaxBlockBytes)
        return nullptr;
    ThreadHeap* heap = t_Heap;
    if (heap == kThreadExited)
        return nullptr;
    if (heap == &g_UnbornHeap)
    {
        heap = AdoptHeap();
        if (heap == nullptr)
            return nullptr;
    }
    int index = ClassOf(bytes);
    if (heap->free[index] != nullptr || TakeReturned(heap, index))
    {
        return Pop(heap, index, heap->free[index]);
    }
    size_t classBytes = ClassBytes(index);
    if (size_t(heap->carveEnd[index] - heap->carve[index]) < classBytes)
    {
        // A new page for the class; the old page's tail (less than a block) stays unused.
        if (heap->pages == heap->pagesEnd)
        {
            char* segment = NewSegment(heap);
            if (segment == nullptr)
                return nullptr;
            // The first page holds the header: blocks start at their page's start.
            heap->pages = segment + kPageBytes;
            heap->pagesEnd = segment + kSegmentBytes;
        }
        const uintptr_t at = reinterpret_cast<uintptr_t>(heap->pages);
        SegmentOf(at)->pages[(at & (kSegmentBytes - 1)) >> kPageShift].store(PageEntry(classBytes, index),
                                                                             std::memory_order_release);
        heap->carve[index] = heap->pages;
        heap->carveEnd[index] = heap->pages + kPageBytes;
        heap->pages += kPageBytes;
    }
    FreeBlock* block = Carve(heap, heap->carve[index], index);
    heap->carve[index] += classBytes;
    return block;
}

void SmallBlockCache::FreeRemote(FreeBlock* block, ThreadHeap* owner)
{
    std::atomic<FreeBlock*>& returned = owner->returned[ClassIndexOf(LoadOwnerWord(block))];
    FreeBlock* head = returned.load(std::memory_order_relaxed);
    do
        block->next = head;
    while (!returned.compare_exchange_weak(head, block, std::memory_order_release, std::memory_order_relaxed));
}
