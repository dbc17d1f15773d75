// Small box helpers: closest point and squared distance to an AABB, and the
// eight corners of a box in either form.
#pragma once

#include "Runtime/Core/Math/AABB.h"

// closest: the point clamped to the box; sqrDistance: the squared distance cut off (0 inside).
void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance);
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// Corners with x varying fastest, then y, then z.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// Corners around the bottom face (min z), then around the top face (max z).
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);
