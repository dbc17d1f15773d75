// Axis-aligned boxes: AABB as centre and extents (the form serialized data and
// renderers carry) and MinMaxAABB as minimum and maximum corners.
#pragma once

#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Vector3.h"

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    // Centre and extents both zero.
    static const AABB zero;

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent)
        : m_Center(center)
        , m_Extent(extent)
    {
    }

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // c - e <= p <= c + e on every axis: a point on a face is inside.
    bool IsInside(const Vector3f& p) const
    {
        const Vector3f min = GetMin();
        const Vector3f max = GetMax();
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
    }

    // Grows the box to contain p, through its min and max corners.
    void Encapsulate(const Vector3f& p)
    {
        const Vector3f min = GetMin();
        const Vector3f max = GetMax();
        const Vector3f lo(p.x < min.x ? p.x : min.x, p.y < min.y ? p.y : min.y, p.z < min.z ? p.z : min.z);
        const Vector3f hi(p.x > max.x ? p.x : max.x, p.y > max.y ? p.y : max.y, p.z > max.z ? p.z : max.z);
        m_Center = (lo + hi) * 0.5f;
        m_Extent = (hi - lo) * 0.5f;
    }
};

inline const AABB AABB::zero = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// The empty box has min +infinity and max -infinity on every axis.
struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB()
        : m_Min(kInfinity, kInfinity, kInfinity)
        , m_Max(-kInfinity, -kInfinity, -kInfinity)
    {
    }
    MinMaxAABB(const Vector3f& min, const Vector3f& max)
        : m_Min(min)
        , m_Max(max)
    {
    }

    // Valid unless the min is all +infinity or the max all -infinity.
    bool IsValid() const
    {
        return m_Min != Vector3f(kInfinity, kInfinity, kInfinity) && m_Max != Vector3f(-kInfinity, -kInfinity, -kInfinity);
    }

    void Encapsulate(const Vector3f& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            m_Min[i] = p[i] < m_Min[i] ? p[i] : m_Min[i];
            m_Max[i] = p[i] > m_Max[i] ? p[i] : m_Max[i];
        }
    }

    AABB ToAABB() const { return AABB((m_Min + m_Max) * 0.5f, (m_Max - m_Min) * 0.5f); }
};

// The union: a valid a is copied, then a valid b widens the result by both of its
// corners (so a b with min above max still counts as its two points). Two empty
// boxes give the empty box.
inline MinMaxAABB Union(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (a.IsValid())
        result = a;
    if (b.IsValid())
    {
        result.Encapsulate(b.m_Min);
        result.Encapsulate(b.m_Max);
    }
    return result;
}
