// Angle conversions of 2D physics: degrees at the component and script
// interface, radians in Box2D, and a rotation's angle about the z axis.
#pragma once

#include <cmath>
#include "Runtime/Core/Math/Quaternion.h"

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// The z angle of a rotation in radians (its tilt about x and y ignored).
inline float ZAngleOfRotation(const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w); }

// The rotation by angle radians about the z axis.
inline Quaternionf ZRotation(float angle) { return Quaternionf(0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle)); }

// value kept in [minimum, maximum]; NaN takes the lower bound.
inline float ClampRange(float value, float minimum, float maximum)
{
    if (!(value >= minimum))
        return minimum;
    return value > maximum ? maximum : value;
}
