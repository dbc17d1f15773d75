// Animation events reach scripts by method name; the parameter's type picks the
// argument. Destruction is deferred while a handler runs so that the component
// list and the firing state survive the call.
#include "Runtime/Animation/AnimationEventInvocation.h"

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// Runtime type codes of method parameters.
enum ParameterTypeCode : int
{
    kTypeInt32 = 8,
    kTypeSingle = 12,
    kTypeString = 14,
    // Enums arrive under this code together with other structs, so CallOnScript also asks whether
    // the class is an enum.
    kTypeValueType = 17,
    kTypeClass = 18,
};

// While null, events go to the scripts; otherwise the installed function replaces the whole call.
AnimationEventInvoker g_Invoker = nullptr;

// Null when there is no scripting manager. The float, int, string and enum cases do not need these
// classes and still work then.
const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The managed event bound to the native record for one call.
ScriptingObjectPtr NewManagedEvent(ScriptingClassPtr klass, AnimationEvent& event)
{
    // The managed event points at the native record itself and copies nothing, so the binding must
    // be undone once the call ends.
    ScriptingObjectPtr managed = ScriptingInstantiateObject(klass);
    if (managed != nullptr)
        SetWrapperNativePointer(managed, &event);
    return managed;
}

// Calls the event's method on one script, choosing the argument from the parameter type. A script
// without an instance or without the method is skipped silently, since the event is offered to
// every script on the object; an unsuitable signature is logged.
void CallOnScript(MonoBehaviour& script, AnimationEvent& event, AnimationState* state)
{
    ScriptingObjectPtr instance = script.GetInstance();
    if (instance == nullptr)
        return;
    const ScriptingMethod method = script.FindMethod(event.functionName.c_str());
    if (method.IsNull())
        return;

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = script.GetInstanceID();
    ScriptingObjectPtr managedEvent = nullptr;
    const int parameterCount = GetScriptingMethodParamCount(method.method);
    // No parameters is fine as it stands, one is decided below, and two or more stay unsupported.
    bool supported = parameterCount == 0;
    if (parameterCount == 1)
    {
        const CommonScriptingClasses* common = CommonClasses();
        ScriptingTypePtr type = GetScriptingMethodParamType(method.method, 0);
        const int code = GetScriptingTypeCode(type);
        ScriptingClassPtr klass = GetScriptingClassFromType(type);
        supported = true;
        // The tests run from exact type codes to class checks, and the first match wins. An int
        // parameter gets intParameter; so does an enum, but only through the last test, which
        // keeps other structs out.
        if (code == kTypeSingle)
            invocation.arguments.AddFloat(event.floatParameter);
        else if (code == kTypeInt32)
            invocation.arguments.AddInt(event.intParameter);
        else if (code == kTypeString)
            invocation.arguments.AddString(event.data.c_str());
        else if (common != nullptr && klass != nullptr && klass == common->animationEvent)
            invocation.arguments.AddObject(managedEvent = NewManagedEvent(klass, event));
        else if (common != nullptr && klass != nullptr && common->engineObject != nullptr && code == kTypeClass &&
                 ScriptingClassIsSubclassOf(klass, common->engineObject))
            invocation.arguments.AddObject(ScriptingWrapperForInstanceID(event.objectReferenceParameter.GetInstanceID()));
        else if (code == kTypeValueType && klass != nullptr && IsScriptingClassEnum(klass))
            invocation.arguments.AddInt(event.intParameter);
        else
            supported = false;
    }
    if (!supported)
    {
        LogError(FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                              "parameters and the parameter can only be: string, float, int, enum, Object and "
                              "AnimationEvent.",
                              event.functionName.c_str(), script.GetScriptClassName().c_str()),
                 __LINE__, script.GetInstanceID());
        return;
    }

    // The previous setting is saved because handlers can nest. If an outer call found false, an
    // inner one finds true and restores true, so destruction stays deferred until the outer call
    // restores false.
    const bool deferred = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    event.state = state;
    ScriptingObjectPtr returned = invocation.Invoke();
    SetDisableImmediateDestruction(deferred);
    // A returned object may be a coroutine to start. The script's wrapper must still have its
    // native object, since the handler may have ended the script's life.
    if (returned != nullptr && GetScriptingWrapperNativePointer(instance) != nullptr)
        script.TryStartCoroutine(method, returned);
    event.state = nullptr;
    // A script may keep the managed event after the call. Clearing the pointer makes later access
    // raise instead of reading a record the event no longer owns.
    if (managedEvent != nullptr)
        SetWrapperNativePointer(managedEvent, nullptr);
}
}

void SetAnimationEventInvoker(AnimationEventInvoker invoker) { g_Invoker = invoker; }

bool InvokeAnimationEvent(AnimationEvent& event, AnimationState* state, Object& target)
{
    // An installed invoker is asked first, so the component and active checks below do not apply
    // to it.
    if (g_Invoker != nullptr)
        return g_Invoker(event, state, target);
    // A target that is not a component yields no game object and ends in the false return.
    Component* component = dynamic_cast<Component*>(&target);
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // The count is read again on each pass because a handler may add components.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        if (MonoBehaviour* script = static_cast<MonoBehaviour*>(gameObject->GetComponentAtIndex(i)))
            CallOnScript(*script, event, state);
    }
    // True means the object was active and its scripts were offered the event, even if none had
    // the method.
    return true;
}
