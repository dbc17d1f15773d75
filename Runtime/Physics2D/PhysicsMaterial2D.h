// PhysicsMaterial2D (class 62): a named friction and bounciness that colliders
// copy into their fixtures when they build them.
#pragma once

#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialization/TransferBase.h"

class PhysicsMaterial2D : public NamedObject
{
    DECLARE_ENGINE_CLASS(PhysicsMaterial2D, NamedObject)

public:
    PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    // Friction 0.4, bounciness 0.
    void Reset() override;
    // Both into [0, 100000].
    void CheckConsistency() override;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    // Clamped to [0, 100000]; fixtures already built keep what they copied.
    void SetFriction(float friction);
    void SetBounciness(float bounciness);

private:
    float m_Friction = 0.4f;
    float m_Bounciness = 0.0f;
};
