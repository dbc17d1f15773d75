// Box, sphere, plane, ray and triangle tests.
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include "Runtime/Core/Utilities/AABBUtility.h"

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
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
    return SqrDistancePointAABB(center, box) < radius * radius;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* enter, float* exit)
{
    float tMin = -kInfinity;
    float tMax = kInfinity;
    for (int i = 0; i < 3; ++i)
    {
        const float offset = box.m_Center[i] - ray.m_Origin[i];
        const float t1 = (offset + box.m_Extent[i]) / ray.m_Direction[i];
        const float t2 = (offset - box.m_Extent[i]) / ray.m_Direction[i];
        tMin = std::max(tMin, std::min(t1, t2));
        tMax = std::min(tMax, std::max(t1, t2));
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
    if (std::fabs(denominator) < 1e-6f)
        return false;
    const float t = (-Dot(plane.m_Normal, a) - plane.m_Distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    *result = a + direction * t;
    return true;
}

bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (uint32_t bits = mask; bits != 0; bits &= bits - 1)
    {
        const Plane& plane = planes[std::countr_zero(bits)];
        const Vector3f& n = plane.m_Normal;
        const float s = Dot(n, c) + plane.m_Distance;
        const float r = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (s + r < 0.0f)
            return false;
    }
    return true;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    return TestPlanesAABB(planes, count, box);
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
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

float DistanceOutsidePlanes(const Vector3f& p, const Plane* planes, int count)
{
    bool outside = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(p);
        if (distance < 0.0f && (!outside || distance > closest))
        {
            closest = distance;
            outside = true;
        }
    }
    return outside ? -closest : 0.0f;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}
