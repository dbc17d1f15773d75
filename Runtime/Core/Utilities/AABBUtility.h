// Small box helpers: closest point and squared distance to an AABB, and the
// eight corners of a box in either form.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

// closest: the point clamped to the box; sqrDistance: the squared distance cut off (0 inside).
void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance);
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// Corners with x varying fastest, then y, then z.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// Corners around the bottom face (min z), then around the top face (max z).
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);

// The box moved by an affine matrix: centre by the matrix, extents by the absolute 3x3 block.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The bounding box of the eight corners moved by the matrix, each through the full point transform.
AABB TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix);
