// Internal calls of the managed Animator: assets and settings, root motion
// results, parameters by name and by hash, layers, states and jumps to a
// state, IK goals and target matching, the recorder; and AnimatorUtility's
// hierarchy optimisation.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Scene/Transform.h"

// Copied unchanged across the boundary: the managed records have these sizes.
static_assert(sizeof(AnimatorStateInfo) == 24);
// Two int32_t hashes and one float, 4 + 4 + 4 = 12 bytes with no padding.
// Animator_GetAnimatorTransitionInfo returns the record by value, so a field added on one side of
// the boundary only would shift what scripts read.
static_assert(sizeof(AnimatorTransitionInfo) == 12);
// An int32_t instance ID and a float weight. The same 8 bytes are the element stride
// ClipStateArray uses when it writes into the managed array, so the two have to change together.
static_assert(sizeof(AnimatorClipInfo) == 8);
// Four floats, read through a raw pointer in Animator_INTERNAL_CALL_MatchTarget. With another
// size, the dereference there would take in bytes that are not part of the managed struct.
static_assert(sizeof(Vector4f) == 16); // MatchTargetWeightMask: per-axis position weights, rotation weight

namespace
{
// Turns the managed "this" into the native animator. The result is dereferenced with no null test,
// so the callers rely on ScriptingObjectToObjectOrRaise not coming back when there is no animator
// behind the wrapper.
Animator& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Animator>(self); }

// The way back to scripts: the wrapper is found through the object's instance ID, and a null
// object becomes a managed null instead of an error.
ScriptingObjectPtr Wrapped(Object* object)
{
    return object != nullptr ? ScriptingWrapperForInstanceID(object->GetInstanceID()) : nullptr;
}

// For object arguments, where null is a legal value, unlike Self. A null reference skips the
// lookup, and dynamic_cast gives null for an object of another type as for no object at all, so
// callees must accept null.
template<class T>
T* Resolved(ScriptingObjectPtr object)
{
    return object != nullptr ? dynamic_cast<T*>(FindObjectByInstanceID(GetInstanceIDFromScriptingWrapper(object))) : nullptr;
}

// Hashes the UTF-8 bytes up to the first zero byte, as only c_str() is passed on. The unsigned CRC
// is then cast to the signed ID type, so values with the top bit set turn negative: 0xFFFFFFFF
// becomes -1.
int32_t HashOf(const ICallString& name) { return int32_t(Crc32(name.ToUTF8().c_str())); }

// The failure of a by-name or by-hash access, shown while the animator logs warnings.
void Report(Animator& animator, ParameterResult result, const std::string& name)
{
    // A successful access yields an empty text, which is why callers hand over each result without
    // testing it first. The text is built before the log flag is looked at.
    const std::string text = Animator::ParameterErrorText(result, name);
    // Turning warnings off silences the message only; the access itself has already been made or
    // refused by now. The instance ID goes along to tie the message to this animator.
    if (!text.empty() && animator.GetLogWarnings())
        LogWarning(text, 0, animator.GetInstanceID());
}

// Stands in for the name, which cannot be recovered from its hash. The number is printed signed,
// as scripts hold it: ID -1 reads "Hash -1". By-hash calls build this string even when the access
// succeeds.
std::string HashName(int32_t id) { return "Hash " + std::to_string(id); }

// Properties.
ScriptingObjectPtr Animator_get_avatar(ScriptingObjectPtr self) { return Wrapped(Self(self).GetAvatar()); }
// A null reference, or an object that is not an Avatar, reaches SetAvatar as null, so assigning
// null from a script takes the avatar away without raising.
void Animator_set_avatar(ScriptingObjectPtr self, ScriptingObjectPtr avatar) { Self(self).SetAvatar(Resolved<Avatar>(avatar)); }
ScriptingObjectPtr Animator_get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    return Wrapped(Self(self).GetRuntimeAnimatorController());
}
// Goes through the base type, so an object of any class derived from RuntimeAnimatorController
// passes the cast. Anything else arrives as null.
void Animator_set_runtimeAnimatorController(ScriptingObjectPtr self, ScriptingObjectPtr controller)
{
    Self(self).SetRuntimeAnimatorController(Resolved<RuntimeAnimatorController>(controller));
}
// Having an avatar is the whole test. It does not look at whether the hierarchy has been optimised
// already; get_hasTransformHierarchy answers that.
bool Animator_get_isOptimizable(ScriptingObjectPtr self) { return Self(self).GetAvatar() != nullptr; }
bool Animator_get_isHuman(ScriptingObjectPtr self) { return Self(self).IsHuman(); }
bool Animator_get_hasRootMotion(ScriptingObjectPtr self) { return Self(self).HasRootMotion(); }
// Asks the avatar asset and not the bound records, so the answer does not depend on whether the
// animator has been bound yet.
float Animator_get_humanScale(ScriptingObjectPtr self)
{
    Avatar* avatar = Self(self).GetAvatar();
    // The && binds tighter than the ?:, so the scale is read only from an avatar that exists and
    // is human. 1 is the neutral factor for the other cases, leaving lengths multiplied by it
    // unchanged.
    return avatar != nullptr && avatar->IsHuman() ? avatar->GetHumanScale() : 1.0f;
}
Vector3f Animator_get_deltaPosition(ScriptingObjectPtr self) { return Self(self).GetDeltaPosition(); }
Quaternionf Animator_get_deltaRotation(ScriptingObjectPtr self) { return Self(self).GetDeltaRotation(); }
// The INTERNAL_get form delivers its value through a pointer the caller supplies, where
// deltaPosition above returns it directly. The signature must follow the managed declaration, so
// the two forms cannot be swapped on this side alone.
void Animator_INTERNAL_get_rootPosition(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetRootPosition(); }
void Animator_INTERNAL_set_rootPosition(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetRootPosition(*value); }
void Animator_INTERNAL_get_rootRotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetRootRotation(); }
// The quaternion is handed on exactly as the script gave it; no normalising happens on the way.
void Animator_INTERNAL_set_rootRotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetRootRotation(*value); }
bool Animator_get_applyRootMotion(ScriptingObjectPtr self) { return Self(self).GetApplyRootMotion(); }
void Animator_set_applyRootMotion(ScriptingObjectPtr self, bool value) { Self(self).SetApplyRootMotion(value); }
int Animator_get_updateMode(ScriptingObjectPtr self) { return Self(self).GetUpdateMode(); }
// The managed enum crosses as a plain int and is not range-checked here. The values are those of
// Animator::UpdateMode (0 to 2), so the managed enum has to keep the same numbers.
void Animator_set_updateMode(ScriptingObjectPtr self, int value) { Self(self).SetUpdateMode(value); }
int Animator_get_cullingMode(ScriptingObjectPtr self) { return Self(self).GetCullingMode(); }
// As with the update mode, the number is passed on unchecked and must agree with
// Animator::CullingMode (0 or 1).
void Animator_set_cullingMode(ScriptingObjectPtr self, int value) { Self(self).SetCullingMode(value); }
// Scripts can only read this flag through the table below; it offers the getter and no setter,
// although the native class has one.
bool Animator_get_hasTransformHierarchy(ScriptingObjectPtr self) { return Self(self).GetHasTransformHierarchy(); }
bool Animator_get_allowConstantClipSamplingOptimization(ScriptingObjectPtr self)
{
    return Self(self).GetAllowConstantClipSamplingOptimization();
}
void Animator_set_allowConstantClipSamplingOptimization(ScriptingObjectPtr self, bool value)
{
    Self(self).SetAllowConstantClipSamplingOptimization(value);
}
float Animator_get_gravityWeight(ScriptingObjectPtr self) { return Self(self).GetGravityWeight(); }
int Animator_get_layerCount(ScriptingObjectPtr self) { return Self(self).GetLayerCount(); }
float Animator_get_speed(ScriptingObjectPtr self) { return Self(self).GetSpeed(); }
void Animator_set_speed(ScriptingObjectPtr self, float value) { Self(self).SetSpeed(value); }
// GetAvatarRoot may have no transform to give, in which case Wrapped turns its null into a managed
// null.
ScriptingObjectPtr Animator_get_avatarRoot(ScriptingObjectPtr self) { return Wrapped(Self(self).GetAvatarRoot()); }
// True while the animator has a place in either the per-frame or the fixed-step list, that is,
// while at least one of its two stored indices is not -1.
bool Animator_get_isInManagerList(ScriptingObjectPtr self) { return Self(self).IsInManagerList(); }
bool Animator_get_logWarnings(ScriptingObjectPtr self) { return Self(self).GetLogWarnings(); }
void Animator_set_logWarnings(ScriptingObjectPtr self, bool value) { Self(self).SetLogWarnings(value); }
bool Animator_get_fireEvents(ScriptingObjectPtr self) { return Self(self).GetFireEvents(); }
void Animator_set_fireEvents(ScriptingObjectPtr self, bool value) { Self(self).SetFireEvents(value); }

// Parameters: the by-name calls hash the name and report it, the by-hash calls report "Hash %d".
void Animator_SetFloatString(ScriptingObjectPtr self, ICallString name, float value)
{
    // Held in a reference because it is needed twice, for the write and for Report's flag and
    // instance ID. The wrapper is then resolved, and its failure raised, only once.
    Animator& animator = Self(self);
    // The write happens while the arguments are evaluated, so Report only sees its outcome. The
    // name is converted twice, once for the hash and once for the message, even when nothing
    // fails; the by-hash form avoids both conversions.
    Report(animator, animator.SetFloat(HashOf(name), value), name.ToUTF8());
}
// Takes the hash ready-made, normally one from Animator_StringToHash, so a script can hash a name
// once and reuse the number in each frame.
void Animator_SetFloatID(ScriptingObjectPtr self, int id, float value)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetFloat(id, value), HashName(id));
}
void Animator_SetFloatStringDamp(ScriptingObjectPtr self, ICallString name, float value, float dampTime, float deltaTime)
{
    Animator& animator = Self(self);
    // Both times come from the script. The deltaTime here is the caller's own and is not replaced
    // by the animator's step or scaled by its speed on the way in.
    Report(animator, animator.SetFloatDamp(HashOf(name), value, dampTime, deltaTime), name.ToUTF8());
}
void Animator_SetFloatIDDamp(ScriptingObjectPtr self, int id, float value, float dampTime, float deltaTime)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetFloatDamp(id, value, dampTime, deltaTime), HashName(id));
}
float Animator_GetFloatString(ScriptingObjectPtr self, ICallString name)
{
    Animator& animator = Self(self);
    // Set before the call because GetFloat reports failure through its result, not its value. A
    // read that fails without touching the variable gives the script 0 and not an indeterminate
    // number.
    float value = 0.0f;
    Report(animator, animator.GetFloat(HashOf(name), value), name.ToUTF8());
    return value;
}
// A stored 0 and a failed read look the same to the script; the warning from Report is what tells
// them apart, and only while logging is on.
float Animator_GetFloatID(ScriptingObjectPtr self, int id)
{
    Animator& animator = Self(self);
    float value = 0.0f;
    Report(animator, animator.GetFloat(id, value), HashName(id));
    return value;
}
void Animator_SetBoolString(ScriptingObjectPtr self, ICallString name, bool value)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetBool(HashOf(name), value), name.ToUTF8());
}
void Animator_SetBoolID(ScriptingObjectPtr self, int id, bool value)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetBool(id, value), HashName(id));
}
bool Animator_GetBoolString(ScriptingObjectPtr self, ICallString name)
{
    Animator& animator = Self(self);
    // False is the answer of a failed read, matching the 0 of the numeric getters.
    bool value = false;
    Report(animator, animator.GetBool(HashOf(name), value), name.ToUTF8());
    return value;
}
bool Animator_GetBoolID(ScriptingObjectPtr self, int id)
{
    Animator& animator = Self(self);
    bool value = false;
    Report(animator, animator.GetBool(id, value), HashName(id));
    return value;
}
void Animator_SetIntegerString(ScriptingObjectPtr self, ICallString name, int value)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetInteger(HashOf(name), value), name.ToUTF8());
}
void Animator_SetIntegerID(ScriptingObjectPtr self, int id, int value)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetInteger(id, value), HashName(id));
}
int Animator_GetIntegerString(ScriptingObjectPtr self, ICallString name)
{
    Animator& animator = Self(self);
    // Declared int32_t because GetInteger takes a reference of exactly that type; a variable of a
    // different integer type would not bind to it.
    int32_t value = 0;
    Report(animator, animator.GetInteger(HashOf(name), value), name.ToUTF8());
    return value;
}
int Animator_GetIntegerID(ScriptingObjectPtr self, int id)
{
    Animator& animator = Self(self);
    int32_t value = 0;
    Report(animator, animator.GetInteger(id, value), HashName(id));
    return value;
}
// Setting a trigger is SetBool(id, true) inside the animator, so it goes through the same lookup
// and type check as a bool and can fail with the same results.
void Animator_SetTriggerString(ScriptingObjectPtr self, ICallString name)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetTrigger(HashOf(name)), name.ToUTF8());
}
void Animator_SetTriggerID(ScriptingObjectPtr self, int id)
{
    Animator& animator = Self(self);
    Report(animator, animator.SetTrigger(id), HashName(id));
}
// The opposite of SetTrigger: it writes false through the same bool path, withdrawing a trigger
// that is still set.
void Animator_ResetTriggerString(ScriptingObjectPtr self, ICallString name)
{
    Animator& animator = Self(self);
    Report(animator, animator.ResetTrigger(HashOf(name)), name.ToUTF8());
}
void Animator_ResetTriggerID(ScriptingObjectPtr self, int id)
{
    Animator& animator = Self(self);
    Report(animator, animator.ResetTrigger(id), HashName(id));
}
// Turns a ParameterResult into a yes or no for both script forms. Result 4 (controlled by curve)
// gives true in silence, 0 gives false in silence, and another code such as 2 (does not exist)
// gives false with a warning.
bool ControlledByCurve(Animator& animator, int32_t id, const std::string& name)
{
    const ParameterResult result = animator.IsParameterControlledByCurve(id);
    // Has to come before the reporting below. For a write this code is a refusal, but here it is
    // the positive answer and must not be logged as a failure.
    if (result == kParameterIsControlledByCurve)
        return true;
    // False therefore covers two cases, a parameter that is free to be written and one that could
    // not be looked up; only the second leaves a warning.
    if (result != kParameterOK)
        Report(animator, result, name);
    return false;
}
bool Animator_IsParameterControlledByCurveString(ScriptingObjectPtr self, ICallString name)
{
    return ControlledByCurve(Self(self), HashOf(name), name.ToUTF8());
}
bool Animator_IsParameterControlledByCurveID(ScriptingObjectPtr self, int id)
{
    return ControlledByCurve(Self(self), id, HashName(id));
}

// Layers and states.
ScriptingStringPtr Animator_GetLayerName(ScriptingObjectPtr self, int layer)
{
    return CreateScriptingStringFromStdString(Self(self).GetLayerName(layer));
}
float Animator_GetLayerWeight(ScriptingObjectPtr self, int layer) { return Self(self).GetLayerWeight(layer); }
// Neither the layer index nor the weight is checked or clamped at this level; whatever the script
// passes reaches the animator.
void Animator_SetLayerWeight(ScriptingObjectPtr self, int layer, float weight) { Self(self).SetLayerWeight(layer, weight); }
AnimatorStateInfo Animator_GetCurrentAnimatorStateInfo(ScriptingObjectPtr self, int layer)
{
    // The members have zero initialisers, and the success flag of the query below is dropped. A
    // query that fills nothing in, for a bad layer say, thus hands the script a record of zeros
    // and no exception.
    AnimatorStateInfo info;
    Self(self).GetAnimatorStateInfo(layer, true, info);
    return info;
}
AnimatorStateInfo Animator_GetNextAnimatorStateInfo(ScriptingObjectPtr self, int layer)
{
    AnimatorStateInfo info;
    // False selects the next state in place of the current one. With no next state to describe,
    // the zeros from the initialisers are what a script has to recognise.
    Self(self).GetAnimatorStateInfo(layer, false, info);
    return info;
}
AnimatorTransitionInfo Animator_GetAnimatorTransitionInfo(ScriptingObjectPtr self, int layer)
{
    // Same rule as for the state records: the bool result is not passed on, so a layer with no
    // transition to describe is seen as zero hashes and zero time.
    AnimatorTransitionInfo info;
    Self(self).GetAnimatorTransitionInfo(layer, info);
    return info;
}
// Shared by the current and next queries. The clips are gathered in a native vector first because
// the managed array needs its length when it is created.
ScriptingArrayPtr ClipStateArray(ScriptingObjectPtr self, int layer, bool current)
{
    std::vector<AnimatorClipInfo> clips;
    // The result flag is not needed: if no clips are added, the vector stays empty and the script
    // receives an array of length 0, not null, which it can loop over without a check.
    Self(self).GetAnimationClipState(layer, current, clips);
    // The element class and the 8-byte size describe the same record and must agree, since the
    // loop below finds its slots by that size.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().animationInfo, sizeof(AnimatorClipInfo), int(clips.size()));
    // Each record is copied straight into its slot, with clip 2 starting 16 bytes after clip 0.
    // Plain assignment is enough because the record holds an instance ID and a float, no managed
    // reference the garbage collector would have to be told about. Order is kept.
    for (size_t i = 0; i < clips.size(); ++i)
        *static_cast<AnimatorClipInfo*>(GetScriptingArrayElementAddressSized(array, int(i), sizeof(AnimatorClipInfo))) = clips[i];
    return array;
}
ScriptingArrayPtr Animator_GetCurrentAnimationClipState(ScriptingObjectPtr self, int layer)
{
    return ClipStateArray(self, layer, true);
}
ScriptingArrayPtr Animator_GetNextAnimationClipState(ScriptingObjectPtr self, int layer)
{
    return ClipStateArray(self, layer, false);
}
bool Animator_IsInTransition(ScriptingObjectPtr self, int layer) { return Self(self).IsInTransition(layer); }
// Mind the argument order: scripts pass state, duration, layer, time, while GotoState takes layer,
// state, time, duration. All are ints or floats that convert into each other silently, so a mix-up
// would still compile.
void Animator_CrossFade(ScriptingObjectPtr self, int state, float duration, int layer, float normalizedTime)
{
    Self(self).CrossFade(state, duration, layer, normalizedTime);
}
// The same jump as CrossFade with a transition duration of 0; both end in Animator::GotoState.
void Animator_Play(ScriptingObjectPtr self, int state, int layer, float normalizedTime)
{
    Self(self).Play(state, layer, normalizedTime);
}
bool Animator_IsControlled(ScriptingObjectPtr, ScriptingObjectPtr) { return false; }
// Static on the managed side, hence no self. It uses the same HashOf as the by-name calls, which
// is what guarantees that a stored hash and the name it came from reach the same parameter.
int Animator_StringToHash(ICallString name) { return HashOf(name); }
// Advances this one animator at once by the script's own step, apart from the manager's passes
// over its lists.
void Animator_Update(ScriptingObjectPtr self, float deltaTime) { Self(self).Update(deltaTime); }
void Animator_Rebind(ScriptingObjectPtr self) { Self(self).Rebind(); }

// IK goals, look-at and body.
Vector3f Animator_GetIKPosition(ScriptingObjectPtr self, int goal) { return Self(self).GetIKPosition(goal); }
// Structs come in by address in the INTERNAL_CALL form and are read without a null test. The goal
// is passed on unchecked; its numbering is 0 to 3, feet before hands, left before right.
void Animator_INTERNAL_CALL_SetIKPosition(ScriptingObjectPtr self, int goal, const Vector3f* position)
{
    Self(self).SetIKPosition(goal, *position);
}
Quaternionf Animator_GetIKRotation(ScriptingObjectPtr self, int goal) { return Self(self).GetIKRotation(goal); }
void Animator_INTERNAL_CALL_SetIKRotation(ScriptingObjectPtr self, int goal, const Quaternionf* rotation)
{
    Self(self).SetIKRotation(goal, *rotation);
}
float Animator_GetIKPositionWeight(ScriptingObjectPtr self, int goal) { return Self(self).GetIKPositionWeight(goal); }
// The weight is not clamped here, and it is separate from the goal's rotation weight, so position
// and rotation can be blended by different amounts.
void Animator_SetIKPositionWeight(ScriptingObjectPtr self, int goal, float value) { Self(self).SetIKPositionWeight(goal, value); }
float Animator_GetIKRotationWeight(ScriptingObjectPtr self, int goal) { return Self(self).GetIKRotationWeight(goal); }
void Animator_SetIKRotationWeight(ScriptingObjectPtr self, int goal, float value) { Self(self).SetIKRotationWeight(goal, value); }
void Animator_INTERNAL_CALL_SetLookAtPosition(ScriptingObjectPtr self, const Vector3f* position)
{
    Self(self).SetLookAtPosition(*position);
}
// Takes the clamp last, though it is stored first. With weight 0.5, body 0.4, head 1, eyes 0 and
// clamp 0.6, the layout given in the header is (0.6, 0.2, 0.5, 0).
void Animator_SetLookAtWeight(ScriptingObjectPtr self, float weight, float body, float head, float eyes, float clamp)
{
    Self(self).SetLookAtWeight(weight, body, head, eyes, clamp);
}
void Animator_INTERNAL_get_bodyPosition(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetBodyPosition(); }
void Animator_INTERNAL_set_bodyPosition(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetBodyPosition(*value); }
void Animator_INTERNAL_get_bodyRotation(ScriptingObjectPtr self, Quaternionf* value) { *value = Self(self).GetBodyRotation(); }
void Animator_INTERNAL_set_bodyRotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetBodyRotation(*value); }
bool Animator_get_stabilizeFeet(ScriptingObjectPtr self) { return Self(self).GetStabilizeFeet(); }
void Animator_set_stabilizeFeet(ScriptingObjectPtr self, bool value) { Self(self).SetStabilizeFeet(value); }
float Animator_get_feetPivotActive(ScriptingObjectPtr self) { return Self(self).GetFeetPivotActive(); }
void Animator_set_feetPivotActive(ScriptingObjectPtr self, float value) { Self(self).SetFeetPivotActive(value); }
float Animator_get_pivotWeight(ScriptingObjectPtr self) { return Self(self).GetPivotWeight(); }
// Read from a field of the animator and not from the bound records, so it is available without a
// binding and is (0, 0, 0) until something has been placed there.
Vector3f Animator_get_pivotPosition(ScriptingObjectPtr self) { return Self(self).GetPivotPosition(); }
bool Animator_get_layersAffectMassCenter(ScriptingObjectPtr self) { return Self(self).GetLayersAffectMassCenter(); }
void Animator_set_layersAffectMassCenter(ScriptingObjectPtr self, bool value) { Self(self).SetLayersAffectMassCenter(value); }

// Target matching.
bool Animator_get_isMatchingTarget(ScriptingObjectPtr self) { return Self(self).IsMatchingTarget(); }
Vector3f Animator_get_targetPosition(ScriptingObjectPtr self) { return Self(self).GetTargetPosition(); }
Quaternionf Animator_get_targetRotation(ScriptingObjectPtr self) { return Self(self).GetTargetRotation(); }
// Target numbers are not goal numbers: 0 is the root and 1 the body, so IK goal g is target g + 2.
// The left hand is goal 2 in SetIKPosition but target 4 here.
void Animator_SetTarget(ScriptingObjectPtr self, int index, float normalizedTime) { Self(self).SetTarget(index, normalizedTime); }
// Position, rotation and weights come by address and are dereferenced at once; index uses the
// target numbering of SetTarget. Start and target are normalized times, not seconds.
void Animator_INTERNAL_CALL_MatchTarget(ScriptingObjectPtr self, const Vector3f* position, const Quaternionf* rotation, int index,
                                        const Vector4f* weightMask, float start, float target)
{
    Self(self).MatchTarget(*position, *rotation, index, *weightMask, start, target);
}
void Animator_InterruptMatchTarget(ScriptingObjectPtr self, bool complete) { Self(self).InterruptMatchTarget(complete); }

// Bones.
float Animator_get_leftFeetBottomHeight(ScriptingObjectPtr self) { return Self(self).GetLeftFeetBottomHeight(); }
float Animator_get_rightFeetBottomHeight(ScriptingObjectPtr self) { return Self(self).GetRightFeetBottomHeight(); }
// The transform goes through Resolved and not through a raising lookup, so a null argument is
// passed to the animator as a null pointer instead of ending the call.
bool Animator_IsBoneTransform(ScriptingObjectPtr self, ScriptingObjectPtr transform)
{
    return Self(self).IsBoneTransform(Resolved<Transform>(transform));
}
// The bone number is handed on unchecked. A bone without a transform comes back as a managed null,
// so scripts have to test the result.
ScriptingObjectPtr Animator_GetBoneTransform(ScriptingObjectPtr self, int humanBone)
{
    return Wrapped(Self(self).GetBoneTransform(humanBone));
}

// The recorder.
float Animator_get_playbackTime(ScriptingObjectPtr self) { return Self(self).GetPlaybackTime(); }
// Takes effect only in playback; at other times the animator ignores it, and the getter answers
// -1.
void Animator_set_playbackTime(ScriptingObjectPtr self, float time) { Self(self).SetPlaybackTime(time); }
float Animator_get_recorderStartTime(ScriptingObjectPtr self) { return Self(self).GetRecorderStartTime(); }
void Animator_set_recorderStartTime(ScriptingObjectPtr, float) {}
float Animator_get_recorderStopTime(ScriptingObjectPtr self) { return Self(self).GetRecorderStopTime(); }
void Animator_set_recorderStopTime(ScriptingObjectPtr, float) {}
void Animator_StartPlayback(ScriptingObjectPtr self) { Self(self).StartPlayback(); }
// StopPlayback and StopRecording do the same thing: they set the recorder mode to off, whichever
// mode was running. Neither touches the recorded frames, so the start and stop times can still be
// read.
void Animator_StopPlayback(ScriptingObjectPtr self) { Self(self).StopPlayback(); }
// StartRecording returns false for an animator without a binding, but the result is dropped here.
// A script can tell from the recorder's times, not from this call.
void Animator_StartRecording(ScriptingObjectPtr self, int frameCount) { Self(self).StartRecording(frameCount); }
void Animator_StopRecording(ScriptingObjectPtr self) { Self(self).StopRecording(); }
ScriptingStringPtr Animator_GetStats(ScriptingObjectPtr self)
{
    return CreateScriptingStringFromStdString(Self(self).GetStats());
}

// AnimatorUtility: a null array gives no exposed names.
void AnimatorUtility_OptimizeTransformHierarchy(ScriptingObjectPtr gameObject, ScriptingArrayPtr exposed)
{
    // Resolved before the names are read, so a missing game object raises before any other work is
    // done.
    GameObject& target = *ScriptingObjectToObjectOrRaise<GameObject>(gameObject);
    std::vector<std::string> names;
    // The length of a null array counts as 0, so the loop does not run and the list stays empty.
    // Each managed string is copied into a std::string, leaving the native call independent of
    // managed memory.
    for (int i = 0; i < GetScriptingArrayLengthOrZero(exposed); ++i)
        names.push_back(ScriptingStringToStdString(ScriptingStringPtr(GetScriptingArrayElementObject(exposed, i))));
    OptimizeTransformHierarchy(target, names);
}
// Needs no list of names, unlike its counterpart; the game object alone says which hierarchy to
// restore.
void AnimatorUtility_DeoptimizeTransformHierarchy(ScriptingObjectPtr gameObject)
{
    DeoptimizeTransformHierarchy(*ScriptingObjectToObjectOrRaise<GameObject>(gameObject));
}

// Pairs each managed method with its native function. The strings carry no parameter types, so
// overloads need names of their own, such as SetFloatString, SetFloatID and SetFloatStringDamp. A
// new call needs both a function above and a row here; helpers such as ClipStateArray have no row.
const InternalCallEntry kAnimatorInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Animator::GetIKPosition", Animator_GetIKPosition),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_CALL_SetIKPosition", Animator_INTERNAL_CALL_SetIKPosition),
    NORVA_BINDING("NorvaEngine.Animator::GetIKRotation", Animator_GetIKRotation),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_CALL_SetIKRotation", Animator_INTERNAL_CALL_SetIKRotation),
    NORVA_BINDING("NorvaEngine.Animator::GetIKPositionWeight", Animator_GetIKPositionWeight),
    NORVA_BINDING("NorvaEngine.Animator::SetIKPositionWeight", Animator_SetIKPositionWeight),
    NORVA_BINDING("NorvaEngine.Animator::GetIKRotationWeight", Animator_GetIKRotationWeight),
    NORVA_BINDING("NorvaEngine.Animator::SetIKRotationWeight", Animator_SetIKRotationWeight),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_CALL_SetLookAtPosition", Animator_INTERNAL_CALL_SetLookAtPosition),
    NORVA_BINDING("NorvaEngine.Animator::SetLookAtWeight", Animator_SetLookAtWeight),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_get_bodyPosition", Animator_INTERNAL_get_bodyPosition),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_set_bodyPosition", Animator_INTERNAL_set_bodyPosition),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_get_bodyRotation", Animator_INTERNAL_get_bodyRotation),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_set_bodyRotation", Animator_INTERNAL_set_bodyRotation),
    NORVA_BINDING("NorvaEngine.Animator::get_stabilizeFeet", Animator_get_stabilizeFeet),
    NORVA_BINDING("NorvaEngine.Animator::set_stabilizeFeet", Animator_set_stabilizeFeet),
    NORVA_BINDING("NorvaEngine.Animator::get_feetPivotActive", Animator_get_feetPivotActive),
    NORVA_BINDING("NorvaEngine.Animator::set_feetPivotActive", Animator_set_feetPivotActive),
    NORVA_BINDING("NorvaEngine.Animator::get_pivotWeight", Animator_get_pivotWeight),
    NORVA_BINDING("NorvaEngine.Animator::get_pivotPosition", Animator_get_pivotPosition),
    NORVA_BINDING("NorvaEngine.Animator::get_layersAffectMassCenter", Animator_get_layersAffectMassCenter),
    NORVA_BINDING("NorvaEngine.Animator::set_layersAffectMassCenter", Animator_set_layersAffectMassCenter),
    NORVA_BINDING("NorvaEngine.Animator::get_isMatchingTarget", Animator_get_isMatchingTarget),
    NORVA_BINDING("NorvaEngine.Animator::get_targetPosition", Animator_get_targetPosition),
    NORVA_BINDING("NorvaEngine.Animator::get_targetRotation", Animator_get_targetRotation),
    NORVA_BINDING("NorvaEngine.Animator::SetTarget", Animator_SetTarget),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_CALL_MatchTarget", Animator_INTERNAL_CALL_MatchTarget),
    NORVA_BINDING("NorvaEngine.Animator::InterruptMatchTarget", Animator_InterruptMatchTarget),
    NORVA_BINDING("NorvaEngine.Animator::get_leftFeetBottomHeight", Animator_get_leftFeetBottomHeight),
    NORVA_BINDING("NorvaEngine.Animator::get_rightFeetBottomHeight", Animator_get_rightFeetBottomHeight),
    NORVA_BINDING("NorvaEngine.Animator::IsBoneTransform", Animator_IsBoneTransform),
    NORVA_BINDING("NorvaEngine.Animator::GetBoneTransform", Animator_GetBoneTransform),
    NORVA_BINDING("NorvaEngine.Animator::get_playbackTime", Animator_get_playbackTime),
    NORVA_BINDING("NorvaEngine.Animator::set_playbackTime", Animator_set_playbackTime),
    NORVA_BINDING("NorvaEngine.Animator::get_recorderStartTime", Animator_get_recorderStartTime),
    NORVA_BINDING("NorvaEngine.Animator::set_recorderStartTime", Animator_set_recorderStartTime),
    NORVA_BINDING("NorvaEngine.Animator::get_recorderStopTime", Animator_get_recorderStopTime),
    NORVA_BINDING("NorvaEngine.Animator::set_recorderStopTime", Animator_set_recorderStopTime),
    NORVA_BINDING("NorvaEngine.Animator::StartPlayback", Animator_StartPlayback),
    NORVA_BINDING("NorvaEngine.Animator::StopPlayback", Animator_StopPlayback),
    NORVA_BINDING("NorvaEngine.Animator::StartRecording", Animator_StartRecording),
    NORVA_BINDING("NorvaEngine.Animator::StopRecording", Animator_StopRecording),
    NORVA_BINDING("NorvaEngine.Animator::GetStats", Animator_GetStats),
    NORVA_BINDING("NorvaEngine.AnimatorUtility::OptimizeTransformHierarchy", AnimatorUtility_OptimizeTransformHierarchy),
    NORVA_BINDING("NorvaEngine.AnimatorUtility::DeoptimizeTransformHierarchy", AnimatorUtility_DeoptimizeTransformHierarchy),
    NORVA_BINDING("NorvaEngine.Animator::get_avatar", Animator_get_avatar),
    NORVA_BINDING("NorvaEngine.Animator::set_avatar", Animator_set_avatar),
    NORVA_BINDING("NorvaEngine.Animator::get_runtimeAnimatorController", Animator_get_runtimeAnimatorController),
    NORVA_BINDING("NorvaEngine.Animator::set_runtimeAnimatorController", Animator_set_runtimeAnimatorController),
    NORVA_BINDING("NorvaEngine.Animator::get_isOptimizable", Animator_get_isOptimizable),
    NORVA_BINDING("NorvaEngine.Animator::get_isHuman", Animator_get_isHuman),
    NORVA_BINDING("NorvaEngine.Animator::get_hasRootMotion", Animator_get_hasRootMotion),
    NORVA_BINDING("NorvaEngine.Animator::get_humanScale", Animator_get_humanScale),
    NORVA_BINDING("NorvaEngine.Animator::get_deltaPosition", Animator_get_deltaPosition),
    NORVA_BINDING("NorvaEngine.Animator::get_deltaRotation", Animator_get_deltaRotation),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_get_rootPosition", Animator_INTERNAL_get_rootPosition),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_set_rootPosition", Animator_INTERNAL_set_rootPosition),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_get_rootRotation", Animator_INTERNAL_get_rootRotation),
    NORVA_BINDING("NorvaEngine.Animator::INTERNAL_set_rootRotation", Animator_INTERNAL_set_rootRotation),
    NORVA_BINDING("NorvaEngine.Animator::get_applyRootMotion", Animator_get_applyRootMotion),
    NORVA_BINDING("NorvaEngine.Animator::set_applyRootMotion", Animator_set_applyRootMotion),
    NORVA_BINDING("NorvaEngine.Animator::get_updateMode", Animator_get_updateMode),
    NORVA_BINDING("NorvaEngine.Animator::set_updateMode", Animator_set_updateMode),
    NORVA_BINDING("NorvaEngine.Animator::get_cullingMode", Animator_get_cullingMode),
    NORVA_BINDING("NorvaEngine.Animator::set_cullingMode", Animator_set_cullingMode),
    NORVA_BINDING("NorvaEngine.Animator::get_hasTransformHierarchy", Animator_get_hasTransformHierarchy),
    NORVA_BINDING("NorvaEngine.Animator::get_allowConstantClipSamplingOptimization",
                  Animator_get_allowConstantClipSamplingOptimization),
    NORVA_BINDING("NorvaEngine.Animator::set_allowConstantClipSamplingOptimization",
                  Animator_set_allowConstantClipSamplingOptimization),
    NORVA_BINDING("NorvaEngine.Animator::get_gravityWeight", Animator_get_gravityWeight),
    NORVA_BINDING("NorvaEngine.Animator::get_layerCount", Animator_get_layerCount),
    NORVA_BINDING("NorvaEngine.Animator::get_speed", Animator_get_speed),
    NORVA_BINDING("NorvaEngine.Animator::set_speed", Animator_set_speed),
    NORVA_BINDING("NorvaEngine.Animator::get_avatarRoot", Animator_get_avatarRoot),
    NORVA_BINDING("NorvaEngine.Animator::get_isInManagerList", Animator_get_isInManagerList),
    NORVA_BINDING("NorvaEngine.Animator::get_logWarnings", Animator_get_logWarnings),
    NORVA_BINDING("NorvaEngine.Animator::set_logWarnings", Animator_set_logWarnings),
    NORVA_BINDING("NorvaEngine.Animator::get_fireEvents", Animator_get_fireEvents),
    NORVA_BINDING("NorvaEngine.Animator::set_fireEvents", Animator_set_fireEvents),
    NORVA_BINDING("NorvaEngine.Animator::SetFloatString", Animator_SetFloatString),
    NORVA_BINDING("NorvaEngine.Animator::SetFloatID", Animator_SetFloatID),
    NORVA_BINDING("NorvaEngine.Animator::GetFloatString", Animator_GetFloatString),
    NORVA_BINDING("NorvaEngine.Animator::GetFloatID", Animator_GetFloatID),
    NORVA_BINDING("NorvaEngine.Animator::SetBoolString", Animator_SetBoolString),
    NORVA_BINDING("NorvaEngine.Animator::SetBoolID", Animator_SetBoolID),
    NORVA_BINDING("NorvaEngine.Animator::GetBoolString", Animator_GetBoolString),
    NORVA_BINDING("NorvaEngine.Animator::GetBoolID", Animator_GetBoolID),
    NORVA_BINDING("NorvaEngine.Animator::SetIntegerString", Animator_SetIntegerString),
    NORVA_BINDING("NorvaEngine.Animator::SetIntegerID", Animator_SetIntegerID),
    NORVA_BINDING("NorvaEngine.Animator::GetIntegerString", Animator_GetIntegerString),
    NORVA_BINDING("NorvaEngine.Animator::GetIntegerID", Animator_GetIntegerID),
    NORVA_BINDING("NorvaEngine.Animator::SetTriggerString", Animator_SetTriggerString),
    NORVA_BINDING("NorvaEngine.Animator::SetTriggerID", Animator_SetTriggerID),
    NORVA_BINDING("NorvaEngine.Animator::ResetTriggerString", Animator_ResetTriggerString),
    NORVA_BINDING("NorvaEngine.Animator::ResetTriggerID", Animator_ResetTriggerID),
    NORVA_BINDING("NorvaEngine.Animator::IsParameterControlledByCurveString", Animator_IsParameterControlledByCurveString),
    NORVA_BINDING("NorvaEngine.Animator::IsParameterControlledByCurveID", Animator_IsParameterControlledByCurveID),
    NORVA_BINDING("NorvaEngine.Animator::SetFloatStringDamp", Animator_SetFloatStringDamp),
    NORVA_BINDING("NorvaEngine.Animator::SetFloatIDDamp", Animator_SetFloatIDDamp),
    NORVA_BINDING("NorvaEngine.Animator::GetLayerName", Animator_GetLayerName),
    NORVA_BINDING("NorvaEngine.Animator::GetLayerWeight", Animator_GetLayerWeight),
    NORVA_BINDING("NorvaEngine.Animator::SetLayerWeight", Animator_SetLayerWeight),
    NORVA_BINDING("NorvaEngine.Animator::GetCurrentAnimatorStateInfo", Animator_GetCurrentAnimatorStateInfo),
    NORVA_BINDING("NorvaEngine.Animator::GetNextAnimatorStateInfo", Animator_GetNextAnimatorStateInfo),
    NORVA_BINDING("NorvaEngine.Animator::GetAnimatorTransitionInfo", Animator_GetAnimatorTransitionInfo),
    NORVA_BINDING("NorvaEngine.Animator::GetCurrentAnimationClipState", Animator_GetCurrentAnimationClipState),
    NORVA_BINDING("NorvaEngine.Animator::GetNextAnimationClipState", Animator_GetNextAnimationClipState),
    NORVA_BINDING("NorvaEngine.Animator::IsInTransition", Animator_IsInTransition),
    NORVA_BINDING("NorvaEngine.Animator::CrossFade", Animator_CrossFade),
    NORVA_BINDING("NorvaEngine.Animator::Play", Animator_Play),
    NORVA_BINDING("NorvaEngine.Animator::IsControlled", Animator_IsControlled),
    NORVA_BINDING("NorvaEngine.Animator::StringToHash", Animator_StringToHash),
    NORVA_BINDING("NorvaEngine.Animator::Update", Animator_Update),
    NORVA_BINDING("NorvaEngine.Animator::Rebind", Animator_Rebind),
};

// Names the module these calls build on. The array has static storage, so it lives as long as the
// module description that is built from it.
const char* const kDependencies[] = {"animator"};
// The designated initialisers must stay in the order in which ModuleDescription declares its
// members, as C++ requires.
const ModuleDescription kAnimatorBindingsModule = {
    .name = "animatorbindings",
    .dependencies = kDependencies,
    .internalCalls = kAnimatorInternalCalls,
};
}

// Everything above has internal linkage, so this registration is what makes the calls reachable
// from the rest of the program. It stands outside the unnamed namespace but can still name the
// description, being in the same file.
NORVA_REGISTER_MODULE(NorvaAnimatorBindings, kAnimatorBindingsModule)
