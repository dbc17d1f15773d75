// OcclusionArea: defaults and the stored form.
#include "Runtime/Camera/OcclusionArea.h"

#include "Runtime/Serialization/TransferImplementation.h"

// Gives the area its defaults, a unit cube at the origin that counts as a view volume, and
// transfers its fields in a fixed order.
void OcclusionArea::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_IsViewVolume = true;
}

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    // Pads the stream after the small flag for whatever follows.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)
IMPLEMENT_ENGINE_CLASS(OcclusionArea)
