// WheelJoint2D on Box2D's wheel joint: the suspension axis from its angle, the
// spring as stiffness and damping made from frequency and damping ratio.
#include "Runtime/Physics2D/WheelJoint2D.h"

#include <cmath>
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Physics2D/internal/JointSupport.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Models a wheel on a sprung axis with an optional motor, using a Box2D wheel joint. CreateJoint
// turns the stored suspension and motor into a joint definition. Motor changes are applied to the
// running joint, while a suspension change rebuilds it. Speeds are in degrees outside and in
// radians inside Box2D.
void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_Motor = JointMotor2D();
    m_UseMotor = false;
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Suspension.m_DampingRatio = ClampRange(m_Suspension.m_DampingRatio, 0.0f, 1.0f);
    m_Suspension.m_Frequency = ClampRange(m_Suspension.m_Frequency, 0.0f, kJointValueLimit);
    m_Suspension.m_Angle = ClampRange(m_Suspension.m_Angle, -kJointValueLimit, kJointValueLimit);
    ClampMotor(m_Motor);
}

void WheelJoint2D::CreateJoint()
{
    // A wheel never turns on the ground body.
    if (!CanCreate(true))
        return;
    Vector2f anchorA, anchorB;
    GetScaledAnchors(anchorA, anchorB);
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBodyOrGround();
    // Both bodies are needed below, where b2LinearStiffness reads their masses through the
    // pointers.
    if (own == nullptr || connected == nullptr)
        return;
    // Converts degrees to radians: 90 becomes a quarter turn, about 1.571, and the axis points
    // along body A's y direction.
    const float angle = (m_Suspension.m_Angle / 360.0f) * 2.0f * 3.1415927f;
    b2WheelJointDef def;
    def.localAnchorA = ToB2(anchorA);
    def.localAnchorB = ToB2(anchorB);
    def.localAxisA.Set(std::cos(angle), std::sin(angle));
    def.enableMotor = m_UseMotor;
    // The shared motor type calls this a force, but here it limits a torque, as the motor turns
    // the wheel.
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    // Writes both results straight into the definition. A frequency of 0 makes both 0, so no
    // spring force acts along the axis.
    b2LinearStiffness(def.stiffness, def.damping, m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, own, connected);
    FinishCreateJoint(def);
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    m_Suspension = suspension;
    // Box2D offers no way to change the axis of an existing wheel joint, so the joint is made
    // again. Without one, the stored values are enough.
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

void WheelJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    EnableJointMotor<b2WheelJoint>(m_Joint, use);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    // Assigning a motor turns it on, whatever SetUseMotor last stored.
    m_UseMotor = true;
    DriveJointMotor<b2WheelJoint>(m_Joint, m_Motor);
}

float WheelJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? static_cast<const b2WheelJoint*>(m_Joint)->GetJointTranslation() : 0.0f;
}

float WheelJoint2D::GetJointSpeed() const
{
    // Reads the rotation speed of the wheel, not the speed along the suspension axis, and undoes
    // the conversion made for the motor speed.
    return m_Joint != nullptr ? static_cast<const b2WheelJoint*>(m_Joint)->GetJointAngularSpeed() * kRadiansToDegrees : 0.0f;
}

float WheelJoint2D::GetMotorTorque(float timeStep) const
{
    // Written as a negation so that NaN also returns 0 and never reaches the division.
    if (m_Joint == nullptr || !(timeStep >= kMinimumJointTimeStep))
        return 0.0f;
    return static_cast<const b2WheelJoint*>(m_Joint)->GetMotorTorque(1.0f / timeStep);
}

template<class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    // Pads after the single bool so that the motor data starts aligned; reading and writing share
    // this order.
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}

IMPLEMENT_OBJECT_SERIALIZE(WheelJoint2D)
IMPLEMENT_ENGINE_CLASS(WheelJoint2D)
