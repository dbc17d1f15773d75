// A one-thread stack arena: allocations bump upward inside one block and are
// released in reverse order; what does not fit goes to the TempOverflow label.
#pragma once

#include <cstdint>
#include "Runtime/Core/Memory/BaseAllocator.h"

class StackAllocator final : public BaseAllocator
{
public:
    // Below each caller pointer: the previous last allocation, then (size << 1) | freed.
    struct Header
    {
        void* prev;
        size_t sizeAndFreed;
    };
    static constexpr size_t kHeaderSize = sizeof(Header);

    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;

    // Resizes the block; only while the stack is empty (false otherwise or on failure).
    bool SetBlockSize(size_t blockSize);

    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    bool InBlock(const void* ptr) const
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        uintptr_t start = reinterpret_cast<uintptr_t>(m_Block);
        return address >= start && address < start + m_BlockSize;
    }
    void* GetLastAllocation() const { return m_LastAlloc; }
    size_t GetBlockSize() const { return m_BlockSize; }
    // The first free byte: the end of the last allocation, or the block start.
    char* GetTop() const;

private:
    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
    }
    static size_t SizeOf(const void* ptr) { return HeaderOf(ptr)->sizeAndFreed >> 1; }
    static bool IsFreed(const void* ptr) { return (HeaderOf(ptr)->sizeAndFreed & 1) != 0; }
    static BaseAllocator* OverflowAllocator();

    char* m_Block;
    size_t m_BlockSize;
    char* m_LastAlloc;
};
