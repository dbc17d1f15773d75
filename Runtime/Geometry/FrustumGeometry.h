// Geometry of shadow and light set-up: frustum corners and slices, the bounding
// sphere of a slice, convex polygon clipping, the part of a frustum inside a box
// swept along a light direction, projected bounds of a clipped light volume and
// the corners of a light pyramid. Scratch storage stays on the stack.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector3.h"

// Frustum corners are in the order of the clip-space corners (x, y, z):
// 0 (-1,-1,-1), 1 (1,-1,-1), 2 (1,1,-1), 3 (-1,1,-1), then 4-7 the same on the far
// plane (z = 1): corner i + 4 lies behind corner i.
constexpr int kFrustumCornerCount = 8;

// Each clip-space corner through the clip-to-world matrix, divided by its w; a
// corner with |w| <= 1e-7 becomes (0, 0, 0).
void FrustumCornersFromMatrix(const Matrix4x4f& clipToWorld, Vector3f corners[kFrustumCornerCount]);
// The slice between two fractions of the near-to-far edges (0 and 1 give the input).
void SplitFrustumCorners(const Vector3f corners[kFrustumCornerCount], float nearFraction, float farFraction,
                         Vector3f slice[kFrustumCornerCount]);
// A sphere holding corners 0, 3, 5 and 7: the one on the far diagonal 5-7 or the
// near diagonal 0-3 when it holds the other two, else the sphere through all four.
void FrustumSliceBoundingSphere(const Vector3f corners[kFrustumCornerCount], Vector3f& center, float& radius);
// The sphere through four points (Cramer's rule); coplanar points give non-finite values.
void SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius);

// Clips a polygon to the side where Dot(n, p) + d >= 0, edge by edge from
// (v[0], v[1]) to (v[count-1], v[0]), so a polygon wholly kept comes back starting
// at its second vertex. out needs room for 2 * count points; the crossing points
// are also appended to crossings (room for count more; may be null). Fewer than
// 3 vertices give nothing. True when any point was output.
bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, Vector3f* out, int* outCount,
                        Vector3f* crossings, int* crossingCount);

// Clips the six faces of the frustum to the box, keeping each plane's crossing
// points as one more polygon, then appends every surviving point and, when the
// point swept along -direction leaves the box, the point where it does.
void ClipFrustumToBoxAndSweep(const Vector3f corners[kFrustumCornerCount], const Vector3f& direction, const MinMaxAABB& box,
                              std::vector<Vector3f>& out);

// Clips each polygon (vertexCounts[i] points back to back in vertices) to the
// plane, grows bounds by every clipped point projected through the matrix (with
// the perspective divide; |w| <= 1e-7 gives (0, 0, 0)), then clamps x and y of
// bounds to [-1, 1]. Any number of clipped points is handled, 128 at a time.
void ProjectedBoundsOfClippedPolygons(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount, const Plane& plane,
                                      const Matrix4x4f& matrix, MinMaxAABB& bounds);

// The apex (the matrix's translation) and the four base corners at distance along
// the matrix's z axis, half-size distance / ratio along its x and y axes.
void PyramidCornersFromMatrix(float distance, float ratio, const Matrix4x4f& matrix, Vector3f corners[5]);
