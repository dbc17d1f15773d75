// MemoryStream: the in-memory byte stream that collision and cloth cooking
// write and kit mesh creation reads. Over caller memory it reads those bytes
// and does not own them; made without memory it owns a growing buffer.
#pragma once

#include <cstdint>
#include "Platform/PhysicsKit/NxFoundation.h"

class MemoryStream : public NxStream
{
public:
    // Over the caller's bytes (not owned; all of them readable), or, without
    // memory, an owned buffer of the capacity (16-byte aligned).
    MemoryStream(uint8_t* memory, int capacity);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Reads past the written bytes fail: nothing is copied, the position stays
    // and the single-value reads answer 0.
    uint8_t readByte() override;
    uint16_t readWord() override;
    uint32_t readDword() override;
    float readFloat() override;
    double readDouble() override;
    bool readBuffer(void* buffer, uint32_t size) override;

    // Appends in place while the bytes fit below the capacity, else grows the
    // buffer by 4096 bytes (stores of at most 4096) or by twice the store.
    NxStream& storeByte(uint8_t b) override;
    NxStream& storeWord(uint16_t w) override;
    NxStream& storeDword(uint32_t d) override;
    NxStream& storeFloat(float f) override;
    NxStream& storeDouble(double f) override;
    NxStream& storeBuffer(const void* buffer, uint32_t size) override;

    const uint8_t* GetBuffer() const { return m_Buffer; }
    int GetWriteSize() const { return m_WriteSize; }
    int GetReadPosition() const { return m_ReadPosition; }
    int GetCapacity() const { return m_Capacity; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }
    // Reads start again from the first byte.
    void Rewind() { m_ReadPosition = 0; }

private:
    template<class T>
    T Read();

    bool m_OwnsBuffer;
    int m_ReadPosition = 0;
    int m_WriteSize = 0;
    int m_Capacity;
    uint8_t* m_Buffer;
};
