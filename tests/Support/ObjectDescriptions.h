// Test support: engine objects made by class and turned into lines of the data
// writer's description, so fixtures carry exactly the bytes the engine writes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"

// A new object of the class through its factory.
template<class T>
T* ProduceDefault()
{
    return static_cast<T*>(ProduceObject(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
}

inline std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char pair[3];
    for (uint8_t b : bytes)
    {
        std::snprintf(pair, sizeof(pair), "%02x", b);
        text += pair;
    }
    return text;
}

// "object PATHID CLASS" and the object's binary form.
inline std::string ObjectDescription(int pathID, Object& object)
{
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(object, bytes, 0);
    std::string lines = "object " + std::to_string(pathID) + " " + object.GetClassName() + "\n";
    if (!bytes.empty())
        lines += "  bytes " + HexBytes(bytes) + "\n";
    return lines;
}
