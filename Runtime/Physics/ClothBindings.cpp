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
    // With a kit cloth the count comes from its live particles, which tearing may have raised
    // above the vertex count of the mesh. Without one, the cloth's own simulation vertex count is
    // used.
    uint32_t count = cloth.GetKitCloth() != nullptr ? cloth.GetKitCloth()->getNumberOfParticles() : cloth.GetVertexCount();
    // The buffer's size caps the count, so the copy below can't read past its end. A buffer of 400
    // entries with 130 live particles gives an array of 130, and an empty buffer gives an array of
    // length 0.
    count = std::min<uint32_t>(count, uint32_t(buffer.size()));
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(sizeof(Vector3f)), int(count));
    // An empty array has no element 0 whose address could be taken, so the copy is skipped.
    // Otherwise one block copy fills the array, which relies on the managed Vector3 having the
    // same size and field order as Vector3f.
    if (count != 0)
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, int(sizeof(Vector3f))), buffer.data(),
                    count * sizeof(Vector3f));
    return array;
}

// Gives the script the simulation particles, not the render vertices. Welding can leave fewer of
// them than the mesh has vertices, so an index into this array isn't a mesh vertex index. The
// array is a copy, and writing to it doesn't move the cloth.
ScriptingArrayPtr Cloth_get_vertices(ScriptingObjectPtr self)
{
    const Cloth& cloth = Self<Cloth>(self);
    return LiveVertexArray(cloth, cloth.GetPositionBuffer());
}

// Takes the same live count as the vertices, so normal i belongs to particle i as long as both
// buffers have room for it.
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
    // The managed wrapper is first resolved to its native object and then cast to Mesh. The result
    // goes to SetMesh without a null test here.
    cloth.SetMesh(CheckedObjectCast<Mesh>(ScriptingWrapperToObject(mesh)));
}

// The two vectors arrive as addresses and are read here, so both pointers must be valid for the
// length of the call. The radius and the raw mode number pass on unchanged, and no range is
// checked at this level.
void InteractiveCloth_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector3f* force, const Vector3f* position,
                                                       float radius, int mode)
{
    Self<InteractiveCloth>(self).AddForceAtPosition(*force, *position, radius, mode);
}

// Shared by attach and detach, so both resolve a managed collider in the same way. The result
// isn't tested for null here and reaches InteractiveCloth as it is.
Collider* ColliderOrNull(ScriptingObjectPtr collider) { return CheckedObjectCast<Collider>(ScriptingWrapperToObject(collider)); }

// Managed booleans arrive as single bytes. Comparing with 0 turns each nonzero byte into true, so
// 1 and 255 mean the same.
void InteractiveCloth_AttachToCollider(ScriptingObjectPtr self, ScriptingObjectPtr collider, uint8_t tearable, uint8_t twoWay)
{
    Self<InteractiveCloth>(self).AttachToCollider(ColliderOrNull(collider), tearable != 0, twoWay != 0);
}

void InteractiveCloth_DetachFromCollider(ScriptingObjectPtr self, ScriptingObjectPtr collider)
{
    Self<InteractiveCloth>(self).DetachFromCollider(ColliderOrNull(collider));
}

// Finds the managed struct by namespace and name in the image that also holds the engine's object
// class. The lookup runs again on each call and nothing is cached. The name must match the managed
// declaration exactly, and the caller has to deal with a null result.
ScriptingClassPtr CoefficientClass()
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    return FindScriptingClassInImage(GetScriptingClassImage(common.engineObject), "NorvaEngine", "ClothSkinningCoefficient");
}

ScriptingArrayPtr SkinnedCloth_get_coefficients(ScriptingObjectPtr self)
{
    const std::vector<ClothConstrainCoefficients>& coefficients = Self<SkinnedCloth>(self).GetCoefficients();
    ScriptingClassPtr klass = CoefficientClass();
    // Without the class no array can be typed, so the script gets null instead of an array.
    if (klass == nullptr)
        return nullptr;
    const int size = int(sizeof(ClothConstrainCoefficients));
    ScriptingArrayPtr array = CreateScriptingArray(klass, size, int(coefficients.size()));
    // Each coefficient is copied as raw bytes into its element, so the managed struct must keep
    // the field order and size of ClothConstrainCoefficients. The script receives a copy, and its
    // changes reach the cloth only when it assigns the array back.
    for (size_t i = 0; i < coefficients.size(); ++i)
        std::memcpy(GetScriptingArrayElementAddressSized(array, int(i), size), &coefficients[i], size_t(size));
    return array;
}

void SkinnedCloth_set_coefficients(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    SkinnedCloth& cloth = Self<SkinnedCloth>(self);
    const int count = GetScriptingArrayLengthOrZero(array);
    // SetCoefficients receives a bare pointer with no length, so the length has to be checked
    // here. With 100 coefficients in the cloth, an array of 99 or 101 logs the message and leaves
    // the old values untouched. An array of length 0 passes only when the cloth has none.
    if (size_t(count) != cloth.GetCoefficients().size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return;
    }
    // The values are gathered in a native, contiguous vector, so the cloth never sees managed
    // memory. The vector ends with this call, which makes the pointer given to SetCoefficients
    // valid only until that method returns.
    std::vector<ClothConstrainCoefficients> copy(static_cast<size_t>(count));
    const int size = int(sizeof(ClothConstrainCoefficients));
    for (int i = 0; i < count; ++i)
        std::memcpy(&copy[size_t(i)], GetScriptingArrayElementAddressSized(array, i, size), size_t(size));
    cloth.SetCoefficients(copy.data());
}

// Only the flag needs converting, from byte to bool. The time goes to the cloth unchecked.
void SkinnedCloth_SetEnabledFading(ScriptingObjectPtr self, uint8_t enabled, float interpolationTime)
{
    Self<SkinnedCloth>(self).SetEnabledFading(enabled != 0, interpolationTime);
}

// Each entry pairs a managed method's full name with the native function that serves it, so
// renaming either side means changing the entry as well. Plain properties bind the C++ accessor
// directly: floats, bools and the like by value, Vector3f by pointer under the INTERNAL_ names.
// Setters therefore run the same checks as native callers. SetEnabled is virtual, so calling it
// through the member pointer still reaches an override. Hand-written functions are used where
// objects, arrays or byte flags must be converted.
const InternalCallEntry kClothInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Cloth::get_bendingStiffness", physicsbindings::GetByValue<&Cloth::GetBendingStiffness>),
    NORVA_BINDING("NorvaEngine.Cloth::set_bendingStiffness", physicsbindings::SetByValue<&Cloth::SetBendingStiffness>),
    NORVA_BINDING("NorvaEngine.Cloth::get_stretchingStiffness", physicsbindings::GetByValue<&Cloth::GetStretchingStiffness>),
    NORVA_BINDING("NorvaEngine.Cloth::set_stretchingStiffness", physicsbindings::SetByValue<&Cloth::SetStretchingStiffness>),
    NORVA_BINDING("NorvaEngine.Cloth::get_damping", physicsbindings::GetByValue<&Cloth::GetDamping>),
    NORVA_BINDING("NorvaEngine.Cloth::set_damping", physicsbindings::SetByValue<&Cloth::SetDamping>),
    NORVA_BINDING("NorvaEngine.Cloth::get_thickness", physicsbindings::GetByValue<&Cloth::GetThickness>),
    NORVA_BINDING("NorvaEngine.Cloth::set_thickness", physicsbindings::SetByValue<&Cloth::SetThickness>),
    NORVA_BINDING("NorvaEngine.Cloth::INTERNAL_get_externalAcceleration",
                  physicsbindings::GetByPointer<&Cloth::GetExternalAcceleration>),
    NORVA_BINDING("NorvaEngine.Cloth::INTERNAL_set_externalAcceleration",
                  physicsbindings::SetByPointer<&Cloth::SetExternalAcceleration>),
    NORVA_BINDING("NorvaEngine.Cloth::INTERNAL_get_randomAcceleration",
                  physicsbindings::GetByPointer<&Cloth::GetRandomAcceleration>),
    NORVA_BINDING("NorvaEngine.Cloth::INTERNAL_set_randomAcceleration",
                  physicsbindings::SetByPointer<&Cloth::SetRandomAcceleration>),
    NORVA_BINDING("NorvaEngine.Cloth::get_useGravity", physicsbindings::GetByValue<&Cloth::GetUseGravity>),
    NORVA_BINDING("NorvaEngine.Cloth::set_useGravity", physicsbindings::SetByValue<&Cloth::SetUseGravity>),
    NORVA_BINDING("NorvaEngine.Cloth::get_selfCollision", physicsbindings::GetByValue<&Cloth::GetSelfCollision>),
    NORVA_BINDING("NorvaEngine.Cloth::set_selfCollision", physicsbindings::SetByValue<&Cloth::SetSelfCollision>),
    NORVA_BINDING("NorvaEngine.Cloth::get_enabled", physicsbindings::GetByValue<&Cloth::GetEnabled>),
    NORVA_BINDING("NorvaEngine.Cloth::set_enabled", physicsbindings::SetByValue<&Cloth::SetEnabled>),
    NORVA_BINDING("NorvaEngine.Cloth::get_vertices", Cloth_get_vertices),
    NORVA_BINDING("NorvaEngine.Cloth::get_normals", Cloth_get_normals),

    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_mesh", InteractiveCloth_get_mesh),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::set_mesh", InteractiveCloth_set_mesh),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_friction", physicsbindings::GetByValue<&InteractiveCloth::GetFriction>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::set_friction", physicsbindings::SetByValue<&InteractiveCloth::SetFriction>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_density", physicsbindings::GetByValue<&InteractiveCloth::GetDensity>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::set_density", physicsbindings::SetByValue<&InteractiveCloth::SetDensity>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_pressure", physicsbindings::GetByValue<&InteractiveCloth::GetPressure>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::set_pressure", physicsbindings::SetByValue<&InteractiveCloth::SetPressure>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_collisionResponse",
                  physicsbindings::GetByValue<&InteractiveCloth::GetCollisionResponse>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::set_collisionResponse",
                  physicsbindings::SetByValue<&InteractiveCloth::SetCollisionResponse>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_tearFactor", physicsbindings::GetByValue<&InteractiveCloth::GetTearFactor>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::set_tearFactor", physicsbindings::SetByValue<&InteractiveCloth::SetTearFactor>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_attachmentTearFactor",
                  physicsbindings::GetByValue<&InteractiveCloth::GetAttachmentTearFactor>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::set_attachmentTearFactor",
                  physicsbindings::SetByValue<&InteractiveCloth::SetAttachmentTearFactor>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_attachmentResponse",
                  physicsbindings::GetByValue<&InteractiveCloth::GetAttachmentResponse>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::set_attachmentResponse",
                  physicsbindings::SetByValue<&InteractiveCloth::SetAttachmentResponse>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::get_isTeared", GetByValue<&InteractiveCloth::GetIsTeared>),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::INTERNAL_CALL_AddForceAtPosition",
                  InteractiveCloth_INTERNAL_CALL_AddForceAtPosition),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::AttachToCollider", InteractiveCloth_AttachToCollider),
    NORVA_BINDING("NorvaEngine.InteractiveCloth::DetachFromCollider", InteractiveCloth_DetachFromCollider),

    NORVA_BINDING("NorvaEngine.SkinnedCloth::get_coefficients", SkinnedCloth_get_coefficients),
    NORVA_BINDING("NorvaEngine.SkinnedCloth::set_coefficients", SkinnedCloth_set_coefficients),
    NORVA_BINDING("NorvaEngine.SkinnedCloth::get_worldVelocityScale",
                  physicsbindings::GetByValue<&SkinnedCloth::GetWorldVelocityScale>),
    NORVA_BINDING("NorvaEngine.SkinnedCloth::set_worldVelocityScale",
                  physicsbindings::SetByValue<&SkinnedCloth::SetWorldVelocityScale>),
    NORVA_BINDING("NorvaEngine.SkinnedCloth::get_worldAccelerationScale",
                  physicsbindings::GetByValue<&SkinnedCloth::GetWorldAccelerationScale>),
    NORVA_BINDING("NorvaEngine.SkinnedCloth::set_worldAccelerationScale",
                  physicsbindings::SetByValue<&SkinnedCloth::SetWorldAccelerationScale>),
    NORVA_BINDING("NorvaEngine.SkinnedCloth::SetEnabledFading", SkinnedCloth_SetEnabledFading),

    NORVA_BINDING("NorvaEngine.ClothRenderer::get_pauseWhenNotVisible",
                  physicsbindings::GetByValue<&ClothRenderer::GetPauseWhenNotVisible>),
    NORVA_BINDING("NorvaEngine.ClothRenderer::set_pauseWhenNotVisible",
                  physicsbindings::SetByValue<&ClothRenderer::SetPauseWhenNotVisible>),
};

// The functions above work on physics components and ask the scripting manager for classes, hence
// these two modules.
const char* const kDependencies[] = {"physics", "scripting"};

// Both arrays have static storage, so the description can refer to them for as long as the program
// runs.
const ModuleDescription kClothBindingsModule = {
    .name = "clothbindings",
    .dependencies = kDependencies,
    .internalCalls = kClothInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaPhysicsClothBindings, kClothBindingsModule)
