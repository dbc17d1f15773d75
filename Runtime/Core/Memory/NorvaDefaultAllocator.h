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
    // knows the allocator's type (the memory manager's heap labels).
    __attribute__((always_inline)) void* AllocateDirect(size_t size, size_t align)
    {
        if (align <= 16 && size <= kMaxCachedSize && m_Tag != 0) [[likely]]
        {
            // A zero-byte block still gets a granule of its own for its pointer.
            if (void* raw = SmallBlockCache::Allocate(size + kCachedHeaderBytes + (size == 0 ? 1 : 0))) [[likely]]
            {
                if (!SmallBlockCache::MarkTagUsed(raw, m_Tag)) [[unlikely]]
                {
                    if (!m_PointerTable.EnsureTables(reinterpret_cast<uintptr_t>(raw) + kCachedHeaderBytes))
                    {
                        SmallBlockCache::Free(raw);
                        return nullptr;
                    }
                }
                SmallBlockCache::StoreOwnerWord(raw, SmallBlockCache::WithTag(SmallBlockCache::LoadOwnerWord(raw), m_Tag));
                void* ptr = static_cast<char*>(raw) + kCachedHeaderBytes;
                AllocationHeader::HeaderWord(ptr) = static_cast<AllocationHeader::Word>(size) << 1;
                m_Counters.Add(size);
                return ptr;
            }
        }
        return AllocateSystemBlock(size, align);
    }

    __attribute__((always_inline)) bool TryDeallocateDirect(void* ptr)
    {
        size_t size;
        if (ptr == nullptr || !TakeAndRelease(ptr, size))
            return false;
        m_Counters.Remove(size);
        return true;
    }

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
    static constexpr size_t kCachedHeaderBytes = 16;
    static constexpr size_t kMaxCachedSize = SmallBlockCache::kMaxBlockBytes - kCachedHeaderBytes;

    static bool IsCachedBlock(const void* ptr) { return (AllocationHeader::HeaderWord(ptr) & 1) == 0; }
    static void* CachedBlockOf(const void* ptr) { return const_cast<char*>(static_cast<const char*>(ptr)) - kCachedHeaderBytes; }

    // When the pointer is a live allocation of this allocator: takes it out
    // of the records, hands the block back where it came from and gives its
    // size. False (nothing done) otherwise.
    __attribute__((always_inline)) bool TakeAndRelease(void* ptr, size_t& size)
    {
        const uintptr_t raw = reinterpret_cast<uintptr_t>(ptr) - kCachedHeaderBytes;
        if (SmallBlockCache::InSegment(raw)) [[likely]]
        {
            if (m_Tag == 0 || !SmallBlockCache::IsBlockStart(raw))
                return false;
            auto* block = reinterpret_cast<SmallBlockCache::FreeBlock*>(raw);
            uintptr_t word = SmallBlockCache::LoadOwnerWord(block);
            if (SmallBlockCache::TagOf(word) != m_Tag)
                return false;
            size = AllocationHeader::GetSize(ptr);
            const uintptr_t untagged = SmallBlockCache::WithTag(word, 0);
            if (SmallBlockCache::IsOwnBlock(word)) [[likely]]
            {
                SmallBlockCache::StoreOwnerWord(block, untagged);
                SmallBlockCache::FreeOwn(block, untagged);
                return true;
            }
            // Another thread's block: of two frees of it at once, one wins.
            if (!std::atomic_ref<uintptr_t>(block->owner)
                     .compare_exchange_strong(word, untagged, std::memory_order_acq_rel, std::memory_order_relaxed))
                return false;
            SmallBlockCache::FreeRemote(block, SmallBlockCache::OwnerOf(untagged));
            return true;
        }
        if (!m_PointerTable.Take(ptr))
            return false;
        size = AllocationHeader::GetSize(ptr);
        LowLevelAllocator::Free(AllocationHeader::GetRaw(ptr));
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
};
