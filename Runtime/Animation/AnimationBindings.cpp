// Internal calls of the managed Animation, AnimationState and GameObject.SampleAnimation.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Every Animation call below goes through this conversion. The result is dereferenced at once,
// which relies on the OrRaise variant not returning when there is no native component behind the
// handle.
Animation& AnimationOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Animation>(self); }

// Maps a null native object to a null managed reference, so a getter such as get_clip can report
// "none" without raising.
ScriptingObjectPtr WrapperOf(Object* object) { return object != nullptr ? ObjectToScriptingObject(object) : nullptr; }

// The state's handle: one live wrapper per state while scripts hold it.
ScriptingObjectPtr StateWrapper(AnimationState* state)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A missing state, a missing manager and an unresolved managed class all give scripts the same
    // null handle. The manager test has to come before GetCommonClasses, which is called through
    // that pointer.
    if (state == nullptr || manager == nullptr || manager->GetCommonClasses().animationState == nullptr)
        return nullptr;
    // The wrapper is looked up by the state's address, so calls that yield the same state share
    // one handle while it lives. AnimationStateToScriptingObject takes this route too, so event
    // handlers see the same handles as these bindings.
    return GetTrackedReferenceWrapper(state, manager->GetCommonClasses().animationState);
}

// The state behind a handle; a handle whose state is gone raises.
AnimationState& StateOf(ScriptingObjectPtr self)
{
    // Starting from null lets a null handle, a class without the field and a cleared field all end
    // in the one check below.
    AnimationState* state = nullptr;
    if (self != nullptr)
    {
        // The field is found by name on the handle's own class, so renaming m_Ptr on the managed
        // side would make every state call raise.
        ScriptingFieldPtr field = GetScriptingClassField(GetScriptingObjectClass(self), "m_Ptr");
        // The offset counts bytes from the start of the managed object, hence the cast to const
        // char* before adding it. The value stored there is read as the native state pointer.
        if (field != nullptr)
            state =
                *reinterpret_cast<AnimationState* const*>(reinterpret_cast<const char*>(self) + GetScriptingFieldOffset(field));
    }
    // Only null is recognised as a dead handle, so the field must be zeroed when its state is
    // destroyed. The dereference that follows depends on the raise not returning.
    if (state == nullptr)
        RaiseNullException("GetRef");
    return *state;
}

// ---- Animation ----

ScriptingObjectPtr Animation_get_clip(ScriptingObjectPtr self) { return WrapperOf(AnimationOf(self).GetClip()); }
// Uses the conversion without OrRaise, unlike AddClip and RemoveClip: this property has a "none"
// value, which get_clip can also return.
void Animation_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    AnimationOf(self).SetClip(ScriptingObjectToObject<AnimationClip>(clip));
}
bool Animation_get_playAutomatically(ScriptingObjectPtr self) { return AnimationOf(self).GetPlayAutomatically(); }
// Only stores the flag for later; setting it to true does not start playback.
void Animation_set_playAutomatically(ScriptingObjectPtr self, bool value) { AnimationOf(self).SetPlayAutomatically(value); }
int Animation_get_wrapMode(ScriptingObjectPtr self) { return AnimationOf(self).GetWrapMode(); }
void Animation_set_wrapMode(ScriptingObjectPtr self, int value) { AnimationOf(self).SetWrapMode(value); }
void Animation_INTERNAL_CALL_Stop(ScriptingObjectPtr self) { AnimationOf(self).Stop(); }
// A table entry pairs one name with one function, so the native Stop and Rewind overloads need
// separately named entry points. Managed names are converted to UTF-8 because the component takes
// std::string.
void Animation_Internal_StopByName(ScriptingObjectPtr self, ICallString name) { AnimationOf(self).Stop(name.ToUTF8()); }
void Animation_Internal_RewindByName(ScriptingObjectPtr self, ICallString name) { AnimationOf(self).Rewind(name.ToUTF8()); }
void Animation_INTERNAL_CALL_Rewind(ScriptingObjectPtr self) { AnimationOf(self).Rewind(); }
void Animation_INTERNAL_CALL_Sample(ScriptingObjectPtr self) { AnimationOf(self).Sample(); }
bool Animation_get_isPlaying(ScriptingObjectPtr self) { return AnimationOf(self).IsPlaying(); }
bool Animation_IsPlaying(ScriptingObjectPtr self, ICallString name) { return AnimationOf(self).IsPlaying(name.ToUTF8()); }
// The mode is forwarded as a plain int with no range check at this level, and the component's own
// result tells the script whether playback started.
bool Animation_Play(ScriptingObjectPtr self, ICallString name, int mode) { return AnimationOf(self).Play(name.ToUTF8(), mode); }
void Animation_CrossFade(ScriptingObjectPtr self, ICallString name, float fadeLength, int mode)
{
    AnimationOf(self).CrossFade(name.ToUTF8(), fadeLength, mode);
}
void Animation_Blend(ScriptingObjectPtr self, ICallString name, float targetWeight, float fadeLength)
{
    AnimationOf(self).Blend(name.ToUTF8(), targetWeight, fadeLength);
}
// The queue mode comes before the play mode, and both are plain ints, so swapping them would still
// compile. A null state from the component reaches the script as a null handle.
ScriptingObjectPtr Animation_CrossFadeQueued(ScriptingObjectPtr self, ICallString name, float fadeLength, int queue, int mode)
{
    return StateWrapper(AnimationOf(self).CrossFadeQueued(name.ToUTF8(), fadeLength, queue, mode));
}
ScriptingObjectPtr Animation_PlayQueued(ScriptingObjectPtr self, ICallString name, int queue, int mode)
{
    return StateWrapper(AnimationOf(self).PlayQueued(name.ToUTF8(), queue, mode));
}
void Animation_AddClip(ScriptingObjectPtr self, ScriptingObjectPtr clip, ICallString newName, int firstFrame, int lastFrame,
                       bool addLoopFrame)
{
    // Converting self in its own statement fixes the order of checks: a bad component is reported
    // before a bad clip, and the component is not touched unless both convert.
    Animation& animation = AnimationOf(self);
    animation.AddClip(ScriptingObjectToObjectOrRaise<AnimationClip>(clip), newName.ToUTF8(), firstFrame, lastFrame, addLoopFrame);
}
void Animation_RemoveClip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    Animation& animation = AnimationOf(self);
    // Removal by clip object needs a real clip, so a failed conversion raises here. RemoveClip2 is
    // the way to remove by name without holding the clip.
    animation.RemoveClip(ScriptingObjectToObjectOrRaise<AnimationClip>(clip));
}
void Animation_RemoveClip2(ScriptingObjectPtr self, ICallString name) { AnimationOf(self).RemoveClip(name.ToUTF8()); }
int Animation_GetClipCount(ScriptingObjectPtr self) { return AnimationOf(self).GetClipCount(); }
bool Animation_PlayDefaultAnimation(ScriptingObjectPtr self, int mode) { return AnimationOf(self).PlayDefaultAnimation(mode); }
void Animation_INTERNAL_CALL_SyncLayer(ScriptingObjectPtr self, int layer) { AnimationOf(self).SyncLayer(layer); }
// No check is made on the result: a null state becomes a null handle, where GetStateAtIndex raises
// for an index out of range.
ScriptingObjectPtr Animation_GetState(ScriptingObjectPtr self, ICallString name)
{
    return StateWrapper(AnimationOf(self).GetState(name.ToUTF8()));
}
ScriptingObjectPtr Animation_GetStateAtIndex(ScriptingObjectPtr self, int index)
{
    Animation& animation = AnimationOf(self);
    // Valid indices run from 0 to count - 1: with 3 states, 2 passes while 3 and -1 raise. The
    // check sits here so that the native accessor receives only indices inside the list.
    if (index < 0 || index >= animation.GetStateCount())
        RaiseNorvaException("Animation State out of bounds!");
    return StateWrapper(animation.GetStateAtIndex(index));
}
int Animation_GetStateCount(ScriptingObjectPtr self) { return AnimationOf(self).GetStateCount(); }
bool Animation_get_animatePhysics(ScriptingObjectPtr self) { return AnimationOf(self).GetAnimatePhysics(); }
void Animation_set_animatePhysics(ScriptingObjectPtr self, bool value) { AnimationOf(self).SetAnimatePhysics(value); }
// A boolean view of the culling type: only kCullingBasedOnRenderers reads as true, and any other
// stored value reads as false.
bool Animation_get_animateOnlyIfVisible(ScriptingObjectPtr self)
{
    return AnimationOf(self).GetCullingType() == kCullingBasedOnRenderers;
}
void Animation_set_animateOnlyIfVisible(ScriptingObjectPtr self, bool value)
{
    // Writes the same setting as cullingType, so the two properties overwrite each other: true
    // requests type 1 and false requests type 0.
    AnimationOf(self).SetCullingType(value ? kCullingBasedOnRenderers : kCullingAlwaysAnimate);
}
int Animation_get_cullingType(ScriptingObjectPtr self) { return AnimationOf(self).GetCullingType(); }
void Animation_set_cullingType(ScriptingObjectPtr self, int value) { AnimationOf(self).SetCullingType(value); }
// The component keeps no bounds of its own.
void Animation_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* value)
{
    // The result is discarded; the call is made for its check, so an invalid component raises
    // before the output is written.
    AnimationOf(self);
    *value = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}
// The box is left unnamed because it is ignored. A script may assign bounds without error, but
// reading them back still gives the zero box.
void Animation_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB*) { AnimationOf(self); }

// ---- AnimationState ----

bool AnimationState_get_enabled(ScriptingObjectPtr self) { return StateOf(self).GetEnabled(); }
// The state accessors go through StateOf on each call instead of caching the pointer, so a handle
// kept by a script is checked again every time it is used.
void AnimationState_set_enabled(ScriptingObjectPtr self, bool value) { StateOf(self).SetEnabled(value); }
float AnimationState_get_weight(ScriptingObjectPtr self) { return StateOf(self).GetWeight(); }
void AnimationState_set_weight(ScriptingObjectPtr self, float value) { StateOf(self).SetWeight(value); }
int AnimationState_get_wrapMode(ScriptingObjectPtr self) { return StateOf(self).GetWrapMode(); }
void AnimationState_set_wrapMode(ScriptingObjectPtr self, int value) { StateOf(self).SetWrapMode(value); }
// Scripts see time as a float, so the explicit cast can drop precision that the state itself keeps
// at large times.
float AnimationState_get_time(ScriptingObjectPtr self) { return float(StateOf(self).GetTime()); }
void AnimationState_set_time(ScriptingObjectPtr self, float value) { StateOf(self).SetTime(value); }
float AnimationState_get_normalizedTime(ScriptingObjectPtr self)
{
    AnimationState& state = StateOf(self);
    // The quotient is not wrapped or clamped here: with a length of 2, time 1.5 gives 0.75 and
    // time 5 gives 2.5. The cast comes after the division, so only the final ratio is narrowed.
    return float(state.GetTime() / state.GetLength());
}
void AnimationState_set_normalizedTime(ScriptingObjectPtr self, float value)
{
    AnimationState& state = StateOf(self);
    // Inverse of the getter: 0.25 on a state of length 4 sets time 1, and 1.5 sets time 6, past
    // the end. Values outside 0 to 1 are passed on as they are.
    state.SetTime(value * state.GetLength());
}
float AnimationState_get_speed(ScriptingObjectPtr self) { return StateOf(self).GetSpeed(); }
void AnimationState_set_speed(ScriptingObjectPtr self, float value) { StateOf(self).SetSpeed(value); }
float AnimationState_get_normalizedSpeed(ScriptingObjectPtr self)
{
    AnimationState& state = StateOf(self);
    // Expresses speed in lengths per second: speed 1 on a state of length 2 gives 0.5, half a pass
    // each second.
    return state.GetSpeed() / state.GetLength();
}
// The setter delegates to the state while the getter above divides on its own, so both must keep
// the same definition of normalized speed for a value to read back unchanged.
void AnimationState_set_normalizedSpeed(ScriptingObjectPtr self, float value) { StateOf(self).SetNormalizedSpeed(value); }
// Length has no setter in the table, and neither does the state's clip, so scripts can only read
// them.
float AnimationState_get_length(ScriptingObjectPtr self) { return StateOf(self).GetLength(); }
int AnimationState_get_layer(ScriptingObjectPtr self) { return StateOf(self).GetLayer(); }
void AnimationState_set_layer(ScriptingObjectPtr self, int value) { StateOf(self).SetLayer(value); }
ScriptingObjectPtr AnimationState_get_clip(ScriptingObjectPtr self) { return WrapperOf(StateOf(self).GetClip()); }
ScriptingStringPtr AnimationState_get_name(ScriptingObjectPtr self)
{
    return CreateScriptingStringFromStdString(StateOf(self).GetName());
}
void AnimationState_set_name(ScriptingObjectPtr self, ICallString value) { StateOf(self).SetName(value.ToUTF8()); }
int AnimationState_get_blendMode(ScriptingObjectPtr self) { return StateOf(self).GetBlendMode(); }
void AnimationState_set_blendMode(ScriptingObjectPtr self, int value) { StateOf(self).SetBlendMode(value); }
void AnimationState_AddMixingTransform(ScriptingObjectPtr self, ScriptingObjectPtr mix, bool recursive)
{
    // As in AddClip, the state is resolved first, so a dead handle raises before the transform is
    // examined. The native method takes a reference, which is why a missing transform has to raise
    // here.
    AnimationState& state = StateOf(self);
    state.AddMixingTransform(*ScriptingObjectToObjectOrRaise<Transform>(mix), recursive);
}
// There is no recursive flag here, unlike when adding: the call names just the one transform and
// leaves the rest to the state.
void AnimationState_RemoveMixingTransform(ScriptingObjectPtr self, ScriptingObjectPtr mix)
{
    AnimationState& state = StateOf(self);
    state.RemoveMixingTransform(*ScriptingObjectToObjectOrRaise<Transform>(mix));
}

// ---- GameObject ----

void GameObject_SampleAnimation(ScriptingObjectPtr self, ScriptingObjectPtr clip, float time)
{
    // Both arguments are converted before sampling begins, so a bad clip raises without the object
    // having been changed.
    GameObject& gameObject = *ScriptingObjectToObjectOrRaise<GameObject>(self);
    AnimationClip& animationClip = *ScriptingObjectToObjectOrRaise<AnimationClip>(clip);
    // Takes the wrap mode from the clip itself, because no AnimationState is involved that could
    // supply one. No Animation component is looked up here either.
    SampleAnimationOnGameObject(gameObject, animationClip, time, animationClip.GetWrapMode());
}

// The functions above have internal linkage, so this table is how managed code reaches them. Each
// string has to match the managed class and method name exactly, including prefixes such as
// INTERNAL_CALL_ and the 2 in RemoveClip2. A new binding needs both a function and an entry here.
const InternalCallEntry kAnimationInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Animation::get_clip", Animation_get_clip),
    NORVA_BINDING("NorvaEngine.Animation::set_clip", Animation_set_clip),
    NORVA_BINDING("NorvaEngine.Animation::get_playAutomatically", Animation_get_playAutomatically),
    NORVA_BINDING("NorvaEngine.Animation::set_playAutomatically", Animation_set_playAutomatically),
    NORVA_BINDING("NorvaEngine.Animation::get_wrapMode", Animation_get_wrapMode),
    NORVA_BINDING("NorvaEngine.Animation::set_wrapMode", Animation_set_wrapMode),
    NORVA_BINDING("NorvaEngine.Animation::INTERNAL_CALL_Stop", Animation_INTERNAL_CALL_Stop),
    NORVA_BINDING("NorvaEngine.Animation::Internal_StopByName", Animation_Internal_StopByName),
    NORVA_BINDING("NorvaEngine.Animation::Internal_RewindByName", Animation_Internal_RewindByName),
    NORVA_BINDING("NorvaEngine.Animation::INTERNAL_CALL_Rewind", Animation_INTERNAL_CALL_Rewind),
    NORVA_BINDING("NorvaEngine.Animation::INTERNAL_CALL_Sample", Animation_INTERNAL_CALL_Sample),
    NORVA_BINDING("NorvaEngine.Animation::get_isPlaying", Animation_get_isPlaying),
    NORVA_BINDING("NorvaEngine.Animation::IsPlaying", Animation_IsPlaying),
    NORVA_BINDING("NorvaEngine.Animation::Play", Animation_Play),
    NORVA_BINDING("NorvaEngine.Animation::CrossFade", Animation_CrossFade),
    NORVA_BINDING("NorvaEngine.Animation::Blend", Animation_Blend),
    NORVA_BINDING("NorvaEngine.Animation::CrossFadeQueued", Animation_CrossFadeQueued),
    NORVA_BINDING("NorvaEngine.Animation::PlayQueued", Animation_PlayQueued),
    NORVA_BINDING("NorvaEngine.Animation::AddClip", Animation_AddClip),
    NORVA_BINDING("NorvaEngine.Animation::RemoveClip", Animation_RemoveClip),
    NORVA_BINDING("NorvaEngine.Animation::RemoveClip2", Animation_RemoveClip2),
    NORVA_BINDING("NorvaEngine.Animation::GetClipCount", Animation_GetClipCount),
    NORVA_BINDING("NorvaEngine.Animation::PlayDefaultAnimation", Animation_PlayDefaultAnimation),
    NORVA_BINDING("NorvaEngine.Animation::INTERNAL_CALL_SyncLayer", Animation_INTERNAL_CALL_SyncLayer),
    NORVA_BINDING("NorvaEngine.Animation::GetState", Animation_GetState),
    NORVA_BINDING("NorvaEngine.Animation::GetStateAtIndex", Animation_GetStateAtIndex),
    NORVA_BINDING("NorvaEngine.Animation::GetStateCount", Animation_GetStateCount),
    NORVA_BINDING("NorvaEngine.Animation::get_animatePhysics", Animation_get_animatePhysics),
    NORVA_BINDING("NorvaEngine.Animation::set_animatePhysics", Animation_set_animatePhysics),
    NORVA_BINDING("NorvaEngine.Animation::get_animateOnlyIfVisible", Animation_get_animateOnlyIfVisible),
    NORVA_BINDING("NorvaEngine.Animation::set_animateOnlyIfVisible", Animation_set_animateOnlyIfVisible),
    NORVA_BINDING("NorvaEngine.Animation::get_cullingType", Animation_get_cullingType),
    NORVA_BINDING("NorvaEngine.Animation::set_cullingType", Animation_set_cullingType),
    NORVA_BINDING("NorvaEngine.Animation::INTERNAL_get_localBounds", Animation_INTERNAL_get_localBounds),
    NORVA_BINDING("NorvaEngine.Animation::INTERNAL_set_localBounds", Animation_INTERNAL_set_localBounds),
    NORVA_BINDING("NorvaEngine.AnimationState::get_enabled", AnimationState_get_enabled),
    NORVA_BINDING("NorvaEngine.AnimationState::set_enabled", AnimationState_set_enabled),
    NORVA_BINDING("NorvaEngine.AnimationState::get_weight", AnimationState_get_weight),
    NORVA_BINDING("NorvaEngine.AnimationState::set_weight", AnimationState_set_weight),
    NORVA_BINDING("NorvaEngine.AnimationState::get_wrapMode", AnimationState_get_wrapMode),
    NORVA_BINDING("NorvaEngine.AnimationState::set_wrapMode", AnimationState_set_wrapMode),
    NORVA_BINDING("NorvaEngine.AnimationState::get_time", AnimationState_get_time),
    NORVA_BINDING("NorvaEngine.AnimationState::set_time", AnimationState_set_time),
    NORVA_BINDING("NorvaEngine.AnimationState::get_normalizedTime", AnimationState_get_normalizedTime),
    NORVA_BINDING("NorvaEngine.AnimationState::set_normalizedTime", AnimationState_set_normalizedTime),
    NORVA_BINDING("NorvaEngine.AnimationState::get_speed", AnimationState_get_speed),
    NORVA_BINDING("NorvaEngine.AnimationState::set_speed", AnimationState_set_speed),
    NORVA_BINDING("NorvaEngine.AnimationState::get_normalizedSpeed", AnimationState_get_normalizedSpeed),
    NORVA_BINDING("NorvaEngine.AnimationState::set_normalizedSpeed", AnimationState_set_normalizedSpeed),
    NORVA_BINDING("NorvaEngine.AnimationState::get_length", AnimationState_get_length),
    NORVA_BINDING("NorvaEngine.AnimationState::get_layer", AnimationState_get_layer),
    NORVA_BINDING("NorvaEngine.AnimationState::set_layer", AnimationState_set_layer),
    NORVA_BINDING("NorvaEngine.AnimationState::get_clip", AnimationState_get_clip),
    NORVA_BINDING("NorvaEngine.AnimationState::get_name", AnimationState_get_name),
    NORVA_BINDING("NorvaEngine.AnimationState::set_name", AnimationState_set_name),
    NORVA_BINDING("NorvaEngine.AnimationState::get_blendMode", AnimationState_get_blendMode),
    NORVA_BINDING("NorvaEngine.AnimationState::set_blendMode", AnimationState_set_blendMode),
    NORVA_BINDING("NorvaEngine.AnimationState::AddMixingTransform", AnimationState_AddMixingTransform),
    NORVA_BINDING("NorvaEngine.AnimationState::RemoveMixingTransform", AnimationState_RemoveMixingTransform),
    NORVA_BINDING("NorvaEngine.GameObject::SampleAnimation", GameObject_SampleAnimation),
};

// Refers to the table above, so the table must be defined first. Both are namespace-scope
// constants and stay valid for the whole run.
const ModuleDescription kAnimationBindingsModule = {
    .name = "animationbindings",
    .internalCalls = kAnimationInternalCalls,
};
}

// The sending state of an event while its handler runs (the AnimationEvent calls live with the clip's).
ScriptingObjectPtr AnimationStateToScriptingObject(AnimationState* state) { return StateWrapper(state); }

// This is the one use of the module description in the code here; without it the table would not
// be handed to the engine and the managed methods would have no native side.
NORVA_REGISTER_MODULE(NorvaAnimationBindings, kAnimationBindingsModule)
