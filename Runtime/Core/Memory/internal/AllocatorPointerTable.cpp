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
}

bool AllocatorPointerTable::Insert(const void* ptr, size_t& addedBytes)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    addedBytes = 0;
    void** slot = reinterpret_cast<void**>(&m_Root);
    // Each step makes the table that the slot should point at when it is missing.
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (*slot == nullptr)
        {
            *slot = LowLevelAllocator::Calloc(1, TableBytes(level));
            if (*slot == nullptr)
                return false;
            addedBytes += TableBytes(level);
        }
        slot = static_cast<void**>(*slot) + IndexAt(address, kLevels[level]);
    }
    if (*slot == nullptr)
    {
        *slot = LowLevelAllocator::Calloc(1, kLeafBytes);
        if (*slot == nullptr)
            return false;
        addedBytes += kLeafBytes;
    }
    Leaf* leaf = static_cast<Leaf*>(*slot);
    uint32_t& word = leaf->bits[WordIndex(address)];
    if ((word & BitMask(address)) == 0)
    {
        word |= BitMask(address);
        ++leaf->count;
    }
    return true;
}

size_t AllocatorPointerTable::Remove(const void* ptr)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    void** slot = reinterpret_cast<void**>(&m_Root);
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (*slot == nullptr)
            return 0;
        slot = static_cast<void**>(*slot) + IndexAt(address, kLevels[level]);
    }
    Leaf* leaf = static_cast<Leaf*>(*slot);
    if (leaf == nullptr)
        return 0;
    uint32_t& word = leaf->bits[WordIndex(address)];
    if ((word & BitMask(address)) == 0)
        return 0;
    word &= ~BitMask(address);
    if (--leaf->count != 0)
        return 0;
    LowLevelAllocator::Free(leaf);
    *slot = nullptr;
    return kLeafBytes;
}

bool AllocatorPointerTable::Contains(const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    void* const* slot = reinterpret_cast<void* const*>(&m_Root);
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (*slot == nullptr)
            return false;
        slot = static_cast<void* const*>(*slot) + IndexAt(address, kLevels[level]);
    }
    const Leaf* leaf = static_cast<const Leaf*>(*slot);
    return leaf != nullptr && (leaf->bits[WordIndex(address)] & BitMask(address)) != 0;
}

size_t AllocatorPointerTable::ClearTable(void** table, int level)
{
    size_t released = TableBytes(level);
    for (size_t i = 0; i < (size_t(1) << kLevels[level].bits); ++i)
    {
        if (table[i] == nullptr)
            continue;
        if (level + 1 < kLevelCount)
            released += ClearTable(static_cast<void**>(table[i]), level + 1);
        else
        {
            LowLevelAllocator::Free(table[i]);
            released += kLeafBytes;
        }
    }
    LowLevelAllocator::Free(table);
    return released;
}

size_t AllocatorPointerTable::Clear()
{
    size_t released = m_Root ? ClearTable(m_Root, 0) : 0;
    m_Root = nullptr;
    return released;
}
