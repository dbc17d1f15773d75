// Which pool block holds an address, without a lock and without a scan: a radix
// tree over 8 KiB address granules. Every granule entry names the range that
// covers its first byte and the range that starts inside it; a range is longer
// than a granule, so no granule needs more. Tables are made on demand and kept
// until the map is destroyed, so readers never see one go away.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class PoolAddressMap
{
public:
    // An address range [start, end); the owner keeps it alive while it is in
    // the map and may reuse it only after Remove.
    struct Range
    {
        std::atomic<uintptr_t> start{0};
        std::atomic<uintptr_t> end{0};
    };

    // A pool costs an entry per granule when it comes and when it goes.
    static constexpr int kGranuleShift = 13;
    // Ranges must be longer than this.
    static constexpr size_t kGranuleBytes = size_t(1) << kGranuleShift;

    PoolAddressMap() = default;
    ~PoolAddressMap();
    PoolAddressMap(const PoolAddressMap&) = delete;
    PoolAddressMap& operator=(const PoolAddressMap&) = delete;

    // False (nothing recorded) when a table could not be had or the range lies
    // beyond the addresses the map covers.
    bool Insert(Range* range);
    void Remove(Range* range);
    // The range holding the address, or null.
    __attribute__((always_inline)) Range* Find(const void* ptr) const
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        const Entry* entry = LookUp(address);
        if (entry == nullptr)
            return nullptr;
        if (Range* range = entry->inside.load(std::memory_order_acquire); Holds(range, address))
            return range;
        Range* range = entry->cover.load(std::memory_order_acquire);
        return Holds(range, address) ? range : nullptr;
    }

private:
    struct Entry
    {
        std::atomic<Range*> cover{nullptr};
        std::atomic<Range*> inside{nullptr};
    };
    typedef std::atomic<void*> Slot;

    struct Level
    {
        int shift;
        int bits;
    };
#if UINTPTR_MAX > 0xFFFFFFFFu
    // 48-bit user addresses: two tables and a leaf of entries.
    static constexpr int kAddressBits = 48;
    static constexpr Level kLevels[3] = {{35, 13}, {23, 12}, {13, 10}};
#else
    static constexpr int kAddressBits = 32;
    static constexpr Level kLevels[3] = {{25, 7}, {19, 6}, {13, 6}};
#endif

    static bool Holds(const Range* range, uintptr_t address)
    {
        return range != nullptr && address >= range->start.load(std::memory_order_relaxed) &&
               address < range->end.load(std::memory_order_relaxed);
    }
    Entry* EntryFor(uintptr_t address, bool create) const;
    // The entry of an address when its tables exist.
    const Entry* LookUp(uintptr_t address) const
    {
        if (kAddressBits < int(sizeof(uintptr_t) * 8) && (address >> kAddressBits) != 0)
            return nullptr;
        const void* table = m_Root.load(std::memory_order_acquire);
        if (table == nullptr) [[unlikely]]
            return nullptr;
        table = static_cast<const Slot*>(table)[IndexAt(address, kLevels[0])].load(std::memory_order_acquire);
        if (table == nullptr) [[unlikely]]
            return nullptr;
        table = static_cast<const Slot*>(table)[IndexAt(address, kLevels[1])].load(std::memory_order_acquire);
        return table ? static_cast<const Entry*>(table) + IndexAt(address, kLevels[2]) : nullptr;
    }
    static size_t IndexAt(uintptr_t address, const Level& level)
    {
        return (address >> level.shift) & ((uintptr_t(1) << level.bits) - 1);
    }
    // Points the range's granule entries at it, or clears them when set is false.
    void Mark(Range* range, bool set);
    static void FreeTable(void* table, int level);

    mutable Slot m_Root{nullptr};
};
