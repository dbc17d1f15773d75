// Internal calls of the managed Collider2D family: the common members and those
// of the circle, box, edge and polygon colliders.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Turns the script-side wrapper into the native collider for nearly every call below. The result
// is dereferenced without a test, so an object that cannot be resolved has to leave through the
// raise inside the helper.
template<class T>
T& Self(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<T>(self);
}

// Builds a new managed array and copies the points into it, so a script that edits the returned
// array does not move the collider: it has to assign the array back through the matching setter.
ScriptingArrayPtr PointsToScriptingArray(const std::vector<Vector2f>& points)
{
    // The element size given here has to be the one used for addressing below, and the managed
    // vector has to have the layout of Vector2f, since whole structs are written straight into the
    // array's storage.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector2, int(sizeof(Vector2f)), int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        *static_cast<Vector2f*>(GetScriptingArrayElementAddressSized(array, int(i), int(sizeof(Vector2f)))) = points[i];
    return array;
}

// Copies the managed points into a native vector, which the setters then pass on as pointer and
// count. A length of zero gives an empty vector, whose data() may be null, so the receiver must go
// by the count.
std::vector<Vector2f> PointsFromScriptingArray(ScriptingArrayPtr array)
{
    const int count = GetScriptingArrayLengthOrZero(array);
    std::vector<Vector2f> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points[i] = *static_cast<const Vector2f*>(GetScriptingArrayElementAddressSized(array, i, int(sizeof(Vector2f))));
    return points;
}

// ---- Collider2D ----

bool Collider2D_get_isTrigger(ScriptingObjectPtr self) { return Self<Collider2D>(self).GetIsTrigger(); }
// The flag reaches the script messages through the fixtures: the collision listener reads their
// sensor flag when a contact begins and keeps it in the pair's record, which then chooses trigger
// or collision messages.
void Collider2D_set_isTrigger(ScriptingObjectPtr self, bool value) { Self<Collider2D>(self).SetIsTrigger(value); }
// The answer comes from the body under the first fixture, not from a search of the hierarchy, so a
// collider without fixtures has no attached body to give.
ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<Collider2D>(self).GetAttachedRigidbody());
}
int Collider2D_get_shapeCount(ScriptingObjectPtr self) { return Self<Collider2D>(self).GetShapeCount(); }
// Structs such as AABB and Vector2f cross to managed code through pointers, here an output the
// caller provides; plain bools, ints and floats go by value.
void Collider2D_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* bounds) { *bounds = Self<Collider2D>(self).GetBounds(); }
int Collider2D_get_errorState(ScriptingObjectPtr self) { return Self<Collider2D>(self).GetErrorState(); }
// The point is in world space and is tested against the fixtures as last built.
bool Collider2D_INTERNAL_CALL_OverlapPoint(ScriptingObjectPtr self, const Vector2f* point)
{
    return Self<Collider2D>(self).OverlapPoint(*point);
}
ScriptingObjectPtr Collider2D_get_sharedMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<Collider2D>(self).GetMaterial().Resolve());
}
// Only the material's instance ID is stored, without loading the object. A read straight
// afterwards gives the new material, while the existing fixtures keep the old values until a
// rebuild.
void Collider2D_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Self<Collider2D>(self).SetMaterial(PPtr<PhysicsMaterial2D>(GetInstanceIDFromScriptingWrapper(material)));
}

// ---- Circle and box ----

void CircleCollider2D_INTERNAL_get_center(ScriptingObjectPtr self, Vector2f* value)
{
    *value = Self<CircleCollider2D>(self).GetCenter();
}
void CircleCollider2D_INTERNAL_set_center(ScriptingObjectPtr self, const Vector2f* value)
{
    Self<CircleCollider2D>(self).SetCenter(*value);
}
float CircleCollider2D_get_radius(ScriptingObjectPtr self) { return Self<CircleCollider2D>(self).GetRadius(); }
void CircleCollider2D_set_radius(ScriptingObjectPtr self, float value) { Self<CircleCollider2D>(self).SetRadius(value); }
void BoxCollider2D_INTERNAL_get_center(ScriptingObjectPtr self, Vector2f* value)
{
    *value = Self<BoxCollider2D>(self).GetCenter();
}
void BoxCollider2D_INTERNAL_set_center(ScriptingObjectPtr self, const Vector2f* value)
{
    Self<BoxCollider2D>(self).SetCenter(*value);
}
void BoxCollider2D_INTERNAL_get_size(ScriptingObjectPtr self, Vector2f* value) { *value = Self<BoxCollider2D>(self).GetSize(); }
void BoxCollider2D_INTERNAL_set_size(ScriptingObjectPtr self, const Vector2f* value)
{
    Self<BoxCollider2D>(self).SetSize(*value);
}

// ---- Edge ----

// Resets the fields only: the fixtures stay until something rebuilds them.
void EdgeCollider2D_Reset(ScriptingObjectPtr self) { Self<EdgeCollider2D>(self).Reset(); }
// The points form an open chain, so 4 points give 3 edges. The size becomes an int before the
// subtraction: an empty list gives -1 instead of wrapping round to a huge unsigned number.
int EdgeCollider2D_get_edgeCount(ScriptingObjectPtr self) { return int(Self<EdgeCollider2D>(self).GetPoints().size()) - 1; }
int EdgeCollider2D_get_pointCount(ScriptingObjectPtr self) { return int(Self<EdgeCollider2D>(self).GetPoints().size()); }
ScriptingArrayPtr EdgeCollider2D_get_points(ScriptingObjectPtr self)
{
    return PointsToScriptingArray(Self<EdgeCollider2D>(self).GetPoints());
}
void EdgeCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    // Resolved before the array is copied, so a missing collider raises before any work is done on
    // the points.
    EdgeCollider2D& edge = Self<EdgeCollider2D>(self);
    const std::vector<Vector2f> points = PointsFromScriptingArray(array);
    // A refusal by SetPoints is logged, not raised: the script carries on after the assignment.
    if (!edge.SetPoints(points.data(), int(points.size())))
        ErrorString("Invalid points assigned to 2D edge collider.");
}

// ---- Polygon ----

ScriptingArrayPtr PolygonCollider2D_get_points(ScriptingObjectPtr self)
{
    const Polygon2D& polygon = Self<PolygonCollider2D>(self).GetPolygon();
    // Only path 0 is given, and a polygon without paths gives an empty array. The conditional
    // yields a temporary vector, which lives until the copy into the managed array is done.
    return PointsToScriptingArray(polygon.GetPathCount() > 0 ? polygon.GetPath(0) : std::vector<Vector2f>());
}

void PolygonCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    PolygonCollider2D& polygon = Self<PolygonCollider2D>(self);
    const std::vector<Vector2f> points = PointsFromScriptingArray(array);
    polygon.SetPoints(points.data(), points.size());
}

// Valid indices run from 0 to the path count minus 1: with 2 paths, 0 and 1 are read and 2 raises.
ScriptingArrayPtr PolygonCollider2D_GetPath(ScriptingObjectPtr self, int index)
{
    const Polygon2D& polygon = Self<PolygonCollider2D>(self).GetPolygon();
    // Tested before the conversion to size_t below, where -1 would become a huge index and get the
    // other message.
    if (index < 0)
        RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    if (size_t(index) >= polygon.GetPathCount())
        RaiseArgumentException("Path %d does not exist.", index);
    return PointsToScriptingArray(polygon.GetPath(size_t(index)));
}

// Unlike GetPath, only a negative index is refused here; one at or past the path count goes on to
// SetPath.
void PolygonCollider2D_SetPath(ScriptingObjectPtr self, int index, ScriptingArrayPtr array)
{
    PolygonCollider2D& polygon = Self<PolygonCollider2D>(self);
    if (index < 0)
        RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    const std::vector<Vector2f> points = PointsFromScriptingArray(array);
    polygon.SetPath(index, points.data(), points.size());
}

int PolygonCollider2D_get_pathCount(ScriptingObjectPtr self)
{
    return int(Self<PolygonCollider2D>(self).GetPolygon().GetPathCount());
}
void PolygonCollider2D_set_pathCount(ScriptingObjectPtr self, int count) { Self<PolygonCollider2D>(self).SetPathCount(count); }
int PolygonCollider2D_GetTotalPointCount(ScriptingObjectPtr self) { return Self<PolygonCollider2D>(self).GetTotalPointCount(); }

// Bad arguments are logged and the call returns before the polygon is touched, so its old paths
// stay. This differs from the path calls above, which raise.
void PolygonCollider2D_INTERNAL_CALL_CreatePrimitive(ScriptingObjectPtr self, int sides, const Vector2f* scale,
                                                     const Vector2f* offset)
{
    PolygonCollider2D& polygon = Self<PolygonCollider2D>(self);
    // The smallest count that passes is 3, a triangle.
    if (sides <= 2)
    {
        ErrorString("Cannot create a 2D polygon primitive collider with less than two sides.");
        return;
    }
    // One bad axis refuses the whole call: a scale of (1, 0) fails although x is fine.
    if (scale->x <= 0.0f || scale->y <= 0.0f)
    {
        ErrorString("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.");
        return;
    }
    polygon.CreatePrimitive(sides, *scale, *offset);
}

// The functions above have internal linkage, so scripts reach them only through their row here; a
// new call needs both. Members shared by all colliders are listed once, under Collider2D, which is
// why they resolve self as the base class.
const InternalCallEntry kCollider2DInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Collider2D::get_isTrigger", Collider2D_get_isTrigger),
    NORVA_BINDING("NorvaEngine.Collider2D::set_isTrigger", Collider2D_set_isTrigger),
    NORVA_BINDING("NorvaEngine.Collider2D::get_attachedRigidbody", Collider2D_get_attachedRigidbody),
    NORVA_BINDING("NorvaEngine.Collider2D::get_shapeCount", Collider2D_get_shapeCount),
    NORVA_BINDING("NorvaEngine.Collider2D::INTERNAL_get_bounds", Collider2D_INTERNAL_get_bounds),
    NORVA_BINDING("NorvaEngine.Collider2D::get_errorState", Collider2D_get_errorState),
    NORVA_BINDING("NorvaEngine.Collider2D::INTERNAL_CALL_OverlapPoint", Collider2D_INTERNAL_CALL_OverlapPoint),
    NORVA_BINDING("NorvaEngine.Collider2D::get_sharedMaterial", Collider2D_get_sharedMaterial),
    NORVA_BINDING("NorvaEngine.Collider2D::set_sharedMaterial", Collider2D_set_sharedMaterial),
    NORVA_BINDING("NorvaEngine.CircleCollider2D::INTERNAL_get_center", CircleCollider2D_INTERNAL_get_center),
    NORVA_BINDING("NorvaEngine.CircleCollider2D::INTERNAL_set_center", CircleCollider2D_INTERNAL_set_center),
    NORVA_BINDING("NorvaEngine.CircleCollider2D::get_radius", CircleCollider2D_get_radius),
    NORVA_BINDING("NorvaEngine.CircleCollider2D::set_radius", CircleCollider2D_set_radius),
    NORVA_BINDING("NorvaEngine.BoxCollider2D::INTERNAL_get_center", BoxCollider2D_INTERNAL_get_center),
    NORVA_BINDING("NorvaEngine.BoxCollider2D::INTERNAL_set_center", BoxCollider2D_INTERNAL_set_center),
    NORVA_BINDING("NorvaEngine.BoxCollider2D::INTERNAL_get_size", BoxCollider2D_INTERNAL_get_size),
    NORVA_BINDING("NorvaEngine.BoxCollider2D::INTERNAL_set_size", BoxCollider2D_INTERNAL_set_size),
    NORVA_BINDING("NorvaEngine.EdgeCollider2D::Reset", EdgeCollider2D_Reset),
    NORVA_BINDING("NorvaEngine.EdgeCollider2D::get_edgeCount", EdgeCollider2D_get_edgeCount),
    NORVA_BINDING("NorvaEngine.EdgeCollider2D::get_pointCount", EdgeCollider2D_get_pointCount),
    NORVA_BINDING("NorvaEngine.EdgeCollider2D::get_points", EdgeCollider2D_get_points),
    NORVA_BINDING("NorvaEngine.EdgeCollider2D::set_points", EdgeCollider2D_set_points),
    NORVA_BINDING("NorvaEngine.PolygonCollider2D::get_points", PolygonCollider2D_get_points),
    NORVA_BINDING("NorvaEngine.PolygonCollider2D::set_points", PolygonCollider2D_set_points),
    NORVA_BINDING("NorvaEngine.PolygonCollider2D::GetPath", PolygonCollider2D_GetPath),
    NORVA_BINDING("NorvaEngine.PolygonCollider2D::SetPath", PolygonCollider2D_SetPath),
    NORVA_BINDING("NorvaEngine.PolygonCollider2D::get_pathCount", PolygonCollider2D_get_pathCount),
    NORVA_BINDING("NorvaEngine.PolygonCollider2D::set_pathCount", PolygonCollider2D_set_pathCount),
    NORVA_BINDING("NorvaEngine.PolygonCollider2D::GetTotalPointCount", PolygonCollider2D_GetTotalPointCount),
    NORVA_BINDING("NorvaEngine.PolygonCollider2D::INTERNAL_CALL_CreatePrimitive",
                  PolygonCollider2D_INTERNAL_CALL_CreatePrimitive),
};

const char* const kDependencies[] = {"physics2d"};

// Designated initialisers must follow the order in which the struct declares its fields; fields
// not named take their defaults.
const ModuleDescription kCollider2DBindingsModule = {
    .name = "collider2dbindings",
    .dependencies = kDependencies,
    .internalCalls = kCollider2DInternalCalls,
};
}

// Stands outside the unnamed namespace, whose names remain visible to the rest of this source
// file.
NORVA_REGISTER_MODULE(NorvaCollider2DBindings, kCollider2DBindingsModule)
