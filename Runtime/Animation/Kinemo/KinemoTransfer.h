// Transfer helpers for Kinemo constants: arrays that live in a Kinemo allocator
// (read into fresh allocations, never freed one by one), fixed-capacity arrays
// stored as "staticvector", and offset pointers stored as their target inline.
// The allocator in force is set for the duration of one walk by the asset that
// owns the constant.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"
#include "Runtime/Serialization/TransferBase.h"

namespace kinemo
{
// The allocator the running walk creates arrays and records in (per thread: the
// loading thread reads while the main thread may write).
memory::Allocator* GetTransferAllocator();

class TransferAllocatorScope
{
public:
    explicit TransferAllocatorScope(memory::Allocator& allocator);
    ~TransferAllocatorScope();
    TransferAllocatorScope(const TransferAllocatorScope&) = delete;
    TransferAllocatorScope& operator=(const TransferAllocatorScope&) = delete;

private:
    memory::Allocator* m_Previous;
};

// Count times size, or 0 when that overflows 32 bits.
inline uint32_t CheckedArrayBytes(uint32_t count, uint32_t elementSize)
{
    const uint64_t bytes = uint64_t(count) * elementSize;
    return bytes > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(bytes);
}

// Allocates a default-constructed T in the allocator (null when it has no memory).
template<class T>
T* NewInAllocator(memory::Allocator& allocator, uint32_t alignment = alignof(T))
{
    void* memory = allocator.Allocate(sizeof(T), alignment);
    return memory != nullptr ? new (memory) T() : nullptr;
}

// A counted array in allocator memory. Elements are trivially destructible.
template<class T>
struct OffsetArray
{
    T* data = nullptr;
    uint32_t size = 0;

    T& operator[](uint32_t i) { return data[i]; }
    const T& operator[](uint32_t i) const { return data[i]; }
};

// A fixed-capacity array whose count is stored before its elements.
template<class T, uint32_t Capacity>
struct StaticArray
{
    T data[Capacity] = {};
    uint32_t size = Capacity;

    static constexpr uint32_t kCapacity = Capacity;
    T& operator[](uint32_t i) { return data[i]; }
    const T& operator[](uint32_t i) const { return data[i]; }
};

// A relative pointer in the runtime; in the stream its target inline, created
// zeroed in the walk's allocator when absent.
template<class T>
struct OffsetPtr
{
    T* target = nullptr;

    bool IsNull() const { return target == nullptr; }
    T* Get() const { return target; }
    T* operator->() const { return target; }
};
}

template<class T>
struct SerializeTraits<kinemo::OffsetArray<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(kinemo::OffsetArray<T>& data, TransferFunction& transfer)
    {
        std::vector<T> elements;
        if constexpr (!TransferFunction::IsReading())
            elements.assign(data.data, data.data + data.size);
        transfer.TransferSTLStyleArray(elements);
        if constexpr (TransferFunction::IsReading())
        {
            data.data = nullptr;
            data.size = 0;
            kinemo::memory::Allocator* allocator = kinemo::GetTransferAllocator();
            const uint32_t bytes = kinemo::CheckedArrayBytes(uint32_t(elements.size()), sizeof(T));
            if (elements.empty() || allocator == nullptr || bytes == 0)
                return;
            void* memory = allocator->Allocate(bytes, 4 > alignof(T) ? 4 : alignof(T));
            if (memory == nullptr)
                return;
            data.data = static_cast<T*>(memory);
            std::memcpy(static_cast<void*>(data.data), elements.data(), bytes);
            data.size = uint32_t(elements.size());
        }
    }
};

template<class T, uint32_t Capacity>
struct SerializeTraits<kinemo::StaticArray<T, Capacity>>
{
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(kinemo::StaticArray<T, Capacity>& data, TransferFunction& transfer)
    {
        // Written at full capacity; a larger stored count is read past and clamped.
        std::vector<T> elements;
        if constexpr (!TransferFunction::IsReading())
            elements.assign(data.data, data.data + Capacity);
        transfer.TransferSTLStyleArray(elements);
        if constexpr (TransferFunction::IsReading())
        {
            const uint32_t kept = elements.size() < Capacity ? uint32_t(elements.size()) : Capacity;
            for (uint32_t i = 0; i < kept; ++i)
                data.data[i] = elements[i];
            data.size = kept;
        }
    }
};

template<class T>
struct SerializeTraits<kinemo::OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr uint32_t kMinimumBinarySize = 0;
    template<class TransferFunction>
    static void Transfer(kinemo::OffsetPtr<T>& data, TransferFunction& transfer)
    {
        if (data.target == nullptr)
        {
            kinemo::memory::Allocator* allocator = kinemo::GetTransferAllocator();
            if (allocator != nullptr)
                // At least the stored 4-byte alignment, and what the type's own pointers need.
                data.target = kinemo::NewInAllocator<T>(*allocator, alignof(T) > 4 ? uint32_t(alignof(T)) : 4u);
        }
        if (data.target != nullptr)
        {
            transfer.Transfer(*data.target, "data");
            return;
        }
        // No memory for the record: the stream is still consumed in step.
        T scratch{};
        transfer.Transfer(scratch, "data");
    }
};
