// Managed physics records built from native ones.
#include "Runtime/Physics/PhysicsScripting.h"

#include <cstring>
#include <initializer_list>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// The offset of the first of the names the class has as a field, or -1.
int FieldOffset(ScriptingClassPtr klass, std::initializer_list<const char*> names)
{
    // The names are tried in order and the first match wins, so one call can serve a class whose
    // field goes by either of two names.
    for (const char* name : names)
        if (ScriptingFieldPtr field = GetScriptingClassField(klass, name))
            return GetScriptingFieldOffset(field);
    return -1;
}

// Copies the raw bytes of the value to that offset, so T must have exactly the size and layout of
// the managed field. A negative offset, FieldOffset's answer for a missing field, writes nothing
// and leaves the field as it was.
template<class T>
void Store(void* object, int offset, const T& value)
{
    if (offset >= 0)
        std::memcpy(static_cast<char*>(object) + offset, &value, sizeof(T));
}

// Where Collision's and ContactPoint's fields lie; the point's offsets are
// within an array element (its first field starts the unboxed bytes).
struct CollisionLayout
{
    // These two classes also serve as the key of the cached layout: the offsets hold only for
    // them.
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr point = nullptr;
    int pointSize = 0;
    // -1 marks a field that was not found, which Store then skips.
    int relativeVelocity = -1, rigidbody = -1, collider = -1, contacts = -1;
    int pointPosition = -1, pointNormal = -1, pointThisCollider = -1, pointOtherCollider = -1;
};

const CollisionLayout* GetCollisionLayout()
{
    static CollisionLayout layout;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.collision == nullptr || common.contactPoint == nullptr)
        return nullptr;
    // The offsets are looked up once and reused while the manager still gives the same two
    // classes. If either class changes, all offsets are worked out again. The first call cannot
    // match by accident, because the layout starts with nulls and null classes were turned away
    // above.
    if (layout.collision == common.collision && layout.point == common.contactPoint)
        return &layout;
    layout = CollisionLayout();
    layout.collision = common.collision;
    layout.point = common.contactPoint;
    layout.pointSize = GetScriptingClassArrayElementSize(layout.point);
    layout.relativeVelocity = FieldOffset(layout.collision, {"m_RelativeVelocity"});
    layout.rigidbody = FieldOffset(layout.collision, {"m_Rigidbody"});
    layout.collider = FieldOffset(layout.collision, {"m_Collider"});
    layout.contacts = FieldOffset(layout.collision, {"m_Contacts"});
    // Field offsets of a value type count from the start of a boxed object, header included, while
    // array elements have no header. If m_Point lies at 16 and m_Normal at 28, their places in an
    // element are 0 and 12. Without m_Point the header is unknown, so every point offset becomes
    // -1 and the elements stay unfilled.
    const int header = FieldOffset(layout.point, {"m_Point"});
    auto inElement = [&](const char* name) {
        const int offset = FieldOffset(layout.point, {name});
        return offset >= 0 && header >= 0 ? offset - header : -1;
    };
    layout.pointPosition = inElement("m_Point");
    layout.pointNormal = inElement("m_Normal");
    layout.pointThisCollider = inElement("m_ThisCollider");
    layout.pointOtherCollider = inElement("m_OtherCollider");
    return &layout;
}
}

ScriptingObjectPtr ConvertContactToScript(const PhysicsContactRecord& record)
{
    // Reads the record's side through SeeContact and SeeContactPoint, so side must be set before
    // the call. Each call builds a new object, and so the two parties never share one.
    const CollisionLayout* layout = GetCollisionLayout();
    if (layout == nullptr)
        return nullptr;
    // A contact without points gives an empty array, not null.
    const int count = int(record.points.size());
    ScriptingArrayPtr contacts = CreateScriptingArray(layout->point, layout->pointSize, count);
    for (int i = 0; i < count; ++i)
    {
        // After this the receiver's own collider is in collider0 for either side, which is why
        // that one goes into the field for this collider and collider1 into the other.
        const PhysicsContactPoint seen = SeeContactPoint(record, record.points[size_t(i)]);
        void* element = GetScriptingArrayElementAddressSized(contacts, i, layout->pointSize);
        Store(element, layout->pointPosition, seen.point);
        Store(element, layout->pointNormal, seen.normal);
        Store(element, layout->pointThisCollider, ObjectToScriptingObject(seen.collider0));
        Store(element, layout->pointOtherCollider, ObjectToScriptingObject(seen.collider1));
    }
    ScriptingObjectPtr collision = ScriptingInstantiateObject(layout->collision);
    if (collision == nullptr)
        return nullptr;
    const ContactSeenBy seen = SeeContact(record);
    Store(collision, layout->relativeVelocity, seen.relativeVelocity);
    Store(collision, layout->rigidbody, ObjectToScriptingObject(seen.rigidbody));
    Store(collision, layout->collider, ObjectToScriptingObject(seen.collider));
    Store(collision, layout->contacts, contacts);
    return collision;
}

ScriptingRaycastHit ToScriptingRaycastHit(const RaycastHit& hit)
{
    ScriptingRaycastHit managed;
    managed.point = hit.point;
    managed.normal = hit.normal;
    managed.faceID = hit.faceID;
    managed.distance = hit.distance;
    managed.uv = hit.uv;
    // The cast adjusts no address, so it relies on the Object part lying at the very start of a
    // Collider.
    managed.collider = ObjectToScriptingObject(reinterpret_cast<Object*>(hit.collider));
    return managed;
}

bool NormalizedQueryDirection(const Vector3f& direction, Vector3f& normalized)
{
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length is refused too. The caller's normalized
    // is left untouched on failure. A direction (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8),
    // the unit length that the queries require.
    if (!(length > 1e-5f))
        return false;
    normalized = direction / length;
    return true;
}

ScriptingArrayPtr CreateScriptingColliderArray(const std::vector<Collider*>& colliders)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().collider : nullptr;
    // Null means that the class is not available; an empty list of colliders still gives an array
    // of length 0.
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
    // Elements are sized by the native struct and filled by copying it whole, so
    // ScriptingRaycastHit must match the managed struct field for field. A field added to one side
    // only would shift everything behind it.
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
    // Each field is looked up under two names, with the m_ form first. Unlike the collision
    // layout, these offsets are not cached but found anew for each hit.
    Store(hit, FieldOffset(klass, {"m_Controller", "controller"}), ObjectToScriptingObject(&controller));
    Store(hit, FieldOffset(klass, {"m_Collider", "collider"}), ObjectToScriptingObject(reinterpret_cast<Object*>(collider)));
    Store(hit, FieldOffset(klass, {"m_Point", "point"}), point);
    Store(hit, FieldOffset(klass, {"m_Normal", "normal"}), normal);
    Store(hit, FieldOffset(klass, {"m_MoveDirection", "moveDirection"}), moveDirection);
    Store(hit, FieldOffset(klass, {"m_MoveLength", "moveLength"}), moveLength);
    // The explicit int32_t fixes the number of bytes that Store writes at four.
    Store(hit, FieldOffset(klass, {"m_Push", "push"}), int32_t(0));
    return hit;
}
