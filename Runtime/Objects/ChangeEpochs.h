// Counters that move whenever something a loop recorded may have changed. A loop
// that sees its counter stand still across a call trusts what it recorded;
// managed loops read the word through a pointer between calls (main thread).
#pragma once

#include <atomic>
#include <cstdint>

class ChangeEpoch
{
public:
    void Bump() { m_Value.fetch_add(1, std::memory_order_relaxed); }
    uint32_t Get() const { return m_Value.load(std::memory_order_relaxed); }
    const uint32_t* Address() const { return reinterpret_cast<const uint32_t*>(&m_Value); }

private:
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
                  "the epoch is read as a plain word");
    std::atomic<uint32_t> m_Value{0};
};

// What the behaviour update passes decide on: a list joined or left, a hierarchy
// activated or deactivated, a script's instance or update slots replaced, its
// Start run. A pass that recorded its decisions may replay them.
extern ChangeEpoch gUpdatePassEpoch;

// Any game object's component list: an entry added, removed, replaced or moved,
// or the list read anew. A walk of one list knows the list is as it was.
extern ChangeEpoch gComponentListEpoch;
