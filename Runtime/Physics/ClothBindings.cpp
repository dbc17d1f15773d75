// Internal calls of the managed Cloth, InteractiveCloth, SkinnedCloth and ClothRenderer.
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/internal/PhysicsBindingHelpers.h"
#include "Platform/PhysicsKit/NxCloth.h"

using namespace physicsbindings;

namespace
{
// The live particles only (not the room kept for tearing) as a new Vector3 array.
ScriptingArrayPtr LiveVertexArray(const Cloth& cloth, const std::vector<Vector3f>& buffer)
{
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().vector3;
    uint32_t count = cloth.GetKitCloth() != nullptr ? cloth.GetKitCloth()->getNumberOfParticles() : cloth.GetVertexCount();
    count = std::min<uint32_t>(count, uint32_t(buffer.size()));
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(sizeof(Vector3f)), int(count));
    if (count != 0)
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, int(sizeof(Vector3f))), buffer.data(),
                    count * sizeof(Vector3f));
    return array;
}

ScriptingArrayPtr Cloth_get_vertices(ScriptingObjectPtr self)
{
    const Cloth& cloth = Self<Cloth>(self);
    return LiveVertexArray(cloth, cloth.GetPositionBuffer());
}

ScriptingArrayPtr Cloth_get_normals(ScriptingObjectPtr self)
{
    const Cloth& cloth = Self<Cloth>(self);
    return LiveVertexArray(cloth, cloth.GetNormalBuffer());
}

ScriptingObjectPtr InteractiveCloth_get_mesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<InteractiveCloth>(self).GetMesh());
}

void InteractiveCloth_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    InteractiveCloth& cloth = Self<InteractiveCloth>(self);
    cloth.SetMesh(CheckedObjectCast<Mesh>(ScriptingWrapperToObject(mesh)));
}

void InteractiveCloth_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector3f* force, const Vector3f* position,
                                                       float radius, int mode)
{
    Self<InteractiveCloth>(self).AddForceAtPosition(*force, *position, radius, mode);
}

Collider* ColliderOrNull(ScriptingObjectPtr collider) { return CheckedObjectCast<Collider>(ScriptingWrapperToObject(collider)); }

void InteractiveCloth_AttachToCollider(ScriptingObjectPtr self, ScriptingObjectPtr collider, uint8_t tearable, uint8_t twoWay)
{
    Self<InteractiveCloth>(self).AttachToCollider(ColliderOrNull(collider), tearable != 0, twoWay != 0);
}

void InteractiveCloth_DetachFromCollider(ScriptingObjectPtr self, ScriptingObjectPtr collider)
{
    Self<InteractiveCloth>(self).DetachFromCollider(ColliderOrNull(collider));
}

ScriptingClassPtr CoefficientClass()
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    return FindScriptingClassInImage(GetScriptingClassImage(common.engineObject), "NorvaEngine", "ClothSkinningCoefficient");
}

ScriptingArrayPtr SkinnedCloth_get_coefficients(ScriptingObjectPtr self)
{
    const std::vector<ClothConstrainCoefficients>& coefficients = Self<SkinnedCloth>(self).GetCoefficients();
    ScriptingClassPtr klass = CoefficientClass();
    if (klass == nullptr)
        return nullptr;
    const int size = int(sizeof(ClothConstrainCoefficients));
    ScriptingArrayPtr array = CreateScriptingArray(klass, size, int(coefficients.size()));
    for (size_t i = 0; i < coefficients.size(); ++i)
        std::memcpy(GetScriptingArrayElementAddressSized(array, int(i), size), &coefficients[i], size_t(size));
    return array;
}

void SkinnedCloth_set_coefficients(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    SkinnedCloth& cloth = Self<SkinnedCloth>(self);
    const int count = GetScriptingArrayLengthOrZero(array);
    if (size_t(count) != cloth.GetCoefficients().size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return;
    }
    std::vector<ClothConstrainCoefficients> copy(static_cast<size_t>(count));
    const int size = int(sizeof(ClothConstrainCoefficients));
    for (int i = 0; i < count; ++i)
        std::memcpy(&copy[size_t(i)], GetScriptingArrayElementAddressSized(array, i, size), size_t(size));
    cloth.SetCoefficients(copy.data());
}

void SkinnedCloth_SetEnabledFading(ScriptingObjectPtr self, uint8_t enabled, float interpolationTime)
{
    Self<SkinnedCloth>(self).SetEnabledFading(enabled != 0, interpolationTime);
}

#define CLOTH "NorvaEngine.Cloth::"
#define INTERACTIVE "NorvaEngine.InteractiveCloth::"
#define SKINNED "NorvaEngine.SkinnedCloth::"
#define RENDERER "NorvaEngine.ClothRenderer::"

const InternalCallEntry kClothInternalCalls[] = {
    PHYSICS_VALUE_PAIR(CLOTH, "bendingStiffness", &Cloth::GetBendingStiffness, &Cloth::SetBendingStiffness),
    PHYSICS_VALUE_PAIR(CLOTH, "stretchingStiffness", &Cloth::GetStretchingStiffness, &Cloth::SetStretchingStiffness),
    PHYSICS_VALUE_PAIR(CLOTH, "damping", &Cloth::GetDamping, &Cloth::SetDamping),
    PHYSICS_VALUE_PAIR(CLOTH, "thickness", &Cloth::GetThickness, &Cloth::SetThickness),
    PHYSICS_POINTER_PAIR(CLOTH, "externalAcceleration", &Cloth::GetExternalAcceleration, &Cloth::SetExternalAcceleration),
    PHYSICS_POINTER_PAIR(CLOTH, "randomAcceleration", &Cloth::GetRandomAcceleration, &Cloth::SetRandomAcceleration),
    PHYSICS_VALUE_PAIR(CLOTH, "useGravity", &Cloth::GetUseGravity, &Cloth::SetUseGravity),
    PHYSICS_VALUE_PAIR(CLOTH, "selfCollision", &Cloth::GetSelfCollision, &Cloth::SetSelfCollision),
    PHYSICS_VALUE_PAIR(CLOTH, "enabled", &Cloth::GetEnabled, &Cloth::SetEnabled),
    PHYSICS_CALL(CLOTH "get_vertices", Cloth_get_vertices),
    PHYSICS_CALL(CLOTH "get_normals", Cloth_get_normals),

    PHYSICS_CALL(INTERACTIVE "get_mesh", InteractiveCloth_get_mesh),
    PHYSICS_CALL(INTERACTIVE "set_mesh", InteractiveCloth_set_mesh),
    PHYSICS_VALUE_PAIR(INTERACTIVE, "friction", &InteractiveCloth::GetFriction, &InteractiveCloth::SetFriction),
    PHYSICS_VALUE_PAIR(INTERACTIVE, "density", &InteractiveCloth::GetDensity, &InteractiveCloth::SetDensity),
    PHYSICS_VALUE_PAIR(INTERACTIVE, "pressure", &InteractiveCloth::GetPressure, &InteractiveCloth::SetPressure),
    PHYSICS_VALUE_PAIR(INTERACTIVE, "collisionResponse", &InteractiveCloth::GetCollisionResponse,
                       &InteractiveCloth::SetCollisionResponse),
    PHYSICS_VALUE_PAIR(INTERACTIVE, "tearFactor", &InteractiveCloth::GetTearFactor, &InteractiveCloth::SetTearFactor),
    PHYSICS_VALUE_PAIR(INTERACTIVE, "attachmentTearFactor", &InteractiveCloth::GetAttachmentTearFactor,
                       &InteractiveCloth::SetAttachmentTearFactor),
    PHYSICS_VALUE_PAIR(INTERACTIVE, "attachmentResponse", &InteractiveCloth::GetAttachmentResponse,
                       &InteractiveCloth::SetAttachmentResponse),
    PHYSICS_CALL(INTERACTIVE "get_isTeared", GetByValue<&InteractiveCloth::GetIsTeared>),
    PHYSICS_CALL(INTERACTIVE "INTERNAL_CALL_AddForceAtPosition", InteractiveCloth_INTERNAL_CALL_AddForceAtPosition),
    PHYSICS_CALL(INTERACTIVE "AttachToCollider", InteractiveCloth_AttachToCollider),
    PHYSICS_CALL(INTERACTIVE "DetachFromCollider", InteractiveCloth_DetachFromCollider),

    PHYSICS_CALL(SKINNED "get_coefficients", SkinnedCloth_get_coefficients),
    PHYSICS_CALL(SKINNED "set_coefficients", SkinnedCloth_set_coefficients),
    PHYSICS_VALUE_PAIR(SKINNED, "worldVelocityScale", &SkinnedCloth::GetWorldVelocityScale, &SkinnedCloth::SetWorldVelocityScale),
    PHYSICS_VALUE_PAIR(SKINNED, "worldAccelerationScale", &SkinnedCloth::GetWorldAccelerationScale,
                       &SkinnedCloth::SetWorldAccelerationScale),
    PHYSICS_CALL(SKINNED "SetEnabledFading", SkinnedCloth_SetEnabledFading),

    PHYSICS_VALUE_PAIR(RENDERER, "pauseWhenNotVisible", &ClothRenderer::GetPauseWhenNotVisible,
                       &ClothRenderer::SetPauseWhenNotVisible),
};

const char* const kDependencies[] = {"physics", "scripting"};

const ModuleDescription kClothBindingsModule = {
    .name = "clothbindings",
    .dependencies = kDependencies,
    .internalCalls = kClothInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaPhysicsClothBindings, kClothBindingsModule)
