// PhysicsMaterial2D: defaults, the clamp of both values and the serialized form.
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Values flagged 0x800 in the type tree, as the material's inspector shows them.
const uint32_t kMaterialValueMetaFlag = 0x800;

float ClampMaterialValue(float value) { return ClampRange(value, 0.0f, 100000.0f); }
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = 0.4f;
    m_Bounciness = 0.0f;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Friction = ClampMaterialValue(m_Friction);
    m_Bounciness = ClampMaterialValue(m_Bounciness);
}

void PhysicsMaterial2D::SetFriction(float friction) { m_Friction = ClampMaterialValue(friction); }

void PhysicsMaterial2D::SetBounciness(float bounciness) { m_Bounciness = ClampMaterialValue(bounciness); }

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction", kMaterialValueMetaFlag);
    transfer.Transfer(m_Bounciness, "bounciness", kMaterialValueMetaFlag);
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)
IMPLEMENT_ENGINE_CLASS(PhysicsMaterial2D)
