// Internal calls of the managed ScriptableObject: a native script object
// (class 114, no game object) bound to a script class and its managed instance.
#include <string>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
// A new script object of the class, reset and awake; instance is the managed
// object to bind (null: the script object makes one and runs its constructor).
ScriptingObjectPtr CreateScriptableObject(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // The class ID asked for is what makes the static_cast right, so the two must change together.
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(ProduceObject(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // A failed creation reaches the caller as a null object, with no message from here.
    if (behaviour == nullptr)
        return nullptr;
    // The class and instance are set first, so that Reset and AwakeFromLoad run on an object that
    // already has its script.
    behaviour->SetScriptClass(klass, instance);
    behaviour->Reset();
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Read back from the script object, since the instance parameter is null when the managed
    // object was made along the way.
    return behaviour->GetInstance();
}

bool IsScriptableObjectClass(ScriptingClassPtr klass)
{
    // The null test comes first: without a known base class the answer is false for any class.
    ScriptingClassPtr base = GetScriptingManager().GetCommonClasses().scriptableObject;
    return base != nullptr && ScriptingClassIsSubclassOf(klass, base);
}

// Binds a native script object to a managed one made with plain new. A native pointer or a nonzero
// instance ID shows that self is bound already; going on then would make a second native object
// for it.
void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // CreateInstance and loading bind the object before its constructor runs.
    if (GetScriptingWrapperNativePointer(self) != nullptr || GetInstanceIDFromScriptingWrapper(self) != 0)
        return;
    ScriptingClassPtr klass = GetScriptingObjectClass(self);
    const char* nameSpace = GetScriptingClassNamespace(klass);
    const char* name = GetScriptingClassName(klass);
    // The namespace and its dot appear together or not at all: "Game" and "Item" start the warning
    // with "Game.Item", a class without a namespace with "Item". The name after "new" is always
    // the short one.
    const bool hasNameSpace = nameSpace != nullptr && nameSpace[0] != '\0';
    LogWarning(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                            hasNameSpace ? nameSpace : "", hasNameSpace ? "." : "", name, name),
               __LINE__);
    // After the warning the object is still bound, with self as the instance so that no second
    // managed object is made. The result is dropped because the script already holds self.
    CreateScriptableObject(klass, self);
}

void ScriptableObject_INTERNAL_CALL_SetDirty(ScriptingObjectPtr self)
{
    // The returned object is not used; the call is here for its check of self.
    ScriptingObjectToObjectOrRaise(self, kClassMonoBehaviour);
}

// The script class of that name: a known script asset's, else a class of that
// name without a namespace in the loaded assemblies.
ScriptingClassPtr FindScriptClassByName(const std::string& name, int& scriptType)
{
    ScriptingManager& manager = GetScriptingManager();
    // The lookup returns a plain Object, so the class ID is checked before the cast below.
    if (Object* found = manager.FindRuntimeScript(name.c_str()); found != nullptr && found->GetClassID() == kClassMonoScript)
    {
        MonoScript* script = static_cast<MonoScript*>(found);
        // An asset can have a type but no class. Both are reported, as CreateInstance picks its
        // message from the pair.
        scriptType = script->GetScriptType();
        return script->GetClass();
    }
    MonoManager* mono = GetMonoManagerPtr();
    // An empty name is never searched for, and a missing manager counts as not found.
    ScriptingClassPtr klass = mono != nullptr && !name.empty() ? mono->FindClassInAllAssemblies("", name.c_str()) : nullptr;
    // With no asset to ask, the type follows from whether the search found a class.
    scriptType = klass != nullptr ? kScriptTypeValid : kScriptTypeDoesNotExist;
    return klass;
}

// Looks the class up by name and refuses in three steps, each with its own message and a null
// result: nothing of that name, wrong base class, class not usable.
ScriptingObjectPtr ScriptableObject_CreateInstance(ICallString className)
{
    const std::string name = className.ToUTF8();
    int scriptType = kScriptTypeDoesNotExist;
    ScriptingClassPtr klass = FindScriptClassByName(name, scriptType);
    // Both conditions matter: a script asset that exists without a class has another type and
    // falls through to the last check.
    if (klass == nullptr && scriptType == kScriptTypeDoesNotExist)
    {
        ErrorString(FormatString("Instance of %s couldn't be created because there is no script with that name.", name.c_str()));
        return nullptr;
    }
    // A null class has no base to test, so it is passed over here and caught by the next check.
    if (klass != nullptr && !IsScriptableObjectClass(klass))
    {
        ErrorString(FormatString(
            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name.c_str()));
        return nullptr;
    }
    // Also catches abstract classes, which cannot be instantiated; they share the message.
    if (klass == nullptr || !IsValidScriptType(scriptType) || IsScriptingClassAbstract(klass))
    {
        ErrorString(
            FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", name.c_str()));
        return nullptr;
    }
    return CreateScriptableObject(klass, nullptr);
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    // Unlike creation by name, this route refuses without a log line, and it accepts script
    // components as well as scriptable objects.
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(type);
    ScriptingClassPtr monoBehaviour = GetScriptingManager().GetCommonClasses().monoBehaviour;
    // Only script classes (scriptable objects and script components) have a script object.
    if (klass == nullptr ||
        (!IsScriptableObjectClass(klass) && !(monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))))
        return nullptr;
    return CreateScriptableObject(klass, nullptr);
}

const InternalCallEntry kScriptableObjectInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.ScriptableObject::Internal_CreateScriptableObject",
                  ScriptableObject_Internal_CreateScriptableObject),
    NORVA_BINDING("NorvaEngine.ScriptableObject::INTERNAL_CALL_SetDirty", ScriptableObject_INTERNAL_CALL_SetDirty),
    NORVA_BINDING("NorvaEngine.ScriptableObject::CreateInstance", ScriptableObject_CreateInstance),
    NORVA_BINDING("NorvaEngine.ScriptableObject::CreateInstanceFromType", ScriptableObject_CreateInstanceFromType),
};

const ModuleDescription kScriptableObjectBindingsModule = {
    .name = "scriptableobjectbindings",
    .internalCalls = kScriptableObjectInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsScriptableObject, kScriptableObjectBindingsModule)
