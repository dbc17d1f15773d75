// Managed physics records built from native ones.
#include "Runtime/Physics/PhysicsScripting.h"

#include <cstring>
#include <initializer_list>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Physics/CharacterController.h"

namespace
{
// The offset of the first of the names the class has as a field, or -1.
int FieldOffset(ScriptingClassPtr klass, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (ScriptingFieldPtr field = GetScriptingClassField(klass, name))
            return GetScriptingFieldOffset(field);
    return -1;
}

template<class T>
void Store(ScriptingObjectPtr object, int offset, const T& value)
{
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}
}

ScriptingRaycastHit ToScriptingRaycastHit(const RaycastHit& hit)
{
    ScriptingRaycastHit managed;
    managed.point = hit.point;
    managed.normal = hit.normal;
    managed.faceID = hit.faceID;
    managed.distance = hit.distance;
    managed.uv = hit.uv;
    managed.collider = ObjectToScriptingObject(reinterpret_cast<Object*>(hit.collider));
    return managed;
}

bool NormalizedQueryDirection(const Vector3f& direction, Vector3f& normalized)
{
    const float length = Magnitude(direction);
    if (!(length > 1e-5f))
        return false;
    normalized = direction / length;
    return true;
}

ScriptingArrayPtr CreateScriptingColliderArray(const std::vector<Collider*>& colliders)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().collider : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(sizeof(ScriptingObjectPtr)), int(colliders.size()));
    for (size_t i = 0; i < colliders.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), ObjectToScriptingObject(reinterpret_cast<Object*>(colliders[i])));
    return array;
}

ScriptingArrayPtr CreateScriptingRaycastHitArray(const std::vector<RaycastHit>& hits)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().raycastHit : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(sizeof(ScriptingRaycastHit)), int(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const ScriptingRaycastHit managed = ToScriptingRaycastHit(hits[i]);
        std::memcpy(GetScriptingArrayElementAddressSized(array, int(i), int(sizeof(ScriptingRaycastHit))), &managed,
                    sizeof(managed));
    }
    return array;
}

ScriptingObjectPtr CreateControllerColliderHit(CharacterController& controller, Collider* collider, const Vector3f& point,
                                               const Vector3f& normal, const Vector3f& moveDirection, float moveLength)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr hit = manager->CreateInstanceOfClass(klass);
    if (hit == nullptr)
        return nullptr;
    Store(hit, FieldOffset(klass, {"m_Controller", "controller"}), ObjectToScriptingObject(&controller));
    Store(hit, FieldOffset(klass, {"m_Collider", "collider"}), ObjectToScriptingObject(reinterpret_cast<Object*>(collider)));
    Store(hit, FieldOffset(klass, {"m_Point", "point"}), point);
    Store(hit, FieldOffset(klass, {"m_Normal", "normal"}), normal);
    Store(hit, FieldOffset(klass, {"m_MoveDirection", "moveDirection"}), moveDirection);
    Store(hit, FieldOffset(klass, {"m_MoveLength", "moveLength"}), moveLength);
    Store(hit, FieldOffset(klass, {"m_Push", "push"}), int32_t(0));
    return hit;
}
