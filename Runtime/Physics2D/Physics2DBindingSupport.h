// What the 2D physics internal calls share: the managed form of a hit record,
// the hit and collider arrays handed to scripts, and the Collision2D a script's
// collision message receives.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Physics2D/Physics2DManager.h"

class Collider2D;
struct ContactRecord2D;

// RaycastHit2D as scripts hold it: the same bytes with the collider as its managed object.
struct ManagedRaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    ScriptingObjectPtr collider;
};
static_assert(sizeof(ManagedRaycastHit2D) == sizeof(RaycastHit2D), "a hit crosses into managed arrays byte for byte");

// The native hit with its collider replaced by the collider's managed object.
ManagedRaycastHit2D ToManagedHit(const RaycastHit2D& hit);
// A new RaycastHit2D[] of the hits (empty, never null, without any).
ScriptingArrayPtr HitsToScriptingArray(const std::vector<RaycastHit2D>& hits);
// A new Collider2D[] of the colliders' managed objects, in order.
ScriptingArrayPtr CollidersToScriptingArray(const std::vector<Collider2D*>& colliders);
// The managed objects of the first min(count, length) colliders into the array; that number.
int FillColliderArray(ScriptingArrayPtr array, const std::vector<Collider2D*>& colliders);

// The Collision2D of a contact record seen from the side its receiver side names.
ScriptingObjectPtr CreateCollision2DObject(const ContactRecord2D& record);
