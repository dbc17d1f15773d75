// The process-wide record of memory the engine owns outside its own heaps
// (textures and buffers in graphics memory), kept by caller-chosen keys.
#pragma once

#include <cstddef>
#include <cstdint>

// Records key -> size; a key already recorded keeps its old record and the clash
// is reported. The owner defaults to the key.
void RegisterExternalAllocation(uintptr_t key, size_t size, const void* owner, const char* file, int line);
// Removes the key's record; key 0 and unknown keys do nothing.
void UnregisterExternalAllocation(uintptr_t key, const char* file, int line);
// Bytes recorded for the key (0 when none) and the total of all records.
size_t GetExternalAllocationSize(uintptr_t key);
size_t GetExternalAllocationTotal();
