// Internal calls of the managed joints (FixedJoint has none of its own).
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/internal/PhysicsBindingHelpers.h"

using namespace physicsbindings;

namespace
{
// Three hops lead from the managed joint to the managed body: self becomes the native Joint, the
// PPtr it returns is resolved to a Rigidbody, and that object is converted back for the script. It
// has a function of its own because the generic getters below return a native value as it is and
// have no step that turns a reference into a scripting object.
ScriptingObjectPtr Joint_get_connectedBody(ScriptingObjectPtr self)
{
    // Resolve runs on each read, so the script gets the object the reference leads to now and not
    // one remembered from the time it was assigned. When nothing stands behind the reference, the
    // conversion is handed a null pointer.
    return ObjectToScriptingObject(Self<Joint>(self).GetConnectedBody().Resolve());
}

// The write side of the getter above. Its argument is a managed object, which has to become a PPtr
// before SetConnectedBody can take it, so the table names this function instead of an instance of
// a generic setter template.
void Joint_set_connectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body)
{
    // Bound as a reference because the change has to land in the native joint itself; a copy would
    // take the new body and then be thrown away. self is turned into the joint before body is
    // looked at.
    Joint& joint = Self<Joint>(self);
    // The body is passed on as a reference and is not resolved here; the getter does that when a
    // script asks. The Rigidbody type comes from the template argument alone and this function
    // makes no type test, so the managed declaration has to admit nothing but a Rigidbody.
    joint.SetConnectedBody(PPtr<Rigidbody>(ReferenceFromScriptingObject(body)));
}

// The managed motor's free-spin flag may be a one-byte bool: only its low byte counts.
void HingeJoint_INTERNAL_set_motor(ScriptingObjectPtr self, const JointMotor* motor)
{
    // self is turned into the joint before the motor pointer is read, so whatever Self does with
    // an unusable object happens before the script's record is touched.
    HingeJoint& joint = Self<HingeJoint>(self);
    // The correction below is made on a local copy. The record belongs to the caller and is const
    // here, so a script that passes the same motor again finds it as it left it.
    JointMotor value = *motor;
    // A one-byte bool fills only part of the 32-bit field, and the three bytes beside it may hold
    // anything. Masking drops them, and the test brings the rest to exactly 0 or 1: 0xCDCDCD00
    // becomes 0, 0xCDCDCD01 becomes 1, and 2 becomes 1 as well. Without the mask, 0xCDCDCD00 would
    // count as true although the script said false.
    value.freeSpin = (value.freeSpin & 0xFF) != 0 ? 1 : 0;
    // The whole record goes over in one call, so targetVelocity and force are replaced together
    // with freeSpin. A script that wants to change one of them has to read the motor, edit that
    // field and write everything back.
    joint.SetMotor(value);
}

// The configurable joint's motions, limits, drives and projection: the field is
// stored, then every drive setting goes to the live joint.
template<auto Field>
using SettingOf = std::decay_t<decltype(std::declval<ConfigurableJoint::Settings&>().*Field)>;

// Field is a pointer to a member of Settings given at compile time, so each use in the table
// yields a separate plain function with no extra argument to say which setting is meant. SettingOf
// works out the return type from the member and strips the reference, so the caller receives a
// copy and never a view into the joint's settings.
template<auto Field>
SettingOf<Field> GetSettingByValue(ScriptingObjectPtr self)
{
    // The member pointer is applied after the call: .* binds more loosely than the dot and the
    // parentheses, so GetSettings() runs first and Field then picks one member of its result.
    return Self<ConfigurableJoint>(self).GetSettings().*Field;
}

// Meant for settings that travel as a single plain argument; in the table these are the motions,
// the two modes and the projection distance and angle. The limits and drives use the pointer pair
// below instead. Because the parameter type is derived from Field, changing the type of a member
// in Settings changes this signature too, and the managed declaration must then be changed with
// it.
template<auto Field>
void SetSettingByValue(ScriptingObjectPtr self, SettingOf<Field> value)
{
    // Field does two jobs: as template argument it fixed the type of value, and here it is passed
    // on as an ordinary argument that tells SetSetting which member to change. Going through
    // SetSetting matters, since assigning to the settings directly would leave out the step that
    // brings the live joint up to date.
    Self<ConfigurableJoint>(self).SetSetting(Field, value);
}

// For records of several fields, which the script receives through an address it supplies. value
// must point to storage for one complete record of the member's type: the assignment overwrites
// all of it, so nothing the caller put there beforehand survives.
template<auto Field>
void GetSettingByPointer(ScriptingObjectPtr self, SettingOf<Field>* value)
{
    *value = Self<ConfigurableJoint>(self).GetSettings().*Field;
}

// Takes the record by address but ends in the same SetSetting call as the by-value form, so both
// kinds of setting reach the joint by one route. The const keeps the script's record unchanged.
template<auto Field>
void SetSettingByPointer(ScriptingObjectPtr self, const SettingOf<Field>* value)
{
    // The record is passed on as it came, with no correction like the one the hinge motor needs.
    // JointDrive and SoftJointLimit have no bool among their fields: the first holds an integer
    // mode and three floats, the second four floats. A flag added to such a record would need the
    // same masking as freeSpin.
    Self<ConfigurableJoint>(self).SetSetting(Field, *value);
}

// Ties each managed method name to the native function that serves it. The name is only a string,
// so the compiler cannot notice a misspelling or a wrong pairing. INTERNAL_ names go with
// functions that take an address, plain get_ and set_ names with those that pass the value or
// object itself; crossing the two would make one side read an address as a value. Joint's entries
// are listed once, with no repeats for the derived joints. HingeJoint's velocity and angle have
// getters only, so scripts can read but not assign them. A new ConfigurableJoint setting without
// accessors of its own needs just a getter and a setter line here.
const InternalCallEntry kJointInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Joint::get_connectedBody", Joint_get_connectedBody),
    NORVA_BINDING("NorvaEngine.Joint::set_connectedBody", Joint_set_connectedBody),
    NORVA_BINDING("NorvaEngine.Joint::INTERNAL_get_axis", physicsbindings::GetByPointer<&Joint::GetAxis>),
    NORVA_BINDING("NorvaEngine.Joint::INTERNAL_set_axis", physicsbindings::SetByPointer<&Joint::SetAxis>),
    NORVA_BINDING("NorvaEngine.Joint::INTERNAL_get_anchor", physicsbindings::GetByPointer<&Joint::GetAnchor>),
    NORVA_BINDING("NorvaEngine.Joint::INTERNAL_set_anchor", physicsbindings::SetByPointer<&Joint::SetAnchor>),
    NORVA_BINDING("NorvaEngine.Joint::INTERNAL_get_connectedAnchor", physicsbindings::GetByPointer<&Joint::GetConnectedAnchor>),
    NORVA_BINDING("NorvaEngine.Joint::INTERNAL_set_connectedAnchor", physicsbindings::SetByPointer<&Joint::SetConnectedAnchor>),
    NORVA_BINDING("NorvaEngine.Joint::get_autoConfigureConnectedAnchor",
                  physicsbindings::GetByValue<&Joint::GetAutoConfigureConnectedAnchor>),
    NORVA_BINDING("NorvaEngine.Joint::set_autoConfigureConnectedAnchor",
                  physicsbindings::SetByValue<&Joint::SetAutoConfigureConnectedAnchor>),
    NORVA_BINDING("NorvaEngine.Joint::get_breakForce", physicsbindings::GetByValue<&Joint::GetBreakForce>),
    NORVA_BINDING("NorvaEngine.Joint::set_breakForce", physicsbindings::SetByValue<&Joint::SetBreakForce>),
    NORVA_BINDING("NorvaEngine.Joint::get_breakTorque", physicsbindings::GetByValue<&Joint::GetBreakTorque>),
    NORVA_BINDING("NorvaEngine.Joint::set_breakTorque", physicsbindings::SetByValue<&Joint::SetBreakTorque>),
    NORVA_BINDING("NorvaEngine.Joint::get_enableCollision", physicsbindings::GetByValue<&Joint::GetEnableCollision>),
    NORVA_BINDING("NorvaEngine.Joint::set_enableCollision", physicsbindings::SetByValue<&Joint::SetEnableCollision>),

    NORVA_BINDING("NorvaEngine.HingeJoint::INTERNAL_get_motor", GetByPointer<&HingeJoint::GetMotor>),
    NORVA_BINDING("NorvaEngine.HingeJoint::INTERNAL_set_motor", HingeJoint_INTERNAL_set_motor),
    NORVA_BINDING("NorvaEngine.HingeJoint::INTERNAL_get_limits", physicsbindings::GetByPointer<&HingeJoint::GetLimits>),
    NORVA_BINDING("NorvaEngine.HingeJoint::INTERNAL_set_limits", physicsbindings::SetByPointer<&HingeJoint::SetLimits>),
    NORVA_BINDING("NorvaEngine.HingeJoint::INTERNAL_get_spring", physicsbindings::GetByPointer<&HingeJoint::GetSpring>),
    NORVA_BINDING("NorvaEngine.HingeJoint::INTERNAL_set_spring", physicsbindings::SetByPointer<&HingeJoint::SetSpring>),
    NORVA_BINDING("NorvaEngine.HingeJoint::get_useMotor", physicsbindings::GetByValue<&HingeJoint::GetUseMotor>),
    NORVA_BINDING("NorvaEngine.HingeJoint::set_useMotor", physicsbindings::SetByValue<&HingeJoint::SetUseMotor>),
    NORVA_BINDING("NorvaEngine.HingeJoint::get_useLimits", physicsbindings::GetByValue<&HingeJoint::GetUseLimits>),
    NORVA_BINDING("NorvaEngine.HingeJoint::set_useLimits", physicsbindings::SetByValue<&HingeJoint::SetUseLimits>),
    NORVA_BINDING("NorvaEngine.HingeJoint::get_useSpring", physicsbindings::GetByValue<&HingeJoint::GetUseSpring>),
    NORVA_BINDING("NorvaEngine.HingeJoint::set_useSpring", physicsbindings::SetByValue<&HingeJoint::SetUseSpring>),
    NORVA_BINDING("NorvaEngine.HingeJoint::get_velocity", GetByValue<&HingeJoint::GetVelocity>),
    NORVA_BINDING("NorvaEngine.HingeJoint::get_angle", GetByValue<&HingeJoint::GetAngle>),

    NORVA_BINDING("NorvaEngine.SpringJoint::get_spring", physicsbindings::GetByValue<&SpringJoint::GetSpring>),
    NORVA_BINDING("NorvaEngine.SpringJoint::set_spring", physicsbindings::SetByValue<&SpringJoint::SetSpring>),
    NORVA_BINDING("NorvaEngine.SpringJoint::get_damper", physicsbindings::GetByValue<&SpringJoint::GetDamper>),
    NORVA_BINDING("NorvaEngine.SpringJoint::set_damper", physicsbindings::SetByValue<&SpringJoint::SetDamper>),
    NORVA_BINDING("NorvaEngine.SpringJoint::get_minDistance", physicsbindings::GetByValue<&SpringJoint::GetMinDistance>),
    NORVA_BINDING("NorvaEngine.SpringJoint::set_minDistance", physicsbindings::SetByValue<&SpringJoint::SetMinDistance>),
    NORVA_BINDING("NorvaEngine.SpringJoint::get_maxDistance", physicsbindings::GetByValue<&SpringJoint::GetMaxDistance>),
    NORVA_BINDING("NorvaEngine.SpringJoint::set_maxDistance", physicsbindings::SetByValue<&SpringJoint::SetMaxDistance>),

    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_get_swingAxis",
                  physicsbindings::GetByPointer<&CharacterJoint::GetSwingAxis>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_set_swingAxis",
                  physicsbindings::SetByPointer<&CharacterJoint::SetSwingAxis>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_get_lowTwistLimit",
                  physicsbindings::GetByPointer<&CharacterJoint::GetLowTwistLimit>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_set_lowTwistLimit",
                  physicsbindings::SetByPointer<&CharacterJoint::SetLowTwistLimit>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_get_highTwistLimit",
                  physicsbindings::GetByPointer<&CharacterJoint::GetHighTwistLimit>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_set_highTwistLimit",
                  physicsbindings::SetByPointer<&CharacterJoint::SetHighTwistLimit>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_get_swing1Limit",
                  physicsbindings::GetByPointer<&CharacterJoint::GetSwing1Limit>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_set_swing1Limit",
                  physicsbindings::SetByPointer<&CharacterJoint::SetSwing1Limit>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_get_swing2Limit",
                  physicsbindings::GetByPointer<&CharacterJoint::GetSwing2Limit>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_set_swing2Limit",
                  physicsbindings::SetByPointer<&CharacterJoint::SetSwing2Limit>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_get_targetRotation",
                  physicsbindings::GetByPointer<&CharacterJoint::GetTargetRotation>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_set_targetRotation",
                  physicsbindings::SetByPointer<&CharacterJoint::SetTargetRotation>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_get_targetAngularVelocity",
                  physicsbindings::GetByPointer<&CharacterJoint::GetTargetAngularVelocity>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_set_targetAngularVelocity",
                  physicsbindings::SetByPointer<&CharacterJoint::SetTargetAngularVelocity>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_get_rotationDrive",
                  physicsbindings::GetByPointer<&CharacterJoint::GetRotationDrive>),
    NORVA_BINDING("NorvaEngine.CharacterJoint::INTERNAL_set_rotationDrive",
                  physicsbindings::SetByPointer<&CharacterJoint::SetRotationDrive>),

    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis",
                  physicsbindings::GetByPointer<&ConfigurableJoint::GetSecondaryAxis>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis",
                  physicsbindings::SetByPointer<&ConfigurableJoint::SetSecondaryAxis>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_xMotion", GetSettingByValue<&ConfigurableJoint::Settings::xMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_xMotion", SetSettingByValue<&ConfigurableJoint::Settings::xMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_yMotion", GetSettingByValue<&ConfigurableJoint::Settings::yMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_yMotion", SetSettingByValue<&ConfigurableJoint::Settings::yMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_zMotion", GetSettingByValue<&ConfigurableJoint::Settings::zMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_zMotion", SetSettingByValue<&ConfigurableJoint::Settings::zMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_angularXMotion",
                  GetSettingByValue<&ConfigurableJoint::Settings::angularXMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_angularXMotion",
                  SetSettingByValue<&ConfigurableJoint::Settings::angularXMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_angularYMotion",
                  GetSettingByValue<&ConfigurableJoint::Settings::angularYMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_angularYMotion",
                  SetSettingByValue<&ConfigurableJoint::Settings::angularYMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_angularZMotion",
                  GetSettingByValue<&ConfigurableJoint::Settings::angularZMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_angularZMotion",
                  SetSettingByValue<&ConfigurableJoint::Settings::angularZMotion>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_linearLimit",
                  GetSettingByPointer<&ConfigurableJoint::Settings::linearLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_linearLimit",
                  SetSettingByPointer<&ConfigurableJoint::Settings::linearLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit",
                  GetSettingByPointer<&ConfigurableJoint::Settings::lowAngularXLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit",
                  SetSettingByPointer<&ConfigurableJoint::Settings::lowAngularXLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit",
                  GetSettingByPointer<&ConfigurableJoint::Settings::highAngularXLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit",
                  SetSettingByPointer<&ConfigurableJoint::Settings::highAngularXLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_angularYLimit",
                  GetSettingByPointer<&ConfigurableJoint::Settings::angularYLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_angularYLimit",
                  SetSettingByPointer<&ConfigurableJoint::Settings::angularYLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_angularZLimit",
                  GetSettingByPointer<&ConfigurableJoint::Settings::angularZLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_angularZLimit",
                  SetSettingByPointer<&ConfigurableJoint::Settings::angularZLimit>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_targetPosition",
                  physicsbindings::GetByPointer<&ConfigurableJoint::GetTargetPosition>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_targetPosition",
                  physicsbindings::SetByPointer<&ConfigurableJoint::SetTargetPosition>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_targetVelocity",
                  physicsbindings::GetByPointer<&ConfigurableJoint::GetTargetVelocity>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_targetVelocity",
                  physicsbindings::SetByPointer<&ConfigurableJoint::SetTargetVelocity>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_xDrive",
                  GetSettingByPointer<&ConfigurableJoint::Settings::xDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_xDrive",
                  SetSettingByPointer<&ConfigurableJoint::Settings::xDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_yDrive",
                  GetSettingByPointer<&ConfigurableJoint::Settings::yDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_yDrive",
                  SetSettingByPointer<&ConfigurableJoint::Settings::yDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_zDrive",
                  GetSettingByPointer<&ConfigurableJoint::Settings::zDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_zDrive",
                  SetSettingByPointer<&ConfigurableJoint::Settings::zDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_targetRotation",
                  physicsbindings::GetByPointer<&ConfigurableJoint::GetTargetRotation>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_targetRotation",
                  physicsbindings::SetByPointer<&ConfigurableJoint::SetTargetRotation>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity",
                  physicsbindings::GetByPointer<&ConfigurableJoint::GetTargetAngularVelocity>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity",
                  physicsbindings::SetByPointer<&ConfigurableJoint::SetTargetAngularVelocity>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_rotationDriveMode",
                  GetSettingByValue<&ConfigurableJoint::Settings::rotationDriveMode>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_rotationDriveMode",
                  SetSettingByValue<&ConfigurableJoint::Settings::rotationDriveMode>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_angularXDrive",
                  GetSettingByPointer<&ConfigurableJoint::Settings::angularXDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_angularXDrive",
                  SetSettingByPointer<&ConfigurableJoint::Settings::angularXDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive",
                  GetSettingByPointer<&ConfigurableJoint::Settings::angularYZDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive",
                  SetSettingByPointer<&ConfigurableJoint::Settings::angularYZDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_get_slerpDrive",
                  GetSettingByPointer<&ConfigurableJoint::Settings::slerpDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::INTERNAL_set_slerpDrive",
                  SetSettingByPointer<&ConfigurableJoint::Settings::slerpDrive>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_projectionMode",
                  GetSettingByValue<&ConfigurableJoint::Settings::projectionMode>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_projectionMode",
                  SetSettingByValue<&ConfigurableJoint::Settings::projectionMode>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_projectionDistance",
                  GetSettingByValue<&ConfigurableJoint::Settings::projectionDistance>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_projectionDistance",
                  SetSettingByValue<&ConfigurableJoint::Settings::projectionDistance>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_projectionAngle",
                  GetSettingByValue<&ConfigurableJoint::Settings::projectionAngle>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_projectionAngle",
                  SetSettingByValue<&ConfigurableJoint::Settings::projectionAngle>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_configuredInWorldSpace",
                  physicsbindings::GetByValue<&ConfigurableJoint::GetConfiguredInWorldSpace>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_configuredInWorldSpace",
                  physicsbindings::SetByValue<&ConfigurableJoint::SetConfiguredInWorldSpace>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::get_swapBodies",
                  physicsbindings::GetByValue<&ConfigurableJoint::GetSwapBodies>),
    NORVA_BINDING("NorvaEngine.ConfigurableJoint::set_swapBodies",
                  physicsbindings::SetByValue<&ConfigurableJoint::SetSwapBodies>),
};

// Both modules are used by the functions above: the joint and Rigidbody classes belong to physics,
// and the conversion between managed and native objects to scripting. The entries are matched as
// text, so they have to equal the names those modules go by.
const char* const kDependencies[] = {"physics", "scripting"};

// Designated initializers must follow the order in which ModuleDescription declares its members,
// so a new entry cannot simply be put at the end. The two arrays are namespace-scope constants and
// exist for the whole run, which lets the description refer to them for as long as the module is
// registered.
const ModuleDescription kJointBindingsModule = {
    .name = "jointbindings",
    .dependencies = kDependencies,
    .internalCalls = kJointInternalCalls,
};
}

// Everything above sits in an unnamed namespace and cannot be reached by name from another source
// file. This line is the one use of the description, so without it the table would compile and yet
// no script call would be connected to it. It stands outside the namespace but in the same file,
// where kJointBindingsModule is still visible.
NORVA_REGISTER_MODULE(NorvaPhysicsJointBindings, kJointBindingsModule)
