// What the motor joints share in their .cpp files: the value range, the motor
// clamp, the reference angle between two bodies and Box2D's limit state
// recomputed from a joint position and its limits as its solver decides it.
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

inline bool CanRotate(const b2Body* body)
{
    return body->GetType() == b2_dynamicBody && !body->IsFixedRotation();
}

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
