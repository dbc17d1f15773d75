// Box helpers on centre/extents and min/max boxes.
#include "Runtime/Core/Utilities/AABBUtility.h"

#include <cmath>
#include "Runtime/Core/Math/Matrix3x3.h"

// Works on the offset from the box centre, one axis at a time. With extent 1 and an offset of 3 on
// an axis, the cut is 2, the clamped offset is 1 and 4 is added to the squared distance.
void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance)
{
    const Vector3f diff = point - box.m_Center;
    Vector3f clamped = diff;
    sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float extent = box.m_Extent[i];
        float cut = 0.0f;
        if (diff[i] < -extent)
        {
            cut = diff[i] + extent;
            clamped[i] = -extent;
        }
        else if (diff[i] > extent)
        {
            cut = diff[i] - extent;
            clamped[i] = extent;
        }
        // The cut stays 0 on an axis where the point lies within the extent, so a point inside
        // adds nothing and comes back as its own closest point, up to rounding.
        sqrDistance += cut * cut;
    }
    closest = box.m_Center + clamped;
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    Vector3f closest;
    float sqrDistance;
    ClosestPointOnAABB(point, box, closest, sqrDistance);
    return sqrDistance;
}

void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i pick the upper side on x, y and z: i = 5 (binary 101) gives +x, -y,
        // +z.
        corners[i] = Vector3f((i & 1) ? c.x + e.x : c.x - e.x, (i & 2) ? c.y + e.y : c.y - e.y, (i & 4) ? c.z + e.z : c.z - e.z);
    }
}

void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8])
{
    const Vector3f& mn = box.m_Min;
    const Vector3f& mx = box.m_Max;
    // This order is not that of GetAABBCorners: index 2 is (max, max, min) here but (min, max,
    // min) there, so code that indexes corners cannot swap one function for the other.
    corners[0] = Vector3f(mn.x, mn.y, mn.z);
    corners[1] = Vector3f(mx.x, mn.y, mn.z);
    corners[2] = Vector3f(mx.x, mx.y, mn.z);
    corners[3] = Vector3f(mn.x, mx.y, mn.z);
    corners[4] = Vector3f(mn.x, mn.y, mx.z);
    corners[5] = Vector3f(mx.x, mn.y, mx.z);
    corners[6] = Vector3f(mx.x, mx.y, mx.z);
    corners[7] = Vector3f(mn.x, mx.y, mx.z);
}

AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    const Vector3f& e = box.m_Extent;
    Vector3f extent;
    // Absolute values keep terms of opposite sign from cancelling, so the result reaches the
    // farthest corner: extents of 1 turned 45 degrees about z become about 1.414 on x and y. The
    // translation column is left out, as it moves only the centre.
    for (int row = 0; row < 3; ++row)
        extent[row] =
            std::fabs(matrix.Get(row, 0) * e.x) + std::fabs(matrix.Get(row, 1) * e.y) + std::fabs(matrix.Get(row, 2) * e.z);
    return AABB(matrix.MultiplyPoint3(box.m_Center), extent);
}

namespace
{
// extent i = sum over j of |R(i, j) e_j|.
Vector3f RotatedExtent(const Matrix3x3f& r, const Vector3f& e)
{
    Vector3f extent;
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(r.Get(i, 0) * e.x) + std::fabs(r.Get(i, 1) * e.y) + std::fabs(r.Get(i, 2) * e.z);
    return extent;
}
}

AABB TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    return AABB(r.MultiplyVector3(box.m_Center) + position, RotatedExtent(r, box.m_Extent));
}

AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    // The conjugate's matrix is the transposed rotation.
    Matrix3x3f r;
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    // Subtracts the position before turning, the reverse of the order in TransformAABB. A round
    // trip restores the centre but not the extents, which can grow at both steps: at 45 degrees, 1
    // becomes 1.414 and then 2.
    return AABB(r.MultiplyVector3(box.m_Center - position), RotatedExtent(r, box.m_Extent));
}

// For an affine matrix this agrees with TransformAABB up to rounding, at the cost of eight point
// transforms instead of one.
AABB TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    return bounds.ToAABB();
}
