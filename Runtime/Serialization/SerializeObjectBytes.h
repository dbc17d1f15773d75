// Whole-object services on the binary visitors: an object to bytes, bytes to an
// object, and copying the serialized state of one object into another.
#pragma once

#include <cstdint>
#include <vector>

class Object;

// Replaces the array's contents with the object's binary form.
// Reports "Error while writing serialized data." when the sink disagrees.
void SerializeObjectToBytes(Object& object, std::vector<uint8_t>& bytes, uint32_t flags);
// Reports "Error while reading serialized data." when the read went past the array.
void DeserializeObjectFromBytes(Object& object, const std::vector<uint8_t>& bytes, uint32_t flags);
// Same class (and same layout for script components) or nothing is copied, with
// "Source and Destination Types do not match". The destination is awoken with mode 4.
void CopyObjectState(Object& source, Object& destination);
