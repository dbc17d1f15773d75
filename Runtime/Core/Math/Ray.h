// Ray: an origin and a direction, the record scripts pass for ray queries.
#pragma once

#include "Runtime/Core/Math/Vector3.h"

struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;
};
