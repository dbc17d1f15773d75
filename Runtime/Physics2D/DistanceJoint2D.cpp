// DistanceJoint2D: a rigid rod (minimum = maximum) or a rope (0 to the distance)
// on Box2D's distance joint.
#include "Runtime/Physics2D/DistanceJoint2D.h"

#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Physics2D/internal/DistanceJointLimits.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Turns one length and a flag into the two length limits of a Box2D distance joint. CreateJoint
// builds the joint from the fields once the base class has checked the bodies and scaled the
// anchors. SetDistance then moves the limits of a running joint in place, while SetMaxDistanceOnly
// destroys the joint and builds a new one. Without a joint, both setters just store their value
// for the next creation.
void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampRange(m_Distance, kMinimumJointDistance, kMaximumJointDistance);
}

void DistanceJoint2D::CreateJoint()
{
    if (!CanCreate(false))
        return;
    Vector2f anchorA, anchorB;
    GetScaledAnchors(anchorA, anchorB);
    b2DistanceJointDef def;
    def.localAnchorA = ToB2(anchorA);
    def.localAnchorB = ToB2(anchorB);
    def.length = m_Distance;
    def.minLength = m_MaxDistanceOnly ? 0.0f : m_Distance;
    def.maxLength = m_Distance;
    // With zero stiffness no spring pulls towards the length: a rope of 3 moves freely between 0
    // and 3, a rod has both limits at 3.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    FinishCreateJoint(def);
}

void DistanceJoint2D::SetDistance(float distance)
{
    m_Distance = ClampRange(distance, kMinimumJointDistance, kMaximumJointDistance);
    if (m_Joint == nullptr)
        return;
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_Joint);
    SetDistanceJointLimits(*joint, m_Distance, m_MaxDistanceOnly ? 0.0f : m_Distance, m_Distance);
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxOnly)
{
    if (maxOnly == m_MaxDistanceOnly)
        return;
    m_MaxDistanceOnly = maxOnly;
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)
IMPLEMENT_ENGINE_CLASS(DistanceJoint2D)
