// Labelled allocation entry points used throughout the engine.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include "Runtime/Core/Memory/MemLabel.h"

// Allocation options: bit 0 means the caller handles failure (no report, null returned).
enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1 << 0,
};

// The common case of these three is inlined (internal/LabelledAllocation.h, below).
inline void* MallocWithLabel(size_t size, size_t align, MemLabelId label, int options, const char* file, int line);
inline void* NewWithLabel(size_t size, MemLabelId label, bool ignored, size_t align, const char* file, int line);
void* ReallocWithLabel(void* ptr, size_t size, size_t align, MemLabelId label, int options, const char* file, int line);
inline void FreeWithLabel(void* ptr, MemLabelId label);

#define NORVA_MALLOC(label, size) MallocWithLabel((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define NORVA_MALLOC_ALIGNED(label, size, align) \
    MallocWithLabel((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define NORVA_MALLOC_NULL(label, size) \
    MallocWithLabel((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define NORVA_REALLOC(label, ptr, size) ReallocWithLabel((ptr), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define NORVA_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Constructs a T in memory of the given label; NORVA_DELETE destroys and frees it.
template<typename T, typename... Args>
T* NorvaNewWithLabel(MemLabelId label, const char* file, int line, Args&&... args)
{
    void* mem = NewWithLabel(sizeof(T), label, true, alignof(T) > 16 ? alignof(T) : 16, file, line);
    return new (mem) T(std::forward<Args>(args)...);
}

template<typename T>
void NorvaDeleteWithLabel(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(const_cast<void*>(static_cast<const void*>(object)), label);
}

#define NORVA_NEW(type, label, ...) NorvaNewWithLabel<type>((label), __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define NORVA_DELETE(ptr, label) NorvaDeleteWithLabel((ptr), (label))

#include "Runtime/Core/Memory/internal/LabelledAllocation.h"
