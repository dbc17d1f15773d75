// A pool allocator: requests are carved from fixed-size blocks managed by TLSF
// pools; requests too large for a pool get a system block of their own.
#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

class DynamicHeapAllocator : public BaseAllocator
{
public:
    // Requests below splitSize use the first pool list, the others the second.
    DynamicHeapAllocator(size_t poolBlockSize, size_t splitSize, bool useLocking, const char* name);
    // Releases every pool; large allocations stay.
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool CheckIntegrity() override;
    void GetFreeBlockSizeHistogram(int* counters, int count) override;
    void GetUsedBlockSizeHistogram(int* counters, int count) override;
    size_t GetPtrSize(const void* ptr) const override;
    void* GetAllocationHeader(const void* ptr) const override;

    // The raw byte count asked of a pool for (size, align): header, worst-case
    // pad and the rounding to 1/32 of the request's power of two.
    static bool RequestSize(size_t size, size_t align, size_t& need);

    // Inspection for tools and tests.
    int GetPoolCount() const;
    int GetLargeAllocationCount() const;

private:
    struct HeapPool
    {
        HeapPool* prev;
        HeapPool* next;
        void* tlsfPool;
        void* block;
        size_t blockSize;
        size_t allocationCount;
        size_t requestedBytes;
    };

    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* ptr;
        size_t size;
    };

    // A circular doubly-linked list; head is the most recently successful pool.
    struct PoolList
    {
        HeapPool* head = nullptr;
        void PushFront(HeapPool* pool);
        void Remove(HeapPool* pool);
        void MoveToFront(HeapPool* pool) { Remove(pool); PushFront(pool); }
    };

    void Lock() { if (m_UseLocking) m_Mutex.Lock(); }
    void Unlock() { if (m_UseLocking) m_Mutex.Unlock(); }

    HeapPool* CreatePool(size_t size, size_t requestedSize);
    void ReleasePool(PoolList& list, HeapPool* pool);
    HeapPool* FindPool(const void* raw, PoolList*& list);
    template<class Visit> void ForEachPool(Visit visit);

    size_t m_SplitSize;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolBlockSize;
    LargeAllocation* m_LargeAllocations;
};
