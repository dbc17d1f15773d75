// Quaternion conversions to and from matrices and Euler angles, from-to and
// look rotations, and spherical interpolation.
#include "Runtime/Core/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"

namespace
{
// Writes the rotation of q into a 3x3 block with the given column stride.
void QuaternionToRotationBlock(const Quaternionf& q, float* m, int stride)
{
    // The doubled products are shared by all nine elements, and the result is a pure rotation only
    // for a unit q. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives zz = wz = 1, so column 0
    // becomes (0, 1, 0): x turns into y.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    m[0] = 1.0f - (yy + zz);
    m[1] = xy + wz;
    m[2] = xz - wy;

    m[stride + 0] = xy - wz;
    m[stride + 1] = 1.0f - (xx + zz);
    m[stride + 2] = yz + wx;

    m[2 * stride + 0] = xz + wy;
    m[2 * stride + 1] = yz - wx;
    m[2 * stride + 2] = 1.0f - (xx + yy);
}
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out) { QuaternionToRotationBlock(q, out.m_Data, 3); }

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    // With stride 4 the block writes elements 0-2, 4-6 and 8-10 only, so the bottom row and the
    // translation must be filled in here.
    QuaternionToRotationBlock(q, out.m_Data, 4);
    out.m_Data[3] = 0.0f;
    out.m_Data[7] = 0.0f;
    out.m_Data[11] = 0.0f;
    out.m_Data[12] = 0.0f;
    out.m_Data[13] = 0.0f;
    out.m_Data[14] = 0.0f;
    out.m_Data[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation matrix trace + 1 equals 4w², so a positive trace means |w| > 0.5 and dividing
    // by s is well conditioned.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Otherwise w may be near zero, so the largest diagonal element picks the component to
        // solve for first. A half turn about y has diagonal (-1, 1, -1): i = 1, s = sqrt(4) = 2,
        // q.y = 1 and the rest are 0.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // j and k follow i cyclically, which keeps the sign of the w difference below correct for
        // every choice of i.
        const int j = kNext[i];
        const int k = kNext[j];

        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = 0.5f * s;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Removes the length error left by rounding or by a matrix that is slightly off orthonormal.
    q = q / Magnitude(q);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    // Quaternions hold half angles: a turn of pi about y alone gives sy = 1, cy = 0, that is (0,
    // 1, 0, 0).
    const float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    const float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    const float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    const Quaternionf qx(sx, 0.0f, 0.0f, cx);
    const Quaternionf qy(0.0f, sy, 0.0f, cy);
    const Quaternionf qz(0.0f, 0.0f, sz, cz);
    return (qy * qx) * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler(0.0f, 0.0f, 0.0f);
    MatrixToEuler(m, euler);
    return euler;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    // Tested before the divisions below, so lengths under kEpsilon, not just exact zeros, return
    // the identity.
    if (fromLength < kEpsilon || toLength < kEpsilon)
        return Quaternionf::identity();

    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    // Reached only on success, so q must point to a valid quaternion by then.
    MatrixToQuaternion(m, *q);
    return true;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float dot = Dot(q1, q2);
    // q and -q are the same rotation, so flipping one endpoint selects the shorter arc. At t = 1
    // the result may therefore be -q2In.
    if (dot < 0.0f)
    {
        dot = -dot;
        q2 = -q2;
    }

    // Past 0.95 the angle is under about 0.32 radians and sinAngle heads to zero, so the division
    // would lose precision and finally be 0 / 0.
    if (dot < 0.95f)
    {
        const float angle = std::acos(dot);
        const float sinAngle = std::sin(angle);
        return (q2 * std::sin(t * angle) + q1 * std::sin((1.0f - t) * angle)) / sinAngle;
    }

    // Nearly parallel: normalised linear interpolation.
    const Quaternionf r = q1 + (q2 - q1) * t;
    // The straight chord dips inside the unit sphere, so its length is restored: at dot = 0.95 the
    // midpoint has length about 0.987.
    return r / Magnitude(r);
}

float AngularDistance(const Quaternionf& q1, const Quaternionf& q2)
{
    // The absolute value treats q and -q as equal, and the clamp stops rounding above 1 from
    // making acos return NaN.
    const float dot = std::min(std::fabs(Dot(q1, q2)), 1.0f);
    // The dot is the cosine of half the rotation angle, hence the doubling: 0.7071 gives pi / 2,
    // and the result lies in 0..pi.
    return 2.0f * std::acos(dot);
}
