// The allocators Kinemo constants are built through: labelled engine memory, a
// chain of blocks released all at once, and bump allocation in a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/MemLabel.h"

namespace kinemo
{
namespace memory
{
class Allocator
{
public:
    virtual ~Allocator() {}
    // Null when no memory could be had.
    virtual void* Allocate(uint32_t size, uint32_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
};

class KinemoAllocator : public Allocator
{
public:
    explicit KinemoAllocator(MemLabelId label)
        : m_Label(label)
    {
    }
    void* Allocate(uint32_t size, uint32_t alignment) override;
    void Deallocate(void* pointer) override;

private:
    MemLabelId m_Label;
};

class ChainedAllocator : public Allocator
{
public:
    explicit ChainedAllocator(uint32_t blockSize)
        : m_BlockSize(blockSize)
    {
    }
    ~ChainedAllocator() override { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(uint32_t size, uint32_t alignment) override;
    // Memory comes back only through Reset.
    void Deallocate(void*) override {}
    // A block of at least `size` bytes becomes the one being filled, so that a
    // constant of that size and its arrays land together; null on failure or for 0.
    void* Reserve(uint32_t size);
    // Frees every block; the allocator can be used again.
    void Reset();

    uint32_t GetBlockSize() const { return m_BlockSize; }
    // Blocks in the chain (for tests and statistics).
    int GetBlockCount() const;

private:
    struct Block
    {
        Block* next;
        uint8_t* dataBegin;
        uint32_t capacity;
    };
    Block* MakeBlock(uint32_t capacity);
    bool EnsureFirstBlock();

    Block* m_First = nullptr;
    Block* m_Tail = nullptr;
    uint8_t* m_Current = nullptr;
    uint32_t m_BlockSize;
};

class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* buffer, uint32_t size)
        : m_Current(static_cast<uint8_t*>(buffer))
        , m_Begin(static_cast<uint8_t*>(buffer))
        , m_Size(size)
    {
    }
    void* Allocate(uint32_t size, uint32_t alignment) override;
    void Deallocate(void*) override {}

private:
    uint8_t* m_Current;
    uint8_t* m_Begin;
    uint32_t m_Size;
};
}
}
