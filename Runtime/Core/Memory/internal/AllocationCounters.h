// Allocated bytes, live count and peak of one allocator without a shared write
// per allocation: each thread adds into a slot of its own (or a caller into a
// shard it keeps behind a lock of its own), and the slot is
// folded into the shared totals only when it has drifted far, or when read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class AllocationCounters
{
public:
    struct Totals
    {
        size_t bytes;
        size_t count;
        size_t peak;
    };

    AllocationCounters();
    ~AllocationCounters();
    AllocationCounters(const AllocationCounters&) = delete;
    AllocationCounters& operator=(const AllocationCounters&) = delete;

    // Counters that a caller keeps in its own storage and writes under a lock
    // of its own (one writer at a time); they are summed with the threads'
    // slots on read. Registered before their first write, kept until the
    // counters are destroyed.
    struct Shard
    {
        std::atomic<intptr_t> bytes{0};
        std::atomic<intptr_t> count{0};
        // Highest value `bytes` reached since the last fold.
        std::atomic<intptr_t> high{0};
        Shard* nextShard = nullptr;
    };
    void AddShard(Shard& shard);
    // Unique among every set of counters the process ever made.
    uint64_t Id() const { return m_Id; }

    void Add(size_t bytes) { Add(SlotForThread(), bytes); }
    void Remove(size_t bytes) { Remove(SlotForThread(), bytes); }

    void Add(Shard& slot, size_t bytes)
    {
        intptr_t value = slot.bytes.load(std::memory_order_relaxed) + intptr_t(bytes);
        slot.bytes.store(value, std::memory_order_relaxed);
        slot.count.store(slot.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (value > slot.high.load(std::memory_order_relaxed))
        {
            slot.high.store(value, std::memory_order_relaxed);
            if (value > kFoldBytes)
                Fold(slot);
        }
    }

    void Remove(Shard& slot, size_t bytes)
    {
        intptr_t value = slot.bytes.load(std::memory_order_relaxed) - intptr_t(bytes);
        slot.bytes.store(value, std::memory_order_relaxed);
        slot.count.store(slot.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        if (value < -kFoldBytes)
            Fold(slot);
    }

    // Remove for a caller whose fast path makes no call: false (nothing
    // changed) when the change would fold the slot, which the caller then
    // leaves to Remove. (Such a caller adds to the slot itself, keeping the
    // high mark and staying within kFoldBytes.)
    __attribute__((always_inline)) bool RemoveUnfolded(Shard& slot, size_t bytes)
    {
        const intptr_t value = slot.bytes.load(std::memory_order_relaxed) - intptr_t(bytes);
        if (value < -kFoldBytes)
            return false;
        slot.bytes.store(value, std::memory_order_relaxed);
        slot.count.store(slot.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        return true;
    }

    // Exact once the writers are done. While they run, the peak is the highest
    // total that the slots' own high marks allow, and never below a total that
    // an earlier read returned.
    Totals Read() const;

    // A slot's bytes beyond this (either way) are folded into the totals.
    static constexpr intptr_t kFoldBytes = 1 << 20;

private:
    // Written by one thread only; read by readers under the fold lock. A line
    // of its own, so that threads do not share the lines they write.
    struct alignas(64) Slot : Shard
    {
        const void* thread = nullptr;
        Slot* next = nullptr;
    };

    // Each set of counters has one place in the thread's memory of slots.
    Slot& SlotForThread()
    {
        const CachedSlot& cached = t_Slots[m_Id & (kCachedSlots - 1)];
        if (cached.owner == m_Id) [[likely]]
            return *cached.slot;
        return FindOrMakeSlot();
    }
    Slot& FindOrMakeSlot();
    void Fold(Shard& slot);

    struct CachedSlot
    {
        uint64_t owner;
        Slot* slot;
    };
    static constexpr int kCachedSlots = 16;
    // The executable holds the engine, so its thread data sits at a fixed
    // offset: reached without a call that would cost saved registers.
    __attribute__((tls_model("initial-exec"))) static constinit thread_local CachedSlot t_Slots[kCachedSlots];

    const uint64_t m_Id;
    std::atomic<Slot*> m_Slots{nullptr};
    Shard* m_Shards = nullptr; // under the fold lock
    mutable std::mutex m_FoldMutex;
    size_t m_Bytes = 0;
    size_t m_Count = 0;
    mutable size_t m_Peak = 0;
};
