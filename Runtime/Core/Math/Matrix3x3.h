// Matrix3x3f: column-major 3x3 (element (r, c) at r + 3c) for rotations and
// normal matrices, with the rotation builders and the Euler conversion.
#pragma once

#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() { SetIdentity(); }
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Rows 0, 1 and 2 become a, b and c.
    Matrix3x3f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix3x3f& SetScale(const Vector3f& scale);
    // Rotation by angle (radians) about a unit axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Rotation turning unit vector from into unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // this = this * m.
    Matrix3x3f& operator*=(const Matrix3x3f& m);
    Matrix3x3f& Transpose();
    // Inverse through the general 4x4 inverse; on failure all zeros and false.
    bool Invert();
    // Invert, then transpose (the normal matrix); returns the inversion's result.
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z, m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f GetColumn(int c) const { return Vector3f(m_Data[c * 3], m_Data[c * 3 + 1], m_Data[c * 3 + 2]); }
    void SetColumn(int c, const Vector3f& v)
    {
        m_Data[c * 3] = v.x;
        m_Data[c * 3 + 1] = v.y;
        m_Data[c * 3 + 2] = v.z;
    }
};

// Copies the upper-left 3x3 block of m4.
void Matrix3x3FromMatrix4x4(const Matrix4x4f& m4, Matrix3x3f& out);

// Half turn, identity or general rotation taking f onto t (both unit length).
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
// Rotation whose columns are x, y and the normalised view; false in the degenerate cases.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
// Euler angles (z, then x, then y) wrapped into 0..2pi; false in gimbal lock.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
