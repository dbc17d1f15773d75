// The binary read visitor: fields in transfer order from a block-cached source,
// native little-endian, with the engine's alignment rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Serialization/CachedBlockReader.h"

class BinaryReadTransfer : public TransferBase
{
public:
    explicit BinaryReadTransfer(uint32_t flags = 0)
        : TransferBase(flags)
    {
    }

    CachedBlockReader& GetCachedReader() { return m_Cache; }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        m_Cache.ReadValue(data);
    }
    // Files may hold any byte where a bool is stored: read as a byte, non-zero is true.
    void TransferBasicData(bool& data)
    {
        uint8_t byte = 0;
        m_Cache.ReadValue(byte);
        data = byte != 0;
    }

    void ReadDirect(void* destination, size_t size) { m_Cache.Read(destination, size); }
    void Align() { m_Cache.Align(); }

    // 32-bit length, the bytes, then alignment.
    void TransferSTLStyleArray(std::string& data);
    // 32-bit count, then each element.
    template<class T, class A>
    void TransferSTLStyleArray(std::vector<T, A>& data)
    {
        int32_t count = 0;
        m_Cache.ReadValue(count);
        if (!ReserveElements(count, SerializeTraits<T>::kMinimumBinarySize))
        {
            data.clear();
            return;
        }
        data.resize(static_cast<size_t>(count));
        for (T& element : data)
            Transfer(element, "data");
    }

    // An object reference: the instance ID, converted from (file ID, path ID) when reading a file.
    void TransferPPtrInstanceID(int32_t& instanceID);

    // Reads the 32-bit byte count of a blob (the first step).
    void TransferTypelessData(uint32_t& byteSize, void* data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    // The blob's bytes into data, or skipped when data is null; then alignment. A count of 0 reads nothing.
    void TransferTypelessDataContents(uint32_t byteSize, void* data);

    // False (with the corrupted-file report, which also turns later reads into zeros)
    // when count elements of at least minimumSize bytes cannot fit in the rest of the window.
    bool ReserveElements(int32_t count, uint32_t minimumSize);

private:
    CachedBlockReader m_Cache;
};

// The object reference read of a serialized field (reference record holding the instance ID).
void TransferPPtrRead(int32_t& instanceID, BinaryReadTransfer& transfer);

// A vector of strings: 32-bit count, then each string with its alignment.
inline void ReadStringArray(std::vector<std::string>& strings, BinaryReadTransfer& transfer)
{
    transfer.TransferSTLStyleArray(strings);
}
