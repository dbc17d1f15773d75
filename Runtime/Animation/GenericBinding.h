// How a clip of the animator names a curve target: hashed transform path and
// attribute, script, class, custom type and whether the curve holds references.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class Object;

struct GenericBinding
{
    uint32_t path = 0;      // CRC-32 of the transform path
    uint32_t attribute = 0; // for Transform: 1 position, 2 rotation, 3 scale
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

template<>
struct SerializeTraits<GenericBinding>
{
    static const char* GetTypeString() { return "GenericBinding"; }
    static constexpr uint32_t kMinimumBinarySize = 16;
    template<class TransferFunction>
    static void Transfer(GenericBinding& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

struct AnimationClipBindingConstant
{
    std::vector<GenericBinding, LabelAllocator<GenericBinding, kMemDynamicArray>> genericBindings;
    std::vector<PPtr<Object>, LabelAllocator<PPtr<Object>, kMemDynamicArray>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};
