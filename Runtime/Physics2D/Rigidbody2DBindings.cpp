// Internal calls of the managed Rigidbody2D: each resolves its receiver first (a
// missing native body raises the null-reference exception) and forwards.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
Rigidbody2D& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Rigidbody2D>(self); }

void Rigidbody2D_INTERNAL_get_position(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetPosition(); }
void Rigidbody2D_INTERNAL_set_position(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetPosition(*value); }
float Rigidbody2D_get_rotation(ScriptingObjectPtr self) { return Self(self).GetRotation(); }
void Rigidbody2D_set_rotation(ScriptingObjectPtr self, float value) { Self(self).SetRotation(value); }
void Rigidbody2D_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector2f* position)
{
    Self(self).MovePosition(*position);
}
void Rigidbody2D_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, float angle) { Self(self).MoveRotation(angle); }
void Rigidbody2D_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetVelocity(); }
void Rigidbody2D_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetVelocity(*value); }
float Rigidbody2D_get_angularVelocity(ScriptingObjectPtr self) { return Self(self).GetAngularVelocity(); }
void Rigidbody2D_set_angularVelocity(ScriptingObjectPtr self, float value) { Self(self).SetAngularVelocity(value); }
float Rigidbody2D_get_mass(ScriptingObjectPtr self) { return Self(self).GetMass(); }
void Rigidbody2D_set_mass(ScriptingObjectPtr self, float value) { Self(self).SetMass(value); }
void Rigidbody2D_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetCenterOfMass(); }
void Rigidbody2D_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetCenterOfMass(*value); }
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
bool Rigidbody2D_IsAwake(ScriptingObjectPtr self) { return Self(self).IsAwake(); }
void Rigidbody2D_Sleep(ScriptingObjectPtr self) { Self(self).SetSleeping(true); }
void Rigidbody2D_WakeUp(ScriptingObjectPtr self) { Self(self).SetSleeping(false); }
bool Rigidbody2D_get_simulated(ScriptingObjectPtr self) { return Self(self).IsSimulated(); }
void Rigidbody2D_set_simulated(ScriptingObjectPtr self, bool value) { Self(self).SetSimulated(value); }
int Rigidbody2D_get_interpolation(ScriptingObjectPtr self) { return Self(self).GetInterpolation(); }
void Rigidbody2D_set_interpolation(ScriptingObjectPtr self, int value) { Self(self).SetInterpolation(value); }
int Rigidbody2D_get_sleepMode(ScriptingObjectPtr self) { return Self(self).GetSleepMode(); }
void Rigidbody2D_set_sleepMode(ScriptingObjectPtr self, int value) { Self(self).SetSleepMode(value); }
int Rigidbody2D_get_collisionDetectionMode(ScriptingObjectPtr self) { return Self(self).GetCollisionDetectionMode(); }
void Rigidbody2D_set_collisionDetectionMode(ScriptingObjectPtr self, int value) { Self(self).SetCollisionDetectionMode(value); }
void Rigidbody2D_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector2f* force, int mode)
{
    Self(self).AddForce(*force, mode);
}
void Rigidbody2D_INTERNAL_CALL_AddRelativeForce(ScriptingObjectPtr self, const Vector2f* force, int mode)
{
    Self(self).AddRelativeForce(*force, mode);
}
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

#define RIGIDBODY2D_CALL(name, function) NORVA_BINDING("NorvaEngine.Rigidbody2D::" name, function)
#define CONVERSION_CALL(name) RIGIDBODY2D_CALL("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_" #name, Conversion<&Rigidbody2D::name>)

const InternalCallEntry kRigidbody2DInternalCalls[] = {
    RIGIDBODY2D_CALL("INTERNAL_get_position", Rigidbody2D_INTERNAL_get_position),
    RIGIDBODY2D_CALL("INTERNAL_set_position", Rigidbody2D_INTERNAL_set_position),
    RIGIDBODY2D_CALL("get_rotation", Rigidbody2D_get_rotation),
    RIGIDBODY2D_CALL("set_rotation", Rigidbody2D_set_rotation),
    RIGIDBODY2D_CALL("INTERNAL_CALL_MovePosition", Rigidbody2D_INTERNAL_CALL_MovePosition),
    RIGIDBODY2D_CALL("INTERNAL_CALL_MoveRotation", Rigidbody2D_INTERNAL_CALL_MoveRotation),
    RIGIDBODY2D_CALL("INTERNAL_get_velocity", Rigidbody2D_INTERNAL_get_velocity),
    RIGIDBODY2D_CALL("INTERNAL_set_velocity", Rigidbody2D_INTERNAL_set_velocity),
    RIGIDBODY2D_CALL("get_angularVelocity", Rigidbody2D_get_angularVelocity),
    RIGIDBODY2D_CALL("set_angularVelocity", Rigidbody2D_set_angularVelocity),
    RIGIDBODY2D_CALL("get_mass", Rigidbody2D_get_mass),
    RIGIDBODY2D_CALL("set_mass", Rigidbody2D_set_mass),
    RIGIDBODY2D_CALL("INTERNAL_get_centerOfMass", Rigidbody2D_INTERNAL_get_centerOfMass),
    RIGIDBODY2D_CALL("INTERNAL_set_centerOfMass", Rigidbody2D_INTERNAL_set_centerOfMass),
    RIGIDBODY2D_CALL("INTERNAL_get_worldCenterOfMass", Rigidbody2D_INTERNAL_get_worldCenterOfMass),
    RIGIDBODY2D_CALL("get_inertia", Rigidbody2D_get_inertia),
    RIGIDBODY2D_CALL("set_inertia", Rigidbody2D_set_inertia),
    RIGIDBODY2D_CALL("get_drag", Rigidbody2D_get_drag),
    RIGIDBODY2D_CALL("set_drag", Rigidbody2D_set_drag),
    RIGIDBODY2D_CALL("get_angularDrag", Rigidbody2D_get_angularDrag),
    RIGIDBODY2D_CALL("set_angularDrag", Rigidbody2D_set_angularDrag),
    RIGIDBODY2D_CALL("get_gravityScale", Rigidbody2D_get_gravityScale),
    RIGIDBODY2D_CALL("set_gravityScale", Rigidbody2D_set_gravityScale),
    RIGIDBODY2D_CALL("get_isKinematic", Rigidbody2D_get_isKinematic),
    RIGIDBODY2D_CALL("set_isKinematic", Rigidbody2D_set_isKinematic),
    RIGIDBODY2D_CALL("get_fixedAngle", Rigidbody2D_get_fixedAngle),
    RIGIDBODY2D_CALL("set_fixedAngle", Rigidbody2D_set_fixedAngle),
    RIGIDBODY2D_CALL("IsSleeping", Rigidbody2D_IsSleeping),
    RIGIDBODY2D_CALL("IsAwake", Rigidbody2D_IsAwake),
    RIGIDBODY2D_CALL("Sleep", Rigidbody2D_Sleep),
    RIGIDBODY2D_CALL("WakeUp", Rigidbody2D_WakeUp),
    RIGIDBODY2D_CALL("get_simulated", Rigidbody2D_get_simulated),
    RIGIDBODY2D_CALL("set_simulated", Rigidbody2D_set_simulated),
    RIGIDBODY2D_CALL("get_interpolation", Rigidbody2D_get_interpolation),
    RIGIDBODY2D_CALL("set_interpolation", Rigidbody2D_set_interpolation),
    RIGIDBODY2D_CALL("get_sleepMode", Rigidbody2D_get_sleepMode),
    RIGIDBODY2D_CALL("set_sleepMode", Rigidbody2D_set_sleepMode),
    RIGIDBODY2D_CALL("get_collisionDetectionMode", Rigidbody2D_get_collisionDetectionMode),
    RIGIDBODY2D_CALL("set_collisionDetectionMode", Rigidbody2D_set_collisionDetectionMode),
    RIGIDBODY2D_CALL("INTERNAL_CALL_AddForce", Rigidbody2D_INTERNAL_CALL_AddForce),
    RIGIDBODY2D_CALL("INTERNAL_CALL_AddRelativeForce", Rigidbody2D_INTERNAL_CALL_AddRelativeForce),
    RIGIDBODY2D_CALL("INTERNAL_CALL_AddForceAtPosition", Rigidbody2D_INTERNAL_CALL_AddForceAtPosition),
    RIGIDBODY2D_CALL("AddTorque", Rigidbody2D_AddTorque),
    CONVERSION_CALL(GetPoint),
    CONVERSION_CALL(GetRelativePoint),
    CONVERSION_CALL(GetVector),
    CONVERSION_CALL(GetRelativeVector),
    CONVERSION_CALL(GetPointVelocity),
    CONVERSION_CALL(GetRelativePointVelocity),
};

#undef CONVERSION_CALL
#undef RIGIDBODY2D_CALL

const char* const kDependencies[] = {"physics2d"};

const ModuleDescription kRigidbody2DBindingsModule = {
    .name = "rigidbody2dbindings",
    .dependencies = kDependencies,
    .internalCalls = kRigidbody2DInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaRigidbody2DBindings, kRigidbody2DBindingsModule)
