// Pool allocator over TLSF pools, the memory manager's fallback before start-up.
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <sched.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/TLSF.h"
#include "Runtime/Core/Memory/internal/AllocationHeader.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kLostLargeAllocationLine = 307;

// Index of the highest set bit, for example 6 for 100. The value must not be 0, for which
// __builtin_clzl is undefined.
inline int FloorLog2(size_t value) { return int(sizeof(size_t) * 8 - 1) - __builtin_clzl(value); }

// Counts a free block in the bin of its size's power of two, with larger sizes gathered in the
// last bin: 100 bytes go to bin 6, or to bin 4 when there are only 5 bins. Blocks of size 0 are
// skipped, which also keeps FloorLog2 off 0.
void CountBlock(void*, size_t size, int used, void* user)
{
    auto* counter = static_cast<std::pair<int*, int>*>(user);
    if (used == 0 && counter->second > 0 && size > 0)
        ++counter->first[std::min(FloorLog2(size), counter->second - 1)];
}

// Flips the used flag so that the same counting takes the used blocks instead of the free ones.
void CountUsedBlock(void* ptr, size_t size, int used, void* user) { CountBlock(ptr, size, !used, user); }

void IgnoreBlock(void*, size_t, int, void*) {}

// A pool block's raw start and requested size, read without a branch on the
// pad: the word below an unpadded block's header is the pool's size word of
// the block, always there to read.
inline void* PoolBlockRaw(const void* ptr, size_t& size)
{
    using AllocationHeader::Word;
    // The header word holds the size shifted left by one, with the low bit telling whether a pad
    // word lies below it.
    const Word word = AllocationHeader::HeaderWord(ptr);
    const Word below = *reinterpret_cast<const Word*>(reinterpret_cast<uintptr_t>(ptr) - 2 * AllocationHeader::kWordSize);
    size = word >> 1;
    // The low bit becomes a mask of all ones or all zeros. A word of 81 means size 40 with a pad,
    // so the word below is taken as the pad; 80 means size 40 and the pad becomes 0.
    const size_t pad = below & (0 - (word & 1));
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(ptr) - AllocationHeader::kWordSize - pad);
}

// A thread takes the pool set with the fewest live threads, the same set
// for every allocator, and gives it up when it ends: threads that come and
// go do not pile up on one set while others stay idle.
constexpr int kPoolSetSlots = 16;
// Live threads per set. Relaxed order is enough because the counts only steer the choice; the sets
// themselves are guarded by their locks.
std::atomic<int> s_PoolSetUsers[kPoolSetSlots];
// The index of the thread's set, or ~0u before it has taken one. It has no destructor, so it stays
// readable while other thread-local objects are destroyed.
__attribute__((tls_model("initial-exec"))) constinit thread_local unsigned t_PoolSet = ~0u;

struct PoolSetRelease
{
    ~PoolSetRelease()
    {
        if (t_PoolSet != ~0u)
            s_PoolSetUsers[t_PoolSet].fetch_sub(1, std::memory_order_relaxed);
        // Requests made later in the thread's exit share set 0, uncounted.
        t_PoolSet = 0;
    }
};
thread_local PoolSetRelease t_PoolSetRelease;

// Picks the least used set, the lowest index on a tie: counts of 2, 1, 1 give set 1. Two threads
// starting together may read the same counts and share a set, which costs balance but not
// correctness.
__attribute__((noinline)) unsigned TakePoolSet()
{
    unsigned best = 0;
    for (unsigned i = 1; i < unsigned(kPoolSetSlots); ++i)
        if (s_PoolSetUsers[i].load(std::memory_order_relaxed) < s_PoolSetUsers[best].load(std::memory_order_relaxed))
            best = i;
    s_PoolSetUsers[best].fetch_add(1, std::memory_order_relaxed);
    t_PoolSet = best;
    // Touching the release registers its destructor for this thread.
    (void)&t_PoolSetRelease;
    return best;
}
}

// Spins on plain loads until the lock looks free, yielding the processor after 64 rounds. It does
// not take the lock: on return another thread may already have it, so the caller must try again.
__attribute__((noinline)) void DynamicHeapAllocator::SpinLock::Wait()
{
    for (int spin = 0; m_Held.load(std::memory_order_relaxed); ++spin)
    {
        if (spin < 64)
            CpuRelax();
        else
            sched_yield();
    }
}

// The list is a ring without an end marker: a lone pool points to itself and head->prev is the
// last pool. Walks must therefore stop on meeting head again, not on null.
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

// The removed pool keeps its old links, so they must not be followed afterwards. Removing the head
// makes the next pool the head.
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

// Sets up the pool sets without making any pool; the first request that needs one does that.
// Requests are served from the thread's set, first from its cache of freed blocks, then from its
// TLSF pools, and otherwise as a separate large allocation. Each set has its own lock and
// counters, while the large list and the spare records share m_LargeMutex. Where both locks are
// needed, the set's lock is taken first.
DynamicHeapAllocator::DynamicHeapAllocator(size_t poolBlockSize, size_t splitSize, bool useLocking, const char* name)
    : BaseAllocator(name)
    , m_SplitSize(splitSize)
    , m_UseLocking(useLocking)
    , m_PoolBlockSize(poolBlockSize)
    , m_LargeAllocations(nullptr)
    , m_LargeAllocationCount(0)
    , m_SpareRecords(nullptr)
    , m_Reserved(0)
{
    for (PoolSet& set : m_Sets)
        m_Counters.AddShard(set.stats);
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    for (PoolSet& set : m_Sets)
    {
        std::lock_guard<SpinLock> lock(set.mutex);
        // Cached blocks go with their pools.
        LowLevelAllocator::Free(set.cache);
        set.cache = nullptr;
        // ReleasePool unlinks the head each time, so the loop ends when the ring is empty.
        for (PoolList* list : {&set.smallPools, &set.largePools})
            while (list->head != nullptr)
                ReleasePool(list->head);
    }
    // Taken only after the pools are gone: ReleasePool locks this mutex itself to put each record
    // on the spare list, which is then emptied here.
    std::lock_guard<std::mutex> lock(m_LargeMutex);
    while (HeapPool* record = m_SpareRecords)
    {
        m_SpareRecords = record->next;
        DeleteRecord(record);
    }
}

// Without locking there is one set in use, number 0, and the thread's index is neither read nor
// taken.
DynamicHeapAllocator::PoolSet& DynamicHeapAllocator::SetForThread()
{
    if (!m_UseLocking)
        return m_Sets[0];
    static_assert(kPoolSetCount == kPoolSetSlots, "one slot per pool set");
    unsigned index = t_PoolSet;
    if (index == ~0u) [[unlikely]]
        index = TakePoolSet();
    return m_Sets[index];
}

// Computes the bytes to ask a pool for, header and alignment included, and returns false when that
// overflows.
bool DynamicHeapAllocator::RequestSize(size_t size, size_t align, size_t& need)
{
    if (!AllocationHeader::RawSize(size, align, need))
        return false;
    if (need >= 33)
    {
        // Rounds up to one of 32 steps per power of two, adding less than 1/32. For 1000 the
        // highest bit is 9, so the granule is 16 and the result 1008.
        size_t granule = size_t(1) << (FloorLog2(need) - 5);
        // Keeps the rounding below from wrapping to a tiny size.
        if (need > SIZE_MAX - granule)
            return false;
        need = (need + granule - 1) & ~(granule - 1);
    }
    return true;
}

// Over-allocates by one alignment and rounds the address up: with an alignment of 64, memory at
// 0x1010 gives a record at 0x1040. recordMemory keeps the original address, the one that must be
// freed.
DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::NewRecord()
{
    void* memory = LowLevelAllocator::Malloc(sizeof(HeapPool) + alignof(HeapPool));
    if (memory == nullptr)
        return nullptr;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(memory) + alignof(HeapPool) - 1) & ~uintptr_t(alignof(HeapPool) - 1);
    HeapPool* record = ::new (reinterpret_cast<void*>(aligned)) HeapPool();
    record->recordMemory = memory;
    return record;
}

void DynamicHeapAllocator::DeleteRecord(HeapPool* record)
{
    // Read before the destructor runs, since the pointer lives inside the record.
    void* memory = record->recordMemory;
    record->~HeapPool();
    LowLevelAllocator::Free(memory);
}

// Returns a pool at the front of the list, or null with the block given back. The caller holds the
// set's lock, as the list changes here.
DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::CreatePool(PoolSet& set, PoolList& list, size_t size, size_t requestedSize)
{
    // The system may refuse a whole block; smaller ones are tried while they
    // still hold twice the request.
    void* block = LowLevelAllocator::Malloc(size);
    while (block == nullptr)
    {
        size /= 2;
        // With a 16 MiB block and a 3 MiB request, 8 MiB is tried next, but 4 MiB is not more than
        // 6 MiB and ends the attempt.
        if (size <= requestedSize * 2)
            return nullptr;
        block = LowLevelAllocator::Malloc(size);
    }
    HeapPool* pool = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_LargeMutex);
        if (m_SpareRecords != nullptr)
        {
            pool = m_SpareRecords;
            m_SpareRecords = pool->next;
        }
    }
    if (pool == nullptr)
        pool = NewRecord();
    void* tlsfPool = pool ? tlsf_create(block, size) : nullptr;
    if (tlsfPool != nullptr)
    {
        // The range is filled in before Insert, so a lookup that finds it sees this pool's
        // addresses.
        pool->range.start.store(reinterpret_cast<uintptr_t>(block), std::memory_order_relaxed);
        pool->range.end.store(reinterpret_cast<uintptr_t>(block) + size, std::memory_order_relaxed);
        if (!m_PoolMap.Insert(&pool->range))
            tlsfPool = nullptr;
    }
    if (tlsfPool == nullptr)
    {
        if (pool != nullptr)
            DeleteRecord(pool);
        LowLevelAllocator::Free(block);
        return nullptr;
    }
    m_Reserved.fetch_add(size, std::memory_order_relaxed);
    pool->set = &set;
    pool->list = &list;
    pool->tlsfPool = tlsfPool;
    pool->block = block;
    pool->blockSize = size;
    // A record from the spare list still carries its previous life's values, so every count is set
    // again.
    pool->allocationCount = 0;
    pool->requestedBytes = 0;
    pool->cachedCount = 0;
    list.PushFront(pool);
    return pool;
}

// The caller holds the set's lock and has dropped the pool's cached blocks, or the cache would
// keep pointers into freed memory. The pool leaves the address map before its block is freed,
// since the system may hand the same addresses out again.
void DynamicHeapAllocator::ReleasePool(HeapPool* pool)
{
    pool->list->Remove(pool);
    m_PoolMap.Remove(&pool->range);
    tlsf_destroy(pool->tlsfPool);
    LowLevelAllocator::Free(pool->block);
    m_Reserved.fetch_sub(pool->blockSize, std::memory_order_relaxed);
    // The record is kept: a reader may still be looking at its range.
    std::lock_guard<std::mutex> lock(m_LargeMutex);
    // Once on the spare list, the record may be taken over by another set's CreatePool, so callers
    // must not read it after this.
    pool->next = m_SpareRecords;
    m_SpareRecords = pool;
}

// Takes the last block put into the class, or returns null with nothing changed. The request
// rounds up while PutCached rounds down: a 100-byte block sits in class 6, which serves needs up
// to 96; a need of 97 looks in class 7.
__attribute__((always_inline)) inline void* DynamicHeapAllocator::TakeCached(PoolSet& set, size_t need, HeapPool*& pool)
{
    // Any block of the class holds the request: classes are floors of block sizes.
    size_t index = (need + 15) >> 4;
    if (set.cache == nullptr || index >= size_t(kCacheClasses) || set.cache->count[index] == 0)
        return nullptr;
    const CachedBlock& block = set.cache->blocks[index][--set.cache->count[index]];
    pool = block.pool;
    --pool->cachedCount;
    return block.raw;
}

// Keeps a freed block for reuse without telling its TLSF pool, which still sees it as used. False
// means the block was not taken and the caller must free it: too large, class full, or no memory
// for the cache.
__attribute__((always_inline)) inline bool DynamicHeapAllocator::PutCached(PoolSet& set, void* raw, HeapPool* pool)
{
    size_t index = tlsf_used_block_size(raw) >> 4;
    if (index >= size_t(kCacheClasses))
        return false;
    if (set.cache == nullptr)
    {
        // Zeroed memory is required, as the class counts must start at 0.
        set.cache = static_cast<BlockCache*>(LowLevelAllocator::Calloc(1, sizeof(BlockCache)));
        if (set.cache == nullptr)
            return false;
    }
    int& count = set.cache->count[index];
    if (count == kCacheDepth)
        return false;
    set.cache->blocks[index][count++] = CachedBlock{raw, pool};
    // cachedCount mirrors how many cache entries belong to the pool; FlushCache relies on it to
    // skip its work.
    ++pool->cachedCount;
    return true;
}

// Empties the cache of one pool's blocks, or of all blocks when pool is null. poolGoes reads the
// pool, so it may be true only with a pool given. The set's lock must be held.
void DynamicHeapAllocator::FlushCache(PoolSet& set, HeapPool* pool, bool poolGoes)
{
    if (set.cache == nullptr || (pool != nullptr && pool->cachedCount == 0))
        return;
    if (poolGoes && pool->cachedCount == size_t(std::accumulate(std::begin(set.cache->count), std::end(set.cache->count), 0)))
    {
        // Every cached block is the going pool's: nothing to pick out.
        std::fill(std::begin(set.cache->count), std::end(set.cache->count), 0);
        pool->cachedCount = 0;
        return;
    }
    for (int index = 0; index < kCacheClasses; ++index)
    {
        CachedBlock* blocks = set.cache->blocks[index];
        int& count = set.cache->count[index];
        int kept = 0;
        for (int i = 0; i < count; ++i)
        {
            if (pool != nullptr && blocks[i].pool != pool)
            {
                // Blocks of other pools move down over the gaps, keeping their order; kept then
                // becomes the new count.
                blocks[kept++] = blocks[i];
                continue;
            }
            // A pool about to go takes its blocks with it.
            if (!poolGoes)
                tlsf_free(blocks[i].pool->tlsfPool, blocks[i].raw);
            --blocks[i].pool->cachedCount;
        }
        count = kept;
    }
}

// The common request, small and served from the set's cache below the set's
// high mark, makes no call: everything else leaves by a tail call to the
// general path, before anything has changed.
void* DynamicHeapAllocator::Allocate(size_t size, size_t align)
{
    constexpr size_t kCachedBytes = kCacheClasses * 16;
    const unsigned index = t_PoolSet;
    // Bounding size and alignment here also keeps the class sum below from overflowing.
    if (size >= kCachedBytes || align >= kCachedBytes || !m_UseLocking || index == ~0u) [[unlikely]]
        return AllocateSlow(size, align);
    PoolSet& set = m_Sets[index];
    if (!set.mutex.try_lock()) [[unlikely]]
        return AllocateSlow(size, align);
    // The cache is looked up before the rounding: a request that a class
    // holds is below 1 KiB, where rounding never reaches the next class.
    const size_t cls = (size + align + AllocationHeader::kWordSize - 1 + 15) >> 4;
    BlockCache* cache = set.cache;
    // A total above the set's high mark needs the peak updated, so that case goes to the general
    // path.
    const intptr_t bytes = set.stats.bytes.load(std::memory_order_relaxed) + intptr_t(size);
    if (cache == nullptr || cls >= size_t(kCacheClasses) || cache->count[cls] == 0 ||
        bytes > set.stats.high.load(std::memory_order_relaxed)) [[unlikely]]
        return AllocateLocked(set, size, align);
    const CachedBlock& block = cache->blocks[cls][--cache->count[cls]];
    HeapPool* pool = block.pool;
    --pool->cachedCount;
    ++pool->allocationCount;
    pool->requestedBytes += size;
    void* ptr = AllocationHeader::Write(block.raw, size, align);
    // What the counters' Add does below the high mark.
    set.stats.bytes.store(bytes, std::memory_order_relaxed);
    // A separate load and store instead of an atomic add: the set's lock is held, so no other
    // allocation or free changes this count in between.
    set.stats.count.store(set.stats.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    set.mutex.unlock();
    return ptr;
}

// Also the way in for a thread that has no set yet, which SetForThread gives it. An overflowing
// size returns null before any lock is taken.
__attribute__((noinline)) void* DynamicHeapAllocator::AllocateSlow(size_t size, size_t align)
{
    size_t need;
    if (!RequestSize(size, align, need))
        return nullptr;
    PoolSet& set = SetForThread();
    Lock(set);
    return AllocateLocked(set, size, align, need);
}

__attribute__((noinline)) void* DynamicHeapAllocator::AllocateLocked(PoolSet& set, size_t size, size_t align)
{
    size_t need = 0;
    RequestSize(size, align, need); // small enough not to fail
    return AllocateLocked(set, size, align, need);
}

// Entered with the set locked and left with it unlocked on every path; HandOut or
// AllocateFromPools does the unlocking.
void* DynamicHeapAllocator::AllocateLocked(PoolSet& set, size_t size, size_t align, size_t need)
{
    HeapPool* pool;
    if (void* raw = TakeCached(set, need, pool))
        return HandOut(set, *pool, raw, size, align);
    return AllocateFromPools(set, size, align, need);
}

// Finishes a pool allocation: books it, writes the header and releases the caller's lock. The
// block must already be out of the cache or the pool's free lists.
void* DynamicHeapAllocator::HandOut(PoolSet& set, HeapPool& pool, void* raw, size_t size, size_t align)
{
    ++pool.allocationCount;
    pool.requestedBytes += size;
    void* ptr = AllocationHeader::Write(raw, size, align);
    m_Counters.Add(set.stats, size);
    Unlock(set);
    return ptr;
}

// Tries the front pool, then the others, then a new pool, and last a large allocation straight
// from the system. The rounded need picks the list, so small and large blocks do not share pools.
__attribute__((noinline)) void* DynamicHeapAllocator::AllocateFromPools(PoolSet& set, size_t size, size_t align, size_t need)
{
    PoolList& list = need < m_SplitSize ? set.smallPools : set.largePools;
    HeapPool* pool = nullptr;
    void* raw = nullptr;

    // The front pool is tried for any size; only the wider search and new pools are limited.
    if (list.head != nullptr && (raw = tlsf_malloc(list.head->tlsfPool, need)) != nullptr)
        pool = list.head;

    // With 16 MiB pools, requests from 4 MiB up skip the search and become large allocations if
    // the front pool has no room.
    if (raw == nullptr && size < m_PoolBlockSize / 4)
    {
        if (list.head != nullptr)
        {
            // Goes backwards from the last pool to the one after the head, which has already
            // failed.
            for (HeapPool* candidate = list.head->prev; candidate != list.head; candidate = candidate->prev)
            {
                raw = tlsf_malloc(candidate->tlsfPool, need);
                if (raw != nullptr)
                {
                    pool = candidate;
                    // The next request then finds this pool at the first try, and so do frees,
                    // which look at the head first.
                    list.MoveToFront(pool);
                    break;
                }
            }
        }
        if (raw == nullptr && size * 2 < m_PoolBlockSize)
        {
            if (HeapPool* fresh = CreatePool(set, list, m_PoolBlockSize, size))
            {
                raw = tlsf_malloc(fresh->tlsfPool, need);
                if (raw != nullptr)
                    pool = fresh;
                else
                    ReleasePool(fresh);
            }
        }
    }

    if (raw != nullptr)
        return HandOut(set, *pool, raw, size, align);
    // The set is not needed for a large allocation, so other threads need not wait during the
    // system calls.
    Unlock(set);

    auto* large = static_cast<LargeAllocation*>(LowLevelAllocator::Malloc(sizeof(LargeAllocation)));
    raw = large ? LowLevelAllocator::Malloc(need) : nullptr;
    if (raw == nullptr)
    {
        LowLevelAllocator::Free(large);
        PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
        return nullptr;
    }
    void* ptr = AllocationHeader::Write(raw, size, align);
    large->raw = raw;
    large->ptr = ptr;
    large->size = size;
    {
        std::lock_guard<std::mutex> lock(m_LargeMutex);
        large->next = m_LargeAllocations;
        m_LargeAllocations = large;
        m_LargeAllocationCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Counts the requested size, not the rounded need; the free subtracts the same figure.
    m_Reserved.fetch_add(size, std::memory_order_relaxed);
    // Added without a set's counters, since no set is locked here; the matching Remove on free
    // does the same.
    m_Counters.Add(size);
    return ptr;
}

__attribute__((always_inline)) inline DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::FindOwnPool(PoolSet& set,
                                                                                                        const void* raw)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    // The pool a thread last allocated from holds most of what it frees.
    const auto holds = [address](const HeapPool* pool) {
        // One unsigned comparison covers both ends: an address below the start wraps to a huge
        // value and fails the test.
        return pool != nullptr && address - pool->range.start.load(std::memory_order_relaxed) < pool->blockSize;
    };
    if (holds(set.largePools.head))
        return set.largePools.head;
    if (holds(set.smallPools.head))
        return set.smallPools.head;
    return FindOwnPoolFurther(set, address);
}

// Looks at no more than kOwnPoolsTried pools per list to bound the time under the lock. Null
// therefore does not mean the block is foreign; DeallocateSlow goes on to the address map.
__attribute__((noinline)) DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::FindOwnPoolFurther(PoolSet& set,
                                                                                                   uintptr_t address)
{
    for (PoolList* list : {&set.smallPools, &set.largePools})
    {
        HeapPool* pool = list->head;
        for (int i = 0; i < kOwnPoolsTried && pool != nullptr; ++i, pool = pool->next)
        {
            if (address - pool->range.start.load(std::memory_order_relaxed) < pool->blockSize)
                return pool;
            if (pool->next == list->head)
                break;
        }
    }
    return nullptr;
}

// Takes no set lock. Null means that no pool holds the address, as with large allocations, which
// are not entered in the map.
DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::FindPool(const void* raw) const
{
    // The range is the record's first member.
    return reinterpret_cast<HeapPool*>(m_PoolMap.Find(raw));
}

// A free into the set's cache of a block of the thread's head pool makes no
// call; everything else goes the general way before anything has changed.
void DynamicHeapAllocator::Deallocate(void* ptr)
{
    const unsigned index = t_PoolSet;
    if (ptr == nullptr || !m_UseLocking || index == ~0u) [[unlikely]]
        return DeallocateAnyway(ptr);
    // The caller's pointer lies in the same pool as its raw block, so the
    // lock is taken while the header, often a cache miss, is on its way.
    PoolSet& own = m_Sets[index];
    if (!own.mutex.try_lock()) [[unlikely]]
        return DeallocateAnyway(ptr);
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    HeapPool* pool = own.largePools.head;
    if (pool == nullptr || address - pool->range.start.load(std::memory_order_relaxed) >= pool->blockSize)
        pool = own.smallPools.head;
    BlockCache* cache = own.cache;
    // The pool's last live block must take the general path, because freeing it releases the whole
    // pool.
    if (pool == nullptr || address - pool->range.start.load(std::memory_order_relaxed) >= pool->blockSize ||
        pool->allocationCount <= 1 || cache == nullptr) [[unlikely]]
        return DeallocateLocked(own, ptr);
    size_t size;
    void* raw = PoolBlockRaw(ptr, size);
    const size_t cls = tlsf_used_block_size(raw) >> 4;
    const intptr_t bytes = own.stats.bytes.load(std::memory_order_relaxed) - intptr_t(size);
    // Also left to the general path, with nothing changed yet: blocks too big to cache, a full
    // class, and a set total that would fall below zero.
    if (cls >= size_t(kCacheClasses) || cache->count[cls] == kCacheDepth || bytes < 0) [[unlikely]]
        return DeallocateLocked(own, ptr);
    cache->blocks[cls][cache->count[cls]++] = CachedBlock{raw, pool};
    ++pool->cachedCount;
    --pool->allocationCount;
    pool->requestedBytes -= size;
    // What the counters' Remove does while the set's total stays above zero.
    own.stats.bytes.store(bytes, std::memory_order_relaxed);
    own.stats.count.store(own.stats.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    own.mutex.unlock();
}

__attribute__((noinline)) void DynamicHeapAllocator::DeallocateAnyway(void* ptr)
{
    if (ptr == nullptr)
        return;
    // Most blocks go back on the thread that made them: the thread's own
    // set's first pools are tried before the address map.
    PoolSet& own = SetForThread();
    Lock(own);
    DeallocateLocked(own, ptr);
}

// Entered with own locked and left with it unlocked. A block that is not its pool's last and fits
// the cache ends here; all others go on to DeallocateSlow.
__attribute__((noinline)) void DynamicHeapAllocator::DeallocateLocked(PoolSet& own, void* ptr)
{
    HeapPool* pool = FindOwnPool(own, ptr);
    if (pool != nullptr && pool->allocationCount > 1 && PutCached(own, AllocationHeader::GetRaw(ptr), pool))
    {
        // Still readable after PutCached, which stores only the address and leaves the block's
        // bytes alone.
        const size_t size = AllocationHeader::GetSize(ptr);
        --pool->allocationCount;
        pool->requestedBytes -= size;
        m_Counters.Remove(own.stats, size);
        Unlock(own);
        return;
    }
    DeallocateSlow(own, pool, ptr);
}

// Handles the frees the cache did not take: a block from another set, the last block of a pool, a
// full or missing cache, and large allocations. It is entered with own locked.
__attribute__((noinline)) void DynamicHeapAllocator::DeallocateSlow(PoolSet& own, HeapPool* pool, void* ptr)
{
    if (pool == nullptr)
    {
        // Released before the other set is locked, so a thread never holds two: two threads
        // freeing each other's blocks would otherwise deadlock.
        Unlock(own);
        pool = FindPool(ptr);
        // A live block keeps its pool, and the pool its set.
        if (pool != nullptr)
            Lock(*pool->set);
    }
    // Size and raw start are read before the block is given back, because the header may be
    // overwritten or gone after that.
    size_t size = AllocationHeader::GetSize(ptr);
    void* raw = AllocationHeader::GetRaw(ptr);
    if (pool != nullptr)
    {
        // Kept as its own reference since the pool's record may be reused once released, while the
        // counters and the unlock below still need the set.
        PoolSet& set = *pool->set;
        --pool->allocationCount;
        pool->requestedBytes -= size;
        if (pool->allocationCount == 0)
        {
            // Must come before ReleasePool, while the entries can still be matched to the pool.
            // They are just dropped, as their memory goes with the block.
            FlushCache(set, pool, true);
            ReleasePool(pool);
        }
        else if (!PutCached(set, raw, pool))
        {
            tlsf_free(pool->tlsfPool, raw);
        }
        m_Counters.Remove(set.stats, size);
        Unlock(set);
        return;
    }

    LargeAllocation* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_LargeMutex);
        // Walks the links rather than the nodes, so unlinking the first entry needs no special
        // case.
        for (LargeAllocation** link = &m_LargeAllocations; *link != nullptr; link = &(*link)->next)
        {
            if ((*link)->raw != raw)
                continue;
            found = *link;
            *link = found->next;
            m_LargeAllocationCount.fetch_sub(1, std::memory_order_relaxed);
            break;
        }
    }
    if (found == nullptr)
    {
        // Not ours: the counters stay as they are, since the header cannot be trusted.
        LogError("Could not find reallocpointer in LargeAllocationlist", kLostLargeAllocationLine);
        return;
    }
    m_Reserved.fetch_sub(found->size, std::memory_order_relaxed);
    m_Counters.Remove(size);
    // Done outside the mutex: the entry is already unlinked, so no other thread can reach it
    // through the list.
    LowLevelAllocator::Free(found->raw);
    LowLevelAllocator::Free(found);
}

// Resizes within the block's own pool when it can, otherwise allocates, copies and frees. On
// failure it returns null and the old block stays valid.
void* DynamicHeapAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);

    size_t need;
    if (!AllocationHeader::RawSize(size, align, need))
        return nullptr;

    size_t oldSize = AllocationHeader::GetSize(ptr);
    size_t oldPad = AllocationHeader::GetPad(ptr);
    void* raw = AllocationHeader::GetRaw(ptr);
    // The bytes kept by the pool must reach the end of the data at its old
    // pad, which a smaller alignment than the block's may not.
    need = std::max(need, oldPad + AllocationHeader::kWordSize + std::min(oldSize, size));
    if (HeapPool* pool = FindPool(raw))
    {
        PoolSet& set = *pool->set;
        Lock(set);
        char* moved = static_cast<char*>(tlsf_realloc(pool->tlsfPool, raw, need));
        if (moved != nullptr)
        {
            // The pad depends on the address, so a moved block or a new alignment can change it
            // and the data must shift to match.
            size_t newPad = AllocationHeader::Pad(moved, align);
            // memmove because the two ranges can overlap. The header is written only afterwards:
            // with a larger pad it would land on data not yet moved.
            if (newPad != oldPad)
                std::memmove(moved + newPad + AllocationHeader::kWordSize, moved + oldPad + AllocationHeader::kWordSize,
                             std::min(oldSize, size));
            void* result = AllocationHeader::Write(moved, size, align);
            // Unsigned wrap-around makes shrinking work too: from 100 to 40 bytes the sum ends up
            // 60 lower.
            pool->requestedBytes += size - oldSize;
            m_Counters.Remove(set.stats, oldSize);
            m_Counters.Add(set.stats, size);
            Unlock(set);
            return result;
        }
        Unlock(set);
    }

    // Large allocations, and pool blocks that cannot grow where they are, move.
    void* result = Allocate(size, align);
    if (result != nullptr)
    {
        // Copies only what both sizes share, so shrinking does not write past the new block.
        std::memcpy(result, ptr, std::min(oldSize, size));
        Deallocate(ptr);
    }
    return result;
}

// Any address inside a pool's block counts, even in the middle of an allocation, but a large
// allocation matches only by the exact pointer handed out.
bool DynamicHeapAllocator::Contains(const void* ptr)
{
    if (m_PoolMap.Find(ptr) != nullptr)
        return true;
    // Spares callers the mutex while there are no large allocations.
    if (m_LargeAllocationCount.load(std::memory_order_relaxed) == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_LargeMutex);
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
        if (large->ptr == ptr)
            return true;
    return false;
}

// Visits every pool, one set at a time under that set's lock, so the result is no snapshot of the
// whole allocator. The visitor must not allocate from or free to this allocator: it could wait for
// the lock already held here.
template<class Visit>
void DynamicHeapAllocator::ForEachPool(Visit visit) const
{
    for (const PoolSet& constSet : m_Sets)
    {
        PoolSet& set = const_cast<PoolSet&>(constSet);
        std::lock_guard<SpinLock> lock(set.mutex);
        // Cached blocks count as free in what the pools report.
        const_cast<DynamicHeapAllocator*>(this)->FlushCache(set, nullptr, false);
        for (PoolList* list : {&set.smallPools, &set.largePools})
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
}

// False when any pool's lists or block headers disagree.
bool DynamicHeapAllocator::CheckIntegrity()
{
    bool intact = true;
    ForEachPool([&intact](HeapPool* pool) {
        // Only tlsf_check decides the result; the walk after it passes over each block without
        // recording anything.
        if (tlsf_check(pool->tlsfPool) != 0)
            intact = false;
        tlsf_walk_heap(pool->tlsfPool, IgnoreBlock, nullptr);
    });
    return intact;
}

void DynamicHeapAllocator::GetFreeBlockSizeHistogram(int* counters, int count)
{
    if (count > 0)
        std::fill(counters, counters + count, 0);
    std::pair<int*, int> counter(counters, count);
    ForEachPool([&](HeapPool* pool) { tlsf_walk_heap(pool->tlsfPool, CountBlock, &counter); });
}

void DynamicHeapAllocator::GetUsedBlockSizeHistogram(int* counters, int count)
{
    std::pair<int*, int> counter(counters, count);
    ForEachPool([&](HeapPool* pool) { tlsf_walk_heap(pool->tlsfPool, CountUsedBlock, &counter); });
}

size_t DynamicHeapAllocator::GetPtrSize(const void* ptr) const { return AllocationHeader::GetSize(ptr); }

void* DynamicHeapAllocator::GetAllocationHeader(const void* ptr) const { return const_cast<void*>(ptr); }

// Every live allocation carries kBookkeepingBytes of header and pad.
size_t DynamicHeapAllocator::GetAllocatedMemorySize() const { return m_Counters.Read().bytes; }

size_t DynamicHeapAllocator::GetAllocatorSizeTotalUsed() const
{
    // Read once, so that bytes and count come from the same reading. Three allocations of 100
    // bytes give 300 + 3 * kBookkeepingBytes.
    AllocationCounters::Totals totals = m_Counters.Read();
    return totals.bytes + totals.count * AllocationHeader::kBookkeepingBytes;
}

// Pool blocks count at their full size and large allocations at the size requested.
size_t DynamicHeapAllocator::GetReservedMemorySize() const { return m_Reserved.load(std::memory_order_relaxed); }

size_t DynamicHeapAllocator::GetPeakAllocatedMemorySize() const { return m_Counters.Read().peak; }

size_t DynamicHeapAllocator::GetBookKeepingMemorySize() const
{
    return m_Counters.Read().count * AllocationHeader::kBookkeepingBytes;
}

size_t DynamicHeapAllocator::GetNumberOfAllocations() const { return m_Counters.Read().count; }

// Not a cheap getter: it locks every set in turn and, through ForEachPool, empties their caches.
int DynamicHeapAllocator::GetPoolCount() const
{
    int count = 0;
    ForEachPool([&](HeapPool*) { ++count; });
    return count;
}

int DynamicHeapAllocator::GetLargeAllocationCount() const { return m_LargeAllocationCount.load(std::memory_order_relaxed); }
