// Deep copies of Kinemo records laid out in one block: a walk copies a record
// and everything it points to through an allocator; run once to measure and
// once more in place, it lands every piece where it was measured, so the copy
// is one contiguous, relocatable block.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"

namespace kinemo
{
template<class T>
void CopyArray(OffsetPtr<T>& to, const T* from, uint32_t count, memory::Allocator& allocator)
{
    T* elements = from != nullptr ? NewArrayInAllocator<T>(allocator, count, ArrayAlignment<T>()) : nullptr;
    for (uint32_t i = 0; elements != nullptr && i < count; ++i)
        elements[i] = from[i];
    to.Set(elements);
}

template<class T>
void CopyArray(OffsetArray<T>& to, const OffsetArray<T>& from, memory::Allocator& allocator)
{
    CopyArray(to.data, from.data.Get(), from.size, allocator);
    to.size = to.data.IsNull() ? 0 : from.size;
}

// Adds up the aligned sizes of a copy as if it were laid out in one block from
// offset 0, handing out real (separate) memory meanwhile.
class MeasuringAllocator : public memory::Allocator
{
public:
    MeasuringAllocator() = default;
    MeasuringAllocator(const MeasuringAllocator&) = delete;
    MeasuringAllocator& operator=(const MeasuringAllocator&) = delete;
    ~MeasuringAllocator() override
    {
        for (void* block : m_Blocks)
            std::free(block);
    }
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        const uint64_t begin = (m_Size + alignment - 1) / alignment * alignment;
        m_Size = begin + size;
        void* block = std::aligned_alloc(16, (size + 15u) / 16u * 16u);
        if (block != nullptr)
            m_Blocks.push_back(block);
        else
            m_Failed = true;
        return block;
    }
    void Deallocate(void*) override {}
    uint64_t GetSize() const { return m_Size; }
    bool Failed() const { return m_Failed; }

private:
    std::vector<void*> m_Blocks;
    uint64_t m_Size = 0;
    bool m_Failed = false;
};

// Bump allocation in a caller's block that remembers a refusal, so that a copy
// that did not fit is told from one that fitted.
class CheckedInPlaceAllocator : public memory::Allocator
{
public:
    CheckedInPlaceAllocator(void* block, uint32_t size)
        : m_InPlace(block, size)
    {
    }
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        void* piece = m_InPlace.Allocate(size, alignment);
        m_Failed = m_Failed || piece == nullptr;
        return piece;
    }
    void Deallocate(void*) override {}
    bool Failed() const { return m_Failed; }

private:
    memory::InPlaceAllocator m_InPlace;
    bool m_Failed = false;
};

// The copy walk into the caller's block; null when it did not fit. size: the
// length the copy took.
template<class T, class Walk>
T* CopyIntoBlock(const T& from, Walk walk, void* block, uint32_t blockSize, uint32_t& size)
{
    size = 0;
    MeasuringAllocator measure;
    if (walk(from, measure) == nullptr || measure.Failed() || measure.GetSize() > blockSize)
        return nullptr;
    CheckedInPlaceAllocator inPlace(block, blockSize);
    T* copy = walk(from, inPlace);
    if (copy == nullptr || inPlace.Failed())
        return nullptr;
    size = uint32_t(measure.GetSize());
    return copy;
}

// The copy walk into one new block of the allocator (alignment 16); null when
// the allocator refuses. size: the block's length, also on failure when known.
template<class T, class Walk>
T* CopyIntoNewBlock(const T& from, Walk walk, memory::Allocator& allocator, uint32_t& size)
{
    size = 0;
    uint64_t measured = 0;
    {
        MeasuringAllocator measure;
        if (walk(from, measure) == nullptr || measure.Failed())
            return nullptr;
        measured = measure.GetSize();
    }
    if (measured > UINT32_MAX)
        return nullptr;
    size = uint32_t(measured);
    void* block = allocator.Allocate(size, 16);
    if (block == nullptr)
        return nullptr;
    CheckedInPlaceAllocator inPlace(block, size);
    T* copy = walk(from, inPlace);
    if (copy == nullptr || inPlace.Failed())
    {
        allocator.Deallocate(block);
        return nullptr;
    }
    return copy;
}
}
