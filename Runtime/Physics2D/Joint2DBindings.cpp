// Internal calls of the managed Joint2D family: connection, anchors, the
// distance and spring values, the motors, limits and suspension, and the
// reaction and motor queries.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"

namespace
{
// Each binding below reaches its native object through here. The result is dereferenced without a
// test, so the code relies on ScriptingObjectToObjectOrRaise not returning without an object.
template<class T>
T& Self(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<T>(self);
}

// ---- Joint2D and AnchoredJoint2D ----

ScriptingObjectPtr Joint2D_get_connectedBody(ScriptingObjectPtr self)
{
    // Null for a joint that is tied to the ground, since the stored reference then resolves to
    // nothing.
    return ObjectToScriptingObject(Self<Joint2D>(self).GetConnectedBody().Resolve());
}
void Joint2D_set_connectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body)
{
    // The reference is built from the instance ID, not from a native pointer. The joint is rebuilt
    // at once, and a hinge measures its reference angle anew.
    Self<Joint2D>(self).SetConnectedBody(PPtr<Rigidbody2D>(GetInstanceIDFromScriptingWrapper(body)));
}
// Reads the stored setting, so it works without a running joint.
bool Joint2D_get_collideConnected(ScriptingObjectPtr self) { return Self<Joint2D>(self).GetCollideConnected(); }
// Rebuilds the joint even when the value is the same as before, because SetCollideConnected does
// not compare.
void Joint2D_set_collideConnected(ScriptingObjectPtr self, bool value) { Self<Joint2D>(self).SetCollideConnected(value); }
// Struct values cross the boundary through a pointer into the caller's storage, while plain
// numbers and flags are returned directly. The anchor comes back as it was set, without the
// transform's scale.
void AnchoredJoint2D_INTERNAL_get_anchor(ScriptingObjectPtr self, Vector2f* value)
{
    *value = Self<AnchoredJoint2D>(self).GetAnchor();
}
void AnchoredJoint2D_INTERNAL_set_anchor(ScriptingObjectPtr self, const Vector2f* value)
{
    // SetAnchor is virtual, so a joint class with its own version is served by this one entry. The
    // base version rebuilds a running joint, which also wakes both bodies.
    Self<AnchoredJoint2D>(self).SetAnchor(*value);
}
// Also the unscaled value; the scale is applied when a joint is created and is never written back
// to the field.
void AnchoredJoint2D_INTERNAL_get_connectedAnchor(ScriptingObjectPtr self, Vector2f* value)
{
    *value = Self<AnchoredJoint2D>(self).GetConnectedAnchor();
}
void AnchoredJoint2D_INTERNAL_set_connectedAnchor(ScriptingObjectPtr self, const Vector2f* value)
{
    // In the connected body's local frame, and scaled by that body's transform, not by the joint's
    // own.
    Self<AnchoredJoint2D>(self).SetConnectedAnchor(*value);
}

// The reaction queries of the distance, spring and hinge joints.
template<class T>
void ReactionForce(ScriptingObjectPtr self, float timeStep, Vector2f* force)
{
    *force = GetJointReactionForce(Self<T>(self).GetJoint(), timeStep);
}

// Takes the component type as a parameter, so that a wrapper is converted to the class whose entry
// was called. For the distance joint Box2D reports a torque of zero, since a rod or rope between
// two points passes on no turning force.
template<class T>
float ReactionTorque(ScriptingObjectPtr self, float timeStep)
{
    return GetJointReactionTorque(Self<T>(self).GetJoint(), timeStep);
}

// ---- Distance and spring ----

float DistanceJoint2D_get_distance(ScriptingObjectPtr self) { return Self<DistanceJoint2D>(self).GetDistance(); }
// Reading the distance back can give another number: 0 is stored as 0.005. A running joint takes
// the new limits in place, and a sleeping pair stays asleep with its old spacing until something
// wakes it.
void DistanceJoint2D_set_distance(ScriptingObjectPtr self, float value) { Self<DistanceJoint2D>(self).SetDistance(value); }
// The stored flag, whether or not a joint is running.
bool DistanceJoint2D_get_maxDistanceOnly(ScriptingObjectPtr self) { return Self<DistanceJoint2D>(self).GetMaxDistanceOnly(); }
void DistanceJoint2D_set_maxDistanceOnly(ScriptingObjectPtr self, bool value)
{
    // Unlike the distance, a real change here rebuilds the joint and so wakes both bodies; setting
    // the same value again does nothing.
    Self<DistanceJoint2D>(self).SetMaxDistanceOnly(value);
}
float SpringJoint2D_get_distance(ScriptingObjectPtr self) { return Self<SpringJoint2D>(self).GetDistance(); }
// The three spring setters hand the number on as it came; this layer does no range check or
// conversion.
void SpringJoint2D_set_distance(ScriptingObjectPtr self, float value) { Self<SpringJoint2D>(self).SetDistance(value); }
float SpringJoint2D_get_dampingRatio(ScriptingObjectPtr self) { return Self<SpringJoint2D>(self).GetDampingRatio(); }
void SpringJoint2D_set_dampingRatio(ScriptingObjectPtr self, float value) { Self<SpringJoint2D>(self).SetDampingRatio(value); }
float SpringJoint2D_get_frequency(ScriptingObjectPtr self) { return Self<SpringJoint2D>(self).GetFrequency(); }
// Like the other spring values, this is a setting of the component and not a measurement of the
// running joint.
void SpringJoint2D_set_frequency(ScriptingObjectPtr self, float value) { Self<SpringJoint2D>(self).SetFrequency(value); }

// ---- Hinge ----

bool HingeJoint2D_get_useMotor(ScriptingObjectPtr self) { return Self<HingeJoint2D>(self).GetUseMotor(); }
// Switches the motor without touching its stored speed and torque, so turning it off and on again
// resumes the same drive.
void HingeJoint2D_set_useMotor(ScriptingObjectPtr self, bool value) { Self<HingeJoint2D>(self).SetUseMotor(value); }
// Tells whether limits are switched on, not whether one is being reached; that is the limit
// state's job.
bool HingeJoint2D_get_useLimits(ScriptingObjectPtr self) { return Self<HingeJoint2D>(self).GetUseLimits(); }
// The stored angles survive being switched off and apply again when the limits are switched on.
void HingeJoint2D_set_useLimits(ScriptingObjectPtr self, bool value) { Self<HingeJoint2D>(self).SetUseLimits(value); }
// The values as stored, after clamping, with the speed in degrees per second. They need not match
// a motor that is running, because the motor may be switched off.
void HingeJoint2D_INTERNAL_get_motor(ScriptingObjectPtr self, JointMotor2D* value)
{
    *value = Self<HingeJoint2D>(self).GetMotor();
}
void HingeJoint2D_INTERNAL_set_motor(ScriptingObjectPtr self, const JointMotor2D* value)
{
    // Also switches the motor on. A script that wants to prepare a speed without starting the
    // motor has to clear useMotor afterwards.
    Self<HingeJoint2D>(self).SetMotor(*value);
}
// Gives the angles in the order in which they were set, so the lower one may be the larger.
void HingeJoint2D_INTERNAL_get_limits(ScriptingObjectPtr self, JointAngleLimit2D* value)
{
    *value = Self<HingeJoint2D>(self).GetLimits();
}
void HingeJoint2D_INTERNAL_set_limits(ScriptingObjectPtr self, const JointAngleLimit2D* value)
{
    // Also switches the limits on. Setting 90 and -30 reads back as 90 and -30, while the joint
    // turns between -30 and 90.
    Self<HingeJoint2D>(self).SetLimits(*value);
}
// Inactive in three cases: no joint, limits switched off, or two bodies that both cannot rotate.
int HingeJoint2D_get_limitState(ScriptingObjectPtr self) { return Self<HingeJoint2D>(self).GetLimitState(); }
// Taken from the running joint, so it is 0 without one, even while the component holds a saved
// angle for the next creation.
float HingeJoint2D_get_referenceAngle(ScriptingObjectPtr self) { return Self<HingeJoint2D>(self).GetReferenceAngle(); }
// Box2D takes the connected body's angle, less the own body's and less the reference angle: 55 -
// 10 - 15 gives 30 degrees.
float HingeJoint2D_get_jointAngle(ScriptingObjectPtr self) { return Self<HingeJoint2D>(self).GetJointAngle(); }
// The connected body's turning speed relative to the own body, in degrees per second; two bodies
// spinning together read 0.
float HingeJoint2D_get_jointSpeed(ScriptingObjectPtr self) { return Self<HingeJoint2D>(self).GetJointSpeed(); }
float HingeJoint2D_INTERNAL_CALL_GetMotorTorque(ScriptingObjectPtr self, float timeStep)
{
    // The step scales the answer: a motor impulse of 0.4 over 0.02 seconds gives 0.4 * 50 = 20.
    // Steps below the minimum give 0 instead of a huge number.
    return Self<HingeJoint2D>(self).GetMotorTorque(timeStep);
}

// ---- Slider ----

float SliderJoint2D_get_angle(ScriptingObjectPtr self) { return Self<SliderJoint2D>(self).GetAngle(); }
// The angle goes through unchanged; what it means for a running joint is settled in SliderJoint2D.
void SliderJoint2D_set_angle(ScriptingObjectPtr self, float value) { Self<SliderJoint2D>(self).SetAngle(value); }
bool SliderJoint2D_get_useMotor(ScriptingObjectPtr self) { return Self<SliderJoint2D>(self).GetUseMotor(); }
void SliderJoint2D_set_useMotor(ScriptingObjectPtr self, bool value) { Self<SliderJoint2D>(self).SetUseMotor(value); }
bool SliderJoint2D_get_useLimits(ScriptingObjectPtr self) { return Self<SliderJoint2D>(self).GetUseLimits(); }
void SliderJoint2D_set_useLimits(ScriptingObjectPtr self, bool value) { Self<SliderJoint2D>(self).SetUseLimits(value); }
// The same JointMotor2D struct serves hinge, slider and wheel, so a change to its layout touches
// all three pairs of motor calls and the managed struct with them.
void SliderJoint2D_INTERNAL_get_motor(ScriptingObjectPtr self, JointMotor2D* value)
{
    *value = Self<SliderJoint2D>(self).GetMotor();
}
void SliderJoint2D_INTERNAL_set_motor(ScriptingObjectPtr self, const JointMotor2D* value)
{
    // The struct is read through the caller's pointer during the call, and this binding keeps no
    // pointer to it.
    Self<SliderJoint2D>(self).SetMotor(*value);
}
// Slider limits have a struct of their own, JointTranslationLimits2D, which is not interchangeable
// with the hinge's JointAngleLimit2D.
void SliderJoint2D_INTERNAL_get_limits(ScriptingObjectPtr self, JointTranslationLimits2D* value)
{
    *value = Self<SliderJoint2D>(self).GetLimits();
}
void SliderJoint2D_INTERNAL_set_limits(ScriptingObjectPtr self, const JointTranslationLimits2D* value)
{
    Self<SliderJoint2D>(self).SetLimits(*value);
}
// Returned as a plain int, so the native state numbers have to agree with the values that the
// managed side expects.
int SliderJoint2D_get_limitState(ScriptingObjectPtr self) { return Self<SliderJoint2D>(self).GetLimitState(); }
float SliderJoint2D_get_referenceAngle(ScriptingObjectPtr self) { return Self<SliderJoint2D>(self).GetReferenceAngle(); }
float SliderJoint2D_get_jointTranslation(ScriptingObjectPtr self) { return Self<SliderJoint2D>(self).GetJointTranslation(); }
float SliderJoint2D_get_jointSpeed(ScriptingObjectPtr self) { return Self<SliderJoint2D>(self).GetJointSpeed(); }
// Takes the time step from the script, as the hinge's torque query does; the other slider queries
// need none.
float SliderJoint2D_INTERNAL_CALL_GetMotorForce(ScriptingObjectPtr self, float timeStep)
{
    return Self<SliderJoint2D>(self).GetMotorForce(timeStep);
}

// ---- Wheel ----

void WheelJoint2D_INTERNAL_get_suspension(ScriptingObjectPtr self, JointSuspension2D* value)
{
    *value = Self<WheelJoint2D>(self).GetSuspension();
}
// Suspension is set as one struct, so a script that changes a single member has to read the whole,
// edit it and write it back.
void WheelJoint2D_INTERNAL_set_suspension(ScriptingObjectPtr self, const JointSuspension2D* value)
{
    Self<WheelJoint2D>(self).SetSuspension(*value);
}
bool WheelJoint2D_get_useMotor(ScriptingObjectPtr self) { return Self<WheelJoint2D>(self).GetUseMotor(); }
void WheelJoint2D_set_useMotor(ScriptingObjectPtr self, bool value) { Self<WheelJoint2D>(self).SetUseMotor(value); }
void WheelJoint2D_INTERNAL_get_motor(ScriptingObjectPtr self, JointMotor2D* value)
{
    *value = Self<WheelJoint2D>(self).GetMotor();
}
void WheelJoint2D_INTERNAL_set_motor(ScriptingObjectPtr self, const JointMotor2D* value)
{
    Self<WheelJoint2D>(self).SetMotor(*value);
}
float WheelJoint2D_get_jointTranslation(ScriptingObjectPtr self) { return Self<WheelJoint2D>(self).GetJointTranslation(); }
float WheelJoint2D_get_jointSpeed(ScriptingObjectPtr self) { return Self<WheelJoint2D>(self).GetJointSpeed(); }
// The wheel's motor query is a torque like the hinge's, while the slider's is a force.
float WheelJoint2D_INTERNAL_CALL_GetMotorTorque(ScriptingObjectPtr self, float timeStep)
{
    return Self<WheelJoint2D>(self).GetMotorTorque(timeStep);
}

// Ties each managed method name to its native function. Mono finds internal calls by namespace,
// class and method, so a string has to match the managed declaration exactly, and the compiler
// cannot notice a wrong one. A new binding needs both its function above and a row here. The
// reaction queries are registered for the distance, spring and hinge joints, each row with its own
// template instance; slider and wheel have motor queries but no reaction rows.
const InternalCallEntry kJoint2DInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Joint2D::get_connectedBody", Joint2D_get_connectedBody),
    NORVA_BINDING("NorvaEngine.Joint2D::set_connectedBody", Joint2D_set_connectedBody),
    NORVA_BINDING("NorvaEngine.Joint2D::get_collideConnected", Joint2D_get_collideConnected),
    NORVA_BINDING("NorvaEngine.Joint2D::set_collideConnected", Joint2D_set_collideConnected),
    NORVA_BINDING("NorvaEngine.AnchoredJoint2D::INTERNAL_get_anchor", AnchoredJoint2D_INTERNAL_get_anchor),
    NORVA_BINDING("NorvaEngine.AnchoredJoint2D::INTERNAL_set_anchor", AnchoredJoint2D_INTERNAL_set_anchor),
    NORVA_BINDING("NorvaEngine.AnchoredJoint2D::INTERNAL_get_connectedAnchor", AnchoredJoint2D_INTERNAL_get_connectedAnchor),
    NORVA_BINDING("NorvaEngine.AnchoredJoint2D::INTERNAL_set_connectedAnchor", AnchoredJoint2D_INTERNAL_set_connectedAnchor),
    NORVA_BINDING("NorvaEngine.DistanceJoint2D::get_distance", DistanceJoint2D_get_distance),
    NORVA_BINDING("NorvaEngine.DistanceJoint2D::set_distance", DistanceJoint2D_set_distance),
    NORVA_BINDING("NorvaEngine.DistanceJoint2D::get_maxDistanceOnly", DistanceJoint2D_get_maxDistanceOnly),
    NORVA_BINDING("NorvaEngine.DistanceJoint2D::set_maxDistanceOnly", DistanceJoint2D_set_maxDistanceOnly),
    NORVA_BINDING("NorvaEngine.DistanceJoint2D::DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce",
                  ReactionForce<DistanceJoint2D>),
    NORVA_BINDING("NorvaEngine.DistanceJoint2D::INTERNAL_CALL_GetReactionTorque", ReactionTorque<DistanceJoint2D>),
    NORVA_BINDING("NorvaEngine.SpringJoint2D::get_distance", SpringJoint2D_get_distance),
    NORVA_BINDING("NorvaEngine.SpringJoint2D::set_distance", SpringJoint2D_set_distance),
    NORVA_BINDING("NorvaEngine.SpringJoint2D::get_dampingRatio", SpringJoint2D_get_dampingRatio),
    NORVA_BINDING("NorvaEngine.SpringJoint2D::set_dampingRatio", SpringJoint2D_set_dampingRatio),
    NORVA_BINDING("NorvaEngine.SpringJoint2D::get_frequency", SpringJoint2D_get_frequency),
    NORVA_BINDING("NorvaEngine.SpringJoint2D::set_frequency", SpringJoint2D_set_frequency),
    NORVA_BINDING("NorvaEngine.SpringJoint2D::SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce", ReactionForce<SpringJoint2D>),
    NORVA_BINDING("NorvaEngine.SpringJoint2D::INTERNAL_CALL_GetReactionTorque", ReactionTorque<SpringJoint2D>),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::get_useMotor", HingeJoint2D_get_useMotor),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::set_useMotor", HingeJoint2D_set_useMotor),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::get_useLimits", HingeJoint2D_get_useLimits),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::set_useLimits", HingeJoint2D_set_useLimits),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::INTERNAL_get_motor", HingeJoint2D_INTERNAL_get_motor),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::INTERNAL_set_motor", HingeJoint2D_INTERNAL_set_motor),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::INTERNAL_get_limits", HingeJoint2D_INTERNAL_get_limits),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::INTERNAL_set_limits", HingeJoint2D_INTERNAL_set_limits),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::get_limitState", HingeJoint2D_get_limitState),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::get_referenceAngle", HingeJoint2D_get_referenceAngle),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::get_jointAngle", HingeJoint2D_get_jointAngle),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::get_jointSpeed", HingeJoint2D_get_jointSpeed),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce", ReactionForce<HingeJoint2D>),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::INTERNAL_CALL_GetReactionTorque", ReactionTorque<HingeJoint2D>),
    NORVA_BINDING("NorvaEngine.HingeJoint2D::INTERNAL_CALL_GetMotorTorque", HingeJoint2D_INTERNAL_CALL_GetMotorTorque),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::get_angle", SliderJoint2D_get_angle),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::set_angle", SliderJoint2D_set_angle),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::get_useMotor", SliderJoint2D_get_useMotor),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::set_useMotor", SliderJoint2D_set_useMotor),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::get_useLimits", SliderJoint2D_get_useLimits),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::set_useLimits", SliderJoint2D_set_useLimits),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::INTERNAL_get_motor", SliderJoint2D_INTERNAL_get_motor),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::INTERNAL_set_motor", SliderJoint2D_INTERNAL_set_motor),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::INTERNAL_get_limits", SliderJoint2D_INTERNAL_get_limits),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::INTERNAL_set_limits", SliderJoint2D_INTERNAL_set_limits),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::get_limitState", SliderJoint2D_get_limitState),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::get_referenceAngle", SliderJoint2D_get_referenceAngle),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::get_jointTranslation", SliderJoint2D_get_jointTranslation),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::get_jointSpeed", SliderJoint2D_get_jointSpeed),
    NORVA_BINDING("NorvaEngine.SliderJoint2D::INTERNAL_CALL_GetMotorForce", SliderJoint2D_INTERNAL_CALL_GetMotorForce),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::INTERNAL_get_suspension", WheelJoint2D_INTERNAL_get_suspension),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::INTERNAL_set_suspension", WheelJoint2D_INTERNAL_set_suspension),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::get_useMotor", WheelJoint2D_get_useMotor),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::set_useMotor", WheelJoint2D_set_useMotor),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::INTERNAL_get_motor", WheelJoint2D_INTERNAL_get_motor),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::INTERNAL_set_motor", WheelJoint2D_INTERNAL_set_motor),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::get_jointTranslation", WheelJoint2D_get_jointTranslation),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::get_jointSpeed", WheelJoint2D_get_jointSpeed),
    NORVA_BINDING("NorvaEngine.WheelJoint2D::INTERNAL_CALL_GetMotorTorque", WheelJoint2D_INTERNAL_CALL_GetMotorTorque),
};

// The calls work on objects of the 2D physics module, so that module is named as a requirement.
const char* const kDependencies[] = {"physics2d"};

// Like the two arrays it refers to, this has static storage, so what it points at stays valid
// after the registration.
const ModuleDescription kJoint2DBindingsModule = {
    .name = "joint2dbindings",
    .dependencies = kDependencies,
    .internalCalls = kJoint2DInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaJoint2DBindings, kJoint2DBindingsModule)
