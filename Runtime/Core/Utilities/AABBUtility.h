// Small box helpers: closest point and squared distance to an AABB, the eight
// corners of a box in either form, and boxes carried through transforms.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

// closest: the point clamped to the box; sqrDistance: the squared distance cut off (0 inside).
void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance);
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// Corners with x varying fastest, then y, then z.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// Corners around the bottom face (min z), then around the top face (max z).
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);

// The box moved by an affine matrix: centre by the matrix, extent i = sum over j of |M(i, j) e_j|.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The box turned by a unit rotation, then moved by the position (no matrix built).
AABB TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The box brought into the frame of a position and rotation: the centre by the
// conjugate rotation after subtracting the position, extents by its absolute transpose.
AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The bounding box of the eight corners moved by the matrix, each through the full point transform.
AABB TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix);
