// One mark per 16-byte address granule for every live pointer of an allocator,
// kept in a radix tree whose tables and leaves are made on demand. Insert,
// Remove and Contains take no lock: tables are published with a compare-and-swap
// and each granule has a bit of its own, set and cleared with an atomic or/and
// (two live pointers never share a granule). A leaf is 64 bytes for 8 KiB of
// addresses, so the marks of a large heap stay in the cache. Tables and leaves
// are kept until Clear, so each thread remembers the leaves it used last.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocatorPointerTable
{
public:
    // Leaf: one bit per granule of the 8 KiB it covers.
    static constexpr int kLeafShift = 13;
    struct Leaf
    {
        std::atomic<uint64_t> words[(size_t(1) << (kLeafShift - 4)) / 64];
    };
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "marks are set without a lock");

    // Table level: the address bits it is indexed by. A 64-bit host covers its
    // 48-bit addresses with three wide levels (few loads per lookup; untouched
    // parts of a table stay unbacked zero pages); the leaf covers bits 4-12.
    struct Level
    {
        int shift;
        int bits;
    };
#if UINTPTR_MAX > 0xFFFFFFFFu
    static constexpr int kLevelCount = 3;
    static constexpr Level kLevels[kLevelCount] = {{35, 13}, {24, 11}, {13, 11}};
#else
    static constexpr int kLevelCount = 3;
    static constexpr Level kLevels[kLevelCount] = {{25, 7}, {18, 7}, {13, 5}};
#endif

    // Bytes of a table of one level: its entries and one extra word.
    static constexpr size_t TableBytes(int level) { return (size_t(1) << kLevels[level].bits) * sizeof(void*) + sizeof(void*); }
    // A leaf is counted as the 16 words of 32 bits and the count word that
    // the same marks take packed as bits.
    static constexpr size_t kLeafBytes = 68;

    AllocatorPointerTable();
    // Releases every table and leaf; returns the bytes counted for them. Not
    // safe against concurrent use.
    size_t Clear();

    // Marks the pointer's granule. False (nothing changed) when a table could not be had.
    bool Insert(const void* ptr)
    {
        Leaf* leaf = FindLeaf(reinterpret_cast<uintptr_t>(ptr), true);
        if (leaf == nullptr)
            return false;
        Word(*leaf, ptr).fetch_or(Bit(ptr), std::memory_order_release);
        return true;
    }
    // Makes the tables down to the leaf level for an address (no leaf, no
    // mark): the tables a pointer there would need. False when one could not be had.
    bool EnsureTables(uintptr_t address);
    // Whether the tables above the address's leaf exist (as EnsureTables leaves them).
    bool HasTables(uintptr_t address) const;
    // Clears the pointer's granule.
    void Remove(const void* ptr)
    {
        if (Leaf* leaf = FindLeaf(reinterpret_cast<uintptr_t>(ptr), false))
            Word(*leaf, ptr).fetch_and(~Bit(ptr), std::memory_order_release);
    }
    // Clears the pointer's granule when it is marked; false when it was not.
    bool Take(const void* ptr)
    {
        Leaf* leaf = FindLeaf(reinterpret_cast<uintptr_t>(ptr), false);
        if (leaf == nullptr)
            return false;
        std::atomic<uint64_t>& word = Word(*leaf, ptr);
        const uint64_t bit = Bit(ptr);
        // The load spares pointers the table does not hold a locked update;
        // of two frees of one pointer at once, only one sees the mark go.
        if ((word.load(std::memory_order_acquire) & bit) == 0)
            return false;
        return (word.fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
    }
    bool Contains(const void* ptr) const
    {
        const Leaf* leaf = FindLeaf(reinterpret_cast<uintptr_t>(ptr), false);
        return leaf != nullptr && (Word(*leaf, ptr).load(std::memory_order_acquire) & Bit(ptr)) != 0;
    }

    // The storage the table counts: every table, and every leaf that holds at
    // least one bit (a leaf whose last bit goes stops counting; its memory is
    // kept for concurrent readers). Walks the tree.
    size_t GetCountedBytes() const;

private:
    typedef std::atomic<void*> Slot;

    static size_t ClearTable(Slot* table, int level);
    static size_t CountTable(const Slot* table, int level);
    static size_t GranuleIndex(const void* ptr)
    {
        return (reinterpret_cast<uintptr_t>(ptr) >> 4) & ((size_t(1) << (kLeafShift - 4)) - 1);
    }
    static uint64_t Bit(const void* ptr) { return uint64_t(1) << (GranuleIndex(ptr) & 63); }
    static std::atomic<uint64_t>& Word(Leaf& leaf, const void* ptr) { return leaf.words[GranuleIndex(ptr) >> 6]; }
    static const std::atomic<uint64_t>& Word(const Leaf& leaf, const void* ptr) { return Word(const_cast<Leaf&>(leaf), ptr); }

    // The leaves this thread used last, by the 8 KiB of addresses each covers.
    struct CachedLeaf
    {
        uint64_t tableId;
        uintptr_t leafAddress;
        Leaf* leaf;
    };
    static constexpr int kCachedLeaves = 256;
    // At a fixed offset in the thread data (see AllocationCounters).
    __attribute__((tls_model("initial-exec"))) static constinit thread_local CachedLeaf t_Leaves[kCachedLeaves];

    // The leaf for an address, made on demand when create is set; null when missing.
    Leaf* FindLeaf(uintptr_t address, bool create) const
    {
        const CachedLeaf& cached = t_Leaves[(address >> kLeafShift) & (kCachedLeaves - 1)];
        if (cached.tableId == m_Id && cached.leafAddress == (address >> kLeafShift)) [[likely]]
            return cached.leaf;
        return WalkToLeaf(address, create);
    }
    Leaf* WalkToLeaf(uintptr_t address, bool create) const;

    mutable Slot m_Root;
    // Tells tables apart in the threads' last-leaf memory; never reused.
    const uint64_t m_Id;
};
