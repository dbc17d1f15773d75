// Internal calls of the managed Avatar, HumanTrait and AvatarBuilder; the human
// description crosses as its managed records, whose layout is checked once.
#include "Runtime/Animation/Avatar.h"

#include <cstddef>
#include <mono/metadata/object.h>
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/ManagedRecordLayouts.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Resolves a script wrapper to its native avatar for the calls below. The result is dereferenced
// at once, so the callers rely on the helper raising a script exception for a missing object and
// hold no null tests of their own.
Avatar& AvatarOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Avatar>(self); }

// Component order is x, y, z, w on both sides, so this and FromQuaternion undo each other exactly.
// Nothing is normalised on the way.
Quaternionf ToQuaternion(const kinemo::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
kinemo::float4 FromQuaternion(const Quaternionf& q) { return kinemo::float4{q.x, q.y, q.z, q.w}; }

// Makes a new managed array on each call, so scripts can change what they receive without touching
// the engine's names. An empty list gives an array of length zero.
ScriptingArrayPtr StringArray(const std::vector<std::string>& names)
{
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(ScriptingStringPtr), int(names.size()));
    // The array holds references, hence the pointer-sized elements above. Each new string is
    // stored through the array helper and not by a raw write into the array's memory.
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayElementObject(array, int(i),
                                       reinterpret_cast<ScriptingObjectPtr>(CreateScriptingStringFromStdString(names[i])));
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
Quaternionf Avatar_GetPostRotation(ScriptingObjectPtr self, int bone)
{
    return ToQuaternion(AvatarOf(self).GetPostRotation(bone));
}
Vector3f Avatar_GetLimitSign(ScriptingObjectPtr self, int bone)
{
    // The sign is kept as a float4, but scripts see three axes, so w is dropped.
    const kinemo::float4 sign = AvatarOf(self).GetLimitSign(bone);
    return Vector3f(sign.x, sign.y, sign.z);
}
// The INTERNAL_CALL variants take their structs by pointer, where the plain ones take simple
// values. The managed declarations have to pass them by reference to match.
Quaternionf Avatar_INTERNAL_CALL_GetZYPostQ(ScriptingObjectPtr self, int bone, const Quaternionf* parentQ, const Quaternionf* q)
{
    return ToQuaternion(AvatarOf(self).GetZYPostQ(bone, FromQuaternion(*parentQ), FromQuaternion(*q)));
}
Quaternionf Avatar_INTERNAL_CALL_GetZYRoll(ScriptingObjectPtr self, int bone, const Vector3f* uvw)
{
    // Muscle values have three components, and w is filled with zero to make the float4 that the
    // rig code takes.
    return ToQuaternion(AvatarOf(self).GetZYRoll(bone, kinemo::float4{uvw->x, uvw->y, uvw->z, 0.0f}));
}

ScriptingArrayPtr HumanTrait_get_MuscleName() { return StringArray(HumanTrait::GetMuscleNames()); }
ScriptingArrayPtr HumanTrait_get_BoneName() { return StringArray(HumanTrait::GetBoneNames()); }
int HumanTrait_get_RequiredBoneCount() { return HumanTrait::GetRequiredBoneCount(); }
int HumanTrait_MuscleFromBone(int bone, int dof) { return HumanTrait::MuscleFromBone(bone, dof); }
int HumanTrait_BoneFromMuscle(int muscle) { return HumanTrait::BoneFromMuscle(muscle); }
bool HumanTrait_RequiredBone(int bone) { return HumanTrait::RequiredBone(bone); }
// The avatar is an ordinary argument here, since HumanTrait has no instance, yet it goes through
// the same check as a self pointer.
bool HumanTrait_HasCollider(ScriptingObjectPtr avatar, int bone) { return HumanTrait::HasCollider(AvatarOf(avatar), bone); }
float HumanTrait_GetMuscleDefaultMin(int muscle) { return HumanTrait::GetMuscleDefaultMin(muscle); }
float HumanTrait_GetMuscleDefaultMax(int muscle) { return HumanTrait::GetMuscleDefaultMax(muscle); }

// The managed description's records as they lie in script memory.
struct ManagedHumanLimit
{
    // Order and types of the fields are the contract here: script memory is read straight through
    // these structs. A change must be made in the managed record, in this struct and in
    // kDescriptionLayouts together.
    Vector3f min;
    Vector3f max;
    Vector3f center;
    float axisLength;
    int32_t useDefaultValues;
};

struct ManagedHumanBone
{
    ScriptingStringPtr boneName;
    ScriptingStringPtr humanName;
    // The limit is embedded by value and is not a reference, so its size shifts the size of the
    // whole bone record and with it the step between array elements.
    ManagedHumanLimit limit;
};

struct ManagedSkeletonBone
{
    ScriptingStringPtr name;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    int32_t transformModified;
};

struct ManagedHumanDescription
{
    ScriptingArrayPtr human;
    ScriptingArrayPtr skeleton;
    // Seven floats in a row, in the order of the pointer table in DescriptionFrom. The layout
    // table names the two ends: arm twist at the start and feet spacing 6 * 4 = 24 bytes later,
    // which leaves room for exactly five floats between them.
    float tuning[7];
};

// Each row gives a managed class, its expected size and the offset of its fields by managed name.
// The size matters as much as the offsets, because DescriptionFrom steps through the arrays by
// sizeof.
const ManagedRecordLayout kDescriptionLayouts[] = {
    {"HumanLimit",
     sizeof(ManagedHumanLimit),
     {{"m_Min", offsetof(ManagedHumanLimit, min)},
      {"m_Max", offsetof(ManagedHumanLimit, max)},
      {"m_Center", offsetof(ManagedHumanLimit, center)},
      {"m_AxisLength", offsetof(ManagedHumanLimit, axisLength)},
      {"m_UseDefaultValues", offsetof(ManagedHumanLimit, useDefaultValues)}}},
    {"HumanBone",
     sizeof(ManagedHumanBone),
     {{"m_BoneName", offsetof(ManagedHumanBone, boneName)},
      {"m_HumanName", offsetof(ManagedHumanBone, humanName)},
      {"limit", offsetof(ManagedHumanBone, limit)}}},
    {"SkeletonBone",
     sizeof(ManagedSkeletonBone),
     {{"name", offsetof(ManagedSkeletonBone, name)},
      {"position", offsetof(ManagedSkeletonBone, position)},
      {"rotation", offsetof(ManagedSkeletonBone, rotation)},
      {"scale", offsetof(ManagedSkeletonBone, scale)},
      {"transformModified", offsetof(ManagedSkeletonBone, transformModified)}}},
    {"HumanDescription",
     sizeof(ManagedHumanDescription),
     {{"human", offsetof(ManagedHumanDescription, human)},
      {"skeleton", offsetof(ManagedHumanDescription, skeleton)},
      {"m_ArmTwist", offsetof(ManagedHumanDescription, tuning)},
      {"m_FeetSpacing", offsetof(ManagedHumanDescription, tuning) + 6 * sizeof(float)}}},
};

// Once per engine assembly: the records above must be where scripts keep them.
bool DescriptionLayoutsMatch()
{
    // A function-local static runs the check on the first call and keeps the answer. A mismatch is
    // therefore logged once, while each later human build still sees false.
    static const bool s_Match = [] {
        std::string error;
        const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
        // The image is taken from the engine's base object class, so the records are looked up in
        // the assembly that defines that class.
        const bool match = CheckManagedRecordLayouts(reinterpret_cast<MonoImage*>(GetScriptingClassImage(common.engineObject)),
                                                     kDescriptionLayouts, error);
        if (!match)
            ErrorString("Human description records of the engine assembly do not match the engine: " + error);
        return match;
    }();
    return s_Match;
}

// A null managed string becomes an empty one. CheckHumanDescription later passes over a bone with
// an empty transform name when it starts a duplicate search, so an unassigned bone is not an error
// by itself.
std::string StringOrEmpty(ScriptingStringPtr text) { return text != nullptr ? ScriptingStringToStdString(text) : std::string(); }

HumanDescription DescriptionFrom(const ManagedHumanDescription& managed)
{
    // Everything is copied into native strings and vectors, so the result no longer depends on
    // script memory once this returns. The root motion bone name is left as constructed, since the
    // managed record has no such field.
    HumanDescription description;
    // A null array counts as length zero, so the loop is skipped and the list stays empty. The
    // skeleton array below is handled alike.
    const int bones = GetScriptingArrayLengthOrZero(managed.human);
    for (int i = 0; i < bones; ++i)
    {
        // Array elements are whole structs lying side by side, not references, so the address is
        // computed from the index and the native record size.
        const ManagedHumanBone& from = *static_cast<const ManagedHumanBone*>(
            GetScriptingArrayElementAddressSized(managed.human, i, sizeof(ManagedHumanBone)));
        ::HumanBone bone;
        bone.boneName = StringOrEmpty(from.boneName);
        bone.humanName = StringOrEmpty(from.humanName);
        bone.limit.min = from.limit.min;
        bone.limit.max = from.limit.max;
        bone.limit.value = from.limit.center;
        bone.limit.axisLength = from.limit.axisLength;
        // The flag is turned round: 1 means defaults and gives modified = false, while 0 gives
        // true. ApplyBoneLimit writes a bone's limits only when modified is set.
        bone.limit.modified = from.limit.useDefaultValues != 1;
        description.human.push_back(bone);
    }
    const int transforms = GetScriptingArrayLengthOrZero(managed.skeleton);
    for (int i = 0; i < transforms; ++i)
    {
        const ManagedSkeletonBone& from = *static_cast<const ManagedSkeletonBone*>(
            GetScriptingArrayElementAddressSized(managed.skeleton, i, sizeof(ManagedSkeletonBone)));
        SkeletonBone bone;
        bone.name = StringOrEmpty(from.name);
        bone.position = from.position;
        bone.rotation = from.rotation;
        bone.scale = from.scale;
        bone.transformModified = from.transformModified != 0;
        description.skeleton.push_back(bone);
    }
    // Pairs each managed float with its native field by position, for example tuning[4] with
    // armStretch. Reordering this list without the managed record would swap tunings silently.
    float* const tuning[7] = {&description.armTwist,   &description.foreArmTwist, &description.upperLegTwist,
                              &description.legTwist,   &description.armStretch,   &description.legStretch,
                              &description.feetSpacing};
    for (int k = 0; k < 7; ++k)
        *tuning[k] = managed.tuning[k];
    return description;
}

// A new avatar, built (or not: the message is logged) and awoken.
ScriptingObjectPtr BuildNewAvatar(GameObject& target, const HumanDescription& description, const AvatarBuildOptions& options)
{
    // The avatar exists before the build starts, so a script receives an object even when the
    // build fails. In that case BuildAvatar returns before SetAvatarConstant, and the script can
    // look at isValid.
    Avatar& avatar = *static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar.Reset();
    std::string message;
    AvatarBuilder::BuildAvatar(message, avatar, target, description, options);
    // BuildAvatar clears the message on success and fills it on failure, so a non-empty text is
    // the failure signal.
    if (!message.empty())
        ErrorString(message);
    // Awoken after the build, so that the load step meets an avatar that already holds its
    // constant.
    avatar.AwakeFromLoad(AwakeFromLoadMode(4));
    return ObjectToScriptingObject(&avatar);
}

ScriptingObjectPtr AvatarBuilder_INTERNAL_CALL_BuildHumanAvatar(ScriptingObjectPtr gameObject,
                                                                const ManagedHumanDescription* description)
{
    // The game object is resolved before any of the description is read, so a bad object ends the
    // call first.
    GameObject& target = *ScriptingObjectToObjectOrRaise<GameObject>(gameObject);
    AvatarBuildOptions options;
    // Type 3 selects the human path of the builder: the description is checked, the mapping
    // validated and a human rig made.
    options.avatarType = 3;
    // Limits the collected transforms to names in the description's skeleton list. An empty list
    // means no limit, because CollectTransforms treats an empty filter as wanting everything.
    options.restrictToSkeleton = true;
    // Records laid out otherwise than the engine reads them would be read as garbage.
    const HumanDescription converted = DescriptionLayoutsMatch() ? DescriptionFrom(*description) : HumanDescription();
    // After a layout mismatch the description is empty. Hips cannot be mapped then, so the build
    // ends with a logged message and no constant is set.
    return BuildNewAvatar(target, converted, options);
}

ScriptingObjectPtr AvatarBuilder_BuildGenericAvatar(ScriptingObjectPtr gameObject, ScriptingStringPtr rootMotionName)
{
    GameObject& target = *ScriptingObjectToObjectOrRaise<GameObject>(gameObject);
    HumanDescription description;
    // A null or empty name skips the builder's check that the root motion transform exists.
    description.rootMotionBoneName = StringOrEmpty(rootMotionName);
    AvatarBuildOptions options;
    // Type 2 is the path without a human part, where the named transform supplies root motion.
    options.avatarType = 2;
    return BuildNewAvatar(target, description, options);
}

// Ties managed method names to the functions above. Instance methods receive the wrapper as first
// argument and static ones do not, so a signature must change together with its managed
// declaration.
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
    NORVA_BINDING("NorvaEngine.AvatarBuilder::INTERNAL_CALL_BuildHumanAvatar", AvatarBuilder_INTERNAL_CALL_BuildHumanAvatar),
};

// The module description carries the call table to the registration at global scope below.
const ModuleDescription kAvatarBindingsModule = {
    .name = "avatarbindings",
    .internalCalls = kAvatarInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaAvatarBindings, kAvatarBindingsModule)
