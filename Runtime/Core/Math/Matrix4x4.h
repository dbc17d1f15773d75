// Matrix4x4f: column-major 4x4 (element (r, c) at r + 4c, translation in 12-14,
// column vectors) with builders, products, inverses and projections.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/Quaternion.h"

class Matrix3x3f;

// Scale classification returned by ComputeTransformType.
enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() { SetIdentity(); }
    explicit Matrix4x4f(const float data[16]) { SetFromArray(data); }
    explicit Matrix4x4f(const Matrix3x3f& m) { SetFromMatrix3x3(m); }

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // Copies 16 floats that are already column-major.
    Matrix4x4f& SetFromArray(const float data[16]);
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetTranslate(const Vector3f& v);
    Matrix4x4f& SetScale(const Vector3f& v);
    // this = this * diag(v, 1).
    Matrix4x4f& Scale(const Vector3f& v);
    // this = this * T(v).
    Matrix4x4f& Translate(const Vector3f& v);
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    // Inverse of SetTR(pos, q) without a general inverse.
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rows 0-2 of the 3x3 block are x, y, z (the transpose of a basis).
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);

    // Projections from eye space (looking down -z) to clip space with depth -1..1.
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    // Note the order: top before bottom.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);

    // this = this * m.
    Matrix4x4f& operator*=(const Matrix4x4f& m);
    Matrix4x4f& Transpose();
    // True when every element differs from the identity's by strictly less than epsilon.
    bool IsIdentity(float epsilon) const;
    // Determinant of the whole matrix, computed in double precision.
    double GetDeterminant() const;

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& v)
    {
        m_Data[12] = v.x;
        m_Data[13] = v.y;
        m_Data[14] = v.z;
    }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }

    // M * (p, 1), x, y, z kept (no division by w): column 3 + column 0 x + column 1 y + column 2 z.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(((m_Data[12] + m_Data[0] * p.x) + m_Data[4] * p.y) + m_Data[8] * p.z,
                        ((m_Data[13] + m_Data[1] * p.x) + m_Data[5] * p.y) + m_Data[9] * p.z,
                        ((m_Data[14] + m_Data[2] * p.x) + m_Data[6] * p.y) + m_Data[10] * p.z);
    }
    // 3x3 block times v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f((m_Data[0] * v.x + m_Data[4] * v.y) + m_Data[8] * v.z,
                        (m_Data[1] * v.x + m_Data[5] * v.y) + m_Data[9] * v.z,
                        (m_Data[2] * v.x + m_Data[6] * v.y) + m_Data[10] * v.z);
    }
};

// out = a * b for affine matrices (top three rows used); out's bottom row is 0, 0, 0, 1.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// True when all 16 element differences are strictly below epsilon in absolute value.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);
// General inverse by Gauss-Jordan with partial pivoting; in and out may be the same.
// Fails only on an exact zero pivot: out all zeros, false.
bool InvertMatrix4x4_Full(const float* in, float* out);
inline bool InvertMatrix4x4_Full(const Matrix4x4f& in, Matrix4x4f& out) { return InvertMatrix4x4_Full(in.m_Data, out.m_Data); }
// Inverse of a matrix whose bottom row is 0, 0, 0, 1; in and out must differ.
bool InvertAffineMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out);
// Classifies the scale of the 3x3 block; uniformScale is 1 unless the scale is uniform.
TransformType ComputeTransformType(const Matrix4x4f& m, float& uniformScale, float epsilon);

// Array transforms over tightly packed Vector3f; the strided forms take byte strides.
void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPointArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformDirectionArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count);
void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count);
