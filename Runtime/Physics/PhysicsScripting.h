// The physics records scripts receive, made from native ones: RaycastHit with
// its collider's script object, and ControllerColliderHit objects (field
// offsets taken from the runtime).
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Physics/RaycastHit.h"

class CharacterController;
class Collider;

// RaycastHit as scripts lay it out: the collider as its script object.
struct ScriptingRaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    Vector2f uv;
    ScriptingObjectPtr collider;
};

ScriptingRaycastHit ToScriptingRaycastHit(const RaycastHit& hit);
// The unit direction of a script's query; false for one too short to have a direction.
bool NormalizedQueryDirection(const Vector3f& direction, Vector3f& normalized);
// A new managed RaycastHit[] of the hits; an empty one for none; null without the class.
ScriptingArrayPtr CreateScriptingRaycastHitArray(const std::vector<RaycastHit>& hits);
// A new managed Collider[] of their script objects; null without the class.
ScriptingArrayPtr CreateScriptingColliderArray(const std::vector<Collider*>& colliders);
// A new ControllerColliderHit (no constructor run), or null without the managed class.
ScriptingObjectPtr CreateControllerColliderHit(CharacterController& controller, Collider* collider, const Vector3f& point,
                                               const Vector3f& normal, const Vector3f& moveDirection, float moveLength);
