// Per-thread size-class cache for small system-heap blocks. Each thread carves
// its blocks from chunks of its own and keeps freed blocks in per-class lists,
// so the common path takes no lock and touches no shared line. A block freed on
// another thread goes back to its owner through the owner's atomic return list.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SmallBlockCache
{
    // Whole blocks (header included) up to this many bytes are cached.
    const size_t kMaxBlockBytes = 2048;

    // A block of at least `bytes` (<= kMaxBlockBytes) whose first two words are
    // the caller's and the cache's: word 1 is written here and tells Free the
    // owner. Null when the calling thread has no cache (it is exiting), or the
    // system refuses a chunk.
    void* Allocate(size_t bytes);
    // Usable bytes of a cached block, from its owner word.
    size_t BlockBytes(uintptr_t ownerWord);
    // Returns a block to its owner; ownerWord is the block's word 1.
    void Free(void* block, uintptr_t ownerWord);
    // Whether blocks come from the cache at all (off under AddressSanitizer so
    // that it keeps seeing every block).
    bool IsEnabled();
}
