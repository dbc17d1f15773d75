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
ScriptingObjectPtr Joint_get_connectedBody(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<Joint>(self).GetConnectedBody().Resolve());
}

void Joint_set_connectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body)
{
    Joint& joint = Self<Joint>(self);
    joint.SetConnectedBody(PPtr<Rigidbody>(ReferenceFromScriptingObject(body)));
}

// The managed motor's free-spin flag may be a one-byte bool: only its low byte counts.
void HingeJoint_INTERNAL_set_motor(ScriptingObjectPtr self, const JointMotor* motor)
{
    HingeJoint& joint = Self<HingeJoint>(self);
    JointMotor value = *motor;
    value.freeSpin = (value.freeSpin & 0xFF) != 0 ? 1 : 0;
    joint.SetMotor(value);
}

// The configurable joint's motions, limits, drives and projection: the field is
// stored, then every drive setting goes to the live joint.
template<auto Field>
using SettingOf = std::decay_t<decltype(std::declval<ConfigurableJoint::Settings&>().*Field)>;

template<auto Field>
SettingOf<Field> GetSettingByValue(ScriptingObjectPtr self)
{
    return Self<ConfigurableJoint>(self).GetSettings().*Field;
}

template<auto Field>
void SetSettingByValue(ScriptingObjectPtr self, SettingOf<Field> value)
{
    Self<ConfigurableJoint>(self).SetSetting(Field, value);
}

template<auto Field>
void GetSettingByPointer(ScriptingObjectPtr self, SettingOf<Field>* value)
{
    *value = Self<ConfigurableJoint>(self).GetSettings().*Field;
}

template<auto Field>
void SetSettingByPointer(ScriptingObjectPtr self, const SettingOf<Field>* value)
{
    Self<ConfigurableJoint>(self).SetSetting(Field, *value);
}

#define SETTING_VALUE(name, field)                                                                  \
    PHYSICS_CALL(CONFIGURABLE "get_" name, GetSettingByValue<&ConfigurableJoint::Settings::field>), \
        PHYSICS_CALL(CONFIGURABLE "set_" name, SetSettingByValue<&ConfigurableJoint::Settings::field>)
#define SETTING_POINTER(name, field)                                                                           \
    PHYSICS_CALL(CONFIGURABLE "INTERNAL_get_" name, GetSettingByPointer<&ConfigurableJoint::Settings::field>), \
        PHYSICS_CALL(CONFIGURABLE "INTERNAL_set_" name, SetSettingByPointer<&ConfigurableJoint::Settings::field>)

#define JOINT "NorvaEngine.Joint::"
#define HINGE "NorvaEngine.HingeJoint::"
#define SPRING "NorvaEngine.SpringJoint::"
#define CHARACTER "NorvaEngine.CharacterJoint::"
#define CONFIGURABLE "NorvaEngine.ConfigurableJoint::"

const InternalCallEntry kJointInternalCalls[] = {
    PHYSICS_CALL(JOINT "get_connectedBody", Joint_get_connectedBody),
    PHYSICS_CALL(JOINT "set_connectedBody", Joint_set_connectedBody),
    PHYSICS_POINTER_PAIR(JOINT, "axis", &Joint::GetAxis, &Joint::SetAxis),
    PHYSICS_POINTER_PAIR(JOINT, "anchor", &Joint::GetAnchor, &Joint::SetAnchor),
    PHYSICS_POINTER_PAIR(JOINT, "connectedAnchor", &Joint::GetConnectedAnchor, &Joint::SetConnectedAnchor),
    PHYSICS_VALUE_PAIR(JOINT, "autoConfigureConnectedAnchor", &Joint::GetAutoConfigureConnectedAnchor,
                       &Joint::SetAutoConfigureConnectedAnchor),
    PHYSICS_VALUE_PAIR(JOINT, "breakForce", &Joint::GetBreakForce, &Joint::SetBreakForce),
    PHYSICS_VALUE_PAIR(JOINT, "breakTorque", &Joint::GetBreakTorque, &Joint::SetBreakTorque),
    PHYSICS_VALUE_PAIR(JOINT, "enableCollision", &Joint::GetEnableCollision, &Joint::SetEnableCollision),

    PHYSICS_CALL(HINGE "INTERNAL_get_motor", GetByPointer<&HingeJoint::GetMotor>),
    PHYSICS_CALL(HINGE "INTERNAL_set_motor", HingeJoint_INTERNAL_set_motor),
    PHYSICS_POINTER_PAIR(HINGE, "limits", &HingeJoint::GetLimits, &HingeJoint::SetLimits),
    PHYSICS_POINTER_PAIR(HINGE, "spring", &HingeJoint::GetSpring, &HingeJoint::SetSpring),
    PHYSICS_VALUE_PAIR(HINGE, "useMotor", &HingeJoint::GetUseMotor, &HingeJoint::SetUseMotor),
    PHYSICS_VALUE_PAIR(HINGE, "useLimits", &HingeJoint::GetUseLimits, &HingeJoint::SetUseLimits),
    PHYSICS_VALUE_PAIR(HINGE, "useSpring", &HingeJoint::GetUseSpring, &HingeJoint::SetUseSpring),
    PHYSICS_CALL(HINGE "get_velocity", GetByValue<&HingeJoint::GetVelocity>),
    PHYSICS_CALL(HINGE "get_angle", GetByValue<&HingeJoint::GetAngle>),

    PHYSICS_VALUE_PAIR(SPRING, "spring", &SpringJoint::GetSpring, &SpringJoint::SetSpring),
    PHYSICS_VALUE_PAIR(SPRING, "damper", &SpringJoint::GetDamper, &SpringJoint::SetDamper),
    PHYSICS_VALUE_PAIR(SPRING, "minDistance", &SpringJoint::GetMinDistance, &SpringJoint::SetMinDistance),
    PHYSICS_VALUE_PAIR(SPRING, "maxDistance", &SpringJoint::GetMaxDistance, &SpringJoint::SetMaxDistance),

    PHYSICS_POINTER_PAIR(CHARACTER, "swingAxis", &CharacterJoint::GetSwingAxis, &CharacterJoint::SetSwingAxis),
    PHYSICS_POINTER_PAIR(CHARACTER, "lowTwistLimit", &CharacterJoint::GetLowTwistLimit, &CharacterJoint::SetLowTwistLimit),
    PHYSICS_POINTER_PAIR(CHARACTER, "highTwistLimit", &CharacterJoint::GetHighTwistLimit, &CharacterJoint::SetHighTwistLimit),
    PHYSICS_POINTER_PAIR(CHARACTER, "swing1Limit", &CharacterJoint::GetSwing1Limit, &CharacterJoint::SetSwing1Limit),
    PHYSICS_POINTER_PAIR(CHARACTER, "swing2Limit", &CharacterJoint::GetSwing2Limit, &CharacterJoint::SetSwing2Limit),
    PHYSICS_POINTER_PAIR(CHARACTER, "targetRotation", &CharacterJoint::GetTargetRotation, &CharacterJoint::SetTargetRotation),
    PHYSICS_POINTER_PAIR(CHARACTER, "targetAngularVelocity", &CharacterJoint::GetTargetAngularVelocity,
                         &CharacterJoint::SetTargetAngularVelocity),
    PHYSICS_POINTER_PAIR(CHARACTER, "rotationDrive", &CharacterJoint::GetRotationDrive, &CharacterJoint::SetRotationDrive),

    PHYSICS_POINTER_PAIR(CONFIGURABLE, "secondaryAxis", &ConfigurableJoint::GetSecondaryAxis,
                         &ConfigurableJoint::SetSecondaryAxis),
    SETTING_VALUE("xMotion", xMotion),
    SETTING_VALUE("yMotion", yMotion),
    SETTING_VALUE("zMotion", zMotion),
    SETTING_VALUE("angularXMotion", angularXMotion),
    SETTING_VALUE("angularYMotion", angularYMotion),
    SETTING_VALUE("angularZMotion", angularZMotion),
    SETTING_POINTER("linearLimit", linearLimit),
    SETTING_POINTER("lowAngularXLimit", lowAngularXLimit),
    SETTING_POINTER("highAngularXLimit", highAngularXLimit),
    SETTING_POINTER("angularYLimit", angularYLimit),
    SETTING_POINTER("angularZLimit", angularZLimit),
    PHYSICS_POINTER_PAIR(CONFIGURABLE, "targetPosition", &ConfigurableJoint::GetTargetPosition,
                         &ConfigurableJoint::SetTargetPosition),
    PHYSICS_POINTER_PAIR(CONFIGURABLE, "targetVelocity", &ConfigurableJoint::GetTargetVelocity,
                         &ConfigurableJoint::SetTargetVelocity),
    SETTING_POINTER("xDrive", xDrive),
    SETTING_POINTER("yDrive", yDrive),
    SETTING_POINTER("zDrive", zDrive),
    PHYSICS_POINTER_PAIR(CONFIGURABLE, "targetRotation", &ConfigurableJoint::GetTargetRotation,
                         &ConfigurableJoint::SetTargetRotation),
    PHYSICS_POINTER_PAIR(CONFIGURABLE, "targetAngularVelocity", &ConfigurableJoint::GetTargetAngularVelocity,
                         &ConfigurableJoint::SetTargetAngularVelocity),
    SETTING_VALUE("rotationDriveMode", rotationDriveMode),
    SETTING_POINTER("angularXDrive", angularXDrive),
    SETTING_POINTER("angularYZDrive", angularYZDrive),
    SETTING_POINTER("slerpDrive", slerpDrive),
    SETTING_VALUE("projectionMode", projectionMode),
    SETTING_VALUE("projectionDistance", projectionDistance),
    SETTING_VALUE("projectionAngle", projectionAngle),
    PHYSICS_VALUE_PAIR(CONFIGURABLE, "configuredInWorldSpace", &ConfigurableJoint::GetConfiguredInWorldSpace,
                       &ConfigurableJoint::SetConfiguredInWorldSpace),
    PHYSICS_VALUE_PAIR(CONFIGURABLE, "swapBodies", &ConfigurableJoint::GetSwapBodies, &ConfigurableJoint::SetSwapBodies),
};

const char* const kDependencies[] = {"physics", "scripting"};

const ModuleDescription kJointBindingsModule = {
    .name = "jointbindings",
    .dependencies = kDependencies,
    .internalCalls = kJointInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaPhysicsJointBindings, kJointBindingsModule)
