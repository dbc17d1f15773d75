// One bit per 16-byte address granule for every live pointer of an allocator,
// kept in a radix tree whose tables and leaves are made on demand. Insert,
// Remove and Contains take no lock: tables are published with a compare-and-swap
// and bits are set and cleared atomically.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocatorPointerTable
{
public:
    // Leaf: 16 words of 32 bits (one bit per granule) and a count of the set bits.
    struct Leaf
    {
        std::atomic<uint32_t> bits[16];
        std::atomic<uint32_t> count;
    };

    // Table level: the address bits it is indexed by. A 64-bit host gets two
    // levels above the 32-bit address range; the leaf covers bits 4-12.
    struct Level
    {
        int shift;
        int bits;
    };
#if UINTPTR_MAX > 0xFFFFFFFFu
    static constexpr int kLevelCount = 5;
    static constexpr Level kLevels[kLevelCount] = {{39, 9}, {32, 7}, {25, 7}, {18, 7}, {13, 5}};
#else
    static constexpr int kLevelCount = 3;
    static constexpr Level kLevels[kLevelCount] = {{25, 7}, {18, 7}, {13, 5}};
#endif

    // Bytes of a table of one level: its entries and one extra word.
    static constexpr size_t TableBytes(int level) { return (size_t(1) << kLevels[level].bits) * sizeof(void*) + sizeof(void*); }
    static constexpr size_t kLeafBytes = sizeof(Leaf);

    AllocatorPointerTable() : m_Root(nullptr) {}
    // Releases every table and leaf; returns the bytes counted for them. Not
    // safe against concurrent use.
    size_t Clear();

    // Sets the pointer's bit. addedBytes receives the table storage counted for
    // it: new tables, and a leaf whose first bit this is. False (nothing
    // changed) when a table could not be had.
    bool Insert(const void* ptr, size_t& addedBytes);
    // Clears the pointer's bit and returns the table storage released: a leaf
    // whose last bit goes stops counting. Its memory is kept for reuse, since a
    // concurrent reader may still be looking at it; upper tables stay.
    size_t Remove(const void* ptr);
    bool Contains(const void* ptr) const;

private:
    typedef std::atomic<void*> Slot;

    static size_t ClearTable(Slot* table, int level);
    // The leaf slot for an address, or null when a table on the way is missing.
    const Slot* FindLeafSlot(uintptr_t address) const;

    Slot m_Root;
};
