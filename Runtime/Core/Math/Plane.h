// Plane: a normal and a distance, packed as four floats (the record scripts pass
// for plane arrays). The signed distance of p is Dot(normal, p) + distance;
// planes are used as given and never normalised behind the caller's back.
#pragma once

#include "Runtime/Core/Math/Vector3.h"

struct Plane
{
    Vector3f m_Normal;
    float m_Distance;

    Plane()
        : m_Distance(0.0f)
    {
    }
    Plane(float nx, float ny, float nz, float d)
        : m_Normal(nx, ny, nz)
        , m_Distance(d)
    {
    }
    Plane(const Vector3f& normal, float d)
        : m_Normal(normal)
        , m_Distance(d)
    {
    }

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(m_Normal, p) + m_Distance; }
};
