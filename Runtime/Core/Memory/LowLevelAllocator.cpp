// System-heap blocks with a size header.
#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>

namespace
{
    const size_t kMaxRequest = SIZE_MAX - LowLevelAllocator::kHeaderSize;

    void* ToUser(void* raw, size_t size)
    {
        *static_cast<size_t*>(raw) = size;
        return static_cast<char*>(raw) + LowLevelAllocator::kHeaderSize;
    }

    void* ToRaw(void* ptr)
    {
        return static_cast<char*>(ptr) - LowLevelAllocator::kHeaderSize;
    }
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > kMaxRequest)
        return nullptr;
    void* raw = std::malloc(size + kHeaderSize);
    return raw ? ToUser(raw, size) : nullptr;
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (size != 0 && count > kMaxRequest / size)
        return nullptr;
    void* raw = std::calloc(1, count * size + kHeaderSize);
    return raw ? ToUser(raw, count * size) : nullptr;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > kMaxRequest)
        return nullptr;
    void* raw = std::realloc(ToRaw(ptr), size + kHeaderSize);
    return raw ? ToUser(raw, size) : nullptr;
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        std::free(ToRaw(ptr));
}

size_t LowLevelAllocator::GetSize(const void* ptr)
{
    return *reinterpret_cast<const size_t*>(static_cast<const char*>(ptr) - kHeaderSize);
}
