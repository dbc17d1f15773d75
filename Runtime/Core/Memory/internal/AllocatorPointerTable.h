// One bit per 16-byte address granule for every live pointer of an allocator,
// kept in a radix tree whose tables and leaves are made on demand. Insert,
// Remove and Contains take no lock: tables are published with a compare-and-swap
// and bits are set and cleared atomically. Tables and leaves are kept until
// Clear, so each thread remembers the last leaf it used.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocatorPointerTable
{
public:
    // Leaf: 16 words of 32 bits (one bit per granule) and one extra word.
    struct Leaf
    {
        std::atomic<uint32_t> bits[16];
        uint32_t reserved;
    };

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
    static constexpr size_t kLeafBytes = sizeof(Leaf);

    AllocatorPointerTable();
    // Releases every table and leaf; returns the bytes counted for them. Not
    // safe against concurrent use.
    size_t Clear();

    // Sets the pointer's bit. False (nothing changed) when a table could not be had.
    bool Insert(const void* ptr);
    // Clears the pointer's bit.
    void Remove(const void* ptr);
    bool Contains(const void* ptr) const;

    // The storage the table counts: every table, and every leaf that holds at
    // least one bit (a leaf whose last bit goes stops counting; its memory is
    // kept for concurrent readers). Walks the tree.
    size_t GetCountedBytes() const;

private:
    typedef std::atomic<void*> Slot;

    static size_t ClearTable(Slot* table, int level);
    static size_t CountTable(const Slot* table, int level);
    // The leaf for an address, made on demand when create is set; null when missing.
    Leaf* FindLeaf(uintptr_t address, bool create) const;

    mutable Slot m_Root;
    // Tells tables apart in the threads' last-leaf memory; never reused.
    const uint64_t m_Id;
};
