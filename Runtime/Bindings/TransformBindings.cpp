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
Transform& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Transform>(self); }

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
void Transform_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetRotation(); }
void Transform_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetRotation(*value); }
void Transform_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetLocalRotation(); }
void Transform_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}
void Transform_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetLocalScale(); }
void Transform_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalScale(*value); }
void Transform_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetLossyScale(); }

void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    Self(self).GetWorldToLocalMatrix(*value);
}

void Transform_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    Self(self).GetLocalToWorldMatrix(*value);
}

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
    Self(self).RotateAround(*axis, angle);
}

// The world-axis rotation from its second step on: the axis is local already.
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
{
    Transform& transform = Self(self);
    const float lengthSquared = SqrMagnitude(*axis);
    if (lengthSquared <= kEpsilon)
        return;
    transform.RotateAroundLocal(*axis / std::sqrt(lengthSquared), angle);
}

void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform& transform = Self(self);
    const Vector3f direction = *worldPosition - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(direction, *worldUp, &rotation))
    {
        const float length = Magnitude(direction);
        if (length <= kEpsilon)
            return;
        Matrix3x3f matrix;
        FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), direction / length, matrix);
        MatrixToQuaternion(matrix, rotation);
    }
    transform.SetRotation(rotation);
}

ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self(self).GetParent());
}

void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    transform.SetParent(ScriptingObjectToObject<Transform>(parent), kWorldPositionStays);
}

void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, int worldPositionStays)
{
    Transform& transform = Self(self);
    transform.SetParent(ScriptingObjectToObject<Transform>(parent),
                        worldPositionStays != 0 ? kWorldPositionStays : kLocalPositionStays);
}

ScriptingObjectPtr Transform_Get_Custom_PropRoot(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(&Self(self).GetRoot());
}
int Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self) { return Self(self).GetChildrenCount(); }

void Transform_DetachChildren(ScriptingObjectPtr self)
{
    Transform& transform = Self(self);
    while (transform.GetChildrenCount() > 0)
    {
        Transform* child = transform.GetChild(0);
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
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseNorvaException("Transform child out of bounds");
    return ObjectToScriptingObject(transform.GetChild(index));
}

ScriptingObjectPtr Transform_Find(ScriptingObjectPtr self, ICallString name)
{
    Transform& transform = Self(self);
    return ObjectToScriptingObject(FindRelativeTransformWithPath(transform, name.ToUTF8().c_str()));
}

bool Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    return IsChildOrSameTransform(transform, Self(parent));
}

bool Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self) { return Self(self).GetHasChanged(); }
void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, int value) { Self(self).SetHasChanged(value != 0); }

#define TRANSFORM_CALL(name, native) NORVA_BINDING("NorvaEngine.Transform::" name, native)

const InternalCallEntry kTransformInternalCalls[] = {
    TRANSFORM_CALL("INTERNAL_get_position", Transform_INTERNAL_get_position),
    TRANSFORM_CALL("INTERNAL_set_position", Transform_INTERNAL_set_position),
    TRANSFORM_CALL("INTERNAL_get_localPosition", Transform_INTERNAL_get_localPosition),
    TRANSFORM_CALL("INTERNAL_set_localPosition", Transform_INTERNAL_set_localPosition),
    TRANSFORM_CALL("INTERNAL_get_localEulerAngles", Transform_INTERNAL_get_localEulerAngles),
    TRANSFORM_CALL("INTERNAL_set_localEulerAngles", Transform_INTERNAL_set_localEulerAngles),
    TRANSFORM_CALL("INTERNAL_get_rotation", Transform_INTERNAL_get_rotation),
    TRANSFORM_CALL("INTERNAL_set_rotation", Transform_INTERNAL_set_rotation),
    TRANSFORM_CALL("INTERNAL_get_localRotation", Transform_INTERNAL_get_localRotation),
    TRANSFORM_CALL("INTERNAL_set_localRotation", Transform_INTERNAL_set_localRotation),
    TRANSFORM_CALL("INTERNAL_get_localScale", Transform_INTERNAL_get_localScale),
    TRANSFORM_CALL("INTERNAL_set_localScale", Transform_INTERNAL_set_localScale),
    TRANSFORM_CALL("INTERNAL_get_lossyScale", Transform_INTERNAL_get_lossyScale),
    TRANSFORM_CALL("INTERNAL_get_worldToLocalMatrix", Transform_INTERNAL_get_worldToLocalMatrix),
    TRANSFORM_CALL("INTERNAL_get_localToWorldMatrix", Transform_INTERNAL_get_localToWorldMatrix),
    TRANSFORM_CALL("get_parentInternal", Transform_Get_Custom_PropParentInternal),
    TRANSFORM_CALL("set_parentInternal", Transform_Set_Custom_PropParentInternal),
    TRANSFORM_CALL("SetParent", Transform_SetParent),
    TRANSFORM_CALL("get_root", Transform_Get_Custom_PropRoot),
    TRANSFORM_CALL("get_childCount", Transform_Get_Custom_PropChildCount),
    TRANSFORM_CALL("DetachChildren", Transform_DetachChildren),
    TRANSFORM_CALL("SetAsFirstSibling", Transform_SetAsFirstSibling),
    TRANSFORM_CALL("SetAsLastSibling", Transform_SetAsLastSibling),
    TRANSFORM_CALL("SetSiblingIndex", Transform_SetSiblingIndex),
    TRANSFORM_CALL("GetSiblingIndex", Transform_GetSiblingIndex),
    TRANSFORM_CALL("GetChild", Transform_GetChild),
    TRANSFORM_CALL("GetChildCount", Transform_Get_Custom_PropChildCount),
    TRANSFORM_CALL("Find", Transform_Find),
    TRANSFORM_CALL("IsChildOf", Transform_IsChildOf),
    TRANSFORM_CALL("get_hasChanged", Transform_Get_Custom_PropHasChanged),
    TRANSFORM_CALL("set_hasChanged", Transform_Set_Custom_PropHasChanged),
    TRANSFORM_CALL("INTERNAL_CALL_TransformDirection", Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    TRANSFORM_CALL("INTERNAL_CALL_InverseTransformDirection", Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    TRANSFORM_CALL("INTERNAL_CALL_TransformVector", Transform_CUSTOM_INTERNAL_CALL_TransformVector),
    TRANSFORM_CALL("INTERNAL_CALL_InverseTransformVector", Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector),
    TRANSFORM_CALL("INTERNAL_CALL_TransformPoint", Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    TRANSFORM_CALL("INTERNAL_CALL_InverseTransformPoint", Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
    TRANSFORM_CALL("INTERNAL_CALL_RotateAround", Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    TRANSFORM_CALL("INTERNAL_CALL_RotateAroundInternal", Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    TRANSFORM_CALL("INTERNAL_CALL_RotateAroundLocal", Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
    TRANSFORM_CALL("INTERNAL_CALL_LookAt", Transform_CUSTOM_INTERNAL_CALL_LookAt),
};

#undef TRANSFORM_CALL

const ModuleDescription kTransformBindingsModule = {
    .name = "transformbindings",
    .internalCalls = kTransformInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsTransform, kTransformBindingsModule)
