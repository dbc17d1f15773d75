// PreloadData's serialized form: the base fields, then m_Assets.
#include "Runtime/Loading/PreloadData.h"

#include "Runtime/Serialization/TransferImplementation.h"

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Assets);
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
IMPLEMENT_ENGINE_CLASS(PreloadData)
