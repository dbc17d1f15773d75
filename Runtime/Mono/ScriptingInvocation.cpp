// Checked calls into managed methods; exceptions end the call and are logged,
// never carried into native code.
#include "Runtime/Mono/ScriptingInvocation.h"

#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntimeHooks.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingThreads.h"

// Carries native calls into managed methods. Arguments are gathered into parallel arrays, method
// and target can be checked against the method's signature, and a single routine runs the call
// through mono_runtime_invoke and catches what it throws. Invoke does no checking of its own, so
// where method or target may not fit, Check or CheckAndInvoke has to come first. The static calls
// look a method up by name, confirm that the thread is attached and run a stack-built invocation
// on a copy of the arguments. An exception turns into a null result, so a caller that must tell it
// from a returned null has to look at the raised exception.
ScriptingArguments::ScriptingArguments() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void ScriptingArguments::AddBoolean(bool value)
{
    // The runtime takes a value argument by address, so the value is kept inline and
    // arguments[count] points at it; the pointer holds only while this list stays alive and in
    // place.
    values[count].boolValue = value ? 1 : 0;
    arguments[count] = &values[count];
    kinds[count++] = kArgumentBoolean;
}

void ScriptingArguments::AddInt(int value)
{
    values[count].intValue = value;
    arguments[count] = &values[count];
    kinds[count++] = kArgumentInt;
}

void ScriptingArguments::AddInt64(uint32_t lowWord, uint32_t highWord)
{
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 2 give 4294967298; high 0xFFFFFFFF and low 0xFFFFFFFE give -2.
    values[count].int64Value = static_cast<int64_t>((static_cast<uint64_t>(highWord) << 32) | lowWord);
    arguments[count] = &values[count];
    kinds[count++] = kArgumentInt64;
}

void ScriptingArguments::AddFloat(float value)
{
    values[count].floatValue = value;
    arguments[count] = &values[count];
    kinds[count++] = kArgumentFloat;
}

void ScriptingArguments::AddString(const char* utf8)
{
    // A string is a reference, so the slot holds the object itself rather than an address of it,
    // and values[count] stays unused.
    arguments[count] = CreateScriptingString(utf8);
    kinds[count++] = kArgumentString;
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    arguments[count] = object;
    kinds[count++] = kArgumentObject;
}

void ScriptingArguments::AddValuePointer(void* address)
{
    // Nothing is copied: the caller's value must stay valid until the call has returned.
    arguments[count] = address;
    kinds[count++] = kArgumentValuePointer;
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    arguments[count] = array;
    kinds[count++] = kArgumentArray;
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs() = default;

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(const ScriptingMethod& m)
    : method(m)
{
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWithArguments(void** arguments, ScriptingExceptionPtr* raised)
{
    *raised = nullptr;
    // Cleared first, so that an exception of an earlier call on this invocation is not taken for
    // one of this call.
    exception = nullptr;
    MonoObject* thrown = nullptr;
    // Passing &thrown makes the runtime hand the exception back instead of unwinding through
    // native frames. A value-type result arrives boxed, and a void method gives null.
    MonoObject* result = mono_runtime_invoke(method.method, object, arguments, &thrown);
    if (thrown == nullptr)
        return result;
    exception = reinterpret_cast<ScriptingExceptionPtr>(thrown);
    *raised = exception;
    if (logException)
        LogScriptingException(exception, objectInstanceIDContextForException, "");
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* raised)
{
    return InvokeWithArguments(nullptr, raised);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    ScriptingExceptionPtr raised = nullptr;
    // Goes through the virtual Invoke, so a ScriptingInvocation still sends its arguments from
    // here.
    return Invoke(&raised);
}

bool ScriptingInvocationNoArgs::InvokeReturningBool(ScriptingExceptionPtr* raised)
{
    ScriptingObjectPtr result = Invoke(raised);
    // The exception is tested first; after one the result is null and must not be read as a boxed
    // bool.
    return *raised == nullptr && ScriptingObjectToBool(result);
}

bool ScriptingInvocationNoArgs::Check() { return CheckMethodAndTarget() != nullptr; }

// Hands back the signature rather than a bool so that ScriptingInvocation::Check can go on to the
// parameters without fetching it again.
MonoMethodSignature* ScriptingInvocationNoArgs::CheckMethodAndTarget()
{
    if (method.method == nullptr)
    {
        LogError("Failed to call function because it was null", __LINE__);
        return nullptr;
    }
    MonoMethodSignature* signature = mono_method_signature(method.method);
    bool isInstance = mono_signature_is_instance(signature) != 0;
    if (isInstance && object == nullptr)
    {
        std::string text = FormatString("Failed to call instance function %s because the no object was provided",
                                        mono_method_get_name(method.method));
        LogError(text, __LINE__, objectInstanceIDContextForException);
        return nullptr;
    }
    if (!isInstance && object != nullptr)
    {
        std::string text =
            FormatString("Failed to call static function %s because an object was provided", mono_method_get_name(method.method));
        LogError(text, __LINE__, objectInstanceIDContextForException);
        return nullptr;
    }
    return signature;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::CheckAndInvoke()
{
    // Check is virtual: for a ScriptingInvocation this also covers parameter count and object
    // classes.
    if (!Check())
        return nullptr;
    ScriptingExceptionPtr raised = nullptr;
    return Invoke(&raised);
}

ScriptingInvocation::ScriptingInvocation() = default;

ScriptingInvocation::ScriptingInvocation(const ScriptingMethod& m)
    : ScriptingInvocationNoArgs(m)
{
}

// While the hook is unset the invocation holds the null method, which Check logs and refuses.
ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(
          GetScriptingRuntimeHooks().findMethodInAssembly != nullptr
              ? GetScriptingRuntimeHooks().findMethodInAssembly(assemblyName, nameSpace, className, methodName)
              : ScriptingMethod())
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(FindScriptingMethod(klass, methodName, -1, 0))
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* raised)
{
    return InvokeWithArguments(arguments.InParameterArray(), raised);
}

bool ScriptingInvocation::Check()
{
    MonoMethodSignature* signature = CheckMethodAndTarget();
    if (signature == nullptr)
        return false;
    // A wrong count or, below, a wrong class answers false without a message, unlike the method
    // and target checks.
    if (static_cast<int>(mono_signature_get_param_count(signature)) != arguments.count)
        return false;
    void* iterator = nullptr;
    for (int i = 0; i < arguments.count; ++i)
    {
        // The iterator must advance for skipped arguments too, or types and arguments drift apart.
        // With an int and then an object, pass 0 reads the int's type and moves on, and pass 1
        // reads the object's.
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        // Only a non-null object has a class to compare; null and the other argument kinds pass
        // unchecked.
        if (arguments.kinds[i] != ScriptingArguments::kArgumentObject || arguments.arguments[i] == nullptr)
            continue;
        MonoClass* argumentClass = mono_object_get_class(static_cast<MonoObject*>(arguments.arguments[i]));
        MonoClass* parameterClass = mono_class_from_mono_type(parameterType);
        // The false leaves interfaces out of the test: the argument's class must be the
        // parameter's class or derive from it.
        if (!mono_class_is_subclass_of(argumentClass, parameterClass, false))
            return false;
    }
    return true;
}

void ScriptingInvocation::AdjustArgumentCountToMethod()
{
    int parameterCount = GetScriptingMethodParamCount(method.method);
    // Only ever shrinks the list. Three arguments for a one-parameter method become one; one
    // argument for a two-parameter method stays one, and Check then refuses the call.
    if (parameterCount < arguments.count)
        arguments.count = parameterCount;
}

ScriptingObjectPtr InvokeStaticRaw(ScriptingMethodPtr method, ScriptingArguments* arguments)
{
    if (!CheckCurrentThreadAttachedToScriptRuntime())
        return nullptr;
    ScriptingInvocation invocation(MakeScriptingMethod(method));
    // The copied pointers of inline values still lead into the caller's list, so that list must
    // live until Invoke returns.
    if (arguments != nullptr)
        invocation.arguments = *arguments;
    return invocation.Invoke();
}

ScriptingObjectPtr CallStaticMethod(ScriptingClassPtr klass, const char* methodName, ScriptingArguments* arguments)
{
    ScriptingMethod method = FindScriptingMethod(klass, methodName, -1, 0);
    if (method.IsNull())
    {
        std::string text =
            FormatString("Couldn't call method %s in class %s because it wasn't found.", methodName, mono_class_get_name(klass));
        LogError(text, __LINE__);
        return nullptr;
    }
    return InvokeStaticRaw(method.method, arguments);
}

ScriptingObjectPtr CallStaticMethod(const char* className, const char* methodName, ScriptingArguments* arguments)
{
    const ScriptingRuntimeHooks& hooks = GetScriptingRuntimeHooks();
    // An unset hook is treated like a method that was not found.
    ScriptingMethodPtr method = hooks.findEngineMethod != nullptr ? hooks.findEngineMethod(className, methodName) : nullptr;
    if (method == nullptr)
    {
        std::string text =
            FormatString("Couldn't call method %s because the class %s or method couldn't be found.", methodName, className);
        LogError(text, __LINE__);
        return nullptr;
    }
    return InvokeStaticRaw(method, arguments);
}
