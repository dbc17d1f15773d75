// SpringJoint2D: Box2D's distance joint with stiffness and damping from the
// frequency and damping ratio; rigid at frequency 0.
#include "Runtime/Physics2D/SpringJoint2D.h"

#include <cfloat>
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Physics2D/internal/DistanceJointLimits.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Runs a Box2D distance joint as a spring, or as a rigid rod when the frequency is 0. The setters
// clamp and store a value and then call ApplySpring, which derives all joint parameters again from
// the three fields, so no setter needs to know the others. Without a joint, the stored fields wait
// for CreateJoint.
void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampRange(m_Distance, kMinimumJointDistance, kMaximumJointDistance);
    m_DampingRatio = ClampRange(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampRange(m_Frequency, 0.0f, 1000000.0f);
}

void SpringJoint2D::CreateJoint()
{
    if (!CanCreate(false))
        return;
    Vector2f anchorA, anchorB;
    GetScaledAnchors(anchorA, anchorB);
    b2DistanceJointDef def;
    def.localAnchorA = ToB2(anchorA);
    def.localAnchorB = ToB2(anchorB);
    def.length = m_Distance;
    FinishCreateJoint(def);
    // Must follow FinishCreateJoint, since ApplySpring reads the two bodies from the finished
    // joint. It does nothing if no joint was made.
    ApplySpring();
}

void SpringJoint2D::ApplySpring()
{
    if (m_Joint == nullptr)
        return;
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_Joint);
    float stiffness = 0.0f, damping = 0.0f;
    if (m_Frequency > 0.0f)
    {
        // Uses the bodies' masses at the time of this call. Two bodies of mass 2 have a reduced
        // mass of 1, so 1 Hz gives a stiffness of about 39.5.
        b2LinearStiffness(stiffness, damping, m_Frequency, m_DampingRatio, joint->GetBodyA(), joint->GetBodyB());
        // The length range must stay open, because Box2D treats equal minimum and maximum lengths
        // as a rigid constraint and ignores the spring.
        SetDistanceJointLimits(*joint, m_Distance, 0.0f, FLT_MAX);
    }
    else
    {
        // Without a spring the distance is held exactly.
        SetDistanceJointLimits(*joint, m_Distance, m_Distance, m_Distance);
    }
    // Both are still 0 in the rigid case, which clears the values of an earlier spring.
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void SpringJoint2D::SetDistance(float distance)
{
    m_Distance = ClampRange(distance, kMinimumJointDistance, kMaximumJointDistance);
    ApplySpring();
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    m_DampingRatio = ClampRange(ratio, 0.0f, 1.0f);
    ApplySpring();
}

void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = ClampRange(frequency, 0.0f, 1000000.0f);
    ApplySpring();
}

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)
IMPLEMENT_ENGINE_CLASS(SpringJoint2D)
