// What the .cpp of a serialized class needs before IMPLEMENT_OBJECT_SERIALIZE or
// INSTANTIATE_OBJECT_TRANSFER: the four field visitors, the type tree's root and
// the flow-mapping field form.
#pragma once

#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/TypeTreeRoot.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

#include <type_traits>

// Marks a small vector field to be written as a flow mapping ({x: 0, y: 1}) in
// readable dumps.
constexpr uint32_t kFlowMappingMetaFlag = 0x200000;

// A field whose own type-tree node carries the flow-mapping bit; its children do
// not inherit it, unlike the meta flags given to Transfer.
template<class TransferFunction, class T>
void TransferFlowMapping(TransferFunction& transfer, T& value, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        transfer.BeginField(name, SerializeTraits<T>::GetTypeString(), &value, metaFlags);
        SerializeTraits<T>::Transfer(value, transfer);
        transfer.GetActiveNode()->m_MetaFlag |= kFlowMappingMetaFlag;
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(value, name, metaFlags);
    }
}
