// Internal calls of the managed AnimatorOverrideController.
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Gives the managed AnimatorOverrideController its native side: a table of internal calls that
// unwrap their arguments, forward to the C++ override controller and wrap what comes back. Managed
// objects turn into native ones through OverrideOf, and managed clips turn into references by
// instance ID through ClipArgument. Results go the other way through Wrapped and ClipArray, which
// give null for a clip that does not resolve. Internal_CreateAnimationSet has to run first for a
// new managed object, since it makes the native controller the other calls look up.
AnimatorOverrideController& OverrideOf(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<AnimatorOverrideController>(self);
}

// Takes just the instance ID out of the wrapper, so the clip is not resolved here; whoever
// receives the reference decides when to resolve it.
PPtr<AnimationClip> ClipArgument(ScriptingObjectPtr clip) { return PPtr<AnimationClip>(GetInstanceIDFromScriptingWrapper(clip)); }

// Resolves the reference before asking for a wrapper, so that script sees a plain null instead of
// a wrapper around a missing clip.
ScriptingObjectPtr Wrapped(PPtr<AnimationClip> clip)
{
    return clip.Resolve() != nullptr ? ScriptingWrapperForInstanceID(clip.GetInstanceID()) : nullptr;
}

// One element per entry: the wrapped clip, or null when it does not resolve.
ScriptingArrayPtr ClipArray(const RuntimeAnimatorController::ClipList& clips)
{
    // The array is sized by the list, unresolved entries included, so element i of the array stays
    // entry i of the list.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingClassForClassID(kClassAnimationClip), sizeof(ScriptingObjectPtr), int(clips.size()));
    for (size_t i = 0; i < clips.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), Wrapped(clips[i]));
    return array;
}

void AnimatorOverrideController_Internal_CreateAnimationSet(ScriptingObjectPtr self)
{
    // The native object is built by hand in the order a loaded one would need: an instance ID
    // first, then default values, then the tie to the managed object, and the awake last. The
    // awake links to the wrapped controller and tells users, so it has to see an object that is
    // already complete.
    AnimatorOverrideController* controller = static_cast<AnimatorOverrideController*>(
        NewObjectForFactory<AnimatorOverrideController>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(controller);
    controller->Reset();
    ConnectScriptingWrapperToObject(self, controller);
    controller->AwakeFromLoad(kInstantiateOrStateChangeAwake);
}

ScriptingObjectPtr AnimatorOverrideController_get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    // The reference is resolved first, so an unset controller and one that no longer exists both
    // reach script as null.
    const PPtr<RuntimeAnimatorController> controller = OverrideOf(self).GetController();
    return controller.Resolve() != nullptr ? ScriptingWrapperForInstanceID(controller.GetInstanceID()) : nullptr;
}

void AnimatorOverrideController_set_runtimeAnimatorController(ScriptingObjectPtr self, ScriptingObjectPtr controller)
{
    // SetController does the checking: it refuses a chain that leads back to this controller and
    // leaves the old one in place, and a reference with instance ID 0 unwraps the current one.
    OverrideOf(self).SetController(PPtr<RuntimeAnimatorController>(GetInstanceIDFromScriptingWrapper(controller)));
}

ScriptingObjectPtr AnimatorOverrideController_Internal_GetClipByName(ScriptingObjectPtr self, ICallString name, bool effective)
{
    // With effective set, a pair whose override does not resolve yields the original clip; without
    // it, the override as stored, which Wrapped may turn into null.
    return Wrapped(OverrideOf(self).GetClipByName(name.ToUTF8(), effective));
}

void AnimatorOverrideController_Internal_SetClipByName(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr clip)
{
    // A name that matches no original clip changes nothing; a match stores the pair and makes the
    // controller drop its built set.
    OverrideOf(self).SetClipByName(name.ToUTF8(), ClipArgument(clip));
}

ScriptingObjectPtr AnimatorOverrideController_Internal_GetClip(ScriptingObjectPtr self, ScriptingObjectPtr original,
                                                               bool effective)
{
    // The original is matched by its name rather than its identity, because GetClip passes on to
    // GetClipByName.
    return Wrapped(OverrideOf(self).GetClip(ClipArgument(original), effective));
}

void AnimatorOverrideController_Internal_SetClip(ScriptingObjectPtr self, ScriptingObjectPtr original, ScriptingObjectPtr clip)
{
    OverrideOf(self).SetClip(ClipArgument(original), ClipArgument(clip));
}

// The answer is the same for every controller, so the object argument is left unnamed and is not
// unwrapped.
bool AnimatorOverrideController_ShouldHideDuplicateOriginalClips(ScriptingObjectPtr) { return true; }

ScriptingArrayPtr AnimatorOverrideController_GetOriginalClips(ScriptingObjectPtr self)
{
    // The list comes from the wrapped controller, so the array is empty when none is wrapped.
    return ClipArray(OverrideOf(self).GetOriginalClips());
}

ScriptingArrayPtr AnimatorOverrideController_GetOverrideClips(ScriptingObjectPtr self)
{
    return ClipArray(OverrideOf(self).GetOverrideClips());
}

// Ties the full managed method name to the function that serves it. The signature of a function
// has to agree with the managed declaration in order and type of arguments, which the string alone
// cannot express.
const InternalCallEntry kAnimatorControllerInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::Internal_CreateAnimationSet",
                  AnimatorOverrideController_Internal_CreateAnimationSet),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::get_runtimeAnimatorController",
                  AnimatorOverrideController_get_runtimeAnimatorController),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::set_runtimeAnimatorController",
                  AnimatorOverrideController_set_runtimeAnimatorController),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::Internal_GetClipByName",
                  AnimatorOverrideController_Internal_GetClipByName),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::Internal_SetClipByName",
                  AnimatorOverrideController_Internal_SetClipByName),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::Internal_GetClip", AnimatorOverrideController_Internal_GetClip),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::Internal_SetClip", AnimatorOverrideController_Internal_SetClip),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::ShouldHideDuplicateOriginalClips",
                  AnimatorOverrideController_ShouldHideDuplicateOriginalClips),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::GetOriginalClips", AnimatorOverrideController_GetOriginalClips),
    NORVA_BINDING("NorvaEngine.AnimatorOverrideController::GetOverrideClips", AnimatorOverrideController_GetOverrideClips),
};

const ModuleDescription kAnimatorControllerBindingsModule = {
    .name = "animatorcontrollerbindings",
    .internalCalls = kAnimatorControllerInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaAnimatorControllerBindings, kAnimatorControllerBindingsModule)
