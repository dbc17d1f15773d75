// Small float helpers shared by the transform code: rotating a vector by a
// quaternion, normalising with the identity fallback, and the exact constants.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace TransformMath
{
// Float bits of the tolerances and angle factors, so that they are exact.
inline constexpr float kScaleTypeEpsilon = std::bit_cast<float>(uint32_t(0x38D1B717)); // 1e-4
inline constexpr float kEpsilon = std::bit_cast<float>(uint32_t(0x3727C5AC));          // 1e-5
inline constexpr float kDegToRad = std::bit_cast<float>(uint32_t(0x3C8EFA36));
inline constexpr float kRadToDeg = std::bit_cast<float>(uint32_t(0x42652EE0));

// R(q)·v with the rotation matrix of q as given (not normalised first).
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

// Below the tolerance the identity; otherwise each component divided by the length.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < kEpsilon)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// 1/s, or 0 for a scale too small to invert.
inline float InverseScaleOrZero(float s) { return std::fabs(s) > kEpsilon ? 1.0f / s : 0.0f; }

inline Vector3f InverseScaleOrZero(const Vector3f& s)
{
    return Vector3f(InverseScaleOrZero(s.x), InverseScaleOrZero(s.y), InverseScaleOrZero(s.z));
}

// Infinity and NaN (all exponent bits set).
inline bool IsNotFinite(float value) { return (std::bit_cast<uint32_t>(value) & 0x7F800000u) == 0x7F800000u; }
}
