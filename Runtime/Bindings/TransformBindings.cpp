// Internal calls of the managed Transform: local and world pose, space
// conversions, rotations, looking at a point and the hierarchy.
#include <cmath>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/TransformPathLookups.h"

namespace
{
// Turns each managed Transform call into a call on the native transform behind it. Self does the
// first step everywhere: it resolves the managed object and raises a managed exception when that
// fails, so the functions below work with a reference and make no null test on it. Pose values are
// copied through pointers the caller supplies, while space conversions return their result. The
// functions with logic of their own are the local rotation, LookAt, DetachChildren and GetChild;
// they resolve self once and reuse the reference. The table near the end binds the managed names.
Transform& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Transform>(self); }

// The struct crosses by pointer: the getter fills storage owned by the caller, and the setter
// below only reads from it.
void Transform_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetPosition(); }
void Transform_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetPosition(*value); }
void Transform_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetLocalPosition(); }
void Transform_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalPosition(*value); }
void Transform_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalEulerAngles();
}
void Transform_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalEulerAngles(*value);
}
// The rotation accessors without "local" in their name go to the transform's GetRotation and
// SetRotation; the local pair further down has calls of its own, so the two must not be mixed up.
void Transform_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetRotation(); }
void Transform_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetRotation(*value); }
void Transform_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetLocalRotation(); }
void Transform_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}
void Transform_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetLocalScale(); }
void Transform_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalScale(*value); }
// Has no setter beside it. Under a rotated parent with uneven scale, the combined scale cannot in
// general be written exactly as three factors, so this is a value to read and not one to assign.
void Transform_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetLossyScale(); }

void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    // The matrix is filled in place by reference, so the caller's storage receives the result
    // directly.
    Self(self).GetWorldToLocalMatrix(*value);
}

void Transform_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    Self(self).GetLocalToWorldMatrix(*value);
}

// This and the five conversions after it return the vector by value, whereas the property getters
// write through a pointer. The managed declarations have to match that difference.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* v)
{
    return Self(self).TransformDirection(*v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f* v)
{
    return Self(self).InverseTransformDirection(*v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformVector(ScriptingObjectPtr self, const Vector3f* v)
{
    return Self(self).TransformVector(*v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector(ScriptingObjectPtr self, const Vector3f* v)
{
    return Self(self).InverseTransformVector(*v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* v)
{
    return Self(self).TransformPoint(*v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* v)
{
    return Self(self).InverseTransformPoint(*v);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAround(ScriptingObjectPtr self, const Vector3f* axis, float angle)
{
    // The axis goes on exactly as the script gave it; only the local variant below brings it to
    // unit length first.
    Self(self).RotateAround(*axis, angle);
}

// The world-axis rotation from its second step on: the axis is local already.
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
{
    // Resolved before the axis is looked at, so an invalid self raises even when the axis is too
    // short to rotate about.
    Transform& transform = Self(self);
    const float lengthSquared = SqrMagnitude(*axis);
    // The squared length is what is compared, which saves a square root. A zero axis has no
    // direction, and going on would divide by zero, so the transform is left as it is.
    if (lengthSquared <= kEpsilon)
        return;
    // Scales the axis to unit length: (0, 3, 4) has squared length 25 and root 5, which gives (0,
    // 0.6, 0.8).
    transform.RotateAroundLocal(*axis / std::sqrt(lengthSquared), angle);
}

void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform& transform = Self(self);
    // Points from the transform to the target: a target at (0, 0, 5) seen from (0, 0, 2) gives (0,
    // 0, 3). The length is not normalised yet.
    const Vector3f direction = *worldPosition - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    // The normal case uses both the direction and the up vector. The branch is taken only when no
    // rotation could be built from the two, and it does without the up vector.
    if (!LookRotationToQuaternion(direction, *worldUp, &rotation))
    {
        // A target at the transform's own position gives no direction, so the current rotation is
        // kept. The test also guards the division by length below.
        const float length = Magnitude(direction);
        if (length <= kEpsilon)
            return;
        Matrix3x3f matrix;
        // Turns the +Z axis, the forward axis here, onto the unit direction: (0, 3, 0) with length
        // 3 becomes (0, 1, 0). The up vector has no part in it, so the roll about the view
        // direction is whatever this rotation yields.
        FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), direction / length, matrix);
        MatrixToQuaternion(matrix, rotation);
    }
    // The direction was built from world positions, so the world rotation is set and not the local
    // one.
    transform.SetRotation(rotation);
}

ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self(self).GetParent());
}

void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    // Self must be valid, but the parent is converted without raising, because null is a proper
    // value here: it detaches the transform. Assigning the property always asks for the world
    // position to be kept; the SetParent call below offers the choice.
    transform.SetParent(ScriptingObjectToObject<Transform>(parent), kWorldPositionStays);
}

void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, int worldPositionStays)
{
    Transform& transform = Self(self);
    // The managed flag arrives as an int, and any nonzero value counts as true. With 0 the local
    // position is kept, so the object may move in the world when its parent changes.
    transform.SetParent(ScriptingObjectToObject<Transform>(parent),
                        worldPositionStays != 0 ? kWorldPositionStays : kLocalPositionStays);
}

ScriptingObjectPtr Transform_Get_Custom_PropRoot(ScriptingObjectPtr self)
{
    // GetRoot returns a reference, so there is an object to convert even for a transform without a
    // parent.
    return ObjectToScriptingObject(&Self(self).GetRoot());
}
// Bound under two managed names, get_childCount and GetChildCount, so a change here affects both.
int Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self) { return Self(self).GetChildrenCount(); }

void Transform_DetachChildren(ScriptingObjectPtr self)
{
    Transform& transform = Self(self);
    // Always takes child 0, because each detached child leaves the list: with three children the
    // count runs 3, 2, 1, 0. A rising index would skip some, since after the first is removed the
    // second moves to place 0.
    while (transform.GetChildrenCount() > 0)
    {
        Transform* child = transform.GetChild(0);
        // SetParent can refuse. The count would then stay the same and the loop would never end,
        // so it stops and leaves the remaining children attached.
        if (child == nullptr || !child->SetParent(nullptr, kWorldPositionStays))
            break;
    }
}

void Transform_SetAsFirstSibling(ScriptingObjectPtr self) { Self(self).SetAsFirstSibling(); }
void Transform_SetAsLastSibling(ScriptingObjectPtr self) { Self(self).SetAsLastSibling(); }
void Transform_SetSiblingIndex(ScriptingObjectPtr self, int index) { Self(self).SetSiblingIndex(index); }
int Transform_GetSiblingIndex(ScriptingObjectPtr self) { return Self(self).GetSiblingIndex(); }

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int index)
{
    Transform& transform = Self(self);
    // With three children, 0 to 2 are valid, and -1 and 3 raise. The check relies on the raise not
    // returning, as the lookup follows it directly.
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseNorvaException("Transform child out of bounds");
    return ObjectToScriptingObject(transform.GetChild(index));
}

ScriptingObjectPtr Transform_Find(ScriptingObjectPtr self, ICallString name)
{
    Transform& transform = Self(self);
    // The temporary UTF-8 string lives until the end of this statement, so its characters are
    // valid during the search but must not be kept. The path is resolved starting from this
    // transform.
    return ObjectToScriptingObject(FindRelativeTransformWithPath(transform, name.ToUTF8().c_str()));
}

bool Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    // Here the parent must be valid too, unlike in SetParent: it goes through Self and raises if
    // it cannot be resolved. A transform counts as a child of itself.
    return IsChildOrSameTransform(transform, Self(parent));
}

bool Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self) { return Self(self).GetHasChanged(); }
// The flag comes in as an int; any nonzero value sets it and 0 clears it.
void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, int value) { Self(self).SetHasChanged(value != 0); }

// Two functions serve two names each: the child count, and RotateAround, which also answers
// RotateAroundInternal. The signatures must fit the managed declarations, as the names are plain
// strings that the C++ compiler cannot check against them.
const InternalCallEntry kTransformInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_position", Transform_INTERNAL_get_position),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_set_position", Transform_INTERNAL_set_position),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_localPosition", Transform_INTERNAL_get_localPosition),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_set_localPosition", Transform_INTERNAL_set_localPosition),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_localEulerAngles", Transform_INTERNAL_get_localEulerAngles),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_set_localEulerAngles", Transform_INTERNAL_set_localEulerAngles),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_rotation", Transform_INTERNAL_get_rotation),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_set_rotation", Transform_INTERNAL_set_rotation),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_localRotation", Transform_INTERNAL_get_localRotation),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_set_localRotation", Transform_INTERNAL_set_localRotation),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_localScale", Transform_INTERNAL_get_localScale),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_set_localScale", Transform_INTERNAL_set_localScale),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_lossyScale", Transform_INTERNAL_get_lossyScale),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_worldToLocalMatrix", Transform_INTERNAL_get_worldToLocalMatrix),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_get_localToWorldMatrix", Transform_INTERNAL_get_localToWorldMatrix),
    NORVA_BINDING("NorvaEngine.Transform::get_parentInternal", Transform_Get_Custom_PropParentInternal),
    NORVA_BINDING("NorvaEngine.Transform::set_parentInternal", Transform_Set_Custom_PropParentInternal),
    NORVA_BINDING("NorvaEngine.Transform::SetParent", Transform_SetParent),
    NORVA_BINDING("NorvaEngine.Transform::get_root", Transform_Get_Custom_PropRoot),
    NORVA_BINDING("NorvaEngine.Transform::get_childCount", Transform_Get_Custom_PropChildCount),
    NORVA_BINDING("NorvaEngine.Transform::DetachChildren", Transform_DetachChildren),
    NORVA_BINDING("NorvaEngine.Transform::SetAsFirstSibling", Transform_SetAsFirstSibling),
    NORVA_BINDING("NorvaEngine.Transform::SetAsLastSibling", Transform_SetAsLastSibling),
    NORVA_BINDING("NorvaEngine.Transform::SetSiblingIndex", Transform_SetSiblingIndex),
    NORVA_BINDING("NorvaEngine.Transform::GetSiblingIndex", Transform_GetSiblingIndex),
    NORVA_BINDING("NorvaEngine.Transform::GetChild", Transform_GetChild),
    NORVA_BINDING("NorvaEngine.Transform::GetChildCount", Transform_Get_Custom_PropChildCount),
    NORVA_BINDING("NorvaEngine.Transform::Find", Transform_Find),
    NORVA_BINDING("NorvaEngine.Transform::IsChildOf", Transform_IsChildOf),
    NORVA_BINDING("NorvaEngine.Transform::get_hasChanged", Transform_Get_Custom_PropHasChanged),
    NORVA_BINDING("NorvaEngine.Transform::set_hasChanged", Transform_Set_Custom_PropHasChanged),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_TransformDirection", Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
                  Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_TransformVector", Transform_CUSTOM_INTERNAL_CALL_TransformVector),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_InverseTransformVector",
                  Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_TransformPoint", Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
                  Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_RotateAround", Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_RotateAroundInternal", Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_RotateAroundLocal", Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
    NORVA_BINDING("NorvaEngine.Transform::INTERNAL_CALL_LookAt", Transform_CUSTOM_INTERNAL_CALL_LookAt),
};

// Designated initialisers set the name and the table; members not listed keep their defaults.
const ModuleDescription kTransformBindingsModule = {
    .name = "transformbindings",
    .internalCalls = kTransformInternalCalls,
};
}

// Stands outside the unnamed namespace, whose names remain visible in the rest of this source
// file.
NORVA_REGISTER_MODULE(NorvaBindingsTransform, kTransformBindingsModule)
