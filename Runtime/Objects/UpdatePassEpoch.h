// A counter that moves whenever something the behaviour update passes decide on may
// have changed: a list joined or left, a hierarchy activated or deactivated, a
// script's instance or update slots replaced, its Start run. A pass that recorded
// its decisions may replay them while the counter stands still.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> gUpdatePassEpoch;
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the epoch is read as a plain word");

inline void BumpUpdatePassEpoch() { gUpdatePassEpoch.fetch_add(1, std::memory_order_relaxed); }
inline uint32_t GetUpdatePassEpoch() { return gUpdatePassEpoch.load(std::memory_order_relaxed); }
// The word itself, for managed code to read between calls (main thread).
inline const uint32_t* GetUpdatePassEpochAddress() { return reinterpret_cast<const uint32_t*>(&gUpdatePassEpoch); }
