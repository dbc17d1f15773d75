// The binary write visitor's out-of-line shapes: alignment, strings, references and blobs.
#include "Runtime/Serialization/BinaryWriteTransfer.h"

#include "Runtime/Objects/Object.h"

// Writes the layout that BinaryReadTransfer reads back: 32-bit lengths, raw bytes, and zero
// padding to a multiple of 4. Strings and blob contents end with Align, while a blob's count is
// written by a separate call that must come first. Object references take two 32-bit integers in
// both modes.
void BinaryWriteTransfer::Align()
{
    static const uint8_t kZeros[3] = {0, 0, 0};
    size_t misalignment = m_Cache.GetPosition() & 3;
    // At position 13 the misalignment is 1, so 3 zeros move the cursor to 16.
    if (misalignment != 0)
        m_Cache.Write(kZeros, 4 - misalignment);
}

void BinaryWriteTransfer::TransferSTLStyleArray(std::string& data)
{
    int32_t length = static_cast<int32_t>(data.size());
    m_Cache.WriteValue(length);
    if (length > 0)
        m_Cache.Write(data.data(), data.size());
    Align();
}

void BinaryWriteTransfer::TransferPPtrInstanceID(int32_t& instanceID) { TransferPPtrWrite(instanceID, *this); }

void TransferPPtrWrite(int32_t instanceID, BinaryWriteTransfer& transfer)
{
    // Outside file mode the instance ID itself fills the first slot and 0 the second, which is
    // where TransferPPtrRead looks for it.
    int32_t fileID = instanceID;
    int32_t pathID = 0;
    if (transfer.IsSerializingForFile())
    {
        LocalSerializedObjectIdentifier local = InstanceIDToFileAndPathID(instanceID);
        fileID = local.localSerializedFileIndex;
        pathID = local.localIdentifierInFile;
    }
    transfer.GetCachedWriter().WriteValue(fileID);
    transfer.GetCachedWriter().WriteValue(pathID);
}

void BinaryWriteTransfer::TransferTypelessData(uint32_t& byteSize, void* data, const char* name, uint32_t metaFlags)
{
    int32_t count = static_cast<int32_t>(byteSize);
    m_Cache.WriteValue(count);
}

void BinaryWriteTransfer::TransferTypelessDataContents(uint32_t byteSize, const void* data)
{
    if (byteSize > 0)
        m_Cache.Write(data, byteSize);
    Align();
}
