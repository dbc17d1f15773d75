// Overlap, culling and ray tests on boxes, spheres, planes and triangles: pure
// single-precision arithmetic, no allocation and no failure reporting. Culling
// runs these per renderer per camera, so they stay small and inline-sized.
#pragma once

#include <cmath>
#include <cstdint>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector3.h"

// Overlap with positive volume: |c1 - c2| < e1 + e2 on every axis. Boxes that
// only share a face do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Overlap or contact: e1 + e2 >= |c1 - c2| on every axis.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// The squared distance from the centre to the box is below radius squared.
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius);

// Slab test. On a hit, enter is the entry distance (negative when the origin is
// inside the box) and exit the exit distance, in units of the direction's length.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* enter, float* exit);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* enter);
// Both faces hit; a ray parallel to the triangle (|det| < 1e-6) misses, even in
// its plane. distance is written on a hit only.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* distance);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Misses when parallel (|n.dir| < 1e-6); otherwise distance is written and the
// answer is distance > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* distance);
// The crossing of the segment a-b with the plane, written only on a hit.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* result);

// False when the box lies wholly behind one of the planes whose bit is set in the
// mask (bit i selects planes[i], planes tested in increasing order). A box that
// just touches a plane (n.c + d + |n|.e == 0) is kept. Inline: culling runs it
// per renderer per camera.
inline bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < 32 && (mask >> i) != 0; ++i)
    {
        if ((mask & (1u << i)) == 0)
            continue;
        const Plane& plane = planes[i];
        const Vector3f& n = plane.m_Normal;
        const float s = Dot(n, c) + plane.m_Distance;
        const float r = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (s + r < 0.0f)
            return false;
    }
    return true;
}

// The planes-against-box test scripts reach: count 6 tests all six planes, any
// other count planes 0..count-1, never planes from index 32 on; count <= 0 gives true.
inline bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    uint32_t mask;
    if (count == 6)
        mask = 63;
    else if (count <= 0)
        mask = 0;
    else if (count >= 32)
        mask = 0xFFFFFFFFu;
    else
        mask = (1u << count) - 1u;
    return IntersectAABBPlaneMask(box, planes, mask);
}

// The same for planes 0..count-1 (a frustum passes 6).
inline bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count) { return TestPlanesAABB(planes, count, box); }

// How far p lies outside the planes: 0 when count <= 0 or no signed distance is
// negative, else the magnitude of the negative signed distance closest to zero.
float DistanceOutsidePlanes(const Vector3f& p, const Plane* planes, int count);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
