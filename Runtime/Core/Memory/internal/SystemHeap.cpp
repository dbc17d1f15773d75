// Tagged system-heap blocks. The tag sits in a 16-byte prefix and binds the block
// to its own address, so stale or foreign pointers do not pass for live blocks.
#include "Runtime/Core/Memory/internal/SystemHeap.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace
{
struct Prefix
{
    uintptr_t tag;
    size_t reserved;
};
static_assert(sizeof(Prefix) == 16, "blocks stay 16-byte aligned");

const uintptr_t kTagKey = static_cast<uintptr_t>(0x4E6F7276614E6577ull); // "NorvaNew"
// Every block holds at least this much, as the platform heap's 16-byte quantum does.
const size_t kMinimumBlock = 16;

inline uintptr_t TagFor(const void* ptr) { return reinterpret_cast<uintptr_t>(ptr) ^ kTagKey; }
inline Prefix* PrefixOf(const void* ptr)
{
    return reinterpret_cast<Prefix*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Prefix));
}

void* Tag(void* raw)
{
    void* ptr = static_cast<char*>(raw) + sizeof(Prefix);
    static_cast<Prefix*>(raw)->tag = TagFor(ptr);
    return ptr;
}

const size_t kHugePageBytes = size_t(2) << 20;

inline size_t RawRequest(size_t size) { return (size < kMinimumBlock ? kMinimumBlock : size) + sizeof(Prefix); }
}

void* SystemHeap::Malloc(size_t size)
{
    if (size > SIZE_MAX - sizeof(Prefix))
        return nullptr;
    const size_t bytes = RawRequest(size);
    void* raw = std::malloc(bytes);
    if (raw == nullptr)
        return nullptr;
    OfferHugePages(raw, bytes);
    return Tag(raw);
}

void* SystemHeap::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > SIZE_MAX - sizeof(Prefix))
        return nullptr;
    Prefix* prefix = PrefixOf(ptr);
    prefix->tag = 0;
    const size_t bytes = RawRequest(size);
    void* raw = std::realloc(prefix, bytes);
    if (raw == nullptr)
    {
        prefix->tag = TagFor(ptr);
        return nullptr;
    }
    OfferHugePages(raw, bytes);
    return Tag(raw);
}

void SystemHeap::Free(void* ptr)
{
    if (ptr == nullptr)
        return;
    Prefix* prefix = PrefixOf(ptr);
    prefix->tag = 0;
    std::free(prefix);
}

// A large table or array filled for the first time otherwise takes a page
// fault every 4 KiB: at a million loaded objects they were a fifth of the load.
void SystemHeap::OfferHugePages(void* block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < kHugePageBytes)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t(kHugePageBytes - 1);
    // Only advice: without huge pages the block works as it is.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// Reads the 16 bytes below a pointer of unknown origin: every engine allocator
// keeps at least that much header memory in front of what it hands out.
__attribute__((no_sanitize("address"))) size_t SystemHeap::BlockSize(const void* ptr)
{
    if (ptr == nullptr || (reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return 0;
    Prefix* prefix = PrefixOf(ptr);
    if (prefix->tag != TagFor(ptr))
        return 0;
    return malloc_usable_size(prefix) - sizeof(Prefix);
}
