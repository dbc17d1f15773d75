// Calls into a benchmark's script class: static methods of
// NorvaEngine.Tests.<class> that take one int (the count) and return one.
#pragma once
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

inline MonoMethod* ScenarioIntMethod(const char* className, const char* name)
{
    return mono_class_get_method_from_name(ScenarioClass(className), name, 1);
}

// The method's result; -1 when it threw.
inline int InvokeIntScenario(MonoMethod* method, int argument)
{
    void* arguments[1] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}
