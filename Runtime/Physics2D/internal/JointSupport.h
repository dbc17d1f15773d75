// What the motor joints share in their .cpp files: the value range, the motor
// clamp, the motor and limit calls on a live joint, the reference angle between
// two bodies and Box2D's limit state recomputed from a joint position and its
// limits as its solver decides it.
#pragma once

#include <cmath>
#include "Runtime/Physics2D/JointTypes2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"

constexpr float kJointValueLimit = 1000000.0f;
constexpr float kMinimumJointTimeStep = 0.0001f;

inline void ClampMotor(JointMotor2D& motor)
{
    motor.m_MotorSpeed = ClampRange(motor.m_MotorSpeed, -kJointValueLimit, kJointValueLimit);
    motor.m_MaximumMotorForce = ClampRange(motor.m_MaximumMotorForce, 0.0f, kJointValueLimit);
}

// The connected body's angle minus the own body's (the ground's is 0).
inline float ReferenceAngleBetween(const b2Body* own, const b2Body* connected)
{
    return (connected != nullptr ? connected->GetAngle() : 0.0f) - (own != nullptr ? own->GetAngle() : 0.0f);
}

inline bool CanRotate(const b2Body* body) { return body->GetType() == b2_dynamicBody && !body->IsFixedRotation(); }

// Equal limits (closer than twice the slop), at or past the lower, at or past the upper, or between.
inline int LimitStateOf(float position, float lower, float upper, float slop)
{
    if (std::fabs(upper - lower) < 2.0f * slop)
        return kJointLimitEqual;
    if (position <= lower)
        return kJointLimitAtLower;
    if (position >= upper)
        return kJointLimitAtUpper;
    return kJointLimitInactive;
}

// Box2D names a motor's maximum by what it drives: torque or force.
inline void SetMaximumMotorForce(b2RevoluteJoint* joint, float value) { joint->SetMaxMotorTorque(value); }
inline void SetMaximumMotorForce(b2PrismaticJoint* joint, float value) { joint->SetMaxMotorForce(value); }
inline void SetMaximumMotorForce(b2WheelJoint* joint, float value) { joint->SetMaxMotorTorque(value); }

// The calls below do nothing while there is no Box2D joint: the stored values
// reach it when it is made.
template<class B2Joint>
void EnableJointMotor(b2Joint* joint, bool use)
{
    if (joint != nullptr)
        static_cast<B2Joint*>(joint)->EnableMotor(use);
}

template<class B2Joint>
void EnableJointLimit(b2Joint* joint, bool use)
{
    if (joint != nullptr)
        static_cast<B2Joint*>(joint)->EnableLimit(use);
}

// Switches the motor on at the motor's speed (degrees to radians) and maximum.
template<class B2Joint>
void DriveJointMotor(b2Joint* joint, const JointMotor2D& motor)
{
    if (joint == nullptr)
        return;
    B2Joint* typed = static_cast<B2Joint*>(joint);
    typed->EnableMotor(true);
    typed->SetMotorSpeed(motor.m_MotorSpeed * kDegreesToRadians);
    SetMaximumMotorForce(typed, motor.m_MaximumMotorForce);
}

template<class B2Joint>
void LimitJoint(b2Joint* joint, float lower, float upper)
{
    if (joint == nullptr)
        return;
    B2Joint* typed = static_cast<B2Joint*>(joint);
    typed->EnableLimit(true);
    typed->SetLimits(lower, upper);
}
