// Internal calls of the managed Rigidbody2D: each resolves its receiver first (a
// missing native body raises the null-reference exception) and forwards.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Exposes the native Rigidbody2D to managed code as a flat set of free functions. A call enters
// through an entry of the table near the end, passes through Self to turn the managed handle into
// a native reference, and ends in one member call on that body. Nothing is cached between calls,
// and the wrappers themselves neither check nor convert values. Vectors cross by pointer, while
// floats, bools and ints cross by value. The functions have internal linkage, so the table, handed
// over by the module description, is what makes them reachable from outside.
Rigidbody2D& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Rigidbody2D>(self); }

// Vector getters write through the caller's pointer instead of returning a struct. Self has to
// succeed before the assignment can happen, so a raised exception leaves the caller's value
// unwritten. The pointer itself is not tested, so the managed side must pass the address of a real
// vector.
void Rigidbody2D_INTERNAL_get_position(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetPosition(); }
// The vector is only read during the call and the pointer is not kept here. Any limit on the value
// has to be enforced by SetPosition, because this layer passes on whatever it receives, including
// NaN.
void Rigidbody2D_INTERNAL_set_position(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetPosition(*value); }
float Rigidbody2D_get_rotation(ScriptingObjectPtr self) { return Self(self).GetRotation(); }
// The angle is forwarded in the unit it arrives in. A unit conversion added here would also have
// to be undone in the getter above, or a value written and read back would change.
void Rigidbody2D_set_rotation(ScriptingObjectPtr self, float value) { Self(self).SetRotation(value); }
// Goes to MovePosition and not to SetPosition, so the two managed operations stay distinct down to
// the native body. Routing one through the other here would erase whatever difference Rigidbody2D
// makes between them.
void Rigidbody2D_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector2f* position)
{
    Self(self).MovePosition(*position);
}
// Carries the INTERNAL_CALL_ prefix although its only argument is a float, whereas AddTorque below
// takes scalars without it. The prefix therefore cannot be worked out from the signature; the name
// in the table has to be kept as it is.
void Rigidbody2D_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, float angle) { Self(self).MoveRotation(angle); }
void Rigidbody2D_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetVelocity(); }
void Rigidbody2D_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetVelocity(*value); }
float Rigidbody2D_get_angularVelocity(ScriptingObjectPtr self) { return Self(self).GetAngularVelocity(); }
void Rigidbody2D_set_angularVelocity(ScriptingObjectPtr self, float value) { Self(self).SetAngularVelocity(value); }
float Rigidbody2D_get_mass(ScriptingObjectPtr self) { return Self(self).GetMass(); }
// Zero, negative and non-finite numbers reach SetMass unchanged; the same holds for the inertia,
// drag and gravity scale setters below.
void Rigidbody2D_set_mass(ScriptingObjectPtr self, float value) { Self(self).SetMass(value); }
void Rigidbody2D_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetCenterOfMass(); }
void Rigidbody2D_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetCenterOfMass(*value); }
// Has no setter counterpart in the table, unlike the centre of mass above, so managed code can
// only read this value through these bindings.
void Rigidbody2D_INTERNAL_get_worldCenterOfMass(ScriptingObjectPtr self, Vector2f* value)
{
    *value = Self(self).GetWorldCenterOfMass();
}
float Rigidbody2D_get_inertia(ScriptingObjectPtr self) { return Self(self).GetInertia(); }
void Rigidbody2D_set_inertia(ScriptingObjectPtr self, float value) { Self(self).SetInertia(value); }
float Rigidbody2D_get_drag(ScriptingObjectPtr self) { return Self(self).GetDrag(); }
void Rigidbody2D_set_drag(ScriptingObjectPtr self, float value) { Self(self).SetDrag(value); }
float Rigidbody2D_get_angularDrag(ScriptingObjectPtr self) { return Self(self).GetAngularDrag(); }
void Rigidbody2D_set_angularDrag(ScriptingObjectPtr self, float value) { Self(self).SetAngularDrag(value); }
float Rigidbody2D_get_gravityScale(ScriptingObjectPtr self) { return Self(self).GetGravityScale(); }
void Rigidbody2D_set_gravityScale(ScriptingObjectPtr self, float value) { Self(self).SetGravityScale(value); }
bool Rigidbody2D_get_isKinematic(ScriptingObjectPtr self) { return Self(self).GetIsKinematic(); }
void Rigidbody2D_set_isKinematic(ScriptingObjectPtr self, bool value) { Self(self).SetIsKinematic(value); }
bool Rigidbody2D_get_fixedAngle(ScriptingObjectPtr self) { return Self(self).GetFixedAngle(); }
void Rigidbody2D_set_fixedAngle(ScriptingObjectPtr self, bool value) { Self(self).SetFixedAngle(value); }
bool Rigidbody2D_IsSleeping(ScriptingObjectPtr self) { return Self(self).IsSleeping(); }
// Asks the body separately instead of negating IsSleeping, so the relation between the two answers
// is decided in Rigidbody2D alone.
bool Rigidbody2D_IsAwake(ScriptingObjectPtr self) { return Self(self).IsAwake(); }
// Sleep and WakeUp are two managed names for one native setter: Sleep passes true and WakeUp
// passes false. A change to SetSleeping affects both.
void Rigidbody2D_Sleep(ScriptingObjectPtr self) { Self(self).SetSleeping(true); }
void Rigidbody2D_WakeUp(ScriptingObjectPtr self) { Self(self).SetSleeping(false); }
bool Rigidbody2D_get_simulated(ScriptingObjectPtr self) { return Self(self).IsSimulated(); }
void Rigidbody2D_set_simulated(ScriptingObjectPtr self, bool value) { Self(self).SetSimulated(value); }
int Rigidbody2D_get_interpolation(ScriptingObjectPtr self) { return Self(self).GetInterpolation(); }
// Interpolation, sleep mode and collision detection mode travel as plain ints in both directions.
// No range check happens here, so a number outside the managed enumeration still arrives at the
// native setter.
void Rigidbody2D_set_interpolation(ScriptingObjectPtr self, int value) { Self(self).SetInterpolation(value); }
int Rigidbody2D_get_sleepMode(ScriptingObjectPtr self) { return Self(self).GetSleepMode(); }
void Rigidbody2D_set_sleepMode(ScriptingObjectPtr self, int value) { Self(self).SetSleepMode(value); }
int Rigidbody2D_get_collisionDetectionMode(ScriptingObjectPtr self) { return Self(self).GetCollisionDetectionMode(); }
void Rigidbody2D_set_collisionDetectionMode(ScriptingObjectPtr self, int value) { Self(self).SetCollisionDetectionMode(value); }
// The force comes by pointer and the mode as an int, which is handed on uninterpreted. The
// relative variant below has the same shape and differs only in the member it calls.
void Rigidbody2D_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector2f* force, int mode)
{
    Self(self).AddForce(*force, mode);
}
void Rigidbody2D_INTERNAL_CALL_AddRelativeForce(ScriptingObjectPtr self, const Vector2f* force, int mode)
{
    Self(self).AddRelativeForce(*force, mode);
}
// Force comes first and position second. Both have the same pointer type, so swapping them here or
// in the managed declaration would still compile and give wrong results without an error.
void Rigidbody2D_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector2f* force, const Vector2f* position,
                                                  int mode)
{
    Self(self).AddForceAtPosition(*force, *position, mode);
}
void Rigidbody2D_AddTorque(ScriptingObjectPtr self, float torque, int mode) { Self(self).AddTorque(torque, mode); }

// The six point and vector conversions: argument by reference, result into the out value.
template<Vector2f (Rigidbody2D::*Convert)(const Vector2f&) const>
void Conversion(ScriptingObjectPtr self, const Vector2f* value, Vector2f* result)
{
    *result = (Self(self).*Convert)(*value);
}

// Pairs each managed method name with the function that serves it. The names are plain strings, so
// a misspelt one still compiles; rename a managed method and its entry together. The last six
// entries instantiate Conversion with a member pointer as template argument, which yields an
// ordinary function for each without any stored state: the GetPoint entry, for example, writes
// GetPoint(*value) into *result. A further conversion needs only an entry here, provided its
// member is const, takes a const Vector2f& and returns a Vector2f.
const InternalCallEntry kRigidbody2DInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_get_position", Rigidbody2D_INTERNAL_get_position),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_set_position", Rigidbody2D_INTERNAL_set_position),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_rotation", Rigidbody2D_get_rotation),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_rotation", Rigidbody2D_set_rotation),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_MovePosition", Rigidbody2D_INTERNAL_CALL_MovePosition),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_MoveRotation", Rigidbody2D_INTERNAL_CALL_MoveRotation),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_get_velocity", Rigidbody2D_INTERNAL_get_velocity),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_set_velocity", Rigidbody2D_INTERNAL_set_velocity),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_angularVelocity", Rigidbody2D_get_angularVelocity),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_angularVelocity", Rigidbody2D_set_angularVelocity),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_mass", Rigidbody2D_get_mass),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_mass", Rigidbody2D_set_mass),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_get_centerOfMass", Rigidbody2D_INTERNAL_get_centerOfMass),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_set_centerOfMass", Rigidbody2D_INTERNAL_set_centerOfMass),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_get_worldCenterOfMass", Rigidbody2D_INTERNAL_get_worldCenterOfMass),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_inertia", Rigidbody2D_get_inertia),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_inertia", Rigidbody2D_set_inertia),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_drag", Rigidbody2D_get_drag),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_drag", Rigidbody2D_set_drag),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_angularDrag", Rigidbody2D_get_angularDrag),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_angularDrag", Rigidbody2D_set_angularDrag),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_gravityScale", Rigidbody2D_get_gravityScale),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_gravityScale", Rigidbody2D_set_gravityScale),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_isKinematic", Rigidbody2D_get_isKinematic),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_isKinematic", Rigidbody2D_set_isKinematic),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_fixedAngle", Rigidbody2D_get_fixedAngle),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_fixedAngle", Rigidbody2D_set_fixedAngle),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::IsSleeping", Rigidbody2D_IsSleeping),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::IsAwake", Rigidbody2D_IsAwake),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::Sleep", Rigidbody2D_Sleep),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::WakeUp", Rigidbody2D_WakeUp),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_simulated", Rigidbody2D_get_simulated),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_simulated", Rigidbody2D_set_simulated),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_interpolation", Rigidbody2D_get_interpolation),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_interpolation", Rigidbody2D_set_interpolation),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_sleepMode", Rigidbody2D_get_sleepMode),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_sleepMode", Rigidbody2D_set_sleepMode),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::get_collisionDetectionMode", Rigidbody2D_get_collisionDetectionMode),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::set_collisionDetectionMode", Rigidbody2D_set_collisionDetectionMode),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_AddForce", Rigidbody2D_INTERNAL_CALL_AddForce),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_AddRelativeForce", Rigidbody2D_INTERNAL_CALL_AddRelativeForce),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_AddForceAtPosition", Rigidbody2D_INTERNAL_CALL_AddForceAtPosition),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::AddTorque", Rigidbody2D_AddTorque),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint",
                  Conversion<&Rigidbody2D::GetPoint>),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint",
                  Conversion<&Rigidbody2D::GetRelativePoint>),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector",
                  Conversion<&Rigidbody2D::GetVector>),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector",
                  Conversion<&Rigidbody2D::GetRelativeVector>),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity",
                  Conversion<&Rigidbody2D::GetPointVelocity>),
    NORVA_BINDING("NorvaEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity",
                  Conversion<&Rigidbody2D::GetRelativePointVelocity>),
};

// Refers to the other module by its name string, so this text has to change if that module is
// renamed. The array has static storage and outlives any use of the description below.
const char* const kDependencies[] = {"physics2d"};

// Designated initializers must follow the order in which ModuleDescription declares its members,
// and members not named here take their defaults. Both arrays have to be defined above this point.
const ModuleDescription kRigidbody2DBindingsModule = {
    .name = "rigidbody2dbindings",
    .dependencies = kDependencies,
    .internalCalls = kRigidbody2DInternalCalls,
};
}

// Stands outside the unnamed namespace but can still name the constant, since both are in the same
// translation unit.
NORVA_REGISTER_MODULE(NorvaRigidbody2DBindings, kRigidbody2DBindingsModule)
