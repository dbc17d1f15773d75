// Internal calls of the managed colliders, the character controller and physic materials.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsScripting.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/internal/PhysicsBindingHelpers.h"

using namespace physicsbindings;

namespace
{
// WheelHit as scripts lay it out: the collider as its script object.
struct ScriptingWheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    ScriptingObjectPtr collider;
};

ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<Collider>(self).GetAttachedRigidbody());
}

ScriptingObjectPtr Collider_get_sharedMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<Collider>(self).GetMaterial().Resolve());
}

void Collider_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Collider& collider = Self<Collider>(self);
    collider.SetMaterial(PPtr<PhysicMaterial>(ReferenceFromScriptingObject(material)));
}

// The collider's own instance of its material, made on first use.
ScriptingObjectPtr Collider_get_material(ScriptingObjectPtr self)
{
    Collider& collider = Self<Collider>(self);
    PhysicMaterial* shared = collider.GetMaterial().Resolve();
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(shared, collider);
    if (instance != shared)
        collider.SetMaterial(PPtr<PhysicMaterial>(instance));
    return ObjectToScriptingObject(instance);
}

void Collider_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* bounds) { *bounds = Self<Collider>(self).GetBounds(); }

Vector3f Collider_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, const Vector3f* position)
{
    Collider& collider = Self<Collider>(self);
    Vector3f closest(0.0f, 0.0f, 0.0f);
    float sqrDistance = 0.0f;
    collider.ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

uint8_t Collider_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, const Ray* ray, ScriptingRaycastHit* hit, float distance)
{
    Collider& collider = Self<Collider>(self);
    hit->collider = nullptr;
    RaycastHit native;
    if (!collider.Raycast(ray->m_Origin, ray->m_Direction, distance, native))
        return 0;
    *hit = ToScriptingRaycastHit(native);
    hit->collider = self;
    return 1;
}

ScriptingObjectPtr MeshCollider_get_sharedMesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<MeshCollider>(self).GetSharedMesh().Resolve());
}

void MeshCollider_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshCollider& collider = Self<MeshCollider>(self);
    collider.SetSharedMesh(PPtr<Mesh>(ReferenceFromScriptingObject(mesh)));
}

uint8_t WheelCollider_GetGroundHit(ScriptingObjectPtr self, ScriptingWheelHit* hit)
{
    WheelCollider& wheel = Self<WheelCollider>(self);
    WheelHit native;
    if (!wheel.GetGroundHit(native))
        return 0;
    hit->point = native.point;
    hit->normal = native.normal;
    hit->forwardDir = native.forwardDir;
    hit->sidewaysDir = native.sidewaysDir;
    hit->force = native.force;
    hit->forwardSlip = native.forwardSlip;
    hit->sidewaysSlip = native.sidewaysSlip;
    hit->collider = ObjectToScriptingObject(reinterpret_cast<Object*>(native.collider));
    return 1;
}

// A material made by a script: named, reset, awake (with its kit material) and bound to the script object.
void PhysicMaterial_Internal_CreateDynamicsMaterial(ScriptingObjectPtr mono, ICallString name)
{
    PhysicMaterial* material =
        static_cast<PhysicMaterial*>(ProduceObject(kClassPhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    if (name.str != nullptr)
        material->SetName(name.ToUTF8().c_str());
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    ConnectScriptingWrapperToObject(mono, material);
}

int CharacterController_INTERNAL_CALL_Move(ScriptingObjectPtr self, const Vector3f* motion)
{
    return Self<CharacterController>(self).Move(*motion);
}

uint8_t CharacterController_INTERNAL_CALL_SimpleMove(ScriptingObjectPtr self, const Vector3f* speed)
{
    return Self<CharacterController>(self).SimpleMove(*speed);
}

#define COLLIDER "NorvaEngine.Collider::"
#define BOX "NorvaEngine.BoxCollider::"
#define SPHERE "NorvaEngine.SphereCollider::"
#define CAPSULE "NorvaEngine.CapsuleCollider::"
#define RAY "NorvaEngine.RaycastCollider::"
#define MESH "NorvaEngine.MeshCollider::"
#define WHEEL "NorvaEngine.WheelCollider::"
#define CONTROLLER "NorvaEngine.CharacterController::"
#define MATERIAL "NorvaEngine.PhysicMaterial::"

const InternalCallEntry kColliderInternalCalls[] = {
    PHYSICS_VALUE_PAIR(COLLIDER, "enabled", &Collider::GetEnabled, &Collider::SetEnabled),
    PHYSICS_VALUE_PAIR(COLLIDER, "isTrigger", &Collider::GetIsTrigger, &Collider::SetIsTrigger),
    PHYSICS_CALL(COLLIDER "get_attachedRigidbody", Collider_get_attachedRigidbody),
    PHYSICS_CALL(COLLIDER "get_sharedMaterial", Collider_get_sharedMaterial),
    PHYSICS_CALL(COLLIDER "set_sharedMaterial", Collider_set_sharedMaterial),
    PHYSICS_CALL(COLLIDER "get_material", Collider_get_material),
    PHYSICS_CALL(COLLIDER "set_material", Collider_set_sharedMaterial),
    PHYSICS_CALL(COLLIDER "INTERNAL_get_bounds", Collider_INTERNAL_get_bounds),
    PHYSICS_CALL(COLLIDER "INTERNAL_CALL_ClosestPointOnBounds", Collider_INTERNAL_CALL_ClosestPointOnBounds),
    PHYSICS_CALL(COLLIDER "INTERNAL_CALL_Internal_Raycast", Collider_INTERNAL_CALL_Internal_Raycast),

    PHYSICS_POINTER_PAIR(BOX, "center", &BoxCollider::GetCenter, &BoxCollider::SetCenter),
    PHYSICS_POINTER_PAIR(BOX, "size", &BoxCollider::GetSize, &BoxCollider::SetSize),

    PHYSICS_POINTER_PAIR(SPHERE, "center", &SphereCollider::GetCenter, &SphereCollider::SetCenter),
    PHYSICS_VALUE_PAIR(SPHERE, "radius", &SphereCollider::GetRadius, &SphereCollider::SetRadius),

    PHYSICS_CALL(MESH "get_sharedMesh", MeshCollider_get_sharedMesh),
    PHYSICS_CALL(MESH "set_sharedMesh", MeshCollider_set_sharedMesh),
    PHYSICS_VALUE_PAIR(MESH, "convex", &MeshCollider::GetConvex, &MeshCollider::SetConvex),
    PHYSICS_VALUE_PAIR(MESH, "smoothSphereCollisions", &MeshCollider::GetSmoothSphereCollisions,
                       &MeshCollider::SetSmoothSphereCollisions),

    PHYSICS_POINTER_PAIR(CAPSULE, "center", &CapsuleCollider::GetCenter, &CapsuleCollider::SetCenter),
    PHYSICS_VALUE_PAIR(CAPSULE, "radius", &CapsuleCollider::GetRadius, &CapsuleCollider::SetRadius),
    PHYSICS_VALUE_PAIR(CAPSULE, "height", &CapsuleCollider::GetHeight, &CapsuleCollider::SetHeight),
    PHYSICS_VALUE_PAIR(CAPSULE, "direction", &CapsuleCollider::GetDirection, &CapsuleCollider::SetDirection),

    PHYSICS_POINTER_PAIR(RAY, "center", &RaycastCollider::GetCenter, &RaycastCollider::SetCenter),
    PHYSICS_VALUE_PAIR(RAY, "length", &RaycastCollider::GetLength, &RaycastCollider::SetLength),

    PHYSICS_POINTER_PAIR(WHEEL, "center", &WheelCollider::GetCenter, &WheelCollider::SetCenter),
    PHYSICS_VALUE_PAIR(WHEEL, "radius", &WheelCollider::GetRadius, &WheelCollider::SetRadius),
    PHYSICS_VALUE_PAIR(WHEEL, "suspensionDistance", &WheelCollider::GetSuspensionDistance, &WheelCollider::SetSuspensionDistance),
    PHYSICS_POINTER_PAIR(WHEEL, "suspensionSpring", &WheelCollider::GetSuspensionSpring, &WheelCollider::SetSuspensionSpring),
    PHYSICS_VALUE_PAIR(WHEEL, "mass", &WheelCollider::GetMass, &WheelCollider::SetMass),
    PHYSICS_POINTER_PAIR(WHEEL, "forwardFriction", &WheelCollider::GetForwardFriction, &WheelCollider::SetForwardFriction),
    PHYSICS_POINTER_PAIR(WHEEL, "sidewaysFriction", &WheelCollider::GetSidewaysFriction, &WheelCollider::SetSidewaysFriction),
    PHYSICS_VALUE_PAIR(WHEEL, "motorTorque", &WheelCollider::GetMotorTorque, &WheelCollider::SetMotorTorque),
    PHYSICS_VALUE_PAIR(WHEEL, "brakeTorque", &WheelCollider::GetBrakeTorque, &WheelCollider::SetBrakeTorque),
    PHYSICS_VALUE_PAIR(WHEEL, "steerAngle", &WheelCollider::GetSteerAngle, &WheelCollider::SetSteerAngle),
    PHYSICS_CALL(WHEEL "get_isGrounded", GetByValue<&WheelCollider::IsGrounded>),
    PHYSICS_CALL(WHEEL "GetGroundHit", WheelCollider_GetGroundHit),
    PHYSICS_CALL(WHEEL "get_rpm", GetByValue<&WheelCollider::GetRpm>),

    PHYSICS_CALL(CONTROLLER "INTERNAL_CALL_Move", CharacterController_INTERNAL_CALL_Move),
    PHYSICS_CALL(CONTROLLER "INTERNAL_CALL_SimpleMove", CharacterController_INTERNAL_CALL_SimpleMove),
    PHYSICS_CALL(CONTROLLER "get_isGrounded", GetByValue<&CharacterController::IsGrounded>),
    PHYSICS_CALL(CONTROLLER "INTERNAL_get_velocity", GetByPointer<&CharacterController::GetVelocity>),
    PHYSICS_CALL(CONTROLLER "get_collisionFlags", GetByValue<&CharacterController::GetCollisionFlags>),
    PHYSICS_VALUE_PAIR(CONTROLLER, "radius", &CharacterController::GetRadius, &CharacterController::SetRadius),
    PHYSICS_VALUE_PAIR(CONTROLLER, "height", &CharacterController::GetHeight, &CharacterController::SetHeight),
    PHYSICS_POINTER_PAIR(CONTROLLER, "center", &CharacterController::GetCenter, &CharacterController::SetCenter),
    PHYSICS_VALUE_PAIR(CONTROLLER, "slopeLimit", &CharacterController::GetSlopeLimit, &CharacterController::SetSlopeLimit),
    PHYSICS_VALUE_PAIR(CONTROLLER, "stepOffset", &CharacterController::GetStepOffset, &CharacterController::SetStepOffset),
    PHYSICS_VALUE_PAIR(CONTROLLER, "detectCollisions", &CharacterController::GetDetectCollisions,
                       &CharacterController::SetDetectCollisions),

    PHYSICS_CALL(MATERIAL "Internal_CreateDynamicsMaterial", PhysicMaterial_Internal_CreateDynamicsMaterial),
    PHYSICS_VALUE_PAIR(MATERIAL, "dynamicFriction", &PhysicMaterial::GetDynamicFriction, &PhysicMaterial::SetDynamicFriction),
    PHYSICS_VALUE_PAIR(MATERIAL, "staticFriction", &PhysicMaterial::GetStaticFriction, &PhysicMaterial::SetStaticFriction),
    PHYSICS_VALUE_PAIR(MATERIAL, "bounciness", &PhysicMaterial::GetBounciness, &PhysicMaterial::SetBounciness),
    PHYSICS_POINTER_PAIR(MATERIAL, "frictionDirection2", &PhysicMaterial::GetFrictionDirection2,
                         &PhysicMaterial::SetFrictionDirection2),
    PHYSICS_VALUE_PAIR(MATERIAL, "dynamicFriction2", &PhysicMaterial::GetDynamicFriction2, &PhysicMaterial::SetDynamicFriction2),
    PHYSICS_VALUE_PAIR(MATERIAL, "staticFriction2", &PhysicMaterial::GetStaticFriction2, &PhysicMaterial::SetStaticFriction2),
    PHYSICS_VALUE_PAIR(MATERIAL, "frictionCombine", &PhysicMaterial::GetFrictionCombine, &PhysicMaterial::SetFrictionCombine),
    PHYSICS_VALUE_PAIR(MATERIAL, "bounceCombine", &PhysicMaterial::GetBounceCombine, &PhysicMaterial::SetBounceCombine),
};

const char* const kDependencies[] = {"physics", "scripting"};

const ModuleDescription kColliderBindingsModule = {
    .name = "colliderbindings",
    .dependencies = kDependencies,
    .internalCalls = kColliderInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaPhysicsColliderBindings, kColliderBindingsModule)
