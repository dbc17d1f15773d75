// A pool allocator: requests are carved from fixed-size blocks managed by TLSF
// pools; requests too large for a pool get a system block of their own.
// Threads allocate from pool sets of their own, each behind its own lock; a
// free finds its pool by address and takes that pool's set lock. Each set
// counts its pool allocations under that lock; reads sum the sets. Each set
// keeps a few freed small blocks per size class for its next requests; they
// stay allocated in their pools until reused or until their pool empties.
#pragma once

#include <atomic>
#include <mutex>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationCounters.h"
#include "Runtime/Core/Memory/internal/PoolAddressMap.h"

class DynamicHeapAllocator final : public BaseAllocator
{
public:
    // Requests below splitSize use the first pool list, the others the second.
    // Without locking every thread shares one pool set and the caller keeps
    // the allocator to one thread at a time.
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

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    size_t GetNumberOfAllocations() const override;

    // The raw byte count asked of a pool for (size, align): header, worst-case
    // pad and the rounding to 1/32 of the request's power of two.
    static bool RequestSize(size_t size, size_t align, size_t& need);

    // Inspection for tools and tests.
    int GetPoolCount() const;
    int GetLargeAllocationCount() const;

private:
    struct PoolSet;
    struct PoolList;

    // The range comes first: the address map hands back ranges. Records fill
    // whole cache lines: their counts are written on every request, and a
    // record may serve another thread than its neighbours do.
    struct alignas(64) HeapPool
    {
        PoolAddressMap::Range range;
        void* recordMemory; // what the record was carved from
        HeapPool* prev;
        HeapPool* next;
        PoolSet* set;
        PoolList* list; // in its set
        void* tlsfPool;
        void* block;
        size_t blockSize;
        size_t allocationCount;
        size_t requestedBytes; // sum of the live allocations' requested sizes
        size_t cachedCount;    // freed blocks held in the set's cache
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
        void MoveToFront(HeapPool* pool)
        {
            Remove(pool);
            PushFront(pool);
        }
    };

    // Freed blocks kept for reuse, by size class of 16 bytes.
    static constexpr int kCacheClasses = 40;
    static constexpr int kCacheDepth = 32;
    struct CachedBlock
    {
        void* raw;
        HeapPool* pool;
    };
    struct BlockCache
    {
        int count[kCacheClasses];
        CachedBlock blocks[kCacheClasses][kCacheDepth];
    };

    // Held for a few TLSF steps at a time: waiters spin, then yield.
    class SpinLock
    {
    public:
        void lock()
        {
            while (m_Held.exchange(true, std::memory_order_acquire))
                Wait();
        }
        bool try_lock() { return !m_Held.exchange(true, std::memory_order_acquire); }
        void unlock() { m_Held.store(false, std::memory_order_release); }

    private:
        void Wait();
        std::atomic<bool> m_Held{false};
    };

    // The pools one group of threads allocates from. Allocators are only
    // 16-byte aligned, so sets are spaced two cache lines apart: the used head
    // of one never shares a line with the next one's.
    struct PoolSet
    {
        SpinLock mutex;
        PoolList smallPools;
        PoolList largePools;
        BlockCache* cache = nullptr; // made on the set's first free
        // The set's pool allocations, written under its lock.
        AllocationCounters::Shard stats;
        char spacing[128 - sizeof(SpinLock) - 2 * sizeof(PoolList) - sizeof(BlockCache*) - sizeof(AllocationCounters::Shard)];
    };
    static constexpr int kPoolSetCount = 16;

    PoolSet& SetForThread();
    void Lock(PoolSet& set)
    {
        if (m_UseLocking)
            set.mutex.lock();
    }
    void Unlock(PoolSet& set)
    {
        if (m_UseLocking)
            set.mutex.unlock();
    }

    HeapPool* CreatePool(PoolSet& set, PoolList& list, size_t size, size_t requestedSize);
    static HeapPool* NewRecord();
    static void DeleteRecord(HeapPool* record);
    // The pool's set lock is held; the pool leaves the list and the map.
    void ReleasePool(HeapPool* pool);
    // Set lock held: hands the pool's cached blocks (all of them when pool is
    // null) back to their pools; when the pool goes, its blocks are only dropped.
    void FlushCache(PoolSet& set, HeapPool* pool, bool poolGoes);
    inline void* TakeCached(PoolSet& set, size_t need, HeapPool*& pool);
    inline bool PutCached(PoolSet& set, void* raw, HeapPool* pool);
    HeapPool* FindPool(const void* raw) const;
    // Set lock held: the pool among the set's first few of each list that
    // holds the address, or null.
    static constexpr int kOwnPoolsTried = 4;
    inline HeapPool* FindOwnPool(PoolSet& set, const void* raw);
    HeapPool* FindOwnPoolFurther(PoolSet& set, uintptr_t address);
    // The paths past the fast ones, kept out of line so that those make no
    // call. AllocateSlow and DeallocateAnyway start from nothing; the others
    // are entered with the set locked (AllocateLocked's short form only for
    // requests below the cache's limit). All leave the set unlocked.
    void* AllocateSlow(size_t size, size_t align);
    void* AllocateLocked(PoolSet& set, size_t size, size_t align);
    void* AllocateLocked(PoolSet& set, size_t size, size_t align, size_t need);
    void* AllocateFromPools(PoolSet& set, size_t size, size_t align, size_t need);
    // Counts raw, taken from pool, as a block of size bytes, and unlocks the set.
    void* HandOut(PoolSet& set, HeapPool& pool, void* raw, size_t size, size_t align);
    void DeallocateAnyway(void* ptr);
    void DeallocateLocked(PoolSet& own, void* ptr);
    void DeallocateSlow(PoolSet& own, HeapPool* pool, void* ptr);
    // Visits every pool, one set at a time under its lock.
    template<class Visit>
    void ForEachPool(Visit visit) const;

    size_t m_SplitSize;
    bool m_UseLocking;
    size_t m_PoolBlockSize;
    // Every thread reads the settings above on each request, and the first
    // set's lock is written on each of its own: a line apart.
    char m_SettingsSpacing[64];
    PoolSet m_Sets[kPoolSetCount];
    PoolAddressMap m_PoolMap;
    // Large allocations and spare pool records, behind their own lock.
    mutable std::mutex m_LargeMutex;
    LargeAllocation* m_LargeAllocations;
    std::atomic<int> m_LargeAllocationCount;
    HeapPool* m_SpareRecords;
    std::atomic<size_t> m_Reserved;
    AllocationCounters m_Counters;
};
