// The kit's hits as the engine's RaycastHit.
#include "Runtime/Physics/RaycastHit.h"

#include "Platform/PhysicsKit/NxActor.h"
#include "Runtime/Physics/Collider.h"

// Copies the kit's ray and sweep hits into the engine's record and looks up each shape's collider;
// a sweep reports a fraction of its length, so 0.25 of a sweep of 8 becomes distance 2.
void KitHitToRaycastHit(const NxRaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = kitHit.worldImpact;
    hit.normal = kitHit.worldNormal;
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.uv = Vector2f(kitHit.u, kitHit.v);
    hit.collider = ColliderOfShape(kitHit.shape);
}

void SweepHitToRaycastHit(const NxSweepQueryHit& kitHit, float length, RaycastHit& hit)
{
    hit.point = kitHit.point;
    hit.normal = kitHit.normal;
    hit.faceID = kitHit.faceID;
    hit.distance = length * kitHit.t;
    hit.uv = Vector2f(0.0f, 0.0f);
    hit.collider = ColliderOfShape(kitHit.hitShape);
}
