// Lookups by name and by assembly: the loaded assemblies live in the Mono
// manager, the search inside a class in the scripting helpers below it.
#include "Runtime/Mono/MonoManager/ScriptingLookups.h"

#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"

// Answers class lookups by passing them to the current Mono manager, which is fetched anew on each
// call, so without a manager the answer is null. The two method lookups first resolve the class
// through this function, then hand it to the shared search helpers. A missing assembly or class
// therefore ends as a default-constructed ScriptingMethod, and the helpers never see a null class.
ScriptingClassPtr GetScriptingClassInAssembly(const char* assemblyFileName, const char* nameSpace, const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // The file name is turned into a std::string for this call, so assemblyFileName must not be
    // null.
    return manager->GetClassInAssembly(assemblyFileName, nameSpace, name);
}

ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetEngineScriptingClass(name, optional) : nullptr;
}

ScriptingClassPtr GetScriptingClassByName(const char* name, const char* nameSpace, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetScriptingClass(name, nameSpace, optional) : nullptr;
}

ScriptingMethod FindScriptingMethodInAssembly(const char* assembly, const char* nameSpace, const char* className,
                                              const char* methodName, int flags)
{
    ScriptingClassPtr klass = GetScriptingClassInAssembly(assembly, nameSpace, className);
    if (klass == nullptr)
        return ScriptingMethod();
    return FindScriptingMethodInHierarchy(klass, methodName, flags);
}

ScriptingMethod FindScriptingMethodInAssemblyAnyArity(const char* assembly, const char* nameSpace, const char* className,
                                                      const char* methodName)
{
    ScriptingClassPtr klass = GetScriptingClassInAssembly(assembly, nameSpace, className);
    if (klass == nullptr)
        return ScriptingMethod();
    // The caller has no flags to narrow this search: the last two arguments are fixed, unlike in
    // the lookup above.
    return FindScriptingMethod(klass, methodName, -1, 0);
}
