// Thread heaps with per-class free lists, carved from chunks that are kept for
// the life of the process. A thread's heap outlives the thread: at thread exit
// it is parked, and the next new thread adopts it together with its blocks.
#include "Runtime/Core/Memory/internal/SmallBlockCache.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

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

namespace
{
    // Classes: 16-byte steps to 256, then four per power of two to 2048.
    const int kClassCount = 28;
    const size_t kChunkBytes = 256 * 1024;

    constexpr size_t ClassBytes(int index)
    {
        if (index < 16)
            return size_t(index + 1) * 16;
        int group = (index - 16) / 4;
        int step = (index - 16) % 4;
        return size_t(5 + step) << (group + 6);
    }

    inline int ClassOf(size_t bytes)
    {
        if (bytes <= 256)
            return bytes == 0 ? 0 : int((bytes - 1) >> 4);
        int log = 63 - __builtin_clzll(bytes - 1);
        return 16 + (log - 8) * 4 + int(((bytes - 1) >> (log - 2)) & 3);
    }

    // A free block links through its first word; word 1 keeps the owner.
    struct FreeBlock
    {
        FreeBlock* next;
        uintptr_t owner;
    };

    struct alignas(64) ThreadHeap
    {
        FreeBlock* free[kClassCount];
        char* carve;
        char* carveEnd;
        ThreadHeap* nextParked;
        // Blocks freed by other threads; only the owner takes them out, all at once.
        alignas(64) std::atomic<FreeBlock*> returned;
    };
    static_assert(alignof(ThreadHeap) >= 64, "owner words keep the class in the low six bits");

    inline uintptr_t OwnerWord(ThreadHeap* heap, int index) { return reinterpret_cast<uintptr_t>(heap) | uintptr_t(index); }
    inline ThreadHeap* OwnerOf(uintptr_t word) { return reinterpret_cast<ThreadHeap*>(word & ~uintptr_t(63)); }
    inline int ClassIndexOf(uintptr_t word) { return int(word & 63); }

    ThreadHeap* const kThreadExited = reinterpret_cast<ThreadHeap*>(uintptr_t(64));

    thread_local ThreadHeap* t_Heap = nullptr;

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

    // Moves every returned block into the owner's class lists.
    bool TakeReturned(ThreadHeap* heap)
    {
        FreeBlock* block = heap->returned.exchange(nullptr, std::memory_order_acquire);
        if (block == nullptr)
            return false;
        while (block != nullptr)
        {
            FreeBlock* next = block->next;
            int index = ClassIndexOf(block->owner);
            block->next = heap->free[index];
            heap->free[index] = block;
            block = next;
        }
        return true;
    }

    __attribute__((noinline)) void* AllocateSlow(ThreadHeap* heap, int index)
    {
        if (heap == nullptr)
        {
            heap = AdoptHeap();
            if (heap == nullptr)
                return nullptr;
        }
        if (TakeReturned(heap) && heap->free[index] != nullptr)
        {
            FreeBlock* block = heap->free[index];
            heap->free[index] = block->next;
            return block;
        }
        size_t bytes = ClassBytes(index);
        if (heap->carve == nullptr || size_t(heap->carveEnd - heap->carve) < bytes)
        {
            // The tail of the old chunk goes to the classes it still fits.
            while (heap->carve != nullptr && size_t(heap->carveEnd - heap->carve) >= ClassBytes(0))
            {
                int tail = ClassOf(size_t(heap->carveEnd - heap->carve));
                if (ClassBytes(tail) > size_t(heap->carveEnd - heap->carve))
                    --tail;
                auto* block = reinterpret_cast<FreeBlock*>(heap->carve);
                block->owner = OwnerWord(heap, tail);
                block->next = heap->free[tail];
                heap->free[tail] = block;
                heap->carve += ClassBytes(tail);
            }
            char* chunk = static_cast<char*>(std::malloc(kChunkBytes));
            if (chunk == nullptr)
                return nullptr;
            heap->carve = chunk;
            heap->carveEnd = chunk + kChunkBytes;
        }
        auto* block = reinterpret_cast<FreeBlock*>(heap->carve);
        heap->carve += bytes;
        block->owner = OwnerWord(heap, index);
        return block;
    }
}

bool SmallBlockCache::IsEnabled()
{
    return NORVA_SMALL_BLOCK_CACHE != 0;
}

void* SmallBlockCache::Allocate(size_t bytes)
{
    if (!NORVA_SMALL_BLOCK_CACHE || bytes > kMaxBlockBytes)
        return nullptr;
    ThreadHeap* heap = t_Heap;
    if (heap == kThreadExited)
        return nullptr;
    int index = ClassOf(bytes);
    if (heap != nullptr)
    {
        if (FreeBlock* block = heap->free[index])
        {
            // The next pop reads the new head's link: start fetching it now,
            // freed blocks are often cold.
            FreeBlock* next = block->next;
            heap->free[index] = next;
            __builtin_prefetch(next);
            return block;
        }
    }
    return AllocateSlow(heap, index);
}

size_t SmallBlockCache::BlockBytes(uintptr_t ownerWord)
{
    return ClassBytes(ClassIndexOf(ownerWord));
}

void SmallBlockCache::Free(void* memory, uintptr_t ownerWord)
{
    auto* block = static_cast<FreeBlock*>(memory);
    ThreadHeap* owner = OwnerOf(ownerWord);
    block->owner = ownerWord;
    if (owner == t_Heap)
    {
        int index = ClassIndexOf(ownerWord);
        block->next = owner->free[index];
        owner->free[index] = block;
        return;
    }
    FreeBlock* head = owner->returned.load(std::memory_order_relaxed);
    do
        block->next = head;
    while (!owner->returned.compare_exchange_weak(head, block, std::memory_order_release, std::memory_order_relaxed));
}
