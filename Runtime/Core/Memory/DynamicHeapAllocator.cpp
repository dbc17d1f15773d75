// Pool allocator over TLSF pools, the memory manager's fallback before start-up.
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/TLSF.h"
#include "Runtime/Core/Memory/internal/AllocationHeader.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
    inline int FloorLog2(size_t value) { return int(sizeof(size_t) * 8 - 1) - __builtin_clzl(value); }

    void CountBlock(void*, size_t size, int used, void* user)
    {
        auto* counter = static_cast<std::pair<int*, int>*>(user);
        if (used == 0 && counter->second > 0 && size > 0)
            ++counter->first[std::min(FloorLog2(size), counter->second - 1)];
    }

    void CountUsedBlock(void* ptr, size_t size, int used, void* user)
    {
        CountBlock(ptr, size, !used, user);
    }

    void IgnoreBlock(void*, size_t, int, void*) {}
}

void DynamicHeapAllocator::PoolList::PushFront(HeapPool* pool)
{
    if (head == nullptr)
    {
        pool->prev = pool->next = pool;
    }
    else
    {
        pool->next = head;
        pool->prev = head->prev;
        head->prev->next = pool;
        head->prev = pool;
    }
    head = pool;
}

void DynamicHeapAllocator::PoolList::Remove(HeapPool* pool)
{
    if (pool->next == pool)
    {
        head = nullptr;
        return;
    }
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    if (head == pool)
        head = pool->next;
}

DynamicHeapAllocator::DynamicHeapAllocator(size_t poolBlockSize, size_t splitSize, bool useLocking, const char* name)
    : BaseAllocator(name)
    , m_SplitSize(splitSize)
    , m_UseLocking(useLocking)
    , m_PoolBlockSize(poolBlockSize)
    , m_LargeAllocations(nullptr)
{
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (list->head != nullptr)
        {
            HeapPool* pool = list->head;
            list->Remove(pool);
            tlsf_destroy(pool->tlsfPool);
            LowLevelAllocator::Free(pool->block);
            LowLevelAllocator::Free(pool);
        }
    }
}

bool DynamicHeapAllocator::RequestSize(size_t size, size_t align, size_t& need)
{
    if (!AllocationHeader::RawSize(size, align, need))
        return false;
    if (need >= 33)
    {
        size_t granule = size_t(1) << (FloorLog2(need) - 5);
        if (need > SIZE_MAX - granule)
            return false;
        need = (need + granule - 1) & ~(granule - 1);
    }
    return true;
}

DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::CreatePool(size_t size, size_t requestedSize)
{
    // The system may refuse a whole block; smaller ones are tried while they
    // still hold twice the request.
    void* block = LowLevelAllocator::Malloc(size);
    while (block == nullptr)
    {
        size /= 2;
        if (size <= requestedSize * 2)
            return nullptr;
        block = LowLevelAllocator::Malloc(size);
    }
    HeapPool* pool = static_cast<HeapPool*>(LowLevelAllocator::Malloc(sizeof(HeapPool)));
    void* tlsfPool = pool ? tlsf_create(block, size) : nullptr;
    if (tlsfPool == nullptr)
    {
        LowLevelAllocator::Free(pool);
        LowLevelAllocator::Free(block);
        return nullptr;
    }
    m_TotalReservedMemory += size;
    pool->tlsfPool = tlsfPool;
    pool->block = block;
    pool->blockSize = size;
    pool->allocationCount = 0;
    pool->requestedBytes = 0;
    return pool;
}

void* DynamicHeapAllocator::Allocate(size_t size, size_t align)
{
    size_t need;
    if (!RequestSize(size, align, need))
        return nullptr;

    Lock();
    PoolList& list = need < m_SplitSize ? m_SmallPools : m_LargePools;
    HeapPool* pool = nullptr;
    void* raw = nullptr;

    if (list.head != nullptr && (raw = tlsf_malloc(list.head->tlsfPool, need)) != nullptr)
        pool = list.head;

    if (raw == nullptr && size < m_PoolBlockSize / 4)
    {
        if (list.head != nullptr)
        {
            for (HeapPool* candidate = list.head->prev; candidate != list.head; candidate = candidate->prev)
            {
                raw = tlsf_malloc(candidate->tlsfPool, need);
                if (raw != nullptr)
                {
                    pool = candidate;
                    list.MoveToFront(pool);
                    break;
                }
            }
        }
        if (raw == nullptr && size * 2 < m_PoolBlockSize)
        {
            HeapPool* fresh = CreatePool(m_PoolBlockSize, size);
            if (fresh != nullptr)
            {
                list.PushFront(fresh);
                raw = tlsf_malloc(fresh->tlsfPool, need);
                if (raw != nullptr)
                    pool = fresh;
                else
                    ReleasePool(list, fresh);
            }
        }
    }

    LargeAllocation* large = nullptr;
    if (raw == nullptr)
    {
        large = static_cast<LargeAllocation*>(LowLevelAllocator::Malloc(sizeof(LargeAllocation)));
        raw = large ? LowLevelAllocator::Malloc(need) : nullptr;
        if (raw == nullptr)
        {
            LowLevelAllocator::Free(large);
            PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
            Unlock();
            return nullptr;
        }
        large->next = m_LargeAllocations;
        large->raw = raw;
        large->size = size;
        m_LargeAllocations = large;
        m_TotalReservedMemory += size;
    }
    else
    {
        ++pool->allocationCount;
        pool->requestedBytes += size;
    }

    void* ptr = AllocationHeader::Write(raw, size, align);
    RegisterAllocationCounters(size, AllocationHeader::kBookkeepingBytes);
    if (large != nullptr)
        large->ptr = ptr;
    Unlock();
    return ptr;
}

void DynamicHeapAllocator::ReleasePool(PoolList& list, HeapPool* pool)
{
    list.Remove(pool);
    tlsf_destroy(pool->tlsfPool);
    LowLevelAllocator::Free(pool->block);
    m_TotalReservedMemory -= pool->blockSize;
    LowLevelAllocator::Free(pool);
}

DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::FindPool(const void* raw, PoolList*& owner)
{
    const char* address = static_cast<const char*>(raw);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        HeapPool* pool = list->head;
        if (pool == nullptr)
            continue;
        do
        {
            const char* start = static_cast<const char*>(pool->block);
            if (address >= start && address < start + pool->blockSize)
            {
                owner = list;
                return pool;
            }
            pool = pool->next;
        } while (pool != list->head);
    }
    return nullptr;
}

void DynamicHeapAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;

    Lock();
    size_t size = AllocationHeader::GetSize(ptr);
    void* raw = AllocationHeader::GetRaw(ptr);
    PoolList* list = nullptr;
    if (HeapPool* pool = FindPool(raw, list))
    {
        UnregisterAllocationCounters(size, AllocationHeader::kBookkeepingBytes);
        --pool->allocationCount;
        pool->requestedBytes -= size;
        tlsf_free(pool->tlsfPool, raw);
        if (pool->allocationCount == 0)
            ReleasePool(*list, pool);
        Unlock();
        return;
    }

    for (LargeAllocation** link = &m_LargeAllocations; *link != nullptr; link = &(*link)->next)
    {
        LargeAllocation* large = *link;
        if (large->raw != raw)
            continue;
        UnregisterAllocationCounters(size, AllocationHeader::kBookkeepingBytes);
        LowLevelAllocator::Free(large->raw);
        m_TotalReservedMemory -= large->size;
        *link = large->next;
        LowLevelAllocator::Free(large);
        Unlock();
        return;
    }

    // Not ours: the counters stay as they are, since the header cannot be trusted.
    LogError("Could not find reallocpointer in LargeAllocationlist", 307);
    Unlock();
}

void* DynamicHeapAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);

    size_t need;
    if (!AllocationHeader::RawSize(size, align, need))
        return nullptr;

    Lock();
    size_t oldSize = AllocationHeader::GetSize(ptr);
    size_t oldPad = AllocationHeader::GetPad(ptr);
    void* raw = AllocationHeader::GetRaw(ptr);
    PoolList* list = nullptr;
    if (HeapPool* pool = FindPool(raw, list))
    {
        char* moved = static_cast<char*>(tlsf_realloc(pool->tlsfPool, raw, need));
        if (moved != nullptr)
        {
            size_t newPad = AllocationHeader::Pad(moved, align);
            if (newPad != oldPad)
                std::memmove(moved + newPad + AllocationHeader::kWordSize, moved + oldPad + AllocationHeader::kWordSize,
                             std::min(oldSize, size));
            void* result = AllocationHeader::Write(moved, size, align);
            UnregisterAllocationCounters(oldSize, AllocationHeader::kBookkeepingBytes);
            RegisterAllocationCounters(size, AllocationHeader::kBookkeepingBytes);
            pool->requestedBytes += size - oldSize;
            Unlock();
            return result;
        }
    }
    Unlock();

    // Large allocations, and pool blocks that cannot grow where they are, move.
    void* result = Allocate(size, align);
    if (result != nullptr)
    {
        std::memcpy(result, ptr, std::min(oldSize, size));
        Deallocate(ptr);
    }
    return result;
}

bool DynamicHeapAllocator::Contains(const void* ptr)
{
    const bool lock = m_UseLocking || !CurrentThreadIsMainThread();
    if (lock)
        m_Mutex.Lock();
    bool found = false;
    const char* address = static_cast<const char*>(ptr);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        HeapPool* pool = list->head;
        if (pool == nullptr)
            continue;
        do
        {
            const char* start = static_cast<const char*>(pool->block);
            found = address >= start && address < start + pool->blockSize;
            pool = pool->next;
        } while (!found && pool != list->head);
        if (found)
            break;
    }
    for (LargeAllocation* large = m_LargeAllocations; !found && large != nullptr; large = large->next)
        found = large->ptr == ptr;
    if (lock)
        m_Mutex.Unlock();
    return found;
}

template<class Visit>
void DynamicHeapAllocator::ForEachPool(Visit visit)
{
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        HeapPool* pool = list->head;
        if (pool == nullptr)
            continue;
        do
        {
            visit(pool);
            pool = pool->next;
        } while (pool != list->head);
    }
}

bool DynamicHeapAllocator::CheckIntegrity()
{
    Mutex::AutoLock lock(m_Mutex);
    ForEachPool([](HeapPool* pool) {
        tlsf_check(pool->tlsfPool);
        tlsf_walk_heap(pool->tlsfPool, IgnoreBlock, nullptr);
    });
    return true;
}

void DynamicHeapAllocator::GetFreeBlockSizeHistogram(int* counters, int count)
{
    Mutex::AutoLock lock(m_Mutex);
    if (count > 0)
        std::fill(counters, counters + count, 0);
    std::pair<int*, int> counter(counters, count);
    ForEachPool([&](HeapPool* pool) { tlsf_walk_heap(pool->tlsfPool, CountBlock, &counter); });
}

void DynamicHeapAllocator::GetUsedBlockSizeHistogram(int* counters, int count)
{
    Mutex::AutoLock lock(m_Mutex);
    std::pair<int*, int> counter(counters, count);
    ForEachPool([&](HeapPool* pool) { tlsf_walk_heap(pool->tlsfPool, CountUsedBlock, &counter); });
}

size_t DynamicHeapAllocator::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

void* DynamicHeapAllocator::GetAllocationHeader(const void* ptr) const
{
    return const_cast<void*>(ptr);
}

int DynamicHeapAllocator::GetPoolCount() const
{
    Mutex::AutoLock lock(const_cast<Mutex&>(m_Mutex));
    int count = 0;
    const_cast<DynamicHeapAllocator*>(this)->ForEachPool([&](HeapPool*) { ++count; });
    return count;
}

int DynamicHeapAllocator::GetLargeAllocationCount() const
{
    Mutex::AutoLock lock(const_cast<Mutex&>(m_Mutex));
    int count = 0;
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
        ++count;
    return count;
}
