// PreloadData's serialized form: the base fields, then m_Assets.
#include "Runtime/Loading/PreloadData.h"

#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/TypeTreeRoot.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Assets);
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
IMPLEMENT_ENGINE_CLASS(PreloadData, kEngineClassNoFlags)
