// HingeJoint: limits, motor and spring into a kit revolute joint.
#include "Runtime/Physics/HingeJoint.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/internal/PhysicsMath.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Turns limits, motor and spring, stored in degrees, into a kit revolute joint that works in
// radians. Create builds the whole descriptor and passes it through the base's FinalizeDescriptor
// and LoadOrCreate. The setters store their value first and then push it to the live joint, so a
// value set without one waits for the next Create. Both paths share the same conversion helpers.
template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)
IMPLEMENT_ENGINE_CLASS(HingeJoint)

NxJointLimitPairDesc HingeJoint::KitLimits() const
{
    const char* const outOfBounds = "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";
    float low = m_Limits.min, high = m_Limits.max;
    if (low < -360.0f || low > 360.0f)
        ErrorString(outOfBounds);
    if (high < -360.0f || high > 360.0f)
        ErrorString(outOfBounds);
    // An out-of-range angle is reported but still used at the nearest bound: 400 becomes 360,
    // about 6.28 radians.
    low = std::clamp(low, -360.0f, 360.0f);
    high = std::clamp(high, -360.0f, 360.0f);
    NxJointLimitPairDesc pair;
    pair.low.value = physics::DegreesToRadians(low);
    pair.low.restitution = m_Limits.minBounce;
    pair.low.hardness = m_Limits.minHardness;
    pair.high.value = physics::DegreesToRadians(high);
    pair.high.restitution = m_Limits.maxBounce;
    pair.high.hardness = m_Limits.maxHardness;
    // Whole sides are swapped, so bounce and hardness stay with their angle: min 90 and max -45
    // give a low side of -45 with maxBounce and maxHardness.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

NxMotorDesc HingeJoint::KitMotor() const
{
    NxMotorDesc motor;
    motor.velTarget = physics::DegreesToRadians(m_Motor.targetVelocity);
    motor.maxForce = m_Motor.force;
    motor.freeSpin = m_Motor.freeSpin != 0;
    return motor;
}

NxSpringDesc HingeJoint::KitSpring() const
{
    return NxSpringDesc(m_Spring.spring, m_Spring.damper, physics::DegreesToRadians(m_Spring.targetPosition));
}

void HingeJoint::Create()
{
    NxRevoluteJointDesc desc;
    NxRevoluteJoint* live = m_Joint != nullptr ? m_Joint->isRevoluteJoint() : nullptr;
    if (live != nullptr && live->getState() == NX_JS_SIMULATING)
        live->saveToDesc(desc);
    desc.motor = KitMotor();
    desc.limit = KitLimits();
    desc.spring = KitSpring();
    // The motor, limit and spring values are filled in even when switched off; these flags decide
    // which of them act. The assignment replaces any flags saved from the live joint.
    desc.flags = (m_UseLimits ? NX_RJF_LIMIT_ENABLED : 0u) | (m_UseMotor ? NX_RJF_MOTOR_ENABLED : 0u) |
                 (m_UseSpring ? NX_RJF_SPRING_ENABLED : 0u);
    if (!FinalizeDescriptor(desc, 0))
        return;
    // The lambda runs only when m_Joint survived FinalizeDescriptor, which releases it if an actor
    // changed.
    LoadOrCreate(desc, [this](const NxJointDesc& d) {
        return m_Joint->isRevoluteJoint()->loadFromDesc(static_cast<const NxRevoluteJointDesc&>(d));
    });
}

// Lets the base change shared fields, such as the collision flag or the local frames, without
// knowing the revolute descriptor.
bool HingeJoint::ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change)
{
    return ModifyKitJoint<NxRevoluteJointDesc>(m_Joint, &NxJoint::isRevoluteJoint, [&](NxRevoluteJointDesc& d) { change(d); });
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    if (m_Joint != nullptr)
        m_Joint->isRevoluteJoint()->setMotor(KitMotor());
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (m_Joint != nullptr)
        m_Joint->isRevoluteJoint()->setSpring(KitSpring());
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (m_Joint == nullptr)
        return;
    m_Joint->isRevoluteJoint()->setLimits(KitLimits());
    m_Joint->isRevoluteJoint()->setMotor(KitMotor());
}

// Alters just the given bit of the live flags, so switching the motor leaves limit and spring
// alone. Without a live joint nothing is lost, because Create builds the flags from the three
// bools.
void HingeJoint::SetKitFlag(uint32_t flag, bool value)
{
    if (m_Joint == nullptr)
        return;
    NxRevoluteJoint* joint = m_Joint->isRevoluteJoint();
    const uint32_t flags = joint->getFlags();
    joint->setFlags(value ? (flags | flag) : (flags & ~flag));
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    SetKitFlag(NX_RJF_LIMIT_ENABLED, use);
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    SetKitFlag(NX_RJF_MOTOR_ENABLED, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    SetKitFlag(NX_RJF_SPRING_ENABLED, use);
}

float HingeJoint::GetVelocity() const
{
    return m_Joint != nullptr ? physics::RadiansToDegrees(m_Joint->isRevoluteJoint()->getVelocity()) : 0.0f;
}

float HingeJoint::GetAngle() const
{
    return m_Joint != nullptr ? physics::RadiansToDegrees(m_Joint->isRevoluteJoint()->getAngle()) : 0.0f;
}
