// Motion: nothing stored beyond the name.
#include "Runtime/Animation/Motion.h"

#include "Runtime/Serialization/TransferImplementation.h"

// m_MotionUsers stays out of the serialized data, since its nodes belong to the controllers that
// link them.
template<class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Motion)
INSTANTIATE_OBJECT_TRANSFER(Motion)
IMPLEMENT_ENGINE_CLASS(Motion)
