// A reference to an object of a class this build does not have yet: the instance
// ID alone, written as "PPtr<" + class + ">" so stored files keep their form.
#pragma once

#include <cstdint>
#include "Runtime/Serialization/TransferBase.h"

template<const char* TypeName>
struct StoredReference
{
    int32_t instanceID = 0;
};

template<const char* TypeName>
struct SerializeTraits<StoredReference<TypeName>>
{
    static const char* GetTypeString() { return TypeName; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(StoredReference<TypeName>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.instanceID);
    }
};
