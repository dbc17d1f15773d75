// The light probe group's stored form: that of Behaviour.
#include "Runtime/Graphics/LightProbeGroup.h"

#include "Runtime/Serialization/TransferImplementation.h"

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
IMPLEMENT_ENGINE_CLASS(LightProbeGroup)
