// Bit-packed vectors of a compressed mesh: floats quantised over their range and
// unsigned integers, each item taking a fixed number of bits, least significant
// bit first, items back to back.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Serialization/TransferBase.h"

struct PackedBitVectorFloat
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    // Packs itemsPerChunk floats from the start of each of chunkCount chunks
    // (chunkStride bytes apart) with `bits` bits (more or fewer by the range's
    // log2 when adjustToRange, at most 32).
    void PackFloats(const float* source, int itemsPerChunk, int chunkStride, int chunkCount, int bits, bool adjustToRange);
    // Writes itemsPerChunk floats at the start of each of chunkCount chunks
    // (-1: all), from item `first` on. Reads past the packed items stop the
    // unpacking; a bit size of 0 gives m_Start for every item.
    void UnpackFloats(float* destination, int itemsPerChunk, int chunkStride, int first, int chunkCount) const;
    bool IsEmpty() const { return m_NumItems == 0; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

struct PackedBitVectorInt
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    // Bit size: the bit length of the largest value (0 when all are 0).
    void PackUInt16(const uint16_t* values, int count);
    void PackUInt32(const uint32_t* values, int count);
    // All m_NumItems items; the destination holds that many.
    void UnpackUInt16(uint16_t* destination) const;
    void UnpackUInt32(uint32_t* destination) const;
    bool IsEmpty() const { return m_NumItems == 0; }
    // Whether the data holds m_NumItems items of m_BitSize bits (at most 32).
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};
