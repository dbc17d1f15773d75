// Radix tree of pool ranges by address granule.
#include "Runtime/Core/Memory/internal/PoolAddressMap.h"

#include <algorithm>
#include "Runtime/Core/Memory/LowLevelAllocator.h"

PoolAddressMap::~PoolAddressMap()
{
    if (void* root = m_Root.exchange(nullptr, std::memory_order_acq_rel))
        FreeTable(root, 0);
}

void PoolAddressMap::FreeTable(void* table, int level)
{
    if (level < 2)
    {
        Slot* slots = static_cast<Slot*>(table);
        for (size_t i = 0; i < (size_t(1) << kLevels[level].bits); ++i)
            if (void* child = slots[i].load(std::memory_order_acquire))
                FreeTable(child, level + 1);
    }
    LowLevelAllocator::Free(table);
}

PoolAddressMap::Entry* PoolAddressMap::EntryFor(uintptr_t address, bool create) const
{
    if (kAddressBits < int(sizeof(uintptr_t) * 8) && (address >> kAddressBits) != 0)
        return nullptr;
    Slot* slot = &m_Root;
    for (int level = 0; level < 3; ++level)
    {
        void* table = slot->load(std::memory_order_acquire);
        if (table == nullptr)
        {
            if (!create)
                return nullptr;
            size_t entryBytes = level < 2 ? sizeof(Slot) : sizeof(Entry);
            void* fresh = LowLevelAllocator::Calloc(size_t(1) << kLevels[level].bits, entryBytes);
            if (fresh == nullptr)
                return nullptr;
            // Zero bytes are empty slots and empty entries.
            if (slot->compare_exchange_strong(table, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
                table = fresh;
            else
                LowLevelAllocator::Free(fresh);
        }
        if (level == 2)
            return static_cast<Entry*>(table) + IndexAt(address, kLevels[level]);
        slot = static_cast<Slot*>(table) + IndexAt(address, kLevels[level]);
    }
    return nullptr;
}

void PoolAddressMap::Mark(Range* range, bool set)
{
    uintptr_t start = range->start.load(std::memory_order_relaxed);
    uintptr_t end = range->end.load(std::memory_order_relaxed);
    const uintptr_t last = (end - 1) >> kGranuleShift;
    const uintptr_t leafGranules = uintptr_t(1) << kLevels[2].bits;
    // One walk down the tree per leaf; the leaf's entries are consecutive.
    for (uintptr_t granule = start >> kGranuleShift; granule <= last;)
    {
        const uintptr_t leafEnd = std::min(last + 1, (granule | (leafGranules - 1)) + 1);
        Entry* entry = EntryFor(granule << kGranuleShift, false);
        for (; granule < leafEnd; ++granule, entry = entry ? entry + 1 : nullptr)
        {
            if (entry == nullptr)
                continue;
            bool startsInside = granule == (start >> kGranuleShift) && (start & (kGranuleBytes - 1)) != 0;
            std::atomic<Range*>& slot = startsInside ? entry->inside : entry->cover;
            // While a range is in the map these slots are its alone: no
            // other range covers the same first byte or starts in the same granule.
            if (set)
                slot.store(range, std::memory_order_release);
            else if (slot.load(std::memory_order_relaxed) == range)
                slot.store(nullptr, std::memory_order_release);
        }
    }
}

bool PoolAddressMap::Insert(Range* range)
{
    uintptr_t start = range->start.load(std::memory_order_relaxed);
    uintptr_t end = range->end.load(std::memory_order_relaxed);
    if (end - start <= kGranuleBytes)
        return false;
    // Make every table first, so that a failure leaves nothing half recorded:
    // one leaf serves a run of granules.
    const uintptr_t leafGranules = uintptr_t(1) << kLevels[2].bits;
    for (uintptr_t granule = start >> kGranuleShift; granule <= (end - 1) >> kGranuleShift;
         granule = (granule | (leafGranules - 1)) + 1)
        if (EntryFor(granule << kGranuleShift, true) == nullptr)
            return false;
    Mark(range, true);
    return true;
}

void PoolAddressMap::Remove(Range* range)
{
    if (range->end.load(std::memory_order_relaxed) > range->start.load(std::memory_order_relaxed))
        Mark(range, false);
}
