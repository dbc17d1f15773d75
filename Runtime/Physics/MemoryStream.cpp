// MemoryStream: reads bounded by the written bytes, stores with the buffer's
// growth rule.
#include "Runtime/Physics/MemoryStream.h"

#include <cstring>
#include "Runtime/Core/Memory/MemoryMacros.h"

MemoryStream::MemoryStream(uint8_t* memory, int capacity)
    : m_OwnsBuffer(memory == nullptr)
    , m_Capacity(capacity > 0 ? capacity : 0)
    , m_Buffer(memory)
{
    // An owned stream of capacity 0 allocates nothing and keeps a null buffer until the first
    // store grows it.
    if (m_OwnsBuffer)
        m_Buffer = m_Capacity > 0 ? static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemPhysics, size_t(m_Capacity), 16)) : nullptr;
    else
        m_WriteSize = m_Capacity; // the caller's bytes are the data
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        NORVA_FREE(kMemPhysics, m_Buffer);
}

// The sum is taken in 64 bits so that a huge size cannot wrap round and pass the test. With 8
// bytes written and the position at 6, a request for 4 gives 10 > 8 and fails.
bool MemoryStream::readBuffer(void* buffer, uint32_t size)
{
    // Only what was written can be read back; the rest of the capacity is not data.
    if (uint64_t(m_ReadPosition) + size > uint64_t(m_WriteSize))
        return false;
    if (size != 0)
        std::memcpy(buffer, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += int(size);
    return true;
}

template<class T>
T MemoryStream::Read()
{
    // Zeroed first because the result of readBuffer is ignored: after a failed read this zero is
    // the answer.
    T value = T();
    readBuffer(&value, sizeof(T));
    return value;
}

uint8_t MemoryStream::readByte() { return Read<uint8_t>(); }
uint16_t MemoryStream::readWord() { return Read<uint16_t>(); }
uint32_t MemoryStream::readDword() { return Read<uint32_t>(); }
float MemoryStream::readFloat() { return Read<float>(); }
double MemoryStream::readDouble() { return Read<double>(); }

NxStream& MemoryStream::storeBuffer(const void* buffer, uint32_t size)
{
    // An exact fit grows too: 12 bytes written of 16 and a store of 4 give a capacity of 4112.
    // Over caller memory the write size equals the capacity, so the first store moves the data
    // into an owned buffer.
    if (uint64_t(m_WriteSize) + size >= uint64_t(m_Capacity))
    {
        const uint64_t grown = uint64_t(m_Capacity) + (size <= 4096 ? 4096u : 2ull * size);
        // Sizes and positions are ints, so a larger capacity could not be recorded.
        if (grown > uint64_t(INT32_MAX))
            return *this;
        uint8_t* bigger = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemPhysics, size_t(grown), 16));
        if (m_WriteSize > 0)
            std::memcpy(bigger, m_Buffer, size_t(m_WriteSize));
        // Tested before m_OwnsBuffer is set below, so the caller's memory is never freed.
        if (m_OwnsBuffer && m_Buffer != nullptr)
            NORVA_FREE(kMemPhysics, m_Buffer);
        m_Buffer = bigger;
        m_Capacity = int(grown);
        m_OwnsBuffer = true;
    }
    if (size != 0)
        std::memcpy(m_Buffer + m_WriteSize, buffer, size);
    m_WriteSize += int(size);
    return *this;
}

NxStream& MemoryStream::storeByte(uint8_t b) { return storeBuffer(&b, sizeof(b)); }
NxStream& MemoryStream::storeWord(uint16_t w) { return storeBuffer(&w, sizeof(w)); }
NxStream& MemoryStream::storeDword(uint32_t d) { return storeBuffer(&d, sizeof(d)); }
NxStream& MemoryStream::storeFloat(float f) { return storeBuffer(&f, sizeof(f)); }
NxStream& MemoryStream::storeDouble(double f) { return storeBuffer(&f, sizeof(f)); }
