// The binary write visitor: fields in transfer order into a block-cached sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Serialization/CachedBlockWriter.h"

class BinaryWriteTransfer : public TransferBase
{
public:
    // Target platform -2: no particular target.
    explicit BinaryWriteTransfer(uint32_t flags = 0, int targetPlatform = -2)
        : TransferBase(flags)
        , m_TargetPlatform(targetPlatform)
    {
    }

    CachedBlockWriter& GetCachedWriter() { return m_Cache; }
    int GetTargetPlatform() const { return m_TargetPlatform; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        m_Cache.WriteValue(data);
    }
    // One byte, 0 or 1.
    void TransferBasicData(bool& data)
    {
        uint8_t byte = data ? 1 : 0;
        m_Cache.WriteValue(byte);
    }

    void WriteDirect(const void* source, size_t size) { m_Cache.Write(source, size); }
    // Zero bytes up to the next multiple of 4 (at most 3).
    void Align();

    void TransferSTLStyleArray(std::string& data);
    template<class T, class A>
    void TransferSTLStyleArray(std::vector<T, A>& data)
    {
        int32_t count = static_cast<int32_t>(data.size());
        m_Cache.WriteValue(count);
        for (T& element : data)
            Transfer(element, "data");
    }

    void TransferPPtrInstanceID(int32_t& instanceID);

    // Writes the 32-bit byte count of a blob (the first step).
    void TransferTypelessData(uint32_t& byteSize, void* data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    // The blob's bytes, then alignment.
    void TransferTypelessDataContents(uint32_t byteSize, const void* data);

private:
    CachedBlockWriter m_Cache;
    int m_TargetPlatform;
};

// The object reference write of a serialized field.
void TransferPPtrWrite(int32_t instanceID, BinaryWriteTransfer& transfer);

// A vector of strings: 32-bit count, then each string with its alignment.
inline void WriteStringArray(std::vector<std::string>& strings, BinaryWriteTransfer& transfer)
{
    transfer.TransferSTLStyleArray(strings);
}
