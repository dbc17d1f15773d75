// System-heap blocks with a size header. Small blocks come from the calling
// thread's size-class cache; word 0 of the header names the cache owner, or is
// 0 for a block straight from the system heap.
#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/Core/Memory/internal/SmallBlockCache.h"
#include "Runtime/Core/Memory/internal/SystemHeap.h"

namespace
{
// Up to this limit, adding the header cannot wrap size_t. A larger request is refused before any
// addition is made.
const size_t kMaxRequest = SIZE_MAX - LowLevelAllocator::kHeaderSize;
const size_t kMaxCachedRequest = SmallBlockCache::kMaxBlockBytes - LowLevelAllocator::kHeaderSize;

struct Header
{
    uintptr_t owner;
    size_t size;
};
static_assert(sizeof(Header) == LowLevelAllocator::kHeaderSize, "header layout");

// The header lies directly below the user pointer, so ptr must be one that ToUser handed out.
// Another pointer would have unrelated bytes read as its owner and size.
inline Header* HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - LowLevelAllocator::kHeaderSize);
}

// Writes the size word alone. The owner word must already be right in raw, because Free and
// Realloc choose their path by it.
inline void* ToUser(void* raw, size_t size)
{
    static_cast<Header*>(raw)->size = size;
    return static_cast<char*>(raw) + LowLevelAllocator::kHeaderSize;
}

void* SystemBlock(size_t size, bool zeroed)
{
    const size_t bytes = size + LowLevelAllocator::kHeaderSize;
    void* raw = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (raw == nullptr)
        return nullptr;
    SystemHeap::OfferHugePages(raw, bytes);
    static_cast<Header*>(raw)->owner = 0;
    return ToUser(raw, size);
}
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size <= kMaxCachedRequest)
    {
        if (void* raw = SmallBlockCache::Allocate(size + kHeaderSize))
            return ToUser(raw, size);
    }
    if (size > kMaxRequest)
        return nullptr;
    return SystemBlock(size, false);
}

void* LowLevelAllocator::MallocFromSystem(size_t size)
{
    if (size > kMaxRequest)
        return nullptr;
    return SystemBlock(size, false);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Dividing avoids the overflow that count * size could suffer, and the zero test avoids
    // dividing by zero.
    if (size != 0 && count > kMaxRequest / size)
        return nullptr;
    size_t bytes = count * size;
    if (bytes <= kMaxCachedRequest)
    {
        if (void* raw = SmallBlockCache::Allocate(bytes + kHeaderSize))
        {
            void* ptr = ToUser(raw, bytes);
            // A cached block is cleared here by hand, while the system path gets its zeros from
            // calloc.
            std::memset(ptr, 0, bytes);
            return ptr;
        }
    }
    return SystemBlock(bytes, true);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > kMaxRequest)
        return nullptr;
    Header* header = HeaderOf(ptr);
    // With a cache block of 64 bytes, sizes up to 48 stay in place, since 48 + 16 = 64. A size of
    // 49 moves to a new block.
    if (header->owner != 0)
    {
        // A cached block grows in place while its class holds the size.
        if (size + kHeaderSize <= SmallBlockCache::BlockBytes(header->owner))
        {
            header->size = size;
            return ptr;
        }
        void* moved = Malloc(size);
        if (moved == nullptr)
            return nullptr;
        // Copies the smaller of the two sizes, and must come before Free while the old header and
        // contents are still valid.
        std::memcpy(moved, ptr, header->size < size ? header->size : size);
        Free(ptr);
        return moved;
    }
    // The move carries the header along, so the owner word stays 0 and ToUser needs to rewrite the
    // size alone. If realloc fails, the old block is untouched and still belongs to the caller.
    void* raw = std::realloc(header, size + kHeaderSize);
    if (raw == nullptr)
        return nullptr;
    SystemHeap::OfferHugePages(raw, size + kHeaderSize);
    return ToUser(raw, size);
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr == nullptr)
        return;
    Header* header = HeaderOf(ptr);
    if (header->owner != 0)
        SmallBlockCache::Free(header);
    else
        std::free(header);
}

size_t LowLevelAllocator::GetSize(const void* ptr) { return HeaderOf(ptr)->size; }

void LowLevelAllocator::OfferHugePages(void* block, size_t bytes) { SystemHeap::OfferHugePages(block, bytes); }
