// Source and sink over one growable byte array, in 256-byte blocks.
#include "Runtime/Serialization/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

// Gives block access to a byte vector that belongs to the caller. The reader returns pointers into
// the bytes present; the writer grows the vector as blocks are locked and cuts it to its final
// size in FinishWriting. A writer lock that reallocates the vector invalidates pointers from
// earlier locks.
MemoryCacheReader::~MemoryCacheReader() {}

void MemoryCacheReader::ReadRange(void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    std::memcpy(destination, m_Data->data() + position, size);
}

void MemoryCacheReader::LockBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    size_t start = block * kMemoryCacheBlockSize;
    ++m_LockCount;
    if (start >= m_Data->size())
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Data->data() + start;
    *end = *begin + std::min(m_Data->size() - start, static_cast<size_t>(kMemoryCacheBlockSize));
}

MemoryCacheWriter::~MemoryCacheWriter() {}

int MemoryCacheWriter::LockBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    // The maximum keeps a lock of an early block from shrinking the array: at size 300, block 0
    // leaves 300 and block 1 grows it to 512.
    size_t needed = std::max(block * kMemoryCacheBlockSize + kMemoryCacheBlockSize, m_Data->size());
    if (needed > m_Data->capacity())
        m_Data->reserve(std::max(needed, m_Data->capacity() * 2));
    m_Data->resize(needed);
    *begin = m_Data->data() + block * kMemoryCacheBlockSize;
    *end = *begin + kMemoryCacheBlockSize;
    return ++m_LockCount;
}

bool MemoryCacheWriter::FinishWriting(size_t finalSize)
{
    m_Data->resize(finalSize);
    m_Data->shrink_to_fit();
    return true;
}
