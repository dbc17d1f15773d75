// The normal engine heap: blocks with an allocation header whose ownership can
// be answered for any pointer. Small blocks come from the calling thread's
// cache and carry the allocator's tag; other blocks are recorded in a pointer
// table. Allocate, Deallocate and Contains take no lock: the table is
// lock-free and the counters are kept per thread.
#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationCounters.h"
#include "Runtime/Core/Memory/internal/AllocationHeader.h"
#include "Runtime/Core/Memory/internal/AllocatorPointerTable.h"
#include "Runtime/Core/Memory/internal/SmallBlockCache.h"

namespace DefaultHeapDetail
{
// Bytes before the caller's pointer in a cached block (owner word, header word).
constexpr size_t kCachedHeaderBytes = 16;
constexpr size_t kMaxCachedSize = SmallBlockCache::kMaxBlockBytes - kCachedHeaderBytes;

// The class of a cached request by its 16-byte step, (size + 15) / 16: the
// block holds the header and the request, and a zero-byte request still
// gets a granule of its own for its pointer. Class boundaries are multiples
// of 16, so every size of a step has the step's class.
struct RequestClassTable
{
    uint8_t classOfStep[kMaxCachedSize / 16 + 1];
    constexpr RequestClassTable()
        : classOfStep()
    {
        for (size_t step = 0; step <= kMaxCachedSize / 16; ++step)
            classOfStep[step] =
                uint8_t(SmallBlockCache::ComputeClassOf(step == 0 ? kCachedHeaderBytes + 1 : step * 16 + kCachedHeaderBytes));
    }
};
inline constexpr RequestClassTable kRequestClasses{};
}

class NorvaDefaultAllocator : public BaseAllocator
{
public:
    explicit NorvaDefaultAllocator(const char* name);
    // Live blocks are not released; the pointer table is.
    ~NorvaDefaultAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    // True only for the 16-byte granule holding a live allocation's pointer.
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void* GetAllocationHeader(const void* ptr) const override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    size_t GetNumberOfAllocations() const override;

    // Allocate and TryDeallocate without the virtual call, for a caller that
    // knows the allocator's type (the memory manager's heap labels). The
    // common case (a cached block of the calling thread's heap) makes no
    // call; every other case goes to the full path.
    __attribute__((always_inline)) void* AllocateDirect(size_t size, size_t align)
    {
        if (void* ptr = TryAllocateCached(size, align)) [[likely]]
            return ptr;
        return AllocateFull(size, align);
    }

    // The common case alone: null when it does not apply (nothing done).
    __attribute__((always_inline)) void* TryAllocateCached(size_t size, size_t align)
    {
        using namespace SmallBlockCache;
        ThreadHeap* heap = t_Heap;
        // Without a tag (m_Tag 0) the heap's counters never name this
        // allocator, and the test below fails. Ready counters mean the tag is
        // marked in every segment of the heap, so in the block's too.
        // Before its first block and after its end, a thread's heap has only empty lists.
        if (IsEnabled() && align <= 16 && size <= kMaxCachedSize) [[likely]]
        {
            const int index = DefaultHeapDetail::kRequestClasses.classOfStep[(size + 15) >> 4];
            FreeBlock* block = heap->free[index];
            TagCounters& counters = CountersIn(heap);
            if (block != nullptr) [[likely]]
            {
                // At or below the limit, the counters are ready and the bytes
                // neither pass the high mark nor need a fold.
                AllocationCounters::Shard& shard = counters.shard;
                const intptr_t bytes = shard.bytes.load(std::memory_order_relaxed) + intptr_t(size);
                if (bytes > counters.limit.load(std::memory_order_relaxed)) [[unlikely]]
                {
                    if (counters.ready.load(std::memory_order_relaxed) != m_Counters.Id() ||
                        bytes > AllocationCounters::kFoldBytes)
                        return nullptr;
                    // A new high mark.
                    shard.high.store(bytes, std::memory_order_relaxed);
                    counters.limit.store(bytes, std::memory_order_relaxed);
                }
                shard.bytes.store(bytes, std::memory_order_relaxed);
                shard.count.store(shard.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                // Blocks of this allocator hold a header and at least one byte:
                // never of the first class.
                Pop<false>(heap, index, block);
                // A block from the cache carries no tag.
                StoreOwnerWord(block, LoadOwnerWord(block) | TagBits());
                void* ptr = reinterpret_cast<char*>(block) + kCachedHeaderBytes;
                AllocationHeader::HeaderWord(ptr) = static_cast<AllocationHeader::Word>(size) << 1;
                return ptr;
            }
        }
        return nullptr;
    }

    __attribute__((always_inline)) bool TryDeallocateDirect(void* ptr)
    {
        return TryDeallocateCached(ptr) || TryDeallocateFull(ptr);
    }

    // The common case alone: false when it does not apply (nothing done).
    __attribute__((always_inline)) bool TryDeallocateCached(void* ptr)
    {
        using namespace SmallBlockCache;
        const uintptr_t raw = reinterpret_cast<uintptr_t>(ptr) - kCachedHeaderBytes;
        // The tag is checked next, and never matches without one (see
        // m_TagBits): a block place suffices. A null pointer lies below
        // address 0 here, in no segment.
        if (InSegment(raw)) [[likely]]
        {
            const uint64_t entry = PageEntryOf(raw);
            if (IsBlockPlaceIn(entry, raw)) [[likely]]
            {
                ThreadHeap* heap = t_Heap;
                auto* block = reinterpret_cast<FreeBlock*>(raw);
                // The class comes from the page, so that the list work below
                // does not wait for the block's line.
                const int index = PageClassOf(entry);
                const uintptr_t untagged = OwnerWord(heap, index);
                // Tagged with this allocator's tag and owned by this thread's
                // heap, in one test (the tag bits and the others are apart).
                if ((LoadOwnerWord(block) ^ untagged) == TagBits()) [[likely]]
                {
                    // The heap's thread made the block, through this allocator
                    // (the tag says so): the heap's counters serve it already.
                    TagCounters& counters = CountersIn(heap);
                    const size_t size = AllocationHeader::GetSize(ptr);
                    if (m_Counters.RemoveUnfolded(counters.shard, size)) [[likely]]
                    {
                        StoreOwnerWord(block, untagged);
                        Push<false>(heap, index, block);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // Allocate and TryDeallocate for every case.
    __attribute__((noinline)) void* AllocateFull(size_t size, size_t align);
    __attribute__((noinline)) bool TryDeallocateFull(void* ptr);

private:
    // Small blocks with the default alignment come straight from the thread's
    // size-class cache: word 0 is the cache's owner word, tagged with this
    // allocator's tag while the block is live, word 1 the header word (pad
    // bit clear), then the caller's bytes. Whether a pointer is such a block
    // of this allocator follows from its address and its owner word.
    //
    // Any other block is a low-level block from the system heap (never from
    // the cache) holding a padded header, recorded in the pointer table; its
    // pad bit is always set, since a low-level block is 16-byte aligned and
    // the header sits 8 bytes before a 16-byte boundary.
    static constexpr size_t kCachedHeaderBytes = DefaultHeapDetail::kCachedHeaderBytes;
    static constexpr size_t kMaxCachedSize = DefaultHeapDetail::kMaxCachedSize;
    // The fast paths pass the class lists no block of the first class (see Pop).
    static_assert(SmallBlockCache::ComputeClassOf(kCachedHeaderBytes + 1) > 0, "a cached block is never of the first class");

    static bool IsCachedBlock(const void* ptr) { return (AllocationHeader::HeaderWord(ptr) & 1) == 0; }
    static void* CachedBlockOf(const void* ptr) { return const_cast<char*>(static_cast<const char*>(ptr)) - kCachedHeaderBytes; }

    // The calling thread's counters in its heap, registered on first use.
    __attribute__((always_inline)) AllocationCounters::Shard& HeapCounters(SmallBlockCache::ThreadHeap* heap)
    {
        SmallBlockCache::TagCounters& counters = CountersIn(heap);
        if (counters.client.load(std::memory_order_relaxed) != m_Counters.Id()) [[unlikely]]
            AdoptHeapCounters(counters);
        return counters.shard;
    }
    void AdoptHeapCounters(SmallBlockCache::TagCounters& counters);
    // Sets the limit of the heap's counters after a change the common case
    // did not make (see TagCounters::limit).
    void RefreshLimit(SmallBlockCache::TagCounters& counters) const
    {
        counters.limit.store(counters.ready.load(std::memory_order_relaxed) == m_Counters.Id()
                                 ? counters.shard.high.load(std::memory_order_relaxed)
                                 : SmallBlockCache::TagCounters::kClosed,
                             std::memory_order_relaxed);
    }
    // Makes the heap's counters ready (see TagCounters::ready) when the tag
    // is marked in every segment of the heap, or can be without a new table;
    // false (ready set to kTriedReady) otherwise.
    bool MakeHeapReady(SmallBlockCache::ThreadHeap* heap);
    // TagCounters::ready after a try that failed; never a counters' id.
    static constexpr uint64_t kTriedReady = ~uint64_t(0);

    // The calling thread's counters: in its heap when it has one, so that
    // each thread writes one shard (the peak is read from each shard's
    // own high mark).
    void CountAdd(size_t size)
    {
        SmallBlockCache::ThreadHeap* heap = SmallBlockCache::LiveHeap();
        if (heap != nullptr && m_Tag != 0)
            AddToHeapCounters(heap, size);
        else
            m_Counters.Add(size);
    }
    void CountRemove(size_t size)
    {
        SmallBlockCache::ThreadHeap* heap = SmallBlockCache::LiveHeap();
        if (heap != nullptr && m_Tag != 0)
            RemoveFromHeapCounters(heap, size);
        else
            m_Counters.Remove(size);
    }
    // A change of the heap's counters past the common case, and the limit that follows.
    void AddToHeapCounters(SmallBlockCache::ThreadHeap* heap, size_t size)
    {
        m_Counters.Add(HeapCounters(heap), size);
        RefreshLimit(CountersIn(heap));
    }
    void RemoveFromHeapCounters(SmallBlockCache::ThreadHeap* heap, size_t size)
    {
        m_Counters.Remove(HeapCounters(heap), size);
        RefreshLimit(CountersIn(heap));
    }

    // When the pointer is a live allocation of this allocator: takes it out
    // of the records (out of the counters too when `count` is set), hands
    // the block back where it came from and gives its size. False (nothing
    // done) otherwise.
    template<bool count>
    __attribute__((always_inline)) bool TakeAndRelease(void* ptr, size_t& size)
    {
        const uintptr_t raw = reinterpret_cast<uintptr_t>(ptr) - kCachedHeaderBytes;
        if (SmallBlockCache::InSegment(raw)) [[likely]]
        {
            // The tag is checked next, and it is never 0 here: a block place suffices.
            if (m_Tag == 0 || !SmallBlockCache::IsBlockPlace(raw))
                return false;
            auto* block = reinterpret_cast<SmallBlockCache::FreeBlock*>(raw);
            uintptr_t word = SmallBlockCache::LoadOwnerWord(block);
            const uintptr_t untagged = SmallBlockCache::WithTag(word, 0);
            SmallBlockCache::ThreadHeap* heap = SmallBlockCache::t_Heap;
            // Tagged with this allocator's tag and owned by this thread's heap, in one test.
            if ((word & ~uintptr_t(31)) == (reinterpret_cast<uintptr_t>(heap) | TagBits())) [[likely]]
            {
                size = AllocationHeader::GetSize(ptr);
                SmallBlockCache::StoreOwnerWord(block, untagged);
                SmallBlockCache::Push<false>(heap, SmallBlockCache::ClassIndexOf(word), block);
                // The block is the heap's own: the thread has that heap.
                if (count)
                    RemoveFromHeapCounters(heap, size);
                return true;
            }
            if (SmallBlockCache::TagOf(word) != m_Tag)
                return false;
            size = AllocationHeader::GetSize(ptr);
            // Another thread's block: of two frees of it at once, one wins.
            if (!std::atomic_ref<uintptr_t>(block->owner)
                     .compare_exchange_strong(word, untagged, std::memory_order_acq_rel, std::memory_order_relaxed))
                return false;
            SmallBlockCache::FreeRemote(block, SmallBlockCache::OwnerOf(untagged));
            if (count)
                CountRemove(size);
            return true;
        }
        if (!m_PointerTable.Take(ptr))
            return false;
        size = AllocationHeader::GetSize(ptr);
        LowLevelAllocator::Free(AllocationHeader::GetRaw(ptr));
        if (count)
            CountRemove(size);
        return true;
    }

    // Table bytes as the pointer table would count them were every live
    // pointer recorded there: its own storage, and a leaf for each 8 KiB of
    // addresses holding a live cached block of this allocator.
    size_t GetTableBytes() const;

    // A low-level block with a padded header, for every other request.
    void* AllocateSystemBlock(size_t size, size_t align);

    // Counters and table entry of one allocation. False when the table could
    // not grow (nothing recorded).
    bool RegisterAllocation(const void* ptr, size_t size);
    void UnregisterAllocation(const void* ptr, size_t size);
    // Reallocation into a new block; null (old block kept) on failure.
    void* MoveBlock(void* ptr, size_t oldSize, size_t size, size_t align);

    AllocatorPointerTable m_PointerTable;
    AllocationCounters m_Counters;
    // This allocator's tag on its cached blocks; 0 (system blocks only) when
    // every tag is taken.
    const int m_Tag;

    // The tag as it sits in an owner word (without a tag, bit 63: no owner
    // word, its heap's address below 2^47, matches a heap's with it).
    const uintptr_t m_TagBits;
    // Where the tag's counters sit in a thread heap.
    const size_t m_CountersOffset;
    uintptr_t TagBits() const { return m_TagBits; }
    SmallBlockCache::TagCounters& CountersIn(SmallBlockCache::ThreadHeap* heap) const
    {
        return *reinterpret_cast<SmallBlockCache::TagCounters*>(reinterpret_cast<char*>(heap) + m_CountersOffset);
    }
};
