// Matrix3x3f operations and the rotation builders (axis-angle, from-to, look
// rotation) and the matrix-to-Euler conversion.
#include "Runtime/Core/Math/Matrix3x3.h"

#include <cmath>
#include <utility>
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix4x4.h"

// Builds and combines 3x3 matrices that act on column vectors, and converts rotations from
// axis-angle, direction pairs and view/up vectors, and back to Euler angles. Inversion takes a
// detour through a 4x4 matrix and the general inverse there. The rotation builders take unit input
// on trust, except the look rotation, which normalises its view and reports failure through its
// result.
Matrix3x3f::Matrix3x3f(const Matrix4x4f& m) { Matrix3x3FromMatrix4x4(m, *this); }

void Matrix3x3FromMatrix4x4(const Matrix4x4f& m4, Matrix3x3f& out)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = m4.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& v : m_Data)
        v = 0.0f;
    return *this;
}

// For orthonormal a, b and c this is the inverse of the matrix that has them as columns:
// multiplying a vector gives its dot products with the three.
Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f* rows[3] = {&a, &b, &c};
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = rows[r]->x;
        Get(r, 1) = rows[r]->y;
        Get(r, 2) = rows[r]->z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& m)
{
    // The product is gathered apart so that m may be this same matrix and no element is
    // overwritten while still needed.
    float result[9];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result[r + 3 * c] = Get(r, 0) * m.Get(0, c) + Get(r, 1) * m.Get(1, c) + Get(r, 2) * m.Get(2, c);
    for (int i = 0; i < 9; ++i)
        m_Data[i] = result[i];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The inverse can run in place because it copies its input before writing. On failure it
    // zeroes the whole 4x4, so the copy back leaves zeros here.
    Matrix4x4f m(*this);
    const bool success = InvertMatrix4x4_Full(m.m_Data, m.m_Data);
    Matrix3x3FromMatrix4x4(m, *this);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool success = Invert();
    Transpose();
    return success;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    // Rodrigues' formula. A quarter turn about z has c = 0, s = 1, t = 1, so column 0 becomes (0,
    // 1, 0): x turns to y. An axis that is not unit length gives a matrix that is no rotation.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;

    Get(0, 0) = c + t * x * x;
    Get(1, 0) = t * x * y + s * z;
    Get(2, 0) = t * x * z - s * y;
    Get(0, 1) = t * x * y - s * z;
    Get(1, 1) = c + t * y * y;
    Get(2, 1) = t * y * z + s * x;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 2) = c + t * z * z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    FromToRotationMatrix(from, to, *this);
    return *this;
}

void FromToRotationMatrix(const Vector3f& f, const Vector3f& t, Matrix3x3f& out)
{
    const float e = Dot(f, t);

    // Near-parallel vectors leave early because their cross product nearly vanishes and the
    // division by its squared length below would break down.
    if (double(e) > 0.999999)
    {
        out.SetIdentity();
        return;
    }

    if (double(e) < -0.999999)
    {
        // Opposite directions: a half turn about an axis perpendicular to f.
        Vector3f n(0.0f, f.z, -f.y);
        // With f along the x axis the first choice of n has no length, so a perpendicular in the
        // xz plane replaces it.
        if (double(n.y * n.y + n.z * n.z) < 0.000001)
            n = Vector3f(-f.z, 0.0f, f.x);
        n = Normalize(n);
        // g, f and n are orthonormal. The sum of products keeps g and negates f and n, which is
        // the half turn about g.
        const Vector3f g = Cross(n, f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.Get(r, c) = g[r] * g[c] - f[r] * f[c] - n[r] * n[c];
        return;
    }

    const Vector3f v = Cross(f, t);
    // For unit vectors Dot(v, v) is 1 - e * e, so h equals 1 / (1 + e) and no angle or square root
    // is needed.
    const float h = (1.0f - e) / Dot(v, v);
    out.Get(0, 0) = e + h * v.x * v.x;
    out.Get(1, 1) = e + h * v.y * v.y;
    out.Get(2, 2) = e + h * v.z * v.z;
    out.Get(1, 0) = h * v.x * v.y + v.z;
    out.Get(0, 1) = h * v.x * v.y - v.z;
    out.Get(2, 0) = h * v.x * v.z - v.y;
    out.Get(0, 2) = h * v.x * v.z + v.y;
    out.Get(2, 1) = h * v.y * v.z + v.x;
    out.Get(1, 2) = h * v.y * v.z - v.x;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
    const float length = Magnitude(view);
    if (length < kEpsilon)
    {
        out->SetIdentity();
        return false;
    }

    const Vector3f z = view / length;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    // The cross product vanishes when up is zero or parallel to the view, which leaves the roll
    // undefined.
    if (xLength < kEpsilon)
    {
        out->SetIdentity();
        return false;
    }
    x = x / xLength;

    const Vector3f y = Cross(z, x);
    // This exit leaves out as it was, while the two earlier ones store the identity.
    if (std::fabs(SqrMagnitude(y) - 1.0f) >= 0.000001f)
        return false;

    out->SetColumn(0, x);
    out->SetColumn(1, y);
    out->SetColumn(2, z);
    return true;
}

// Angles from a rotation land in 0..2pi, with a small tolerance at both ends.
static float MakePositive(float angle)
{
    // The angles come from asin and atan2, so one turn is enough: -pi/2 becomes 3pi/2. Values just
    // below zero stay, so rounding noise does not jump to nearly 2pi.
    if (angle < -0.0001f)
        return angle + k2PI;
    if (angle > 6.2830853f)
        return angle - k2PI;
    return angle;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // With z applied first, then x, then y, this element is -sin(x). Beyond 0.999, about 2.6
    // degrees from vertical, cos(x) is too small for the y and z quotients to be reliable.
    const float a = m.Get(1, 2);
    if (a < 0.999f)
    {
        if (a > -0.999f)
        {
            euler.x = MakePositive(std::asin(-a));
            euler.y = MakePositive(std::atan2(m.Get(0, 2), m.Get(2, 2)));
            euler.z = MakePositive(std::atan2(m.Get(1, 0), m.Get(1, 1)));
            return true;
        }
        // Looking straight up or down: the remaining rotation lands in y.
        euler.x = kPI * 0.5f;
        euler.y = MakePositive(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        euler.z = 0.0f;
        return false;
    }
    // Here x is -pi/2, stored as 3pi/2. Only the sum of y and z can be recovered, so z is set to 0
    // and y takes it all.
    euler.x = 4.712389f;
    euler.y = MakePositive(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    euler.z = 0.0f;
    return false;
}
