// Internal calls of the managed Avatar, HumanTrait and AvatarBuilder.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
Avatar& AvatarOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Avatar>(self); }

Quaternionf ToQuaternion(const kinemo::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
kinemo::float4 FromQuaternion(const Quaternionf& q) { return kinemo::float4{q.x, q.y, q.z, q.w}; }

ScriptingArrayPtr StringArray(const std::vector<std::string>& names)
{
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(ScriptingStringPtr), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), reinterpret_cast<ScriptingObjectPtr>(CreateScriptingStringFromStdString(names[i])));
    return array;
}

bool Avatar_get_isValid(ScriptingObjectPtr self) { return AvatarOf(self).IsValid(); }
bool Avatar_get_isHuman(ScriptingObjectPtr self) { return AvatarOf(self).IsHuman(); }
void Avatar_SetMuscleMinMax(ScriptingObjectPtr self, int muscle, float minimum, float maximum)
{
    AvatarOf(self).SetMuscleMinMax(muscle, minimum, maximum);
}
void Avatar_SetParameter(ScriptingObjectPtr self, int parameter, float value) { AvatarOf(self).SetParameter(parameter, value); }
float Avatar_GetAxisLength(ScriptingObjectPtr self, int bone) { return AvatarOf(self).GetAxisLength(bone); }
Quaternionf Avatar_GetPreRotation(ScriptingObjectPtr self, int bone) { return ToQuaternion(AvatarOf(self).GetPreRotation(bone)); }
Quaternionf Avatar_GetPostRotation(ScriptingObjectPtr self, int bone) { return ToQuaternion(AvatarOf(self).GetPostRotation(bone)); }
Vector3f Avatar_GetLimitSign(ScriptingObjectPtr self, int bone)
{
    const kinemo::float4 sign = AvatarOf(self).GetLimitSign(bone);
    return Vector3f(sign.x, sign.y, sign.z);
}
Quaternionf Avatar_INTERNAL_CALL_GetZYPostQ(ScriptingObjectPtr self, int bone, const Quaternionf* parentQ, const Quaternionf* q)
{
    return ToQuaternion(AvatarOf(self).GetZYPostQ(bone, FromQuaternion(*parentQ), FromQuaternion(*q)));
}
Quaternionf Avatar_INTERNAL_CALL_GetZYRoll(ScriptingObjectPtr self, int bone, const Vector3f* uvw)
{
    return ToQuaternion(AvatarOf(self).GetZYRoll(bone, kinemo::float4{uvw->x, uvw->y, uvw->z, 0.0f}));
}

ScriptingArrayPtr HumanTrait_get_MuscleName() { return StringArray(HumanTrait::GetMuscleNames()); }
ScriptingArrayPtr HumanTrait_get_BoneName() { return StringArray(HumanTrait::GetBoneNames()); }
int HumanTrait_get_RequiredBoneCount() { return HumanTrait::GetRequiredBoneCount(); }
int HumanTrait_MuscleFromBone(int bone, int dof) { return HumanTrait::MuscleFromBone(bone, dof); }
int HumanTrait_BoneFromMuscle(int muscle) { return HumanTrait::BoneFromMuscle(muscle); }
bool HumanTrait_RequiredBone(int bone) { return HumanTrait::RequiredBone(bone); }
bool HumanTrait_HasCollider(ScriptingObjectPtr avatar, int bone) { return HumanTrait::HasCollider(AvatarOf(avatar), bone); }
float HumanTrait_GetMuscleDefaultMin(int muscle) { return HumanTrait::GetMuscleDefaultMin(muscle); }
float HumanTrait_GetMuscleDefaultMax(int muscle) { return HumanTrait::GetMuscleDefaultMax(muscle); }

ScriptingObjectPtr AvatarBuilder_BuildGenericAvatar(ScriptingObjectPtr gameObject, ScriptingStringPtr rootMotionName)
{
    GameObject& target = *ScriptingObjectToObjectOrRaise<GameObject>(gameObject);
    Avatar& avatar = *static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar.Reset();
    HumanDescription description;
    description.rootMotionBoneName = ScriptingStringToStdString(rootMotionName);
    AvatarBuildOptions options;
    options.avatarType = 2;
    std::string message;
    AvatarBuilder::BuildAvatar(message, avatar, target, description, options);
    if (!message.empty())
        ErrorString(message);
    avatar.AwakeFromLoad(AwakeFromLoadMode(4));
    return ObjectToScriptingObject(&avatar);
}

const InternalCallEntry kAvatarInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Avatar::get_isValid", Avatar_get_isValid),
    NORVA_BINDING("NorvaEngine.Avatar::get_isHuman", Avatar_get_isHuman),
    NORVA_BINDING("NorvaEngine.Avatar::SetMuscleMinMax", Avatar_SetMuscleMinMax),
    NORVA_BINDING("NorvaEngine.Avatar::SetParameter", Avatar_SetParameter),
    NORVA_BINDING("NorvaEngine.Avatar::GetAxisLength", Avatar_GetAxisLength),
    NORVA_BINDING("NorvaEngine.Avatar::GetPreRotation", Avatar_GetPreRotation),
    NORVA_BINDING("NorvaEngine.Avatar::GetPostRotation", Avatar_GetPostRotation),
    NORVA_BINDING("NorvaEngine.Avatar::GetLimitSign", Avatar_GetLimitSign),
    NORVA_BINDING("NorvaEngine.Avatar::INTERNAL_CALL_GetZYPostQ", Avatar_INTERNAL_CALL_GetZYPostQ),
    NORVA_BINDING("NorvaEngine.Avatar::INTERNAL_CALL_GetZYRoll", Avatar_INTERNAL_CALL_GetZYRoll),
    NORVA_BINDING("NorvaEngine.HumanTrait::get_MuscleName", HumanTrait_get_MuscleName),
    NORVA_BINDING("NorvaEngine.HumanTrait::get_BoneName", HumanTrait_get_BoneName),
    NORVA_BINDING("NorvaEngine.HumanTrait::get_RequiredBoneCount", HumanTrait_get_RequiredBoneCount),
    NORVA_BINDING("NorvaEngine.HumanTrait::MuscleFromBone", HumanTrait_MuscleFromBone),
    NORVA_BINDING("NorvaEngine.HumanTrait::BoneFromMuscle", HumanTrait_BoneFromMuscle),
    NORVA_BINDING("NorvaEngine.HumanTrait::RequiredBone", HumanTrait_RequiredBone),
    NORVA_BINDING("NorvaEngine.HumanTrait::HasCollider", HumanTrait_HasCollider),
    NORVA_BINDING("NorvaEngine.HumanTrait::GetMuscleDefaultMin", HumanTrait_GetMuscleDefaultMin),
    NORVA_BINDING("NorvaEngine.HumanTrait::GetMuscleDefaultMax", HumanTrait_GetMuscleDefaultMax),
    NORVA_BINDING("NorvaEngine.AvatarBuilder::BuildGenericAvatar", AvatarBuilder_BuildGenericAvatar),
};

const ModuleDescription kAvatarBindingsModule = {
    .name = "avatarbindings",
    .internalCalls = kAvatarInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaAvatarBindings, kAvatarBindingsModule)
