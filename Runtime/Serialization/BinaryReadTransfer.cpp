// The binary read visitor's out-of-line shapes: strings, references, blobs and
// the bound on element counts read from a stream.
#include "Runtime/Serialization/BinaryReadTransfer.h"

#include <algorithm>
#include "Runtime/Objects/Object.h"

// Reads the variable-size shapes of the binary stream: strings, object references and blobs. Each
// starts with 32-bit integers taken from the shared block reader. A length or count goes through
// ReserveElements before memory is sized or bytes are copied, so a corrupt count ends as an empty
// result and sets the reader's out-of-range flag. A blob takes two calls in order, the count first
// and then its contents.
bool BinaryReadTransfer::ReserveElements(int32_t count, uint32_t minimumSize)
{
    if (m_Cache.IsOutOfRange())
        return count == 0;
    // A negative count reads as a huge one: it can never fit.
    uint64_t needed = static_cast<uint64_t>(static_cast<uint32_t>(count)) * std::max<uint32_t>(minimumSize, 1);
    // The current block's bytes lie inside the window and the source.
    if (needed <= m_Cache.GetBytesLeftInBlock())
        return true;
    // The block check failed, so the smaller of window and source decides. With 100 bytes left in
    // the window but 60 in the source, 16 elements of 4 bytes need 64 and are refused.
    size_t position = m_Cache.GetPosition();
    size_t left = m_Cache.GetBytesLeftInWindow();
    size_t sourceLength = m_Cache.GetSource()->GetSourceLength();
    left = std::min(left, sourceLength > position ? sourceLength - position : 0);
    if (needed <= left)
        return true;
    // This check is bound to fail here; it is called for its report and for the flag that it sets.
    m_Cache.CheckReadRange(position, static_cast<size_t>(needed));
    return false;
}

void BinaryReadTransfer::TransferSTLStyleArray(std::string& data)
{
    int32_t length = 0;
    m_Cache.ReadValue(length);
    if (!ReserveElements(length, 1))
    {
        data.clear();
        return;
    }
    data.resize(static_cast<size_t>(length));
    if (length > 0)
        m_Cache.Read(data.data(), static_cast<size_t>(length));
    Align();
}

void BinaryReadTransfer::TransferPPtrInstanceID(int32_t& instanceID) { TransferPPtrRead(instanceID, *this); }

void TransferPPtrRead(int32_t& instanceID, BinaryReadTransfer& transfer)
{
    int32_t fileID = 0;
    int32_t pathID = 0;
    // Both integers are consumed in either mode, which keeps the stream in step. Outside file mode
    // the second one is dropped.
    transfer.GetCachedReader().ReadValue(fileID);
    transfer.GetCachedReader().ReadValue(pathID);
    if (transfer.IsSerializingForFile())
        instanceID = FileAndPathIDToInstanceID(fileID, pathID);
    else
        instanceID = fileID;
}

void BinaryReadTransfer::TransferTypelessData(uint32_t& byteSize, void* data, const char* name, uint32_t metaFlags)
{
    int32_t count = 0;
    m_Cache.ReadValue(count);
    // A refused count becomes 0, so the contents call that follows reads nothing.
    byteSize = ReserveElements(count, 1) ? static_cast<uint32_t>(count) : 0;
}

void BinaryReadTransfer::TransferTypelessDataContents(uint32_t byteSize, void* data)
{
    if (byteSize == 0)
        return;
    if (data != nullptr)
        m_Cache.Read(data, byteSize);
    else
        m_Cache.Skip(byteSize);
    Align();
}
