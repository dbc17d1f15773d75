// Offset pointers and counted arrays, the two conventions of every Kinemo
// constant, with their transfers: arrays that live in a Kinemo allocator (read
// into fresh allocations, never freed one by one), fixed-capacity arrays stored
// as "staticvector", and offset pointers stored as their target inline. The
// allocator in force is set for the duration of one walk by the asset that owns
// the constant.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"
#include "Runtime/Serialization/TransferBase.h"

namespace kinemo
{
// A self-relative pointer: the distance in bytes from the pointer's own address
// to its target, 0 for null. Resolving is arithmetic and writes nothing, so
// jobs may resolve shared constants concurrently, and a block copied whole with
// memcpy resolves into the copy. The distance is pointer-wide: records made by
// separate allocations may lie further apart than 32 bits reach.
//
// A copy made in C++ (copy construction or assignment) points at the same
// target as its source, so records holding offset pointers copy like records
// holding plain pointers.
template<class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + uintptr_t(m_Offset));
    }
    void Set(const T* target)
    {
        m_Offset = target != nullptr ? intptr_t(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(this)) : 0;
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](uint32_t i) const { return Get()[i]; }
    intptr_t GetOffset() const { return m_Offset; }

private:
    intptr_t m_Offset = 0;
};

// A counted array: its element count, then an offset pointer to the first of
// its contiguous elements (null for none).
template<class T>
struct OffsetArray
{
    uint32_t size = 0;
    OffsetPtr<T> data;

    T& operator[](uint32_t i) const { return data.Get()[i]; }
    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + size; }
    bool empty() const { return size == 0; }
};

// A fixed-capacity array whose count is stored after its elements.
template<class T, uint32_t Capacity>
struct StaticArray
{
    T data[Capacity] = {};
    uint32_t size = Capacity;

    static constexpr uint32_t kCapacity = Capacity;
    T& operator[](uint32_t i) { return data[i]; }
    const T& operator[](uint32_t i) const { return data[i]; }
};

// The allocator the running walk creates arrays and records in (per thread: the
// loading thread reads while the main thread may write).
memory::Allocator* GetTransferAllocator();

// Sets the walk's allocator; a record the walk finds inconsistent (two arrays
// that share one count read with different lengths, a fixed array stored
// longer than its capacity) marks the scope malformed, for the owning asset to
// refuse.
class TransferAllocatorScope
{
public:
    explicit TransferAllocatorScope(memory::Allocator& allocator);
    ~TransferAllocatorScope();
    TransferAllocatorScope(const TransferAllocatorScope&) = delete;
    TransferAllocatorScope& operator=(const TransferAllocatorScope&) = delete;

    bool IsMalformed() const { return m_Malformed; }

private:
    friend void MarkTransferMalformed();
    memory::Allocator* m_PreviousAllocator;
    TransferAllocatorScope* m_Previous;
    bool m_Malformed = false;
};

// Marks the innermost scope of this thread malformed (nothing without one).
void MarkTransferMalformed();

// Count times size, or 0 when that overflows 32 bits.
inline uint32_t CheckedArrayBytes(uint32_t count, uint32_t elementSize)
{
    const uint64_t bytes = uint64_t(count) * elementSize;
    return bytes > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(bytes);
}

// The alignment asked for, raised to what T needs (pointer-wide offsets need 8).
template<class T>
constexpr uint32_t AlignmentFor(uint32_t alignment)
{
    return alignment > alignof(T) ? alignment : uint32_t(alignof(T));
}

// Allocates a default-constructed T in the allocator (null when it has no memory).
template<class T>
T* NewInAllocator(memory::Allocator& allocator, uint32_t alignment = alignof(T))
{
    void* memory = allocator.Allocate(sizeof(T), AlignmentFor<T>(alignment));
    return memory != nullptr ? new (memory) T() : nullptr;
}

// Allocates count default-constructed elements (null for 0 or without memory).
template<class T>
T* NewArrayInAllocator(memory::Allocator& allocator, uint32_t count, uint32_t alignment = alignof(T))
{
    const uint32_t bytes = CheckedArrayBytes(count, sizeof(T));
    if (count == 0 || bytes == 0)
        return nullptr;
    void* memory = allocator.Allocate(bytes, AlignmentFor<T>(alignment));
    if (memory == nullptr)
        return nullptr;
    T* elements = static_cast<T*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

// Arrays of four-byte values at 4, of records at their own alignment (16 for
// those holding vectors).
template<class T>
constexpr uint32_t ArrayAlignment()
{
    return alignof(T) > 4 ? uint32_t(alignof(T)) : 4u;
}

// A bool as an element of the vectors arrays are read into and written from
// (a std::vector of bool has no elements to visit one by one).
struct TransferBool
{
    bool value = false;

    TransferBool() = default;
    TransferBool(bool v)
        : value(v)
    {
    }
    operator bool() const { return value; }
};

template<class T>
using TransferElement = std::conditional_t<std::is_same_v<T, bool>, TransferBool, T>;

// Moves elements read into a vector into the walk's allocator; the data stays
// null for none, or when there is no allocator or memory for them.
template<class T, class E, class A>
void AdoptElements(std::vector<E, A>& elements, OffsetPtr<T>& data)
{
    data.Set(nullptr);
    memory::Allocator* allocator = GetTransferAllocator();
    const uint32_t bytes = CheckedArrayBytes(uint32_t(elements.size()), sizeof(T));
    if (elements.empty() || allocator == nullptr || bytes == 0 || elements.size() > std::numeric_limits<uint32_t>::max())
        return;
    void* memory = allocator->Allocate(bytes, ArrayAlignment<T>());
    if (memory == nullptr)
        return;
    // Copy construction keeps the elements' own offset pointers on their targets.
    std::uninitialized_copy(elements.begin(), elements.end(), static_cast<T*>(memory));
    data.Set(static_cast<T*>(memory));
}

// One "vector" field from its count and data. On reading, the count becomes the
// stored one (0 when the elements could not be kept).
template<class T, class TransferFunction>
void TransferArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    std::vector<TransferElement<T>> elements;
    if constexpr (!TransferFunction::IsReading())
        if (!data.IsNull())
            elements.assign(data.Get(), data.Get() + count);
    transfer.Transfer(elements, name);
    if constexpr (TransferFunction::IsReading())
    {
        AdoptElements(elements, data);
        count = data.IsNull() ? 0 : uint32_t(elements.size());
    }
}

// A "vector" field whose count is shared with an array read before it: a
// different stored length marks the walk malformed, and the shared count
// becomes the shorter of the two, so that both arrays hold at least it.
template<class T, class TransferFunction>
void TransferArraySharingCount(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name)
{
    const uint32_t shared = count;
    TransferArray(transfer, count, data, name);
    if constexpr (TransferFunction::IsReading())
    {
        if (count != shared)
        {
            MarkTransferMalformed();
            count = count < shared ? count : shared;
        }
    }
}
}

template<>
struct SerializeTraits<kinemo::TransferBool>
{
    static const char* GetTypeString() { return "bool"; }
    static constexpr uint32_t kMinimumBinarySize = 1;
    template<class TransferFunction>
    static void Transfer(kinemo::TransferBool& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data.value);
    }
};

template<class T>
struct SerializeTraits<kinemo::OffsetArray<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(kinemo::OffsetArray<T>& array, TransferFunction& transfer)
    {
        std::vector<kinemo::TransferElement<T>> elements;
        if constexpr (!TransferFunction::IsReading())
            if (!array.data.IsNull())
                elements.assign(array.begin(), array.end());
        transfer.TransferSTLStyleArray(elements);
        if constexpr (TransferFunction::IsReading())
        {
            kinemo::AdoptElements(elements, array.data);
            array.size = array.data.IsNull() ? 0 : uint32_t(elements.size());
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
        // Written at full capacity; a larger stored count is read past, clamped
        // and marks the walk malformed.
        std::vector<T> elements;
        if constexpr (!TransferFunction::IsReading())
            elements.assign(data.data, data.data + Capacity);
        transfer.TransferSTLStyleArray(elements);
        if constexpr (TransferFunction::IsReading())
        {
            if (elements.size() > Capacity)
                kinemo::MarkTransferMalformed();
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
        // The stream has no null: a missing target is created zeroed in the walk's allocator.
        if (data.IsNull())
        {
            if (kinemo::memory::Allocator* allocator = kinemo::GetTransferAllocator())
                data.Set(kinemo::NewInAllocator<T>(*allocator, kinemo::ArrayAlignment<T>()));
        }
        if (T* target = data.Get())
        {
            transfer.Transfer(*target, "data");
            return;
        }
        // No memory for the record: the stream is still consumed in step.
        T scratch{};
        transfer.Transfer(scratch, "data");
    }
};
