// SliderJoint2D on Box2D's prismatic joint: the axis from m_Angle in body A's
// frame, the reference angle kept over re-creations, speeds in the degree units.
#include "Runtime/Physics2D/SliderJoint2D.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Physics2D/internal/JointSupport.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Keeps a Box2D prismatic joint in step with the component's stored settings. Setters store the
// value first and then hand it to the running joint, so a joint created later starts from the same
// state. Motor and limits can be changed in place, but a new axis needs a new joint. DestroyJoint
// and CreateJoint share the saved reference angle: one stores it, the other uses it, so the rest
// pose survives a re-creation. Limits are clamped one by one before the upper is raised to the
// lower: 5 and 2 become 5 and 5.
void ClampLimits(JointTranslationLimits2D& limits)
{
    limits.m_LowerTranslation = ClampRange(limits.m_LowerTranslation, -kJointValueLimit, kJointValueLimit);
    limits.m_UpperTranslation = ClampRange(limits.m_UpperTranslation, -kJointValueLimit, kJointValueLimit);
    if (limits.m_UpperTranslation < limits.m_LowerTranslation)
        limits.m_UpperTranslation = limits.m_LowerTranslation;
}
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0f;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

// Applies the same limits as the setters to values that did not come through them, but leaves the
// two use flags alone.
void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    ClampLimits(m_TranslationLimits);
    m_Angle = ClampRange(m_Angle, -kJointValueLimit, kJointValueLimit);
}

void SliderJoint2D::DestroyJoint(bool resetReferenceAngle)
{
    // A reset forgets the saved angle, so the next creation measures it afresh from the bodies.
    // Otherwise it is copied out before the base call below, after which the joint can no longer
    // be read. With no joint, an angle saved earlier stays valid.
    if (resetReferenceAngle)
    {
        m_ReferenceAngleSaved = false;
    }
    else if (m_Joint != nullptr)
    {
        m_SavedReferenceAngle = static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle();
        m_ReferenceAngleSaved = true;
    }
    Super::DestroyJoint(resetReferenceAngle);
}

void SliderJoint2D::CreateJoint()
{
    if (!CanCreate(false))
        return;
    Vector2f anchorA, anchorB;
    GetScaledAnchors(anchorA, anchorB);
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBodyOrGround();
    // The axis is a unit vector in body A's frame: 0 degrees gives (1, 0) and 90 degrees gives
    // about (0, 1).
    const float angle = m_Angle * kDegreesToRadians;
    b2PrismaticJointDef def;
    def.localAnchorA = ToB2(anchorA);
    def.localAnchorB = ToB2(anchorB);
    def.localAxisA.Set(std::cos(angle), std::sin(angle));
    // Measuring again after the bodies have turned would make their current relative rotation the
    // new rest pose, so a saved angle takes precedence.
    def.referenceAngle = m_ReferenceAngleSaved ? m_SavedReferenceAngle : ReferenceAngleBetween(own, connected);
    def.enableLimit = m_UseLimits;
    // Orders the pair whatever the fields hold: 3 and 1 give a range from 1 to 3.
    def.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    // GetJointSpeed applies the inverse factor, so a motor speed of 180 is passed as about 3.14
    // and reads back as 180 once reached.
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    FinishCreateJoint(def);
}

void SliderJoint2D::SetAngle(float degrees)
{
    m_Angle = ClampRange(degrees, -kJointValueLimit, kJointValueLimit);
    if (m_Joint != nullptr)
        RecreateJoint(true);
}

void SliderJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    EnableJointMotor<b2PrismaticJoint>(m_Joint, use);
}

void SliderJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    EnableJointLimit<b2PrismaticJoint>(m_Joint, use);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    ClampMotor(m_Motor);
    // Assigning a motor also switches it on, even after SetUseMotor(false); SetLimits does the
    // same for the limits.
    m_UseMotor = true;
    DriveJointMotor<b2PrismaticJoint>(m_Joint, m_Motor);
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits = limits;
    ClampLimits(m_TranslationLimits);
    m_UseLimits = true;
    LimitJoint<b2PrismaticJoint>(m_Joint, m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
}

int SliderJoint2D::GetLimitState() const
{
    if (m_Joint == nullptr)
        return kJointLimitInactive;
    const b2PrismaticJoint* joint = static_cast<const b2PrismaticJoint*>(m_Joint);
    if (!joint->IsLimitEnabled())
        return kJointLimitInactive;
    // Compares against the joint's own limits, with Box2D's linear slop as tolerance because the
    // solver lets a joint rest slightly off its limit.
    return LimitStateOf(joint->GetJointTranslation(), joint->GetLowerLimit(), joint->GetUpperLimit(), b2_linearSlop);
}

float SliderJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? static_cast<const b2PrismaticJoint*>(m_Joint)->GetReferenceAngle() * kRadiansToDegrees : 0.0f;
}

float SliderJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? static_cast<const b2PrismaticJoint*>(m_Joint)->GetJointTranslation() : 0.0f;
}

float SliderJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? static_cast<const b2PrismaticJoint*>(m_Joint)->GetJointSpeed() * kRadiansToDegrees : 0.0f;
}

float SliderJoint2D::GetMotorForce(float timeStep) const
{
    // The negated comparison also rejects NaN. It keeps the division below away from zero; a step
    // of 0.02 gives an inverse of 50.
    if (m_Joint == nullptr || !(timeStep >= kMinimumJointTimeStep))
        return 0.0f;
    return static_cast<const b2PrismaticJoint*>(m_Joint)->GetMotorForce(1.0f / timeStep);
}

template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_Angle, "m_Angle");
    // Each lone bool is followed by Align before the next structure. Order and alignment are part
    // of the stored layout.
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
}

IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)
IMPLEMENT_ENGINE_CLASS(SliderJoint2D)
