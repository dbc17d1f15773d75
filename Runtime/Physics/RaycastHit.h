// RaycastHit: one hit of a ray cast or sweep as the engine keeps it (the
// collider natively; scripts see its script object in the same place).
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider;
struct NxRaycastHit;
struct NxSweepQueryHit;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0; // the triangle the kit reports
    float distance = 0.0f;
    Vector2f uv; // barycentric coordinates in the triangle
    Collider* collider = nullptr;
};

// A kit ray-cast hit: point, normal, face, distance, barycentric uv, the shape's collider.
void KitHitToRaycastHit(const NxRaycastHit& kitHit, RaycastHit& hit);
// A kit sweep hit over a sweep of the given length: distance = length x fraction, uv (0, 0).
void SweepHitToRaycastHit(const NxSweepQueryHit& kitHit, float length, RaycastHit& hit);
