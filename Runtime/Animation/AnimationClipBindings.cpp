// Internal calls of the managed AnimationEvent, AnimationInfo and AnimationClip,
// and the key editing of the managed AnimationCurve.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/CurveEditing.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ObjectRuleScriptServices.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Scene/AddComponent.h"

namespace
{
// ---- AnimationEvent ----

// The native record; an event whose record was taken back raises.
AnimationEvent& EventOf(ScriptingObjectPtr self)
{
    // The wrapper holds only a pointer, so every read goes to the live record: either the one
    // Create attached or, inside a handler, the event CallOnScript is firing. CallOnScript clears
    // the pointer when the handler returns, so a script that kept the event ends up in the null
    // branch below.
    void* native = GetWrapperNativePointer(self);
    if (native == nullptr)
        RaiseNullException("Animation Event is out of scope");
    return *static_cast<AnimationEvent*>(native);
}

// Events lent to a handler (ownership flag 0) may be read, not changed.
// The ownership check comes first, even when the record is gone.
AnimationEvent& WritableEventOf(ScriptingObjectPtr self)
{
    // Zero means lent, so a null self, or a class without an m_Source field, keeps this start
    // value and is refused below like a lent event.
    int32_t source = 0;
    if (self != nullptr)
    {
        // The field is found by name and read straight from the object's memory at its offset.
        // Renaming m_Source in the managed class, or giving it a type other than a 32-bit int,
        // would break this read.
        if (ScriptingFieldPtr field = GetScriptingClassField(GetScriptingObjectClass(self), "m_Source"))
            source = *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(self) + GetScriptingFieldOffset(field));
    }
    // Only the exact value 1 permits writing; any other value raises. Since a null self has
    // already been refused here, EventOf receives a real object.
    if (source != 1)
        RaiseNorvaException("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    return EventOf(self);
}

// Create gives the managed event a native record of its own. An event passed to a handler takes
// the other route: NewManagedEvent points the wrapper at the record being fired, and CallOnScript
// detaches it afterwards.
void AnimationEvent_Create(ScriptingObjectPtr self) { AttachNewWrapperNative<AnimationEvent>(self); }
void AnimationEvent_Destroy(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }

// Bound twice in the table below, as get_data and as get_stringParameter, so both script
// properties read the same native string. The setter is shared in the same way.
ScriptingStringPtr AnimationEvent_get_data(ScriptingObjectPtr self)
{
    return CreateScriptingStringFromStdString(EventOf(self).data);
}
// Setters go through WritableEventOf and getters through EventOf. A new setter must follow suit,
// or a handler could change the event that is being fired.
void AnimationEvent_set_data(ScriptingObjectPtr self, ICallString value) { WritableEventOf(self).data = value.ToUTF8(); }
ScriptingStringPtr AnimationEvent_get_functionName(ScriptingObjectPtr self)
{
    return CreateScriptingStringFromStdString(EventOf(self).functionName);
}
// CallOnScript looks the handler up by this name on each script component, so the text has to
// equal the method name.
void AnimationEvent_set_functionName(ScriptingObjectPtr self, ICallString value)
{
    WritableEventOf(self).functionName = value.ToUTF8();
}
float AnimationEvent_get_floatParameter(ScriptingObjectPtr self) { return EventOf(self).floatParameter; }
void AnimationEvent_set_floatParameter(ScriptingObjectPtr self, float value) { WritableEventOf(self).floatParameter = value; }
// One integer serves two kinds of handler: CallOnScript passes it to an int parameter and also to
// an enum parameter.
int AnimationEvent_get_intParameter(ScriptingObjectPtr self) { return EventOf(self).intParameter; }
void AnimationEvent_set_intParameter(ScriptingObjectPtr self, int value) { WritableEventOf(self).intParameter = value; }
float AnimationEvent_get_time(ScriptingObjectPtr self) { return EventOf(self).time; }
void AnimationEvent_set_time(ScriptingObjectPtr self, float value) { WritableEventOf(self).time = value; }
int AnimationEvent_get_messageOptions(ScriptingObjectPtr self) { return EventOf(self).messageOptions; }
void AnimationEvent_set_messageOptions(ScriptingObjectPtr self, int value) { WritableEventOf(self).messageOptions = value; }
ScriptingObjectPtr AnimationEvent_get_objectReferenceParameter(ScriptingObjectPtr self)
{
    // The record keeps a PPtr and no managed reference, so the wrapper is looked up from the
    // instance ID at each read.
    return ScriptingWrapperForInstanceID(EventOf(self).objectReferenceParameter.GetInstanceID());
}
void AnimationEvent_set_objectReferenceParameter(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // Only the instance ID of the managed object is stored; the event holds no managed reference
    // to it.
    WritableEventOf(self).objectReferenceParameter = PPtr<Object>(GetInstanceIDFromScriptingWrapper(value));
}

// CallOnScript sets the state just before the handler runs and resets it to null afterwards, so it
// has a value only during the call. It has no setter.
ScriptingObjectPtr AnimationEvent_get_animationState(ScriptingObjectPtr self)
{
    return AnimationStateToScriptingObject(EventOf(self).state);
}

// ---- AnimationInfo ----

ScriptingObjectPtr AnimationInfo_ClipInstanceToScriptingObject(int instanceID)
{
    // This call takes a bare instance ID and no self, so it needs no native AnimationInfo object.
    return ScriptingWrapperForInstanceID(instanceID);
}

// ---- AnimationClip ----

AnimationClip& ClipOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<AnimationClip>(self); }

// Builds the native clip behind a managed object that already exists. The clip gets its instance
// ID and default values first, is then tied to the wrapper, and is awakened last, so the awake
// step sees a complete object that scripts can already reach.
void AnimationClip_Internal_CreateAnimationClip(ScriptingObjectPtr self)
{
    AnimationClip* clip = static_cast<AnimationClip*>(NewObjectForFactory<AnimationClip>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(clip);
    clip->Reset();
    ConnectScriptingWrapperToObject(self, clip);
    clip->AwakeFromLoad(kInstantiateOrStateChangeAwake);
}

float AnimationClip_get_length(ScriptingObjectPtr self) { return ClipOf(self).GetLength(); }
// Start and stop are the two halves of one time range: first is the start, second the stop.
float AnimationClip_get_startTime(ScriptingObjectPtr self) { return ClipOf(self).GetTimeRange().first; }
float AnimationClip_get_stopTime(ScriptingObjectPtr self) { return ClipOf(self).GetTimeRange().second; }
float AnimationClip_get_frameRate(ScriptingObjectPtr self) { return ClipOf(self).GetSampleRate(); }
void AnimationClip_set_frameRate(ScriptingObjectPtr self, float value) { ClipOf(self).SetSampleRate(value); }
// The wrap mode crosses the boundary as a plain int, and the setter hands it to the clip without a
// range check here.
int AnimationClip_get_wrapMode(ScriptingObjectPtr self) { return ClipOf(self).GetWrapMode(); }
void AnimationClip_set_wrapMode(ScriptingObjectPtr self, int value) { ClipOf(self).SetWrapMode(value); }
// Bounds travel through a pointer to the caller's struct instead of a return value: the getter
// fills it in and the setter only reads it.
void AnimationClip_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* value) { *value = ClipOf(self).GetBounds(); }
void AnimationClip_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB* value) { ClipOf(self).SetBounds(*value); }
void AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity(ScriptingObjectPtr self)
{
    ClipOf(self).EnsureQuaternionContinuity();
}
void AnimationClip_INTERNAL_CALL_ClearCurves(ScriptingObjectPtr self) { ClipOf(self).ClearCurves(); }

void AnimationClip_AddEvent(ScriptingObjectPtr self, ScriptingObjectPtr event)
{
    AnimationClip& clip = ClipOf(self);
    // The pointer is fetched directly and not through EventOf, so that a null event raises the
    // same exception as one whose record is gone. m_Source is not consulted, so an event lent to a
    // handler is accepted too.
    void* native = event != nullptr ? GetWrapperNativePointer(event) : nullptr;
    if (native == nullptr)
        RaiseNullException("Animation Event is out of scope");
    clip.AddEvent(*static_cast<AnimationEvent*>(native));
}

// Translates the managed arguments into what AnimationClip::SetCurve needs: a class ID, the script
// asset for script components, UTF-8 strings and a native curve. For example, a Transform type
// with "localPosition.x" ends up as component 0 of the position curve at that path.
void AnimationClip_SetCurve(ScriptingObjectPtr self, ICallString relativePath, ScriptingObjectPtr type, ICallString propertyName,
                            ScriptingObjectPtr curve)
{
    AnimationClip& clip = ClipOf(self);
    // A null type raises here, before any class lookup. A type that is not a component is not
    // refused here; AnimationClip::SetCurve reports it when the class ID is -1.
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(CheckNotNullOrRaise(type));
    int classID = ClassIDForScriptingClass(klass);
    // Stays empty for built-in components. The float curve lookup compares it as well, since all
    // script components share one class ID and only the script tells them apart.
    PPtr<MonoScript> script;
    if (classID == kClassMonoBehaviour && IsScriptComponentClass(klass))
    {
        Object* asset = FindScriptAssetForClass(klass);
        // Without the asset the curve could not be tied to its script class, so the call logs and
        // leaves the clip unchanged.
        if (asset == nullptr)
        {
            LogError("The script class couldn't be found", __LINE__);
            return;
        }
        script = PPtr<MonoScript>(static_cast<MonoScript*>(asset));
    }
    // A null managed curve is a valid request: it becomes a null pointer, which
    // AnimationClip::SetCurve takes as removal. A curve object without a native curve raises
    // instead.
    const AnimationCurve* native = curve != nullptr ? &GetWrapperNativeOrRaise<AnimationCurve>(curve) : nullptr;
    clip.SetCurve(relativePath.ToUTF8(), classID, script, propertyName.ToUTF8(), native);
}

// ---- AnimationCurve editing ----

AnimationCurve& CurveOf(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<AnimationCurve>(self); }

// Index checks name the operation, as scripts see it.
void CheckKeyIndex(const AnimationCurve& curve, int index, const char* operation)
{
    // Valid indices run from 0 to the key count minus 1. With three keys, 2 passes while 3 and -1
    // raise; on an empty curve every index raises.
    if (index < 0 || index >= curve.GetKeyCount())
        RaiseOutOfRangeException("%s", operation);
}

int AnimationCurve_get_length(ScriptingObjectPtr self) { return CurveOf(self).GetKeyCount(); }

// Takes only time and value and leaves the tangents to AddKeySmoothTangents. AddKey_Internal below
// receives a whole key and adds it as given.
int AnimationCurve_AddKey(ScriptingObjectPtr self, float time, float value)
{
    return AddKeySmoothTangents(CurveOf(self), time, value);
}

int AnimationCurve_INTERNAL_CALL_AddKey_Internal(ScriptingObjectPtr self, const Keyframe& key)
{
    return CurveOf(self).AddKey(key);
}

int AnimationCurve_INTERNAL_CALL_MoveKey(ScriptingObjectPtr self, int index, const Keyframe& key)
{
    AnimationCurve& curve = CurveOf(self);
    // The check comes before the edit, so a bad index raises with the curve untouched. RemoveKey,
    // GetKey and SmoothTangents keep the same order.
    CheckKeyIndex(curve, index, "MoveKey");
    // This is the curve editing function, not a call back into the binding. Its result is returned
    // to the script unchanged.
    return MoveKey(curve, index, key);
}

void AnimationCurve_RemoveKey(ScriptingObjectPtr self, int index)
{
    AnimationCurve& curve = CurveOf(self);
    CheckKeyIndex(curve, index, "RemoveKey");
    // The range is half open, so index 2 passes 2 and 3 and removes one key.
    curve.RemoveKeys(index, index + 1);
}

// The key is returned by value. Changing it in a script does not alter the curve until it is
// handed back through MoveKey.
Keyframe AnimationCurve_GetKey_Internal(ScriptingObjectPtr self, int index)
{
    const AnimationCurve& curve = CurveOf(self);
    CheckKeyIndex(curve, index, "GetKey");
    return curve.GetKey(index);
}

void AnimationCurve_SmoothTangents(ScriptingObjectPtr self, int index, float weight)
{
    AnimationCurve& curve = CurveOf(self);
    CheckKeyIndex(curve, index, "SmoothTangents");
    // The weight is passed on as given; only the index is checked here.
    SmoothTangents(curve, index, weight);
}

// Scripts speak of wrap modes before and after the keys, while the native curve calls them pre and
// post infinity. The ints pass through unconverted.
int AnimationCurve_get_preWrapMode(ScriptingObjectPtr self) { return CurveOf(self).GetPreInfinity(); }
void AnimationCurve_set_preWrapMode(ScriptingObjectPtr self, int mode) { CurveOf(self).SetPreInfinity(mode); }
int AnimationCurve_get_postWrapMode(ScriptingObjectPtr self) { return CurveOf(self).GetPostInfinity(); }
void AnimationCurve_set_postWrapMode(ScriptingObjectPtr self, int mode) { CurveOf(self).SetPostInfinity(mode); }

// Links each managed method name to its native function. The names must match the managed
// declarations exactly, and a new binding needs a row here before scripts can call it. Row order
// carries no meaning: set_messageOptions, for instance, stands apart from its getter.
const InternalCallEntry kAnimationClipInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.AnimationCurve::get_length", AnimationCurve_get_length),
    NORVA_BINDING("NorvaEngine.AnimationCurve::AddKey", AnimationCurve_AddKey),
    NORVA_BINDING("NorvaEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", AnimationCurve_INTERNAL_CALL_AddKey_Internal),
    NORVA_BINDING("NorvaEngine.AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_INTERNAL_CALL_MoveKey),
    NORVA_BINDING("NorvaEngine.AnimationCurve::RemoveKey", AnimationCurve_RemoveKey),
    NORVA_BINDING("NorvaEngine.AnimationCurve::GetKey_Internal", AnimationCurve_GetKey_Internal),
    NORVA_BINDING("NorvaEngine.AnimationCurve::SmoothTangents", AnimationCurve_SmoothTangents),
    NORVA_BINDING("NorvaEngine.AnimationCurve::get_preWrapMode", AnimationCurve_get_preWrapMode),
    NORVA_BINDING("NorvaEngine.AnimationCurve::set_preWrapMode", AnimationCurve_set_preWrapMode),
    NORVA_BINDING("NorvaEngine.AnimationCurve::get_postWrapMode", AnimationCurve_get_postWrapMode),
    NORVA_BINDING("NorvaEngine.AnimationCurve::set_postWrapMode", AnimationCurve_set_postWrapMode),
    NORVA_BINDING("NorvaEngine.AnimationEvent::Create", AnimationEvent_Create),
    NORVA_BINDING("NorvaEngine.AnimationEvent::Destroy", AnimationEvent_Destroy),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_data", AnimationEvent_get_data),
    NORVA_BINDING("NorvaEngine.AnimationEvent::set_data", AnimationEvent_set_data),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_stringParameter", AnimationEvent_get_data),
    NORVA_BINDING("NorvaEngine.AnimationEvent::set_stringParameter", AnimationEvent_set_data),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_floatParameter", AnimationEvent_get_floatParameter),
    NORVA_BINDING("NorvaEngine.AnimationEvent::set_floatParameter", AnimationEvent_set_floatParameter),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_intParameter", AnimationEvent_get_intParameter),
    NORVA_BINDING("NorvaEngine.AnimationEvent::set_intParameter", AnimationEvent_set_intParameter),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_objectReferenceParameter", AnimationEvent_get_objectReferenceParameter),
    NORVA_BINDING("NorvaEngine.AnimationEvent::set_objectReferenceParameter", AnimationEvent_set_objectReferenceParameter),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_functionName", AnimationEvent_get_functionName),
    NORVA_BINDING("NorvaEngine.AnimationEvent::set_functionName", AnimationEvent_set_functionName),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_time", AnimationEvent_get_time),
    NORVA_BINDING("NorvaEngine.AnimationEvent::set_time", AnimationEvent_set_time),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_messageOptions", AnimationEvent_get_messageOptions),
    NORVA_BINDING("NorvaEngine.AnimationEvent::get_animationState", AnimationEvent_get_animationState),
    NORVA_BINDING("NorvaEngine.AnimationEvent::set_messageOptions", AnimationEvent_set_messageOptions),
    NORVA_BINDING("NorvaEngine.AnimationInfo::ClipInstanceToScriptingObject", AnimationInfo_ClipInstanceToScriptingObject),
    NORVA_BINDING("NorvaEngine.AnimationClip::Internal_CreateAnimationClip", AnimationClip_Internal_CreateAnimationClip),
    NORVA_BINDING("NorvaEngine.AnimationClip::get_length", AnimationClip_get_length),
    NORVA_BINDING("NorvaEngine.AnimationClip::get_startTime", AnimationClip_get_startTime),
    NORVA_BINDING("NorvaEngine.AnimationClip::get_stopTime", AnimationClip_get_stopTime),
    NORVA_BINDING("NorvaEngine.AnimationClip::get_frameRate", AnimationClip_get_frameRate),
    NORVA_BINDING("NorvaEngine.AnimationClip::set_frameRate", AnimationClip_set_frameRate),
    NORVA_BINDING("NorvaEngine.AnimationClip::SetCurve", AnimationClip_SetCurve),
    NORVA_BINDING("NorvaEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
                  AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity),
    NORVA_BINDING("NorvaEngine.AnimationClip::INTERNAL_CALL_ClearCurves", AnimationClip_INTERNAL_CALL_ClearCurves),
    NORVA_BINDING("NorvaEngine.AnimationClip::get_wrapMode", AnimationClip_get_wrapMode),
    NORVA_BINDING("NorvaEngine.AnimationClip::set_wrapMode", AnimationClip_set_wrapMode),
    NORVA_BINDING("NorvaEngine.AnimationClip::AddEvent", AnimationClip_AddEvent),
    NORVA_BINDING("NorvaEngine.AnimationClip::INTERNAL_get_localBounds", AnimationClip_INTERNAL_get_localBounds),
    NORVA_BINDING("NorvaEngine.AnimationClip::INTERNAL_set_localBounds", AnimationClip_INTERNAL_set_localBounds),
};

// Carries internal calls only. The Animation and AnimationClip classes themselves are registered
// by the separate animation module.
const ModuleDescription kAnimationClipBindingsModule = {
    .name = "animationclipbindings",
    .internalCalls = kAnimationClipInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaAnimationClipBindings, kAnimationClipBindingsModule)
