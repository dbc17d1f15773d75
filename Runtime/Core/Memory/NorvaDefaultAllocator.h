// The normal engine heap: system-heap blocks with an allocation header, every
// live pointer recorded in a pointer table so that ownership can be answered.
// Allocate, Deallocate and Contains take no lock: the table is lock-free and
// the counters are kept per thread.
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
        if (align <= 16 && size <= kMaxCachedSize) [[likely]]
        {
            // A zero-byte block still gets a granule of its own for its pointer.
            if (void* raw = SmallBlockCache::Allocate(size + kCachedHeaderBytes + (size == 0 ? 1 : 0))) [[likely]]
            {
                void* ptr = static_cast<char*>(raw) + kCachedHeaderBytes;
                AllocationHeader::HeaderWord(ptr) = static_cast<AllocationHeader::Word>(size) << 1;
                if (!m_PointerTable.Insert(ptr)) [[unlikely]]
                {
                    SmallBlockCache::Free(raw);
                    return nullptr;
                }
                m_Counters.Add(size);
                return ptr;
            }
        }
        return AllocateSystemBlock(size, align);
    }

    __attribute__((always_inline)) bool TryDeallocateDirect(void* ptr)
    {
        if (ptr == nullptr || !m_PointerTable.Take(ptr))
            return false;
        m_Counters.Remove(AllocationHeader::GetSize(ptr));
        ReleaseBlock(ptr);
        return true;
    }

private:
    // Small blocks with the default alignment come straight from the thread's
    // size-class cache: word 0 is the cache's owner word, word 1 the header
    // word (pad bit clear), then the caller's bytes. Any other block is a
    // low-level block holding a padded header; its pad bit is always set,
    // since a low-level block is 16-byte aligned and the header sits 8 bytes
    // before a 16-byte boundary.
    static constexpr size_t kCachedHeaderBytes = 16;
    static constexpr size_t kMaxCachedSize = SmallBlockCache::kMaxBlockBytes - kCachedHeaderBytes;

    static bool IsCachedBlock(const void* ptr) { return (AllocationHeader::HeaderWord(ptr) & 1) == 0; }
    static void* CachedBlockOf(const void* ptr) { return const_cast<char*>(static_cast<const char*>(ptr)) - kCachedHeaderBytes; }

    // The raw block of either kind goes back where it came from.
    static void ReleaseBlock(void* ptr)
    {
        if (IsCachedBlock(ptr))
            SmallBlockCache::Free(CachedBlockOf(ptr));
        else
            LowLevelAllocator::Free(AllocationHeader::GetRaw(ptr));
    }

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
};
