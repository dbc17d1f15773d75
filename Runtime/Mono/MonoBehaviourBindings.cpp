// Internal calls of NorvaEngine.MonoBehaviour and NorvaEngine.Coroutine: invokes
// by name through the delayed call manager, coroutines, and the GUI-layout flag.
// Functions that may raise a managed exception own nothing when they raise: the
// raise unwinds without running destructors, so the work is done in helpers.
#include <cstdlib>
#include <cstring>
#include <string>
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Scene/DelayedCallManager.h"

namespace
{
// Invokes run in the fixed-step passes and in the per-frame passes.
const int kInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate;

// The script component behind the managed this; none raises the null-reference exception.
MonoBehaviour* ScriptComponentFromThis(ScriptingObjectPtr self)
{
    // The null test sits after both conversions, so an engine object that is not a script
    // component raises just as a missing one does. The raise does not return, which is why the
    // bindings below dereference the result without a test of their own.
    MonoBehaviour* behaviour = AsMonoBehaviour(ScriptingWrapperToObject(self));
    if (behaviour == nullptr)
        RaiseNullExceptionObject(self);
    return behaviour;
}

// A this without an engine object is not a script component; others convert as above.
MonoBehaviour* CoroutineReceiver(ScriptingObjectPtr self, const char* notAScriptComponent)
{
    // An instance ID of 0 marks a wrapper bound to no engine object, and that case gets the
    // argument exception with the caller's text. A nonzero ID that leads to no script component
    // falls through to the null-reference exception instead. The text goes in through "%s", so a
    // percent sign in it is not read as a format.
    if (GetInstanceIDFromScriptingWrapper(self) == 0)
        RaiseArgumentException("%s", notAScriptComponent);
    return ScriptComponentFromThis(self);
}

DelayedCallManager* FindDelayedCallManager()
{
    // The result may be null, and the callers treat that as "no invokes exist": queueing and
    // cancelling do nothing, and the queries answer false.
    return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManager));
}

// Runs when a queued invoke falls due; userData is the method name copy made by QueueInvoke. The
// address of this function is also passed when cancelling and querying, so queueing must keep
// using this same function or those lookups no longer name the queued calls.
void InvokeCallback(Object* object, void* userData)
{
    // The component may have lost its managed instance between queueing and this call, for example
    // through a script reload, so the method is called only while an instance is there.
    MonoBehaviour* behaviour = AsMonoBehaviour(object);
    if (behaviour != nullptr && behaviour->GetInstance() != nullptr)
        behaviour->CallNamedMethod(static_cast<const char*>(userData));
}

// Pairs with the malloc in QueueInvoke; the two must change together, since memory from malloc may
// not go to delete.
void FreeMethodNameCopy(void* userData) { std::free(userData); }

// Compares the stored copy with the name being looked for and gives 1 on an exact, case-sensitive
// match: "Fire" against "Fire" gives 1, "Fire" against "fire" gives 0.
int MatchMethodNameCopy(void* userData, void* name)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}

// The managed string cannot serve as user data for a later call, so the name is turned into a heap
// copy that is handed to the manager together with the function that frees it. After CallDelayed
// this code must not touch or free the copy.
void QueueInvoke(MonoBehaviour& behaviour, ScriptingStringPtr name, float time, float repeatRate)
{
    // Looked up before the copy is made, so the early return leaves nothing to free.
    DelayedCallManager* calls = FindDelayedCallManager();
    if (calls == nullptr)
        return;
    const std::string utf8 = ScriptingStringToStdString(name);
    // The extra byte holds the terminating zero that strcmp and the method call rely on: "Fire" is
    // 4 bytes and takes 5.
    char* copy = static_cast<char*>(std::malloc(utf8.size() + 1));
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    calls->CallDelayed(&InvokeCallback, &behaviour, time, copy, repeatRate, &FreeMethodNameCopy, kInvokeMode);
}

// A rate of 0 means a single call; otherwise the rate must exceed 0.00001. So 0 and 0.5 pass,
// while 0.00001 and -1 raise. The condition is written as a negated "or" so that NaN, for which
// both comparisons are false, raises too.
void InvokeDelayed(MonoBehaviour& behaviour, ScriptingStringPtr name, float time, float repeatRate)
{
    // Checked before the name is copied, so nothing is held when the exception is raised.
    if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
        RaiseNorvaException("Invoke repeat rate has to be larger than 0.00001F)");
    QueueInvoke(behaviour, name, time, repeatRate);
}

void CancelInvokeByName(MonoBehaviour& behaviour, ScriptingStringPtr name)
{
    DelayedCallManager* calls = FindDelayedCallManager();
    if (calls == nullptr)
        return;
    // Not const, because the manager takes the name as a plain void pointer and data() on a const
    // string would not convert. No free function goes with it: the string stays owned here and
    // ends with this call.
    std::string utf8 = ScriptingStringToStdString(name);
    calls->CancelCallDelayed(&behaviour, &InvokeCallback, &MatchMethodNameCopy, utf8.data());
}

bool IsInvokingByName(MonoBehaviour& behaviour, ScriptingStringPtr name)
{
    DelayedCallManager* calls = FindDelayedCallManager();
    if (calls == nullptr)
        return false;
    std::string utf8 = ScriptingStringToStdString(name);
    // Uses the same receiver, callback and matcher as CancelInvokeByName, so a query and a cancel
    // for one name look for the same calls.
    return calls->HasDelayedCall(&behaviour, &InvokeCallback, &MatchMethodNameCopy, utf8.data());
}

ScriptingObjectPtr StartCoroutineByName(MonoBehaviour& behaviour, ScriptingStringPtr name, ScriptingObjectPtr value)
{
    // The converted name lives in this helper rather than in the binding, whose frame can be left
    // by a raise that runs no destructors.
    const std::string utf8 = ScriptingStringToStdString(name);
    return behaviour.StartCoroutineManaged(utf8.c_str(), value);
}

void StopCoroutineByName(MonoBehaviour& behaviour, ScriptingStringPtr name)
{
    const std::string utf8 = ScriptingStringToStdString(name);
    behaviour.StopCoroutineByName(utf8.c_str());
}

// ---- The internal calls ----

void MonoBehaviour_CONSTRUCTOR(ScriptingObjectPtr) {}

void MonoBehaviour_Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float time)
{
    // The fixed rate of 0 asks for a single call and passes the rate check in InvokeDelayed.
    InvokeDelayed(*ScriptComponentFromThis(self), name, time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float time, float repeatRate)
{
    // The rate comes straight from the script and is checked in InvokeDelayed; 0 is accepted and
    // behaves like Invoke.
    InvokeDelayed(*ScriptComponentFromThis(self), name, time, repeatRate);
}

void MonoBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    CancelInvokeByName(*ScriptComponentFromThis(self), name);
}

void MonoBehaviour_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    // Resolved before the manager is looked up, so a bad this raises even when there is no
    // manager. The null matcher and null name below leave the method name out of the search, so it
    // goes by component and callback alone.
    MonoBehaviour* behaviour = ScriptComponentFromThis(self);
    if (DelayedCallManager* calls = FindDelayedCallManager())
        calls->CancelCallDelayed(behaviour, &InvokeCallback, nullptr, nullptr);
}

bool MonoBehaviour_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return IsInvokingByName(*ScriptComponentFromThis(self), name);
}

bool MonoBehaviour_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    MonoBehaviour* behaviour = ScriptComponentFromThis(self);
    DelayedCallManager* calls = FindDelayedCallManager();
    return calls != nullptr && calls->HasDelayedCall(behaviour, &InvokeCallback, nullptr, nullptr);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // Tested before the receiver, so a null routine is what gets reported even if this is unusable
    // as well.
    if (routine == nullptr)
        RaiseNullException("(null)");
    MonoBehaviour* behaviour = CoroutineReceiver(self, "Coroutines can only be started from a MonoBehaviour");
    return behaviour->StartCoroutineFromEnumerator(routine);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value)
{
    // Starting needs a name, so null raises here, whereas MonoBehaviour_StopCoroutine quietly
    // ignores a null name.
    if (name == nullptr)
        RaiseNullException("(null)");
    MonoBehaviour* behaviour = CoroutineReceiver(self, "Coroutines can only be started from a MonoBehaviour");
    return StartCoroutineByName(*behaviour, name, value);
}

void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Goes through ScriptComponentFromThis, not CoroutineReceiver, so a this without an engine
    // object raises the null-reference exception here and not the argument exception. It is
    // checked even when the name is null.
    MonoBehaviour* behaviour = ScriptComponentFromThis(self);
    if (name != nullptr)
        StopCoroutineByName(*behaviour, name);
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    if (routine == nullptr)
        RaiseNullException("(null)");
    MonoBehaviour* behaviour = CoroutineReceiver(self, "Coroutines can only be stopped on a MonoBehaviour");
    behaviour->StopCoroutineByEnumerator(routine);
}

void MonoBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr handle)
{
    // The test is on the native coroutine behind the handle, so a handle that yields none is
    // reported like a null argument, before this is looked at.
    Coroutine* coroutine = GetCoroutineFromHandle(handle);
    if (coroutine == nullptr)
        RaiseNullException("(null)");
    MonoBehaviour* behaviour = CoroutineReceiver(self, "Coroutines can only be stopped on a MonoBehaviour");
    behaviour->StopCoroutineByHandle(coroutine);
}

void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self) { ScriptComponentFromThis(self)->StopAllCoroutines(); }

bool MonoBehaviour_Get_Custom_PropUseGUILayout(ScriptingObjectPtr self)
{
    return ScriptComponentFromThis(self)->GetUseGUILayout();
}

void MonoBehaviour_Set_Custom_PropUseGUILayout(ScriptingObjectPtr self, bool value)
{
    ScriptComponentFromThis(self)->SetUseGUILayout(value);
}

// The handle's finalizer; may run on the collector's thread.
void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    // Must stay alive until the release is queued, so it is a named local. When the scope could
    // not be entered nothing is queued. The release is queued rather than done here because this
    // may not be the main thread.
    FinalizerCallScope call;
    if (call.IsEntered())
        Coroutine::QueueManagedRelease(GetCoroutineFromHandle(self));
}

// Calls that run script code or make managed objects are entered as raw calls.
const InternalCallEntry kMonoBehaviourInternalCalls[] = {
    NORVA_ICALL("NorvaEngine.MonoBehaviour::.ctor", MonoBehaviour_CONSTRUCTOR),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::Invoke", MonoBehaviour_Invoke),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::InvokeRepeating", MonoBehaviour_InvokeRepeating),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::CancelInvoke", MonoBehaviour_CancelInvoke),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::Internal_CancelInvokeAll", MonoBehaviour_Internal_CancelInvokeAll),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::IsInvoking", MonoBehaviour_IsInvoking),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::Internal_IsInvokingAll", MonoBehaviour_Internal_IsInvokingAll),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::StartCoroutine_Auto", MonoBehaviour_StartCoroutine_Auto),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_StartCoroutine),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::StopCoroutine", MonoBehaviour_StopCoroutine),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", MonoBehaviour_StopCoroutineViaEnumerator_Auto),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::StopCoroutine_Auto", MonoBehaviour_StopCoroutine_Auto),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::StopAllCoroutines", MonoBehaviour_StopAllCoroutines),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::get_useGUILayout", MonoBehaviour_Get_Custom_PropUseGUILayout),
    NORVA_BINDING("NorvaEngine.MonoBehaviour::set_useGUILayout", MonoBehaviour_Set_Custom_PropUseGUILayout),
    NORVA_ICALL("NorvaEngine.Coroutine::ReleaseCoroutine", Coroutine_ReleaseCoroutine),
};

const char* const kDependencies[] = {"scripting"};

const ModuleDescription kMonoBehaviourBindingsModule = {
    .name = "monobehaviourbindings",
    .dependencies = kDependencies,
    .internalCalls = kMonoBehaviourInternalCalls,
};
}

// The description, the call table and the dependency list are constants at namespace scope, so
// they live as long as the program and can be referred to after registration.
NORVA_REGISTER_MODULE(NorvaMonoBehaviourBindings, kMonoBehaviourBindingsModule)
