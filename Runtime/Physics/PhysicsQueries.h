// Ray casts, capsule casts and sphere and capsule overlaps against the main
// scene, as of the last step. The layer mask picks the layers seen. The
// all-hits queries fill buffers the module keeps and reuses: copy the results
// before the next query of the same kind. Without a kit every query answers
// false or nothing.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/RaycastHit.h"

class Collider;

// The ray's direction must be of unit length; +infinity searches without limit.
bool RaycastTest(const Ray& ray, float distance, uint32_t layerMask);
bool Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask);
const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, uint32_t layerMask);
// The capsule from point1 to point2 swept along the unit direction; an endless
// sweep goes 1e6, and hit distances are the way travelled.
bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction, RaycastHit& hit,
                 float distance, uint32_t layerMask);
// At most 128 hits.
const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                              const Vector3f& direction, float distance, uint32_t layerMask);
// Every collider whose shape overlaps the sphere, triggers included.
const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask);
bool CheckSphere(const Vector3f& center, float radius, uint32_t layerMask);
bool CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, uint32_t layerMask);
