// Per-thread allocation counter slots and their fold into shared totals.
#include "Runtime/Core/Memory/internal/AllocationCounters.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<uint64_t> s_NextCountersId{1};
// Its address tells threads apart; a new thread may take over the slot of
// one that ended, which no longer writes to it.
thread_local char t_ThreadToken;

size_t NotBelowZero(intptr_t value) { return value > 0 ? size_t(value) : 0; }
}

__attribute__((tls_model("initial-exec"))) constinit thread_local AllocationCounters::CachedSlot
    AllocationCounters::t_Slots[AllocationCounters::kCachedSlots] = {};

AllocationCounters::AllocationCounters()
    : m_Id(s_NextCountersId.fetch_add(1, std::memory_order_relaxed))
{
}

AllocationCounters::~AllocationCounters()
{
    Slot* slot = m_Slots.exchange(nullptr, std::memory_order_acquire);
    while (slot != nullptr)
    {
        Slot* next = slot->next;
        slot->~Slot();
        std::free(slot);
        slot = next;
    }
}

AllocationCounters::Slot& AllocationCounters::FindOrMakeSlot()
{
    const void* thread = &t_ThreadToken;
    Slot* found = nullptr;
    for (Slot* slot = m_Slots.load(std::memory_order_acquire); slot != nullptr && found == nullptr; slot = slot->next)
        if (slot->thread == thread)
            found = slot;
    if (found == nullptr)
    {
        void* memory = std::aligned_alloc(alignof(Slot), sizeof(Slot));
        if (memory == nullptr)
            std::abort();
        found = ::new (memory) Slot();
        found->thread = thread;
        Slot* head = m_Slots.load(std::memory_order_relaxed);
        do
            found->next = head;
        while (!m_Slots.compare_exchange_weak(head, found, std::memory_order_release, std::memory_order_relaxed));
    }
    CachedSlot& cached = t_Slots[m_Id & (kCachedSlots - 1)];
    cached.owner = m_Id;
    cached.slot = found;
    return *found;
}

void AllocationCounters::AddShard(Shard& shard)
{
    std::lock_guard<std::mutex> lock(m_FoldMutex);
    shard.nextShard = m_Shards;
    m_Shards = &shard;
}

void AllocationCounters::Fold(Shard& slot)
{
    std::lock_guard<std::mutex> lock(m_FoldMutex);
    intptr_t bytes = slot.bytes.load(std::memory_order_relaxed);
    m_Peak = std::max(m_Peak, NotBelowZero(intptr_t(m_Bytes) + slot.high.load(std::memory_order_relaxed)));
    m_Bytes += size_t(bytes);
    m_Count += size_t(slot.count.load(std::memory_order_relaxed));
    slot.bytes.store(0, std::memory_order_relaxed);
    slot.count.store(0, std::memory_order_relaxed);
    slot.high.store(0, std::memory_order_relaxed);
}

AllocationCounters::Totals AllocationCounters::Read() const
{
    std::lock_guard<std::mutex> lock(m_FoldMutex);
    // Slots are read one after another while their threads go on, so a block
    // freed on another thread can be seen freed before it is seen allocated:
    // the sums are signed, and a total below zero reads as zero.
    intptr_t bytes = intptr_t(m_Bytes);
    intptr_t count = intptr_t(m_Count);
    intptr_t rise = 0;
    auto sum = [&](const Shard& slot) {
        intptr_t slotBytes = slot.bytes.load(std::memory_order_relaxed);
        bytes += slotBytes;
        count += slot.count.load(std::memory_order_relaxed);
        rise = std::max(rise, slot.high.load(std::memory_order_relaxed) - slotBytes);
    };
    for (Slot* slot = m_Slots.load(std::memory_order_acquire); slot != nullptr; slot = slot->next)
        sum(*slot);
    for (const Shard* shard = m_Shards; shard != nullptr; shard = shard->nextShard)
        sum(*shard);
    // A total once read stays below the peak from then on.
    m_Peak = std::max(m_Peak, NotBelowZero(bytes + rise));
    return Totals{NotBelowZero(bytes), NotBelowZero(count), m_Peak};
}
