// Class and method lookups by name and by assembly file name, answered from the
// assemblies the Mono manager has loaded; null (or the absent method) without one.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

ScriptingClassPtr GetScriptingClassInAssembly(const char* assemblyFileName, const char* nameSpace, const char* name);
ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional);
ScriptingClassPtr GetScriptingClassByName(const char* name, const char* nameSpace, bool optional);
ScriptingMethod FindScriptingMethodInAssembly(const char* assembly, const char* nameSpace, const char* className,
                                              const char* methodName, int flags);
ScriptingMethod FindScriptingMethodInAssemblyAnyArity(const char* assembly, const char* nameSpace, const char* className,
                                                      const char* methodName);
