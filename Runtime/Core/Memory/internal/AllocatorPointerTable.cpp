// Radix tree of live pointer granules.
#include "Runtime/Core/Memory/internal/AllocatorPointerTable.h"

#include "Runtime/Core/Memory/LowLevelAllocator.h"

namespace
{
    inline size_t IndexAt(uintptr_t address, const AllocatorPointerTable::Level& level)
    {
        return (address >> level.shift) & ((uintptr_t(1) << level.bits) - 1);
    }

    inline uint32_t WordIndex(uintptr_t address) { return (address >> 9) & 15; }
    inline uint32_t BitMask(uintptr_t address) { return 1u << ((address >> 4) & 31); }

    // Returns what the slot points at, publishing a fresh zeroed block of
    // `bytes` when it is empty; `made` tells whether this call's block won.
    void* GetOrCreate(std::atomic<void*>& slot, size_t bytes, bool& made)
    {
        made = false;
        void* current = slot.load(std::memory_order_acquire);
        if (current != nullptr)
            return current;
        void* fresh = LowLevelAllocator::Calloc(1, bytes);
        if (fresh == nullptr)
            return nullptr;
        if (slot.compare_exchange_strong(current, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            made = true;
            return fresh;
        }
        LowLevelAllocator::Free(fresh);
        return current;
    }
}

bool AllocatorPointerTable::Insert(const void* ptr, size_t& addedBytes)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    addedBytes = 0;
    Slot* slot = &m_Root;
    bool made = false;
    for (int level = 0; level < kLevelCount; ++level)
    {
        void* table = GetOrCreate(*slot, TableBytes(level), made);
        if (table == nullptr)
            return false;
        if (made)
            addedBytes += TableBytes(level);
        slot = static_cast<Slot*>(table) + IndexAt(address, kLevels[level]);
    }
    // A leaf counts while it holds a bit, whether or not its memory is new.
    Leaf* leaf = static_cast<Leaf*>(GetOrCreate(*slot, kLeafBytes, made));
    if (leaf == nullptr)
        return false;
    uint32_t mask = BitMask(address);
    if ((leaf->bits[WordIndex(address)].fetch_or(mask, std::memory_order_acq_rel) & mask) == 0 &&
        leaf->count.fetch_add(1, std::memory_order_acq_rel) == 0)
        addedBytes += kLeafBytes;
    return true;
}

const AllocatorPointerTable::Slot* AllocatorPointerTable::FindLeafSlot(uintptr_t address) const
{
    const Slot* slot = &m_Root;
    for (int level = 0; level < kLevelCount; ++level)
    {
        void* table = slot->load(std::memory_order_acquire);
        if (table == nullptr)
            return nullptr;
        slot = static_cast<const Slot*>(table) + IndexAt(address, kLevels[level]);
    }
    return slot;
}

size_t AllocatorPointerTable::Remove(const void* ptr)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const Slot* slot = FindLeafSlot(address);
    Leaf* leaf = slot ? static_cast<Leaf*>(slot->load(std::memory_order_acquire)) : nullptr;
    if (leaf == nullptr)
        return 0;
    uint32_t mask = BitMask(address);
    if ((leaf->bits[WordIndex(address)].fetch_and(~mask, std::memory_order_acq_rel) & mask) == 0)
        return 0;
    return leaf->count.fetch_sub(1, std::memory_order_acq_rel) == 1 ? kLeafBytes : 0;
}

bool AllocatorPointerTable::Contains(const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const Slot* slot = FindLeafSlot(address);
    const Leaf* leaf = slot ? static_cast<const Leaf*>(slot->load(std::memory_order_acquire)) : nullptr;
    return leaf != nullptr && (leaf->bits[WordIndex(address)].load(std::memory_order_acquire) & BitMask(address)) != 0;
}

size_t AllocatorPointerTable::ClearTable(Slot* table, int level)
{
    size_t released = TableBytes(level);
    for (size_t i = 0; i < (size_t(1) << kLevels[level].bits); ++i)
    {
        void* entry = table[i].load(std::memory_order_acquire);
        if (entry == nullptr)
            continue;
        if (level + 1 < kLevelCount)
            released += ClearTable(static_cast<Slot*>(entry), level + 1);
        else
        {
            if (static_cast<Leaf*>(entry)->count.load(std::memory_order_acquire) != 0)
                released += kLeafBytes;
            LowLevelAllocator::Free(entry);
        }
    }
    LowLevelAllocator::Free(table);
    return released;
}

size_t AllocatorPointerTable::Clear()
{
    void* root = m_Root.exchange(nullptr, std::memory_order_acq_rel);
    return root ? ClearTable(static_cast<Slot*>(root), 0) : 0;
}
