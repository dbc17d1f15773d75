// Internal call of the managed WeakListenerBindings: every listener method of a
// handle's array runs on the target with one argument array; a listener that
// raises is reported and the others still run.
#include <cstdint>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// Looks up the listener array behind a garbage collector handle and calls MethodBase.Invoke on its
// elements in index order through the Mono runtime. An exception is caught per call, unwrapped by
// ListenerException and logged with this prefix, so the loop goes on. A null target, a collected
// array and empty slots are passed over silently.
const char kInvokeError[] = "Error Invoking NorvaEvent: ";

// MethodBase.Invoke wraps what the listener raised; the report shows the listener's own exception.
MonoObject* ListenerException(MonoObject* raised)
{
    MonoClass* wrapper = mono_class_from_name(mono_get_corlib(), "System.Reflection", "TargetInvocationException");
    if (mono_object_get_class(raised) != wrapper)
        return raised;
    MonoProperty* inner = mono_class_get_property_from_name(mono_get_exception_class(), "InnerException");
    MonoObject* listenerException = mono_property_get_value(inner, raised, nullptr, nullptr);
    // A wrapper without an inner exception is reported itself, so the result is not null.
    return listenerException != nullptr ? listenerException : raised;
}

void WeakListenerBindings_InvokeCallbacks(ScriptingObjectPtr target, intptr_t handle, ScriptingArrayPtr args)
{
    if (target == nullptr)
        return;
    MonoArray* methods = reinterpret_cast<MonoArray*>(mono_gchandle_get_target(static_cast<uint32_t>(handle)));
    if (methods == nullptr)
        return;
    MonoClass* methodBase = mono_class_from_name(mono_get_corlib(), "System.Reflection", "MethodBase");
    MonoMethod* invoke = mono_class_get_method_from_name(methodBase, "Invoke", 2);
    const uintptr_t count = mono_array_length(methods);
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoObject* method = mono_array_get(methods, MonoObject*, i);
        if (method == nullptr)
            continue;
        // Invoke takes an object and an object array; both are references, which
        // mono_runtime_invoke expects as plain pointers in the argument array.
        void* arguments[2] = {target, args};
        MonoObject* raised = nullptr;
        // The virtual lookup picks the override for the element's actual class. Passing raised
        // makes Mono store the exception there instead of letting it leave the call.
        mono_runtime_invoke(mono_object_get_virtual_method(method, invoke), method, arguments, &raised);
        if (raised != nullptr)
            LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(ListenerException(raised)), 0, kInvokeError);
    }
}

const InternalCallEntry kWeakListenerInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.WeakListenerBindings::InvokeCallbacks", WeakListenerBindings_InvokeCallbacks),
};

const ModuleDescription kWeakListenerBindingsModule = {
    .name = "weaklistenerbindings",
    .internalCalls = kWeakListenerInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsWeakListener, kWeakListenerBindingsModule)
