// Calls from native code into managed methods: the argument list, the checked
// invocation that captures and logs exceptions, and static calls by name.
#pragma once

#include <cstdint>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

// Up to ten arguments. Value arguments are stored inline; the runtime receives a
// pointer per argument (to the inline value, to a caller's value, or the object).
struct ScriptingArguments
{
    enum
    {
        kMaxArguments = 10
    };

    enum ArgumentKind : int
    {
        kArgumentBoolean = 0,
        kArgumentInt = 1,
        kArgumentFloat = 2,
        kArgumentString = 3, // made into a managed string when added
        kArgumentObject = 4,
        kArgumentValuePointer = 5, // address of a value owned by the caller
        kArgumentArray = 6,
        kArgumentInt64 = 8,
    };

    union Value
    {
        uint8_t boolValue;
        int32_t intValue;
        float floatValue;
        int64_t int64Value;
    };

    Value values[kMaxArguments];
    void* arguments[kMaxArguments];
    int kinds[kMaxArguments];
    int count;

    ScriptingArguments();

    // No bound check: callers stay within ten.
    void AddBoolean(bool value);
    void AddInt(int value);
    void AddInt64(uint32_t lowWord, uint32_t highWord);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object);
    void AddValuePointer(void* address);
    void AddArray(ScriptingArrayPtr array);

    void* GetArgumentPointer(int index) const { return arguments[index]; }
    void** InParameterArray() { return arguments; }
    int GetCount() const { return count; }
};

// A checked call of a method without arguments; built on the stack for one call.
class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(const ScriptingMethod& method);

    // Runs the call; a raised exception is stored, logged when logException is set,
    // and the answer is then null.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    ScriptingObjectPtr Invoke();
    // True only without an exception and with a boxed true as result.
    bool InvokeReturningBool(ScriptingExceptionPtr* exception);
    // Logs and answers false for a call that is not well formed.
    virtual bool Check();
    ScriptingObjectPtr CheckAndInvoke();

    ScriptingMethod method;
    ScriptingObjectPtr object = nullptr;         // the target; null for a static method
    int objectInstanceIDContextForException = 0; // context of logged messages
    bool logException = true;
    ScriptingExceptionPtr exception = nullptr; // raised by the last Invoke

protected:
    // The method's signature when method and target agree; null (logged) otherwise.
    MonoMethodSignature* CheckMethodAndTarget();
    ScriptingObjectPtr InvokeWithArguments(void** arguments, ScriptingExceptionPtr* exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(const ScriptingMethod& method);
    // The method of that name, any parameter count, in the class found by names;
    // the null method when either is missing (no message).
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);
    // The method of that name, any parameter count, in that class.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    using ScriptingInvocationNoArgs::Invoke;
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    // The argument-less checks, then parameter count and object argument classes.
    bool Check() override;
    // Drops the arguments beyond the method's parameter count.
    void AdjustArgumentCountToMethod();

    ScriptingArguments arguments;
};

// Static calls; a raised exception is logged without context and gives null.
ScriptingObjectPtr CallStaticMethod(ScriptingClassPtr klass, const char* methodName, ScriptingArguments* arguments);
// The class is searched in the engine's namespaces.
ScriptingObjectPtr CallStaticMethod(const char* className, const char* methodName, ScriptingArguments* arguments);
// Refuses (with a log) a thread that is not attached to the runtime.
ScriptingObjectPtr InvokeStaticRaw(ScriptingMethodPtr method, ScriptingArguments* arguments);
