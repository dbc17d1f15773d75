// Box, sphere, plane, ray and triangle tests.
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Utilities/AABBUtility.h"

// Answers overlap and hit queries on boxes held as centre and extent, planes held as normal and
// distance, and rays. The functions share no state, so calls can come in any order. Tests with
// several conditions return false at the first one that fails, and the shorter ray overloads run
// the full test and drop the extra output.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // The comparison is negated so that a NaN on either side counts as no overlap.
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(a.m_Extent[i] + b.m_Extent[i] >= std::fabs(a.m_Center[i] - b.m_Center[i])))
            return false;
    }
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius)
{
    // Strict, so a sphere that only touches the box misses, as does one of radius 0.
    return SqrDistancePointAABB(center, box) < radius * radius;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* enter, float* exit)
{
    float tMin = -kInfinity;
    float tMax = kInfinity;
    for (int i = 0; i < 3; ++i)
    {
        // With origin 0, direction 1, centre 5 and extent 1, t1 is 6 and t2 is 4; a negative
        // direction swaps their order, hence the min and max below.
        const float offset = box.m_Center[i] - ray.m_Origin[i];
        const float t1 = (offset + box.m_Extent[i]) / ray.m_Direction[i];
        const float t2 = (offset - box.m_Extent[i]) / ray.m_Direction[i];
        tMin = std::max(tMin, std::min(t1, t2));
        tMax = std::min(tMax, std::max(t1, t2));
        // The slab ranges no longer overlap, or the box lies wholly behind the origin.
        if (tMax < tMin || tMax < 0.0f)
            return false;
    }
    *enter = tMin;
    *exit = tMax;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* enter)
{
    float exit;
    return IntersectRayAABB(ray, box, enter, &exit);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* distance)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-6f)
        return false;
    const float inverse = 1.0f / det;
    const Vector3f s = ray.m_Origin - a;
    const float u = inverse * Dot(s, p);
    // u weighs b and v weighs c; points on the triangle's edges still hit.
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = inverse * Dot(ray.m_Direction, q);
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = inverse * Dot(e2, q);
    if (!(t >= 0.0f))
        return false;
    *distance = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float distance;
    return IntersectRayTriangle(ray, a, b, c, &distance);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* distance)
{
    const float denominator = Dot(plane.m_Normal, ray.m_Direction);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    *distance = (-Dot(plane.m_Normal, ray.m_Origin) - plane.m_Distance) / denominator;
    return *distance > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* result)
{
    const Vector3f direction = b - a;
    const float denominator = Dot(plane.m_Normal, direction);
    // The direction is not normalised, so a very short segment also counts as parallel.
    if (std::fabs(denominator) < 1e-6f)
        return false;
    const float t = (-Dot(plane.m_Normal, a) - plane.m_Distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    *result = a + direction * t;
    return true;
}

float DistanceOutsidePlanes(const Vector3f& p, const Plane* planes, int count)
{
    bool outside = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(p);
        // Any negative distance is below the initial 0, so the flag lets the first one in.
        // Distances 2, -3 and -0.5 return 0.5.
        if (distance < 0.0f && (!outside || distance > closest))
        {
            closest = distance;
            outside = true;
        }
    }
    return outside ? -closest : 0.0f;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c) { return Magnitude(Cross(b - a, c - a)) * 0.5f; }
