// A counter that moves whenever any game object's component list may have changed
// (an entry added, removed, replaced or moved, or the list read anew). A walk of
// one list that sees it stand still across a call knows the list is as it was.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> gComponentListEpoch;
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the epoch is read as a plain word");

inline void BumpComponentListEpoch() { gComponentListEpoch.fetch_add(1, std::memory_order_relaxed); }
inline uint32_t GetComponentListEpoch() { return gComponentListEpoch.load(std::memory_order_relaxed); }
// The word itself, for managed code to read between calls (main thread).
inline const uint32_t* GetComponentListEpochAddress() { return reinterpret_cast<const uint32_t*>(&gComponentListEpoch); }
