// HingeJoint2D on Box2D's revolute joint: degrees here, radians there; the
// reference angle kept over re-creations; the limit state as the solver sees it.
#include "Runtime/Physics2D/HingeJoint2D.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Physics2D/internal/JointSupport.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Runs a Box2D revolute joint from fields kept in degrees, converting to radians on the way in and
// back to degrees on the way out. The motor and limit setters store their value first and then
// pass it to a running joint, so a later CreateJoint builds the same state from the fields.
// Structural changes go through DestroyJoint and CreateJoint, which hand the reference angle over
// in m_SavedReferenceAngle. The queries read the live joint and give zero or the inactive state
// when there is none.
void HingeJoint2D::Reset()
{
    Super::Reset();
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimit2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    // Each angle is clamped by itself, and the pair may stay in reverse order; the order is
    // settled where the angles go to Box2D.
    m_AngleLimits.m_LowerAngle = ClampRange(m_AngleLimits.m_LowerAngle, -kJointValueLimit, kJointValueLimit);
    m_AngleLimits.m_UpperAngle = ClampRange(m_AngleLimits.m_UpperAngle, -kJointValueLimit, kJointValueLimit);
}

void HingeJoint2D::DestroyJoint(bool resetReferenceAngle)
{
    if (resetReferenceAngle)
    {
        // The next CreateJoint then measures the angle afresh from the bodies.
        m_ReferenceAngleSaved = false;
    }
    else if (m_Joint != nullptr)
    {
        // Has to be read before the base call, which frees the joint and clears m_Joint. If no
        // joint exists, an angle saved earlier stays valid.
        m_SavedReferenceAngle = static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle();
        m_ReferenceAngleSaved = true;
    }
    Super::DestroyJoint(resetReferenceAngle);
}

void HingeJoint2D::CreateJoint()
{
    if (!CanCreate(false))
        return;
    Vector2f anchorA, anchorB;
    GetScaledAnchors(anchorA, anchorB);
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBodyOrGround();
    b2RevoluteJointDef def;
    def.localAnchorA = ToB2(anchorA);
    def.localAnchorB = ToB2(anchorB);
    // Measuring again on every re-creation would make the bodies' present pose the new zero, and
    // the limits would shift by however far the hinge had already turned.
    def.referenceAngle = m_ReferenceAngleSaved ? m_SavedReferenceAngle : ReferenceAngleBetween(own, connected);
    def.enableLimit = m_UseLimits;
    // Angles stored as 90 and -30 reach Box2D as -30 and 90 degrees, about -0.524 and 1.571
    // radians; Box2D expects lower <= upper.
    def.lowerAngle = std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kDegreesToRadians;
    def.upperAngle = std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kDegreesToRadians;
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    // A torque has no angle in it, so it is passed on without conversion.
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    FinishCreateJoint(def);
}

void HingeJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    EnableJointMotor<b2RevoluteJoint>(m_Joint, use);
}

void HingeJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    EnableJointLimit<b2RevoluteJoint>(m_Joint, use);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    ClampMotor(m_Motor);
    // The flag is set even without a joint, so that the next CreateJoint starts with the motor
    // running.
    m_UseMotor = true;
    DriveJointMotor<b2RevoluteJoint>(m_Joint, m_Motor);
}

void HingeJoint2D::SetLimits(const JointAngleLimit2D& limits)
{
    m_AngleLimits.m_LowerAngle = ClampRange(limits.m_LowerAngle, -kJointValueLimit, kJointValueLimit);
    m_AngleLimits.m_UpperAngle = ClampRange(limits.m_UpperAngle, -kJointValueLimit, kJointValueLimit);
    m_UseLimits = true;
    LimitJoint<b2RevoluteJoint>(m_Joint, std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kDegreesToRadians,
                                std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kDegreesToRadians);
}

int HingeJoint2D::GetLimitState() const
{
    if (m_Joint == nullptr)
        return kJointLimitInactive;
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(m_Joint);
    // The solver ignores the limit between two bodies that cannot turn.
    if (!joint->IsLimitEnabled() || (!CanRotate(joint->GetBodyA()) && !CanRotate(joint->GetBodyB())))
        return kJointLimitInactive;
    // The slop is Box2D's angular tolerance, in radians like the three joint values beside it.
    return LimitStateOf(joint->GetJointAngle(), joint->GetLowerLimit(), joint->GetUpperLimit(), b2_angularSlop);
}

float HingeJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? static_cast<const b2RevoluteJoint*>(m_Joint)->GetReferenceAngle() * kRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetJointAngle() const
{
    return m_Joint != nullptr ? static_cast<const b2RevoluteJoint*>(m_Joint)->GetJointAngle() * kRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? static_cast<const b2RevoluteJoint*>(m_Joint)->GetJointSpeed() * kRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetMotorTorque(float timeStep) const
{
    // Written as a negated >= so that a NaN step is refused as well, as are zero and negative
    // steps.
    if (m_Joint == nullptr || !(timeStep >= kMinimumJointTimeStep))
        return 0.0f;
    // Box2D keeps the motor's impulse and multiplies it by the inverse step: a step of 0.02 passes
    // 50.
    return static_cast<const b2RevoluteJoint*>(m_Joint)->GetMotorTorque(1.0f / timeStep);
}

template<class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)
IMPLEMENT_ENGINE_CLASS(HingeJoint2D)
