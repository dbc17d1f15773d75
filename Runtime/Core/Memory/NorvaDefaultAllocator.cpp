// The engine heap allocator.
#include "Runtime/Core/Memory/NorvaDefaultAllocator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/internal/AllocationHeader.h"
#include "Runtime/Core/Memory/internal/SmallBlockCache.h"

namespace
{
// Tags of the live allocators; a freed tag is taken again only after every
// other one, so that blocks an ended allocator left behind stay unclaimed long.
std::mutex s_TagMutex;
bool s_TagTaken[SmallBlockCache::kTagCount];
int s_LastTag = 0;

int TakeTag()
{
    if (!SmallBlockCache::IsEnabled())
        return 0;
    std::lock_guard<std::mutex> lock(s_TagMutex);
    for (int step = 1; step < SmallBlockCache::kTagCount; ++step)
    {
        int tag = (s_LastTag + step) % SmallBlockCache::kTagCount;
        if (tag == 0 || s_TagTaken[tag])
            continue;
        s_TagTaken[tag] = true;
        s_LastTag = tag;
        return tag;
    }
    return 0;
}

void ReturnTag(int tag)
{
    if (tag == 0)
        return;
    SmallBlockCache::ForgetTag(tag);
    std::lock_guard<std::mutex> lock(s_TagMutex);
    s_TagTaken[tag] = false;
}
}

NorvaDefaultAllocator::NorvaDefaultAllocator(const char* name)
    : BaseAllocator(name)
    , m_Tag(TakeTag())
    , m_TagBits(m_Tag != 0 ? uintptr_t(m_Tag) << SmallBlockCache::kTagShift : uintptr_t(1) << 63)
    , m_CountersOffset(offsetof(SmallBlockCache::ThreadHeap, tagCounters) + size_t(m_Tag) * sizeof(SmallBlockCache::TagCounters))
{
}

NorvaDefaultAllocator::~NorvaDefaultAllocator()
{
    // Live blocks stay where they are; only the ownership records go.
    m_PointerTable.Clear();
    ReturnTag(m_Tag);
}

size_t NorvaDefaultAllocator::GetTableBytes() const
{
    size_t bytes = m_PointerTable.GetCountedBytes();
    if (m_Tag == 0)
        return bytes;
    using namespace SmallBlockCache;
    static_assert(kPageBytes >> AllocatorPointerTable::kLeafShift <= 64, "a page's leaves fit one mask");
    const uint64_t tagBit = uint64_t(1) << (m_Tag & 63);
    for (SegmentHeader* segment = FirstSegment(); segment != nullptr; segment = segment->next)
    {
        if ((segment->tagsUsed[m_Tag >> 6].load(std::memory_order_relaxed) & tagBit) == 0)
            continue;
        const uintptr_t base = reinterpret_cast<uintptr_t>(segment);
        for (size_t page = 0; page < kPagesPerSegment; ++page)
        {
            const uint64_t entry = segment->pages[page].load(std::memory_order_acquire);
            const size_t blockBytes = PageBlockBytes(entry);
            if (blockBytes == 0)
                continue;
            // Leaves of this page that hold a live block of this allocator.
            uint64_t held = 0;
            const uintptr_t pageStart = base + page * kPageBytes;
            for (uintptr_t block = pageStart; block + blockBytes <= pageStart + kPageBytes; block += blockBytes)
            {
                if (TagOf(LoadOwnerWord(reinterpret_cast<void*>(block))) == m_Tag)
                    held |= uint64_t(1) << ((block - pageStart) >> AllocatorPointerTable::kLeafShift);
            }
            bytes += size_t(__builtin_popcountll(held)) * AllocatorPointerTable::kLeafBytes;
        }
    }
    return bytes;
}

bool NorvaDefaultAllocator::RegisterAllocation(const void* ptr, size_t size)
{
    if (!m_PointerTable.Insert(ptr))
        return false;
    CountAdd(size);
    return true;
}

void NorvaDefaultAllocator::UnregisterAllocation(const void* ptr, size_t size)
{
    CountRemove(size);
    m_PointerTable.Remove(ptr);
}

void NorvaDefaultAllocator::AdoptHeapCounters(SmallBlockCache::TagCounters& counters)
{
    // The shard last served an allocator that has gone (tags are unique among
    // live allocators), or none: it starts again from zero for this one.
    counters.shard.bytes.store(0, std::memory_order_relaxed);
    counters.shard.count.store(0, std::memory_order_relaxed);
    counters.shard.high.store(0, std::memory_order_relaxed);
    counters.client.store(m_Counters.Id(), std::memory_order_relaxed);
    counters.limit.store(SmallBlockCache::TagCounters::kClosed, std::memory_order_relaxed);
    m_Counters.AddShard(counters.shard);
}

bool NorvaDefaultAllocator::MakeHeapReady(SmallBlockCache::ThreadHeap* heap)
{
    using namespace SmallBlockCache;
    TagCounters& counters = CountersIn(heap);
    if (counters.client.load(std::memory_order_relaxed) != m_Counters.Id())
        AdoptHeapCounters(counters);
    // Only the heap's thread adds segments to it, and this is that thread. A
    // segment lies in one table of the last level: where that table exists,
    // marking the segment adds nothing the table would not count.
    for (SegmentHeader* segment = FirstSegment(); segment != nullptr; segment = segment->next)
    {
        if (segment->heap != heap || (segment->tagsUsed[m_Tag >> 6].load(std::memory_order_relaxed) >> (m_Tag & 63)) & 1)
            continue;
        if (!m_PointerTable.HasTables(reinterpret_cast<uintptr_t>(segment)))
        {
            // The segment's first block of this allocator marks it (see AllocateFull).
            counters.ready.store(kTriedReady, std::memory_order_relaxed);
            RefreshLimit(counters);
            return false;
        }
        MarkTagUsed(segment, m_Tag);
    }
    counters.ready.store(m_Counters.Id(), std::memory_order_relaxed);
    RefreshLimit(counters);
    return true;
}

void* NorvaDefaultAllocator::Allocate(size_t size, size_t align) { return AllocateDirect(size, align); }

void* NorvaDefaultAllocator::AllocateFull(size_t size, size_t align)
{
    if (align <= 16 && size <= kMaxCachedSize && m_Tag != 0)
    {
        // A zero-byte block still gets a granule of its own for its pointer.
        if (void* raw = SmallBlockCache::Allocate(size + kCachedHeaderBytes + (size == 0 ? 1 : 0)))
        {
            const bool firstInSegment = !SmallBlockCache::MarkTagUsed(raw, m_Tag);
            if (firstInSegment)
            {
                if (!m_PointerTable.EnsureTables(reinterpret_cast<uintptr_t>(raw) + kCachedHeaderBytes))
                {
                    SmallBlockCache::Free(raw);
                    return nullptr;
                }
            }
            // Later blocks of this heap take the common path once every
            // segment of the heap is marked; after a try that found one
            // unmarked, the next try waits for a newly marked segment.
            SmallBlockCache::ThreadHeap* heap = SmallBlockCache::t_Heap;
            const uint64_t ready = CountersIn(heap).ready.load(std::memory_order_relaxed);
            if (ready != m_Counters.Id() && (ready != kTriedReady || firstInSegment))
                MakeHeapReady(heap);
            // A block from the cache carries no tag.
            SmallBlockCache::StoreOwnerWord(raw, SmallBlockCache::LoadOwnerWord(raw) | TagBits());
            void* ptr = static_cast<char*>(raw) + kCachedHeaderBytes;
            AllocationHeader::HeaderWord(ptr) = static_cast<AllocationHeader::Word>(size) << 1;
            CountAdd(size);
            return ptr;
        }
    }
    return AllocateSystemBlock(size, align);
}

bool NorvaDefaultAllocator::TryDeallocateFull(void* ptr)
{
    size_t size;
    return ptr != nullptr && TakeAndRelease<true>(ptr, size);
}

void* NorvaDefaultAllocator::AllocateSystemBlock(size_t size, size_t align)
{
    align = std::max<size_t>(align, 16);
    size_t rawSize;
    if (!AllocationHeader::RawSize(size, align, rawSize))
        return nullptr;
    void* raw = LowLevelAllocator::MallocFromSystem(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* ptr = AllocationHeader::Write(raw, size, align);
    if (!m_PointerTable.Insert(ptr))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    CountAdd(size);
    return ptr;
}

void NorvaDefaultAllocator::Deallocate(void* ptr) { TryDeallocateDirect(ptr); }

bool NorvaDefaultAllocator::TryDeallocate(void* ptr) { return TryDeallocateDirect(ptr); }

void* NorvaDefaultAllocator::MoveBlock(void* ptr, size_t oldSize, size_t size, size_t align)
{
    // The old block leaves the counters first, as a reallocation in place
    // would: the peak does not count both blocks.
    CountRemove(oldSize);
    void* moved = Allocate(size, align);
    if (moved == nullptr)
    {
        CountAdd(oldSize);
        return nullptr;
    }
    std::memcpy(moved, ptr, std::min(oldSize, size));
    size_t released;
    TakeAndRelease<false>(ptr, released);
    return moved;
}

void* NorvaDefaultAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);

    size_t oldSize = AllocationHeader::GetSize(ptr);
    if (IsCachedBlock(ptr))
    {
        // Stays in place while its class holds the size.
        if (align <= 16 &&
            size + kCachedHeaderBytes <= SmallBlockCache::BlockBytes(SmallBlockCache::OwnerWordOf(CachedBlockOf(ptr))))
        {
            CountRemove(oldSize);
            CountAdd(size);
            AllocationHeader::HeaderWord(ptr) = static_cast<AllocationHeader::Word>(size) << 1;
            return ptr;
        }
        return MoveBlock(ptr, oldSize, size, align);
    }
    // A low-level block shrinking into the cache's range moves there.
    if (align <= 16 && size <= kMaxCachedSize && m_Tag != 0)
        return MoveBlock(ptr, oldSize, size, align);

    align = std::max<size_t>(align, 16);
    size_t oldPad = AllocationHeader::GetPad(ptr);
    size_t rawSize;
    if (!AllocationHeader::RawSize(size, align, rawSize))
        return nullptr;
    // The bytes kept by the system must reach the end of the data at its old
    // pad, which a smaller alignment than the block's may not.
    rawSize = std::max(rawSize, oldPad + AllocationHeader::kWordSize + std::min(oldSize, size));

    UnregisterAllocation(ptr, oldSize);
    char* raw = static_cast<char*>(LowLevelAllocator::Realloc(AllocationHeader::GetRaw(ptr), rawSize));
    if (raw == nullptr)
    {
        // The old block is still valid: record it again. Should the table fail
        // to grow here, the caller still gets its null and keeps its block.
        RegisterAllocation(ptr, oldSize);
        return nullptr;
    }
    size_t newPad = AllocationHeader::Pad(raw, align);
    if (newPad != oldPad)
        std::memmove(raw + newPad + AllocationHeader::kWordSize, raw + oldPad + AllocationHeader::kWordSize,
                     std::min(oldSize, size));
    void* newPtr = AllocationHeader::Write(raw, size, align);
    if (!RegisterAllocation(newPtr, size))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    return newPtr;
}

bool NorvaDefaultAllocator::Contains(const void* ptr)
{
    // The granule's start, and the block start a cached block would have.
    const uintptr_t raw = (reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(15)) - kCachedHeaderBytes;
    if (SmallBlockCache::InSegment(raw))
        return m_Tag != 0 && SmallBlockCache::HoldsTagged(raw, m_Tag);
    return m_PointerTable.Contains(ptr);
}

// Every live allocation carries kBookkeepingBytes of header and pad, reserved
// together with its bytes; the table storage is bookkeeping too.
size_t NorvaDefaultAllocator::GetAllocatedMemorySize() const { return m_Counters.Read().bytes; }

size_t NorvaDefaultAllocator::GetAllocatorSizeTotalUsed() const
{
    AllocationCounters::Totals totals = m_Counters.Read();
    return totals.bytes + totals.count * AllocationHeader::kBookkeepingBytes + GetTableBytes();
}

size_t NorvaDefaultAllocator::GetReservedMemorySize() const
{
    AllocationCounters::Totals totals = m_Counters.Read();
    return totals.bytes + totals.count * AllocationHeader::kBookkeepingBytes;
}

size_t NorvaDefaultAllocator::GetPeakAllocatedMemorySize() const { return m_Counters.Read().peak; }

size_t NorvaDefaultAllocator::GetBookKeepingMemorySize() const
{
    return m_Counters.Read().count * AllocationHeader::kBookkeepingBytes + GetTableBytes();
}

size_t NorvaDefaultAllocator::GetNumberOfAllocations() const { return m_Counters.Read().count; }

size_t NorvaDefaultAllocator::GetPtrSize(const void* ptr) const { return AllocationHeader::GetSize(ptr); }

void* NorvaDefaultAllocator::GetAllocationHeader(const void* ptr) const { return const_cast<void*>(ptr); }
