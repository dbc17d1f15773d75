// ConstantForce (class 75): pushes its game object's Rigidbody with four
// constant vectors on every fixed step while enabled.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/BehaviourManager.h"

class ConstantForce : public Behaviour
{
    DECLARE_ENGINE_CLASS(ConstantForce, Behaviour)

public:
    ConstantForce(MemLabelId label, ObjectCreationMode mode);
    ~ConstantForce() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // The four vectors to the body (a kinematic one takes none); without a body the error, every step.
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const Vector3f& GetForce() const { return m_Force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    const Vector3f& GetTorque() const { return m_Torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }
    // Take effect at the next fixed step.
    void SetForce(const Vector3f& v) { m_Force = v; }
    void SetRelativeForce(const Vector3f& v) { m_RelativeForce = v; }
    void SetTorque(const Vector3f& v) { m_Torque = v; }
    void SetRelativeTorque(const Vector3f& v) { m_RelativeTorque = v; }

private:
    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;
    BehaviourListNode m_FixedUpdateNode;
};
