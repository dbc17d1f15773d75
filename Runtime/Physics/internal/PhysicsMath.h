// Small conversions the physics components share: degrees and radians as the
// kit expects them, break limits, world poses of transforms.
#pragma once

#include <cmath>
#include "Platform/PhysicsKit/NxFoundation.h"
#include "Runtime/Core/Math/Vector3.h"

class Transform;

namespace physics
{
// π as the components use it.
constexpr float kPi = 3.1415927f;

inline float DegreesToRadians(float degrees) { return degrees / 360.0f * 2.0f * kPi; }

inline float RadiansToDegrees(float radians) { return radians * 0.5f / kPi * 360.0f; }

// A break limit for the kit: +infinity becomes the largest finite float.
inline float KitBreakLimit(float limit) { return std::isinf(limit) && limit > 0.0f ? NX_MAX_REAL : limit; }

inline bool IsFiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// World position and rotation (no scale) of a transform.
NxMat34 WorldPose(Transform& transform);
// The same with another world position.
NxMat34 WorldPoseAt(Transform& transform, const Vector3f& position);
}

namespace physics
{
// The frame's time step and its inverse from the time manager (0 without one).
float FrameDeltaTime();
float FrameInverseDeltaTime();
}
