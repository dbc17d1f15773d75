// Matrix4x4f builders, inverses, classification, projections and array transforms.
#include "Runtime/Core/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/MatrixKernels.h"

// Builds 4x4 transforms and projections in column-major order, with the translation in elements 12
// to 14, and multiplies, inverts, compares and classifies them. Builders overwrite the matrix,
// while Scale and Translate extend the one already there. There are two inverses: a general one
// with pivoting, and a cheaper one for affine matrices that works from cofactors. Both write zeros
// and return false when they find the matrix singular. The array functions apply one matrix to
// many vectors, either packed or at byte strides.
static const float kIdentity4x4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    std::memcpy(m_Data, kIdentity4x4, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& v : m_Data)
        v = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromArray(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
    }
    m_Data[12] = 0.0f;
    m_Data[13] = 0.0f;
    m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v)
{
    SetIdentity();
    SetPosition(v);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& v)
{
    SetZero();
    m_Data[0] = v.x;
    m_Data[5] = v.y;
    m_Data[10] = v.z;
    m_Data[15] = 1.0f;
    return *this;
}

// Scales the first three columns, which equals this * scale: points are scaled before the existing
// transform acts. Row 3 is included, so the result also holds for projections.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    for (int i = 0; i < 4; ++i)
    {
        m_Data[i] *= v.x;
        m_Data[4 + i] *= v.y;
        m_Data[8 + i] *= v.z;
    }
    return *this;
}

// Equals this * translation: v is carried through the existing axes before it is added to column
// 3. With an x axis scaled by 2, moving by (1, 0, 0) shifts the position by 2.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[r] * v.x + m_Data[4 + r] * v.y + m_Data[8 + r] * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix4x4(q, *this);
    SetPosition(pos);
    return *this;
}

// Scaling the columns of the rotation gives translation * rotation * scale, so a point is scaled
// first, then rotated, then moved.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix4x4(q, *this);
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    SetPosition(pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    // The conjugate is the inverse rotation only for a unit quaternion; q is not normalised here.
    QuaternionToMatrix4x4(Quaternionf(-q.x, -q.y, -q.z, q.w), *this);
    // Undoing the move comes before undoing the rotation, so the new translation is the negated
    // position turned by the inverse rotation already in the matrix.
    m_Data[12] = -(pos.x * m_Data[0] + pos.y * m_Data[4] + pos.z * m_Data[8]);
    m_Data[13] = -(pos.x * m_Data[1] + pos.y * m_Data[5] + pos.z * m_Data[9]);
    m_Data[14] = -(pos.x * m_Data[2] + pos.y * m_Data[6] + pos.z * m_Data[10]);
    return *this;
}

// The axes become columns just as they are given; neither their length nor their angles are
// checked.
Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &pos};
    for (int c = 0; c < 4; ++c)
    {
        Get(0, c) = columns[c]->x;
        Get(1, c) = columns[c]->y;
        Get(2, c) = columns[c]->z;
        Get(3, c) = 0.0f;
    }
    m_Data[15] = 1.0f;
    return *this;
}

// Placing the axes in rows transposes the basis, which inverts it only when the axes are
// orthonormal. The identity set beforehand supplies the last row and column.
Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* rows[3] = {&x, &y, &z};
    SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = rows[r]->x;
        Get(r, 1) = rows[r]->y;
        Get(r, 2) = rows[r]->z;
    }
    return *this;
}

// Maps the box to -1..1 on each axis, with the view looking down -z: z = -zNear gives -1 and z =
// -zFar gives 1. For left 0 and right 800, x scales by 0.0025 and shifts by -1. Equal bounds on an
// axis divide by zero.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f / (right - left);
    m_Data[12] = -(right + left) / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[13] = -(top + bottom) / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[14] = -(zFar + zNear) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // fovY is the full vertical angle in degrees: 90 gives a half angle of pi/4 and a cotangent of
    // 1.
    const float halfAngle = ((fovY * 0.5f) / 360.0f) * 2.0f * kPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // The aspect ratio must be applied after the call above, which resets the matrix and puts the
    // plain cotangent here.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[14] = 2.0f * zNear * zFar / (zNear - zFar);
    // This makes w = -z, so the later division by w shrinks distant points. After that division, z
    // = -zNear lands on -1 and z = -zFar on 1.
    m_Data[11] = -1.0f;
    m_Data[15] = 0.0f;
    return *this;
}

// Takes top before bottom, whereas SetOrtho takes bottom before top; exchanging them flips the
// signs of elements 5 and 9.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f * zNear / (right - left);
    // The off-centre shift sits in the z column, not the translation, because it has to grow with
    // depth to survive the division by w. It is 0 for a frustum with left = -right.
    m_Data[8] = (right + left) / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    m_Data[9] = (top + bottom) / (top - bottom);
    m_Data[10] = -(zFar + zNear) / (zFar - zNear);
    m_Data[14] = -2.0f * zFar * zNear / (zFar - zNear);
    m_Data[11] = -1.0f;
    m_Data[15] = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& m)
{
    MultiplyMatrices4x4(*this, m, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting c past the diagonal visits each pair once; a full loop would swap each pair back
    // again.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int i = 0; i < 16; ++i)
    {
        // The negated comparison makes a NaN element count as different. The limit is strict, so
        // an epsilon of 0 rejects even an exact identity.
        if (!(std::fabs(m_Data[i] - kIdentity4x4[i]) < epsilon))
            return false;
    }
    return true;
}

double Matrix4x4f::GetDeterminant() const
{
    // Elements are widened to double before multiplying, so the products and differences below
    // lose less to cancellation. The last row is used too, so projections are handled.
    const double m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2), m03 = Get(0, 3);
    const double m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2), m13 = Get(1, 3);
    const double m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2), m23 = Get(2, 3);
    const double m30 = Get(3, 0), m31 = Get(3, 1), m32 = Get(3, 2), m33 = Get(3, 3);

    // Expansion along the first row with 2x2 minors of the bottom two rows.
    const double s0 = m22 * m33 - m23 * m32;
    const double s1 = m21 * m33 - m23 * m31;
    const double s2 = m21 * m32 - m22 * m31;
    const double s3 = m20 * m33 - m23 * m30;
    const double s4 = m20 * m32 - m22 * m30;
    const double s5 = m20 * m31 - m21 * m30;

    return m00 * (m11 * s0 - m12 * s1 + m13 * s2) - m01 * (m10 * s0 - m12 * s3 + m13 * s4) +
           m02 * (m10 * s1 - m11 * s3 + m13 * s5) - m03 * (m10 * s2 - m11 * s4 + m12 * s5);
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // The product is built apart, so out may be a or b. The last rows of both inputs are never
    // read: they are taken as 0, 0, 0, 1.
    float result[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float v = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            // With b's element (3, 3) taken as 1, a's translation enters in the last column alone.
            if (c == 3)
                v += a.Get(r, 3);
            result[r + 4 * c] = v;
        }
        result[3 + 4 * c] = c == 3 ? 1.0f : 0.0f;
    }
    std::memcpy(out.m_Data, result, sizeof(result));
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The tolerance is absolute and applies per element, so large translations need as close a
    // match as the rotation part. NaN compares as different.
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    }
    return true;
}

// Gauss-Jordan on four rows of [matrix row | identity row], single precision.
// The order of every operation is fixed: callers compare results bit for bit.
bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // The work happens on a copy, so in and out may be the same array. Rows are reached through
    // pointers, so a pivot exchange swaps two pointers instead of eight floats.
    float wtmp[4][8];
    float* r0 = wtmp[0];
    float* r1 = wtmp[1];
    float* r2 = wtmp[2];
    float* r3 = wtmp[3];

    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            wtmp[i][j] = in[i + 4 * j];
            wtmp[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }

    auto fail = [out]() {
        for (int i = 0; i < 16; ++i)
            out[i] = 0.0f;
        return false;
    };

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    // Going from the bottom up carries the largest column entry to r0, which keeps the factors at
    // or below 1 in size. Entries 0, 2, -5, 1 end up as -5, 0, 2, 1.
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    // The largest entry being 0 means the whole column is, so the matrix is singular. The test is
    // exact: nearly singular input goes on and gives very large results.
    if (r0[0] == 0.0f)
        return fail();

    float m1 = r1[0] / r0[0];
    float m2 = r2[0] / r0[0];
    float m3 = r3[0] / r0[0];
    // Column 0 of the lower rows is not set to zero because nothing reads it again.
    for (int j = 1; j < 4; ++j)
    {
        const float s = r0[j];
        r1[j] -= m1 * s;
        r2[j] -= m2 * s;
        r3[j] -= m3 * s;
    }
    for (int j = 4; j < 8; ++j)
    {
        const float s = r0[j];
        // Nothing has been subtracted from r0 yet, so its right half still holds a single 1 and
        // three of these four passes are skipped.
        if (s != 0.0f)
        {
            r1[j] -= m1 * s;
            r2[j] -= m2 * s;
            r3[j] -= m3 * s;
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();

    m2 = r2[1] / r1[1];
    m3 = r3[1] / r1[1];
    for (int j = 2; j < 4; ++j)
    {
        r2[j] -= m2 * r1[j];
        r3[j] -= m3 * r1[j];
    }
    for (int j = 4; j < 8; ++j)
    {
        const float s = r1[j];
        if (s != 0.0f)
        {
            r2[j] -= m2 * s;
            r3[j] -= m3 * s;
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();

    m3 = r3[2] / r2[2];
    // One loop covers the last matrix column and the whole right half, with no zero test this
    // time.
    for (int j = 3; j < 8; ++j)
        r3[j] -= m3 * r2[j];

    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    float s = 1.0f / r3[3];
    for (int j = 4; j < 8; ++j)
        r3[j] *= s;

    // The rows are solved from the bottom up, since each needs the finished rows below it. Only
    // the right half is updated; the matrix half just supplies factors.
    m2 = r2[3];
    s = 1.0f / r2[2];
    for (int j = 4; j < 8; ++j)
        r2[j] = s * (r2[j] - r3[j] * m2);
    m1 = r1[3];
    for (int j = 4; j < 8; ++j)
        r1[j] -= r3[j] * m1;
    float m0 = r0[3];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r3[j] * m0;

    // r1 had r3's share removed above; now r2 is finished, so its share can go and the pivot can
    // be divided out.
    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int j = 4; j < 8; ++j)
        r1[j] = s * (r1[j] - r2[j] * m1);
    m0 = r0[2];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r2[j] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int j = 4; j < 8; ++j)
        r0[j] = s * (r0[j] - r1[j] * m0);

    // The pointers give the rows in pivot order, which is the row order of the inverse. Reading
    // wtmp directly would return them shuffled after any exchange.
    const float* rows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i + 4 * j] = rows[i][4 + j];
    return true;
}

bool InvertAffineMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out)
{
    // The last row of in is never read and is taken as 0, 0, 0, 1, so a projection must go through
    // the general inverse.
    const float a00 = in.Get(0, 0), a01 = in.Get(0, 1), a02 = in.Get(0, 2);
    const float a10 = in.Get(1, 0), a11 = in.Get(1, 1), a12 = in.Get(1, 2);
    const float a20 = in.Get(2, 0), a21 = in.Get(2, 1), a22 = in.Get(2, 2);

    // Positive and negative triple products summed apart limit cancellation.
    float pos = 0.0f;
    float neg = 0.0f;
    auto accumulate = [&pos, &neg](float t) {
        if (t >= 0.0f)
            pos += t;
        else
            neg += t;
    };
    accumulate(a00 * a11 * a22);
    accumulate(a10 * a21 * a02);
    accumulate(a20 * a01 * a12);
    accumulate(-a20 * a11 * a02);
    accumulate(-a10 * a01 * a22);
    accumulate(-a00 * a21 * a12);
    const float det = pos + neg;

    // The square drops the sign, so mirrored matrices pass. The limit is a determinant of about
    // 3.2e-13: a uniform scale of 0.0001 (1e-12) still inverts, while 0.00005 (1.25e-13) fails.
    if (double(det * det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float invDet = 1.0f / det;
    // Each element is a cofactor taken from the transposed position, times 1 / det. The inputs
    // were copied to locals first, so writing to out cannot disturb them.
    out.Get(0, 0) = (a11 * a22 - a21 * a12) * invDet;
    out.Get(0, 1) = -(a01 * a22 - a21 * a02) * invDet;
    out.Get(0, 2) = (a01 * a12 - a11 * a02) * invDet;
    out.Get(1, 0) = -(a10 * a22 - a20 * a12) * invDet;
    out.Get(1, 1) = (a00 * a22 - a20 * a02) * invDet;
    out.Get(1, 2) = -(a00 * a12 - a10 * a02) * invDet;
    out.Get(2, 0) = (a10 * a21 - a20 * a11) * invDet;
    out.Get(2, 1) = -(a00 * a21 - a20 * a01) * invDet;
    out.Get(2, 2) = (a00 * a11 - a10 * a01) * invDet;

    // Translation is read before column 3 is written, so in and out may be the same matrix. The
    // loop needs the inverted 3x3 block already in out, as the new translation is that block times
    // the old one, negated.
    const float t0 = in.Get(0, 3), t1 = in.Get(1, 3), t2 = in.Get(2, 3);
    for (int r = 0; r < 3; ++r)
        out.Get(r, 3) = -(out.Get(r, 0) * t0 + out.Get(r, 1) * t1 + out.Get(r, 2) * t2);
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

TransformType ComputeTransformType(const Matrix4x4f& m, float& uniformScale, float epsilon)
{
    // Only the axis lengths count. A mirrored axis has length 1 and passes as unscaled, and skewed
    // axes are not noticed.
    const float l0 = Magnitude(m.GetAxisX());
    const float l1 = Magnitude(m.GetAxisY());
    const float l2 = Magnitude(m.GetAxisZ());
    const float minLength = std::min(l0, std::min(l1, l2));
    const float maxLength = std::max(l0, std::max(l1, l2));
    const double eps = epsilon;

    uniformScale = 1.0f;
    if (double(minLength) >= 1.0 - eps && double(maxLength) <= 1.0 + eps)
        return kNoScaleTransform;
    // Comparing the ratio keeps the tolerance relative to the size: (2, 2, 2) is uniform with
    // scale 2, (1, 1, 2) is not. The zero test guards the division, so a collapsed axis counts as
    // non-uniform and leaves uniformScale at 1.
    if (minLength != 0.0f && double(maxLength) / double(minLength) < 1.0 + eps)
    {
        uniformScale = minLength;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    // Each result depends on its own input alone, so in and out may be the same array, but not
    // arrays that overlap with an offset.
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyVector3(in[i]);
}

void TransformPointArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyPoint3(in[i]);
}

// Applies transform to count vectors read and written at byte strides (unaligned).
template<class Transform>
static void TransformArrayStrided(const void* in, int inStride, void* out, int outStride, int count, Transform transform)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        // Copying through a local avoids misaligned access and lets both pointers name the same
        // vector. Bytes between the vectors are left untouched, so positions inside a larger
        // vertex can be transformed in place.
        std::memcpy(&v, src, sizeof(v));
        v = transform(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}

void TransformDirectionArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count)
{
    TransformArrayStrided(in, inStride, out, outStride, count, [&m](const Vector3f& v) { return m.MultiplyVector3(v); });
}

void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count)
{
    // The matrix is captured by reference, which is enough because the loop finishes before this
    // call returns.
    TransformArrayStrided(in, inStride, out, outStride, count, [&m](const Vector3f& v) { return m.MultiplyPoint3(v); });
}
