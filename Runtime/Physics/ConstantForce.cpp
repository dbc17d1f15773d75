// ConstantForce: forces at every fixed step through the body's force operations.
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Applies four stored vectors, a force and a torque each in world and body-relative form, to the
// object's rigidbody at every fixed step. The step arrives through a list node, which is
// registered with the fixed-update manager while the component is active there.
ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_FixedUpdateNode(this)
{
}

// The node lives inside this object, so it must leave the manager's list before the memory goes.
ConstantForce::~ConstantForce() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)
IMPLEMENT_ENGINE_CLASS(ConstantForce)

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0); }

void ConstantForce::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

void ConstantForce::FixedUpdate()
{
    // Looked up afresh at each step, so no pointer to a removed body is kept. Without a body the
    // error is logged again at each step.
    Rigidbody* body = static_cast<Rigidbody*>(GetGameObject().QueryComponentImplementation(kClassRigidbody));
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    // Force mode is continuous: the body's mass and the step length determine the change in
    // velocity.
    body->AddForce(m_Force, kForceModeForce);
    body->AddRelativeForce(m_RelativeForce, kForceModeForce);
    body->AddTorque(m_Torque, kForceModeForce);
    body->AddRelativeTorque(m_RelativeTorque, kForceModeForce);
}
