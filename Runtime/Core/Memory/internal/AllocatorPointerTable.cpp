// Radix tree of live pointer granules.
#include "Runtime/Core/Memory/internal/AllocatorPointerTable.h"

#include "Runtime/Core/Memory/LowLevelAllocator.h"

namespace
{
inline size_t IndexAt(uintptr_t address, const AllocatorPointerTable::Level& level)
{
    // The shift drops the lower bits and the mask keeps this level's own, so the index always lies
    // inside the table. With shift 24 and bits 11, address 0x7F1234567000 gives 0x7F1234, masked
    // to 0x234, entry 564.
    return (address >> level.shift) & ((uintptr_t(1) << level.bits) - 1);
}

// Returns what the slot points at, publishing a fresh zeroed block of
// `bytes` when it is empty; `made` tells whether this call's block won.
void* GetOrCreate(std::atomic<void*>& slot, size_t bytes, bool& made)
{
    made = false;
    void* current = slot.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    // Zero bytes read as empty slots in a table and as no marks in a leaf, so the block is
    // complete before other threads can reach it.
    void* fresh = LowLevelAllocator::Calloc(1, bytes);
    if (fresh == nullptr)
        return nullptr;
    // A failed exchange loads the winner's pointer into current, which is what the last line
    // returns.
    if (slot.compare_exchange_strong(current, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        made = true;
        return fresh;
    }
    // The losing block was never published, so no other thread can hold it.
    LowLevelAllocator::Free(fresh);
    return current;
}
}

namespace
{
// Ids start at 1 because the zeroed thread caches hold id 0, which must match no table.
std::atomic<uint64_t> s_NextTableId{1};

// A leaf counts as table storage while it records a pointer.
bool HoldsBits(const AllocatorPointerTable::Leaf& leaf)
{
    for (const std::atomic<uint64_t>& word : leaf.words)
        if (word.load(std::memory_order_relaxed) != 0)
            return true;
    return false;
}
}

__attribute__((tls_model("initial-exec"))) constinit thread_local AllocatorPointerTable::CachedLeaf
    AllocatorPointerTable::t_Leaves[AllocatorPointerTable::kCachedLeaves] = {};

AllocatorPointerTable::AllocatorPointerTable()
    : m_Root(nullptr)
    , m_Id(s_NextTableId.fetch_add(1, std::memory_order_relaxed))
{
}

// The path FindLeaf takes when the thread's cache misses. Without create it allocates nothing, so
// looking up or removing an unknown pointer leaves the tree as it was.
AllocatorPointerTable::Leaf* AllocatorPointerTable::WalkToLeaf(uintptr_t address, bool create) const
{
    Slot* slot = &m_Root;
    bool made = false;
    Leaf* leaf = nullptr;
    if (create)
    {
        for (int level = 0; level < kLevelCount; ++level)
        {
            void* table = GetOrCreate(*slot, TableBytes(level), made);
            // Tables made on the way down stay linked; a later call finds and uses them.
            if (table == nullptr)
                return nullptr;
            slot = static_cast<Slot*>(table) + IndexAt(address, kLevels[level]);
        }
        leaf = static_cast<Leaf*>(GetOrCreate(*slot, sizeof(Leaf), made));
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
    // A missing leaf is not remembered, since another thread may make it later. The low 8 bits of
    // the leaf number pick the entry, so leaves 2 MiB apart displace each other.
    if (leaf != nullptr)
        t_Leaves[(address >> kLeafShift) & (kCachedLeaves - 1)] = CachedLeaf{m_Id, address >> kLeafShift, leaf};
    return leaf;
}

bool AllocatorPointerTable::EnsureTables(uintptr_t address)
{
    Slot* slot = &m_Root;
    bool made = false;
    for (int level = 0; level < kLevelCount; ++level)
    {
        void* table = GetOrCreate(*slot, TableBytes(level), made);
        if (table == nullptr)
            return false;
        slot = static_cast<Slot*>(table) + IndexAt(address, kLevels[level]);
    }
    return true;
}

bool AllocatorPointerTable::HasTables(uintptr_t address) const
{
    const Slot* slot = &m_Root;
    for (int level = 0; level < kLevelCount; ++level)
    {
        const void* table = slot->load(std::memory_order_acquire);
        if (table == nullptr)
            return false;
        slot = static_cast<const Slot*>(table) + IndexAt(address, kLevels[level]);
    }
    return true;
}

// Sums the tree depth first. On a 64-bit host a single marked pointer counts 65544 + 16392 + 16392
// bytes of tables and 68 for its leaf, 98396 in all.
size_t AllocatorPointerTable::CountTable(const Slot* table, int level)
{
    size_t bytes = TableBytes(level);
    for (size_t i = 0; i < (size_t(1) << kLevels[level].bits); ++i)
    {
        void* entry = table[i].load(std::memory_order_acquire);
        if (entry == nullptr)
            continue;
        // Entries of the last level point at leaves, not tables, so the recursion must end there.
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

// Frees children before the table whose slots lead to them, adding up bytes by the same rule as
// CountTable.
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
            // The marks must be read before the leaf is freed; a leaf without marks is freed too
            // but adds nothing.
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
