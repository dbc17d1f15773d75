// What the low-level scripting helpers need from the script manager above them.
// The scripting module fills these at start-up; each answers null while no
// manager runs, and the helpers then fall back as they would without one.
#pragma once

#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"

struct ScriptingRuntimeHooks
{
    // The loaded engine module's image.
    MonoImage* (*engineImage)() = nullptr;
    // The managed helper that splits an exception into message and stack trace.
    ScriptingMethod (*extractExceptionInfo)() = nullptr;
    // The managed post-processing of raw stack traces.
    ScriptingMethod (*postprocessStacktrace)() = nullptr;
    // A method of a class in a loaded assembly, by file name, any arity.
    ScriptingMethod (*findMethodInAssembly)(const char* assembly, const char* nameSpace, const char* className,
                                            const char* methodName) = nullptr;
    // A static engine method by class name, searched in the engine namespaces.
    ScriptingMethodPtr (*findEngineMethod)(const char* className, const char* methodName) = nullptr;
};

HookSlot<ScriptingRuntimeHooks>& ScriptingRuntimeHooksSlot(); // "scripting"
inline const ScriptingRuntimeHooks& GetScriptingRuntimeHooks() { return ScriptingRuntimeHooksSlot().Table(); }
