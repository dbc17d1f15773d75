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
    // Scripts read this memory directly, so the order and types of the fields are a contract with
    // the managed struct. Changing one side alone would make scripts read the wrong values without
    // any error.
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    // This is the one field that WheelHit holds differently, as a native pointer, and the reason
    // the two structs cannot simply be copied whole.
    ScriptingObjectPtr collider;
};

ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    // The body comes from the actor that holds the shape, not from a search of the parents. A
    // disabled collider under a Rigidbody therefore reports no body, since it has no shape.
    return ObjectToScriptingObject(Self<Collider>(self).GetAttachedRigidbody());
}

ScriptingObjectPtr Collider_get_sharedMaterial(ScriptingObjectPtr self)
{
    // Reading the shared material never makes a copy, unlike Collider_get_material. Once that one
    // has run and stored an instance, though, this returns the instance too, because both read the
    // same reference.
    return ObjectToScriptingObject(Self<Collider>(self).GetMaterial().Resolve());
}

// The table binds this to both set_sharedMaterial and set_material, so assigning either property
// replaces the same reference and makes no instance.
void Collider_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Collider& collider = Self<Collider>(self);
    // The script object is turned into a reference and not a pointer, as the collider stores its
    // material as a PPtr. On a kind that does not support materials, SetMaterial logs an error and
    // keeps the old value.
    collider.SetMaterial(PPtr<PhysicMaterial>(ReferenceFromScriptingObject(material)));
}

// The collider's own instance of its material, made on first use.
ScriptingObjectPtr Collider_get_material(ScriptingObjectPtr self)
{
    Collider& collider = Self<Collider>(self);
    // The shared material is resolved first, so that it can be compared with what
    // GetInstantiatedMaterial returns.
    PhysicMaterial* shared = collider.GetMaterial().Resolve();
    // The collider is passed along as the owner-to-be, so a material that is already its own can
    // be told from one shared with others.
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(shared, collider);
    // Only a newly made instance is stored. When the collider already has its own, the same
    // pointer comes back and neither the reference nor the shape is touched. For example, the
    // first read replaces shared material A with instance B, and the second read gets B for both
    // and skips this step.
    if (instance != shared)
        collider.SetMaterial(PPtr<PhysicMaterial>(instance));
    return ObjectToScriptingObject(instance);
}

// The box goes out through a pointer supplied by the caller, as structs do in these calls. A
// collider without a shape, such as a disabled one, gives a box of zero size at its transform's
// position unless its kind overrides GetBounds.
void Collider_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* bounds) { *bounds = Self<Collider>(self).GetBounds(); }

Vector3f Collider_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, const Vector3f* position)
{
    Collider& collider = Self<Collider>(self);
    Vector3f closest(0.0f, 0.0f, 0.0f);
    // The native query also yields the squared distance. Scripts ask only for the point, so the
    // value is dropped.
    float sqrDistance = 0.0f;
    // The answer is measured against the world-aligned box around the shape and not its real
    // surface, so for a sphere it may lie in a corner of the box, outside the sphere. Without a
    // shape it is the transform's position.
    collider.ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

uint8_t Collider_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, const Ray* ray, ScriptingRaycastHit* hit, float distance)
{
    Collider& collider = Self<Collider>(self);
    // The collider is cleared before the ray is cast, so a miss leaves a null collider in the
    // result. The other fields keep what the caller had in them and mean nothing unless 1 is
    // returned.
    hit->collider = nullptr;
    RaycastHit native;
    // An infinite distance from a script may be passed as it is, because Collider::Raycast
    // replaces it with a finite limit. A collider without a shape counts as a miss.
    if (!collider.Raycast(ray->m_Origin, ray->m_Direction, distance, native))
        return 0;
    *hit = ToScriptingRaycastHit(native);
    // The conversion has just overwritten the whole struct, so the collider can only be set after
    // it. The ray was tested against this collider alone, so the answer is the script object that
    // made the call.
    hit->collider = self;
    return 1;
}

ScriptingObjectPtr MeshCollider_get_sharedMesh(ScriptingObjectPtr self)
{
    // The mesh is held as a reference and resolved on every read, so nothing here keeps a native
    // pointer between calls.
    return ObjectToScriptingObject(Self<MeshCollider>(self).GetSharedMesh().Resolve());
}

void MeshCollider_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshCollider& collider = Self<MeshCollider>(self);
    // The mesh goes through the native setter and is not written to the field directly, which
    // leaves it to MeshCollider to bring its shape in line with the new mesh.
    collider.SetSharedMesh(PPtr<Mesh>(ReferenceFromScriptingObject(mesh)));
}

uint8_t WheelCollider_GetGroundHit(ScriptingObjectPtr self, ScriptingWheelHit* hit)
{
    WheelCollider& wheel = Self<WheelCollider>(self);
    // The hit is first taken into a native struct, because its layout differs from what scripts
    // expect in the collider field.
    WheelHit native;
    // Without ground contact the caller's struct is left exactly as it was, so scripts must test
    // the result before reading it. Internal_Raycast differs here, as it clears the collider on a
    // miss.
    if (!wheel.GetGroundHit(native))
        return 0;
    // The fields are copied by name, so the order in the native struct may change without harm. A
    // field added to both structs needs a line of its own here.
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
    // The script object exists already, since its constructor makes this call. Only the native
    // half is produced here, and the two are joined at the end.
    PhysicMaterial* material =
        static_cast<PhysicMaterial*>(ProduceObject(kClassPhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset fills in the default values, and it must come before AwakeFromLoad, which builds the
    // kit material from the fields.
    material->Reset();
    // A null string from the script is not converted and leaves the name as the new object has it.
    if (name.str != nullptr)
        material->SetName(name.ToUTF8().c_str());
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The binding comes last, so the script object is joined only to a material that is reset,
    // named and awake. Until then, property calls on it would have no native object to reach.
    ConnectScriptingWrapperToObject(mono, material);
}

int CharacterController_INTERNAL_CALL_Move(ScriptingObjectPtr self, const Vector3f* motion)
{
    // The motion arrives by pointer, as structs do in these calls, and is handed on by reference;
    // the result of the native Move goes back to the script unchanged.
    return Self<CharacterController>(self).Move(*motion);
}

uint8_t CharacterController_INTERNAL_CALL_SimpleMove(ScriptingObjectPtr self, const Vector3f* speed)
{
    // The native bool is returned as one byte, the form the raycast and ground-hit calls above use
    // as well.
    return Self<CharacterController>(self).SimpleMove(*speed);
}

// The table ties managed method names to native functions. A name must match the managed
// declaration exactly, because a misspelled one is still only a string to the compiler. Plain
// numbers, bools and enums use GetByValue and SetByValue, while structs such as centres, springs
// and friction curves use the ByPointer pair under names starting with INTERNAL_. A simple
// property needs just two entries here, as the templates build the function from the accessor.
// Hand-written functions are used where objects must be converted or arguments unpacked. The
// entries with and without the physicsbindings prefix mean the same templates, through the using
// directive above.
const InternalCallEntry kColliderInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Collider::get_enabled", physicsbindings::GetByValue<&Collider::GetEnabled>),
    NORVA_BINDING("NorvaEngine.Collider::set_enabled", physicsbindings::SetByValue<&Collider::SetEnabled>),
    NORVA_BINDING("NorvaEngine.Collider::get_isTrigger", physicsbindings::GetByValue<&Collider::GetIsTrigger>),
    NORVA_BINDING("NorvaEngine.Collider::set_isTrigger", physicsbindings::SetByValue<&Collider::SetIsTrigger>),
    NORVA_BINDING("NorvaEngine.Collider::get_attachedRigidbody", Collider_get_attachedRigidbody),
    NORVA_BINDING("NorvaEngine.Collider::get_sharedMaterial", Collider_get_sharedMaterial),
    NORVA_BINDING("NorvaEngine.Collider::set_sharedMaterial", Collider_set_sharedMaterial),
    NORVA_BINDING("NorvaEngine.Collider::get_material", Collider_get_material),
    NORVA_BINDING("NorvaEngine.Collider::set_material", Collider_set_sharedMaterial),
    NORVA_BINDING("NorvaEngine.Collider::INTERNAL_get_bounds", Collider_INTERNAL_get_bounds),
    NORVA_BINDING("NorvaEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds", Collider_INTERNAL_CALL_ClosestPointOnBounds),
    NORVA_BINDING("NorvaEngine.Collider::INTERNAL_CALL_Internal_Raycast", Collider_INTERNAL_CALL_Internal_Raycast),

    NORVA_BINDING("NorvaEngine.BoxCollider::INTERNAL_get_center", physicsbindings::GetByPointer<&BoxCollider::GetCenter>),
    NORVA_BINDING("NorvaEngine.BoxCollider::INTERNAL_set_center", physicsbindings::SetByPointer<&BoxCollider::SetCenter>),
    NORVA_BINDING("NorvaEngine.BoxCollider::INTERNAL_get_size", physicsbindings::GetByPointer<&BoxCollider::GetSize>),
    NORVA_BINDING("NorvaEngine.BoxCollider::INTERNAL_set_size", physicsbindings::SetByPointer<&BoxCollider::SetSize>),

    NORVA_BINDING("NorvaEngine.SphereCollider::INTERNAL_get_center", physicsbindings::GetByPointer<&SphereCollider::GetCenter>),
    NORVA_BINDING("NorvaEngine.SphereCollider::INTERNAL_set_center", physicsbindings::SetByPointer<&SphereCollider::SetCenter>),
    NORVA_BINDING("NorvaEngine.SphereCollider::get_radius", physicsbindings::GetByValue<&SphereCollider::GetRadius>),
    NORVA_BINDING("NorvaEngine.SphereCollider::set_radius", physicsbindings::SetByValue<&SphereCollider::SetRadius>),

    NORVA_BINDING("NorvaEngine.MeshCollider::get_sharedMesh", MeshCollider_get_sharedMesh),
    NORVA_BINDING("NorvaEngine.MeshCollider::set_sharedMesh", MeshCollider_set_sharedMesh),
    NORVA_BINDING("NorvaEngine.MeshCollider::get_convex", physicsbindings::GetByValue<&MeshCollider::GetConvex>),
    NORVA_BINDING("NorvaEngine.MeshCollider::set_convex", physicsbindings::SetByValue<&MeshCollider::SetConvex>),
    NORVA_BINDING("NorvaEngine.MeshCollider::get_smoothSphereCollisions",
                  physicsbindings::GetByValue<&MeshCollider::GetSmoothSphereCollisions>),
    NORVA_BINDING("NorvaEngine.MeshCollider::set_smoothSphereCollisions",
                  physicsbindings::SetByValue<&MeshCollider::SetSmoothSphereCollisions>),

    NORVA_BINDING("NorvaEngine.CapsuleCollider::INTERNAL_get_center", physicsbindings::GetByPointer<&CapsuleCollider::GetCenter>),
    NORVA_BINDING("NorvaEngine.CapsuleCollider::INTERNAL_set_center", physicsbindings::SetByPointer<&CapsuleCollider::SetCenter>),
    NORVA_BINDING("NorvaEngine.CapsuleCollider::get_radius", physicsbindings::GetByValue<&CapsuleCollider::GetRadius>),
    NORVA_BINDING("NorvaEngine.CapsuleCollider::set_radius", physicsbindings::SetByValue<&CapsuleCollider::SetRadius>),
    NORVA_BINDING("NorvaEngine.CapsuleCollider::get_height", physicsbindings::GetByValue<&CapsuleCollider::GetHeight>),
    NORVA_BINDING("NorvaEngine.CapsuleCollider::set_height", physicsbindings::SetByValue<&CapsuleCollider::SetHeight>),
    NORVA_BINDING("NorvaEngine.CapsuleCollider::get_direction", physicsbindings::GetByValue<&CapsuleCollider::GetDirection>),
    NORVA_BINDING("NorvaEngine.CapsuleCollider::set_direction", physicsbindings::SetByValue<&CapsuleCollider::SetDirection>),

    NORVA_BINDING("NorvaEngine.RaycastCollider::INTERNAL_get_center", physicsbindings::GetByPointer<&RaycastCollider::GetCenter>),
    NORVA_BINDING("NorvaEngine.RaycastCollider::INTERNAL_set_center", physicsbindings::SetByPointer<&RaycastCollider::SetCenter>),
    NORVA_BINDING("NorvaEngine.RaycastCollider::get_length", physicsbindings::GetByValue<&RaycastCollider::GetLength>),
    NORVA_BINDING("NorvaEngine.RaycastCollider::set_length", physicsbindings::SetByValue<&RaycastCollider::SetLength>),

    NORVA_BINDING("NorvaEngine.WheelCollider::INTERNAL_get_center", physicsbindings::GetByPointer<&WheelCollider::GetCenter>),
    NORVA_BINDING("NorvaEngine.WheelCollider::INTERNAL_set_center", physicsbindings::SetByPointer<&WheelCollider::SetCenter>),
    NORVA_BINDING("NorvaEngine.WheelCollider::get_radius", physicsbindings::GetByValue<&WheelCollider::GetRadius>),
    NORVA_BINDING("NorvaEngine.WheelCollider::set_radius", physicsbindings::SetByValue<&WheelCollider::SetRadius>),
    NORVA_BINDING("NorvaEngine.WheelCollider::get_suspensionDistance",
                  physicsbindings::GetByValue<&WheelCollider::GetSuspensionDistance>),
    NORVA_BINDING("NorvaEngine.WheelCollider::set_suspensionDistance",
                  physicsbindings::SetByValue<&WheelCollider::SetSuspensionDistance>),
    NORVA_BINDING("NorvaEngine.WheelCollider::INTERNAL_get_suspensionSpring",
                  physicsbindings::GetByPointer<&WheelCollider::GetSuspensionSpring>),
    NORVA_BINDING("NorvaEngine.WheelCollider::INTERNAL_set_suspensionSpring",
                  physicsbindings::SetByPointer<&WheelCollider::SetSuspensionSpring>),
    NORVA_BINDING("NorvaEngine.WheelCollider::get_mass", physicsbindings::GetByValue<&WheelCollider::GetMass>),
    NORVA_BINDING("NorvaEngine.WheelCollider::set_mass", physicsbindings::SetByValue<&WheelCollider::SetMass>),
    NORVA_BINDING("NorvaEngine.WheelCollider::INTERNAL_get_forwardFriction",
                  physicsbindings::GetByPointer<&WheelCollider::GetForwardFriction>),
    NORVA_BINDING("NorvaEngine.WheelCollider::INTERNAL_set_forwardFriction",
                  physicsbindings::SetByPointer<&WheelCollider::SetForwardFriction>),
    NORVA_BINDING("NorvaEngine.WheelCollider::INTERNAL_get_sidewaysFriction",
                  physicsbindings::GetByPointer<&WheelCollider::GetSidewaysFriction>),
    NORVA_BINDING("NorvaEngine.WheelCollider::INTERNAL_set_sidewaysFriction",
                  physicsbindings::SetByPointer<&WheelCollider::SetSidewaysFriction>),
    NORVA_BINDING("NorvaEngine.WheelCollider::get_motorTorque", physicsbindings::GetByValue<&WheelCollider::GetMotorTorque>),
    NORVA_BINDING("NorvaEngine.WheelCollider::set_motorTorque", physicsbindings::SetByValue<&WheelCollider::SetMotorTorque>),
    NORVA_BINDING("NorvaEngine.WheelCollider::get_brakeTorque", physicsbindings::GetByValue<&WheelCollider::GetBrakeTorque>),
    NORVA_BINDING("NorvaEngine.WheelCollider::set_brakeTorque", physicsbindings::SetByValue<&WheelCollider::SetBrakeTorque>),
    NORVA_BINDING("NorvaEngine.WheelCollider::get_steerAngle", physicsbindings::GetByValue<&WheelCollider::GetSteerAngle>),
    NORVA_BINDING("NorvaEngine.WheelCollider::set_steerAngle", physicsbindings::SetByValue<&WheelCollider::SetSteerAngle>),
    NORVA_BINDING("NorvaEngine.WheelCollider::get_isGrounded", GetByValue<&WheelCollider::IsGrounded>),
    NORVA_BINDING("NorvaEngine.WheelCollider::GetGroundHit", WheelCollider_GetGroundHit),
    NORVA_BINDING("NorvaEngine.WheelCollider::get_rpm", GetByValue<&WheelCollider::GetRpm>),

    NORVA_BINDING("NorvaEngine.CharacterController::INTERNAL_CALL_Move", CharacterController_INTERNAL_CALL_Move),
    NORVA_BINDING("NorvaEngine.CharacterController::INTERNAL_CALL_SimpleMove", CharacterController_INTERNAL_CALL_SimpleMove),
    NORVA_BINDING("NorvaEngine.CharacterController::get_isGrounded", GetByValue<&CharacterController::IsGrounded>),
    NORVA_BINDING("NorvaEngine.CharacterController::INTERNAL_get_velocity", GetByPointer<&CharacterController::GetVelocity>),
    NORVA_BINDING("NorvaEngine.CharacterController::get_collisionFlags", GetByValue<&CharacterController::GetCollisionFlags>),
    NORVA_BINDING("NorvaEngine.CharacterController::get_radius", physicsbindings::GetByValue<&CharacterController::GetRadius>),
    NORVA_BINDING("NorvaEngine.CharacterController::set_radius", physicsbindings::SetByValue<&CharacterController::SetRadius>),
    NORVA_BINDING("NorvaEngine.CharacterController::get_height", physicsbindings::GetByValue<&CharacterController::GetHeight>),
    NORVA_BINDING("NorvaEngine.CharacterController::set_height", physicsbindings::SetByValue<&CharacterController::SetHeight>),
    NORVA_BINDING("NorvaEngine.CharacterController::INTERNAL_get_center",
                  physicsbindings::GetByPointer<&CharacterController::GetCenter>),
    NORVA_BINDING("NorvaEngine.CharacterController::INTERNAL_set_center",
                  physicsbindings::SetByPointer<&CharacterController::SetCenter>),
    NORVA_BINDING("NorvaEngine.CharacterController::get_slopeLimit",
                  physicsbindings::GetByValue<&CharacterController::GetSlopeLimit>),
    NORVA_BINDING("NorvaEngine.CharacterController::set_slopeLimit",
                  physicsbindings::SetByValue<&CharacterController::SetSlopeLimit>),
    NORVA_BINDING("NorvaEngine.CharacterController::get_stepOffset",
                  physicsbindings::GetByValue<&CharacterController::GetStepOffset>),
    NORVA_BINDING("NorvaEngine.CharacterController::set_stepOffset",
                  physicsbindings::SetByValue<&CharacterController::SetStepOffset>),
    NORVA_BINDING("NorvaEngine.CharacterController::get_detectCollisions",
                  physicsbindings::GetByValue<&CharacterController::GetDetectCollisions>),
    NORVA_BINDING("NorvaEngine.CharacterController::set_detectCollisions",
                  physicsbindings::SetByValue<&CharacterController::SetDetectCollisions>),

    NORVA_BINDING("NorvaEngine.PhysicMaterial::Internal_CreateDynamicsMaterial", PhysicMaterial_Internal_CreateDynamicsMaterial),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::get_dynamicFriction",
                  physicsbindings::GetByValue<&PhysicMaterial::GetDynamicFriction>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::set_dynamicFriction",
                  physicsbindings::SetByValue<&PhysicMaterial::SetDynamicFriction>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::get_staticFriction",
                  physicsbindings::GetByValue<&PhysicMaterial::GetStaticFriction>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::set_staticFriction",
                  physicsbindings::SetByValue<&PhysicMaterial::SetStaticFriction>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::get_bounciness", physicsbindings::GetByValue<&PhysicMaterial::GetBounciness>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::set_bounciness", physicsbindings::SetByValue<&PhysicMaterial::SetBounciness>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::INTERNAL_get_frictionDirection2",
                  physicsbindings::GetByPointer<&PhysicMaterial::GetFrictionDirection2>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::INTERNAL_set_frictionDirection2",
                  physicsbindings::SetByPointer<&PhysicMaterial::SetFrictionDirection2>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::get_dynamicFriction2",
                  physicsbindings::GetByValue<&PhysicMaterial::GetDynamicFriction2>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::set_dynamicFriction2",
                  physicsbindings::SetByValue<&PhysicMaterial::SetDynamicFriction2>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::get_staticFriction2",
                  physicsbindings::GetByValue<&PhysicMaterial::GetStaticFriction2>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::set_staticFriction2",
                  physicsbindings::SetByValue<&PhysicMaterial::SetStaticFriction2>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::get_frictionCombine",
                  physicsbindings::GetByValue<&PhysicMaterial::GetFrictionCombine>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::set_frictionCombine",
                  physicsbindings::SetByValue<&PhysicMaterial::SetFrictionCombine>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::get_bounceCombine",
                  physicsbindings::GetByValue<&PhysicMaterial::GetBounceCombine>),
    NORVA_BINDING("NorvaEngine.PhysicMaterial::set_bounceCombine",
                  physicsbindings::SetByValue<&PhysicMaterial::SetBounceCombine>),
};

// The functions above work on the physics classes and on script objects, so both of those modules
// are named as requirements.
const char* const kDependencies[] = {"physics", "scripting"};

// The fields are set by name and must stay in the order in which ModuleDescription declares them.
// The table is given as a whole array with no count, so a new entry above needs no change here.
const ModuleDescription kColliderBindingsModule = {
    .name = "colliderbindings",
    .dependencies = kDependencies,
    .internalCalls = kColliderInternalCalls,
};
}

// Everything above sits in an unnamed namespace and cannot be reached by name from other source
// files. This registration is what makes the module, and with it the whole table, available to the
// engine; without it the script calls would find no native function.
NORVA_REGISTER_MODULE(NorvaPhysicsColliderBindings, kColliderBindingsModule)
