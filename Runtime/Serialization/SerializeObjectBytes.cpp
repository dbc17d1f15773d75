// Whole-object services: to bytes, from bytes, and state copies between objects.
#include "Runtime/Serialization/SerializeObjectBytes.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

// Turns a live object into a byte array and back, and builds a state copy out of the two. Writing
// and reading each attach an in-memory cache to a binary transfer, let the object's own transfer
// method move the fields, then check where the cursor stopped. The copy first proves that both
// objects have the same layout, since the bytes carry no field names to match by.
void SerializeObjectToBytes(Object& object, std::vector<uint8_t>& bytes, uint32_t flags)
{
    // Swapping with a temporary empties the array and drops its old capacity, so the size compared
    // below counts only this object's bytes.
    std::vector<uint8_t>().swap(bytes);
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer transfer(flags, -2);
    transfer.GetCachedWriter().Attach(&writer);
    object.TransferWrite(transfer);
    size_t position = transfer.GetCachedWriter().GetPosition();
    // Finish comes after the position is taken and before the size is compared.
    bool finished = transfer.GetCachedWriter().Finish();
    if (!finished || position != bytes.size())
        ErrorString("Error while writing serialized data.");
}

void DeserializeObjectFromBytes(Object& object, const std::vector<uint8_t>& bytes, uint32_t flags)
{
    // The reader only reads: the array is not changed.
    MemoryCacheReader reader(const_cast<std::vector<uint8_t>&>(bytes));
    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().Attach(&reader, 0, bytes.size());
    object.TransferRead(transfer);
    size_t position = transfer.GetCachedReader().Detach();
    // Only reading too far is reported; stopping short passes silently.
    if (position > bytes.size())
        ErrorString("Error while reading serialized data.");
}

void CopyObjectState(Object& source, Object& destination)
{
    // The XOR leaves the differing bits and the mask keeps the class part, so other flags may
    // differ.
    if (((source.GetFlags() ^ destination.GetFlags()) & Object::kClassIDMask) != 0)
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    if (source.LayoutVariesPerObject())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        BuildTypeTreeForObject(source, sourceTree, kCopyObjectStateInMemory);
        BuildTypeTreeForObject(destination, destinationTree, kCopyObjectStateInMemory);
        // Equal classes are not enough when each object may have its own fields.
        if (sourceTree != destinationTree)
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(source, bytes, kCopyObjectStateInMemory);
    DeserializeObjectFromBytes(destination, bytes, kCopyObjectStateInMemory);
    // Awakening comes last, when all the state is in place.
    destination.AwakeFromLoad(kInstantiateOrStateChangeAwake);
}
