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

namespace
{
    std::atomic<uint64_t> s_NextTableId{1};

    // The leaf this thread used last, for the 8 KiB of addresses it covers.
    struct LastLeaf
    {
        uint64_t tableId;
        uintptr_t leafAddress;
        AllocatorPointerTable::Leaf* leaf;
    };
    constinit thread_local LastLeaf t_LastLeaf = {0, 0, nullptr};

    const int kLeafShift = 13;

    // A leaf counts as table storage while it records a pointer.
    bool HoldsBits(const AllocatorPointerTable::Leaf& leaf)
    {
        for (const std::atomic<uint32_t>& word : leaf.bits)
            if (word.load(std::memory_order_relaxed) != 0)
                return true;
        return false;
    }
}

AllocatorPointerTable::AllocatorPointerTable()
    : m_Root(nullptr)
    , m_Id(s_NextTableId.fetch_add(1, std::memory_order_relaxed))
{
}

AllocatorPointerTable::Leaf* AllocatorPointerTable::FindLeaf(uintptr_t address, bool create) const
{
    LastLeaf& last = t_LastLeaf;
    if (last.tableId == m_Id && last.leafAddress == (address >> kLeafShift))
        return last.leaf;

    Slot* slot = &m_Root;
    bool made = false;
    Leaf* leaf = nullptr;
    if (create)
    {
        for (int level = 0; level < kLevelCount; ++level)
        {
            void* table = GetOrCreate(*slot, TableBytes(level), made);
            if (table == nullptr)
                return nullptr;
            slot = static_cast<Slot*>(table) + IndexAt(address, kLevels[level]);
        }
        leaf = static_cast<Leaf*>(GetOrCreate(*slot, kLeafBytes, made));
    }
    else
    {
        for (int level = 0; level < kLevelCount; ++level)
        {
            void* table = slot->load(std::memory_order_acquire);
            if (table == nullptr)
                return nullptr;
            slot = static_cast<Slot*>(table) + IndexAt(address, kLevels[level]);
        }
        leaf = static_cast<Leaf*>(slot->load(std::memory_order_acquire));
    }
    if (leaf != nullptr)
        last = LastLeaf{m_Id, address >> kLeafShift, leaf};
    return leaf;
}

bool AllocatorPointerTable::Insert(const void* ptr)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    Leaf* leaf = FindLeaf(address, true);
    if (leaf == nullptr)
        return false;
    leaf->bits[WordIndex(address)].fetch_or(BitMask(address), std::memory_order_release);
    return true;
}

void AllocatorPointerTable::Remove(const void* ptr)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (Leaf* leaf = FindLeaf(address, false))
        leaf->bits[WordIndex(address)].fetch_and(~BitMask(address), std::memory_order_release);
}

bool AllocatorPointerTable::Contains(const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const Leaf* leaf = FindLeaf(address, false);
    return leaf != nullptr && (leaf->bits[WordIndex(address)].load(std::memory_order_acquire) & BitMask(address)) != 0;
}

size_t AllocatorPointerTable::CountTable(const Slot* table, int level)
{
    size_t bytes = TableBytes(level);
    for (size_t i = 0; i < (size_t(1) << kLevels[level].bits); ++i)
    {
        void* entry = table[i].load(std::memory_order_acquire);
        if (entry == nullptr)
            continue;
        if (level + 1 < kLevelCount)
        {
            bytes += CountTable(static_cast<const Slot*>(entry), level + 1);
            continue;
        }
        if (HoldsBits(*static_cast<const Leaf*>(entry)))
            bytes += kLeafBytes;
    }
    return bytes;
}

size_t AllocatorPointerTable::GetCountedBytes() const
{
    void* root = m_Root.load(std::memory_order_acquire);
    return root ? CountTable(static_cast<const Slot*>(root), 0) : 0;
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
            if (HoldsBits(*static_cast<const Leaf*>(entry)))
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
