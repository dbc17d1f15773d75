// Thread heaps with per-class free lists, carved from chunks that are kept for
// the life of the process. A thread's heap outlives the thread: at thread exit
// it is parked, and the next new thread adopts it together with its blocks.
#include "Runtime/Core/Memory/internal/SmallBlockCache.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include "Runtime/Core/Memory/internal/SystemHeap.h"

__attribute__((tls_model("initial-exec"))) constinit thread_local SmallBlockCache::ThreadHeap* SmallBlockCache::t_Heap = nullptr;

namespace
{
using namespace SmallBlockCache;

const size_t kChunkBytes = 256 * 1024;
// After this many small chunks a heap takes large ones, aligned to the huge-page
// size and offered to the system as huge pages: a heap of many blocks freed and
// reused in mixed order then costs a few TLB entries instead of one per page.
const size_t kSmallChunkCount = 8;
const size_t kLargeChunkBytes = 2 * 1024 * 1024;

// A large chunk straight from the system, or null.
char* MapLargeChunk()
{
    // Twice the size, then the unaligned ends go back.
    const size_t span = 2 * kLargeChunkBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(mapped);
    char* aligned =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kLargeChunkBytes - 1) & ~uintptr_t(kLargeChunkBytes - 1));
    if (aligned != start)
        munmap(start, size_t(aligned - start));
    char* end = aligned + kLargeChunkBytes;
    if (end != start + span)
        munmap(end, size_t(start + span - end));
    SystemHeap::OfferHugePages(aligned, kLargeChunkBytes);
    return aligned;
}

// The next chunk of a heap and its size; null when the system refuses.
char* NewChunk(ThreadHeap* heap, size_t& bytes)
{
    if (heap->chunkCount >= kSmallChunkCount)
    {
        if (char* chunk = MapLargeChunk())
        {
            ++heap->chunkCount;
            bytes = kLargeChunkBytes;
            return chunk;
        }
    }
    char* chunk = static_cast<char*>(std::malloc(kChunkBytes));
    if (chunk == nullptr)
        return nullptr;
    ++heap->chunkCount;
    bytes = kChunkBytes;
    return chunk;
}

// An exited thread's heap: every list empty, so its requests reach the slow
// path, and it owns no block, so its frees go back to their owners.
ThreadHeap s_ExitedHeap;
ThreadHeap* const kThreadExited = &s_ExitedHeap;

std::mutex s_ParkedMutex;
ThreadHeap* s_Parked = nullptr;

struct HeapParker
{
    ~HeapParker()
    {
        ThreadHeap* heap = t_Heap;
        t_Heap = kThreadExited;
        if (heap == nullptr || heap == kThreadExited)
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
    return true;
}
}

void* SmallBlockCache::AllocateSlow(size_t bytes)
{
    if (!NORVA_SMALL_BLOCK_CACHE || bytes > kMaxBlockBytes)
        return nullptr;
    ThreadHeap* heap = t_Heap;
    if (heap == kThreadExited)
        return nullptr;
    if (heap == nullptr)
    {
        heap = AdoptHeap();
        if (heap == nullptr)
            return nullptr;
    }
    int index = ClassOf(bytes);
    if (heap->free[index] != nullptr || TakeReturned(heap, index))
    {
        FreeBlock* block = heap->free[index];
        heap->free[index] = block->next;
        return block;
    }
    size_t classBytes = ClassBytes(index);
    if (heap->carve == nullptr || size_t(heap->carveEnd - heap->carve) < classBytes)
    {
        // The tail of the old chunk goes to the classes it still fits.
        while (heap->carve != nullptr && size_t(heap->carveEnd - heap->carve) >= ClassBytes(0))
        {
            int tail = ComputeClassOf(size_t(heap->carveEnd - heap->carve));
            if (ClassBytes(tail) > size_t(heap->carveEnd - heap->carve))
                --tail;
            auto* block = reinterpret_cast<FreeBlock*>(heap->carve);
            block->owner = OwnerWord(heap, tail);
            block->next = heap->free[tail];
            heap->free[tail] = block;
            heap->carve += ClassBytes(tail);
        }
        size_t chunkBytes = 0;
        char* chunk = NewChunk(heap, chunkBytes);
        if (chunk == nullptr)
            return nullptr;
        heap->carve = chunk;
        heap->carveEnd = chunk + chunkBytes;
    }
    auto* block = reinterpret_cast<FreeBlock*>(heap->carve);
    heap->carve += classBytes;
    block->owner = OwnerWord(heap, index);
    return block;
}

void SmallBlockCache::FreeRemote(FreeBlock* block, ThreadHeap* owner)
{
    std::atomic<FreeBlock*>& returned = owner->returned[ClassIndexOf(block->owner)];
    FreeBlock* head = returned.load(std::memory_order_relaxed);
    do
        block->next = head;
    while (!returned.compare_exchange_weak(head, block, std::memory_order_release, std::memory_order_relaxed));
}
