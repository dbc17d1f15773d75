// Hits and colliders into managed arrays, and the Collision2D records built for
// the collision messages (field offsets taken from the runtime).
#include "Runtime/Physics2D/Physics2DBindingSupport.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// A name the class lacks gives -1, the mark for "no such field" that Store and the layout code
// below test for. Zero can't be that mark, because it is a valid offset within an array element.
int FieldOffset(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = GetScriptingClassField(klass, name);
    return field != nullptr ? GetScriptingFieldOffset(field) : -1;
}

// Writes the value's raw bytes at base + offset and skips a negative offset, so a field that
// wasn't found is left as it was. Nothing compares T with the managed field, so the caller must
// pass a value of exactly that field's size and representation.
template<class T>
void Store(void* base, int offset, const T& value)
{
    if (offset >= 0)
        std::memcpy(static_cast<char*>(base) + offset, &value, sizeof(T));
}

// Where the fields of Collision2D and ContactPoint2D lie; the point's offsets
// are within an array element (the boxed header taken off).
struct CollisionLayout
{
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr point = nullptr;
    // The step from one contact to the next in the array; it stays 0 while either class is
    // missing.
    int pointSize = 0;
    // Counted from the start of the Collision2D object itself, header included, because Store gets
    // the object pointer as its base.
    int otherRigidbody = -1, otherCollider = -1, contacts = -1, relativeVelocity = -1;
    int pointPosition = -1, pointNormal = -1, pointCollider = -1, pointThisCollider = -1;
};

const CollisionLayout& GetCollisionLayout()
{
    // Kept between calls, so the lookups by name run only when the classes change and not for each
    // collision message.
    static CollisionLayout layout;
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    // Class pointers that differ from the cached ones make the offsets stale and force a refill.
    // While both sides are still null they compare equal, and the empty layout goes back; callers
    // must therefore test the two classes before using it.
    if (layout.collision == common.collision2D && layout.point == common.contactPoint2D)
        return layout;
    // Clears everything first, so the early return below can't leave offsets of the former classes
    // behind.
    layout = CollisionLayout();
    layout.collision = common.collision2D;
    layout.point = common.contactPoint2D;
    if (layout.collision == nullptr || layout.point == nullptr)
        return layout;
    layout.pointSize = GetScriptingClassArrayElementSize(layout.point);
    layout.otherRigidbody = FieldOffset(layout.collision, "m_OtherRigidbody");
    layout.otherCollider = FieldOffset(layout.collision, "m_OtherCollider");
    layout.contacts = FieldOffset(layout.collision, "m_Contacts");
    layout.relativeVelocity = FieldOffset(layout.collision, "m_RelativeVelocity");
    // The first field of a value type starts its unboxed bytes.
    const int header = FieldOffset(layout.point, "m_Point");
    // Turns a boxed offset into one within the element. If m_Point lay at 16 and m_Normal at 24,
    // they would become 0 and 8. This holds only while m_Point is the struct's first field; if
    // either lookup fails the result is -1 and Store skips the field.
    auto inElement = [&](const char* name) {
        const int offset = FieldOffset(layout.point, name);
        return offset >= 0 && header >= 0 ? offset - header : -1;
    };
    layout.pointPosition = inElement("m_Point");
    layout.pointNormal = inElement("m_Normal");
    layout.pointCollider = inElement("m_Collider");
    layout.pointThisCollider = inElement("m_ThisCollider");
    return layout;
}
}

ManagedRaycastHit2D ToManagedHit(const RaycastHit2D& hit)
{
    ManagedRaycastHit2D managed;
    managed.centroid = hit.centroid;
    managed.point = hit.point;
    managed.normal = hit.normal;
    managed.distance = hit.distance;
    managed.fraction = hit.fraction;
    // The one member that changes form: the native pointer is exchanged for the managed object,
    // which is why the hit can't be copied whole.
    managed.collider = ObjectToScriptingObject(hit.collider);
    return managed;
}

ScriptingArrayPtr HitsToScriptingArray(const std::vector<RaycastHit2D>& hits)
{
    // The element size is that of the native mirror struct, so the managed RaycastHit2D must keep
    // the same field order and sizes.
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().raycastHit2D,
                                                   int(sizeof(ManagedRaycastHit2D)), int(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const ManagedRaycastHit2D managed = ToManagedHit(hits[i]);
        std::memcpy(GetScriptingArrayElementAddressSized(array, int(i), int(sizeof(ManagedRaycastHit2D))), &managed,
                    sizeof(managed));
    }
    return array;
}

ScriptingArrayPtr CollidersToScriptingArray(const std::vector<Collider2D*>& colliders)
{
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingClassForClassID(kClassCollider2D), int(sizeof(ScriptingObjectPtr)),
                                                   int(colliders.size()));
    // The array was made as long as the vector, so the fill reaches each slot and its count needs
    // no check.
    FillColliderArray(array, colliders);
    return array;
}

int FillColliderArray(ScriptingArrayPtr array, const std::vector<Collider2D*>& colliders)
{
    // Five colliders and an array of three write three and return 3. Two colliders and an array of
    // three write two, return 2 and leave the last slot with its old content.
    const int count = std::min(GetScriptingArrayLengthOrZero(array), int(colliders.size()));
    for (int i = 0; i < count; ++i)
        SetScriptingArrayElementObject(array, i, ObjectToScriptingObject(colliders[i]));
    return count;
}

ScriptingObjectPtr CreateCollision2DObject(const ContactRecord2D& record)
{
    const CollisionLayout& layout = GetCollisionLayout();
    // Without both managed classes there is nothing to build, so the caller must be ready for a
    // null collision.
    if (layout.collision == nullptr || layout.point == nullptr)
        return nullptr;
    // Every receiver sees the pair from its own side.
    const bool sideA = record.receiverSide == 1;
    // The record's vectors are used as they are for side B and negated for side A. A recorded
    // normal of (0, 1) reaches the receiver on side A as (0, -1), and the relative velocity flips
    // with it. Any receiverSide other than 1 counts as side B.
    const float sign = sideA ? -1.0f : 1.0f;
    Rigidbody2D* otherRigidbody = sideA ? record.rigidbodyB : record.rigidbodyA;
    Collider2D* otherCollider = sideA ? record.colliderB : record.colliderA;
    Collider2D* thisCollider = sideA ? record.colliderA : record.colliderB;
    const Vector2f normal(sign * record.normal.x, sign * record.normal.y);
    const Vector2f relativeVelocity(sign * record.relativeVelocity.x, sign * record.relativeVelocity.y);

    ScriptingObjectPtr other = ObjectToScriptingObject(otherCollider);
    ScriptingObjectPtr own = ObjectToScriptingObject(thisCollider);
    // Bounds the count to 0..2, so -1 gives 0 and 3 gives 2; a Box2D manifold has no more than two
    // points. With 0 the contacts array still exists and is empty.
    const int count = record.pointCount < 0 ? 0 : std::min(record.pointCount, 2);
    ScriptingArrayPtr contacts = CreateScriptingArray(layout.point, layout.pointSize, count);
    for (int i = 0; i < count; ++i)
    {
        void* element = GetScriptingArrayElementAddressSized(contacts, i, layout.pointSize);
        Store(element, layout.pointPosition, record.points[i]);
        // The record carries one normal for the whole contact, so each point gets the same one.
        Store(element, layout.pointNormal, normal);
        // In a contact point m_Collider is the other party and m_ThisCollider the receiver's own
        // collider; swapping the two would turn the pair round for scripts.
        Store(element, layout.pointCollider, other);
        Store(element, layout.pointThisCollider, own);
    }
    ScriptingObjectPtr collision = ScriptingInstantiateObject(layout.collision);
    Store(collision, layout.otherRigidbody, ObjectToScriptingObject(otherRigidbody));
    Store(collision, layout.otherCollider, other);
    Store(collision, layout.contacts, contacts);
    Store(collision, layout.relativeVelocity, relativeVelocity);
    return collision;
}
