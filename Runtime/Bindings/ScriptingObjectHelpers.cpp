// Script-facing object helpers over the script runtime and the object rules.
#include "Runtime/Bindings/ScriptingObjectHelpers.h"

#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ObjectRuleScriptServices.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"

namespace
{
// Lines the log reports of these helpers carry.
constexpr int kAddComponentByNameLogLine = 38;
// A fixed label passed to the log, not tied to the position of the code here, so moving code does
// not call for changing it.
constexpr int kAddComponentByTypeLogLine = 82;

// Keeps null away from the wrapper conversion.
ScriptingObjectPtr WrapperOf(Object* object) { return object != nullptr ? ObjectToScriptingObject(object) : nullptr; }
}

bool IsScriptingObjectAlive(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return false;
    // A native pointer in the wrapper settles the matter; the lookup by instance ID is only for
    // wrappers without one.
    if (GetScriptingWrapperNativePointer(wrapper) != nullptr)
        return true;
    Object* object = DereferencePPtr(GetInstanceIDFromScriptingWrapper(wrapper));
    if (object == nullptr)
        return false;
    // A script object found only through its ID does not count as alive: for that class the
    // wrapper must hold the native pointer itself.
    const int classID = object->GetClassID();
    return IsDerivedFromClassID(classID, kClassObject) && classID != kClassMonoBehaviour;
}

bool CompareBaseObjects(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    const bool lhsNull = lhs == nullptr || !IsScriptingObjectAlive(lhs);
    const bool rhsNull = rhs == nullptr || !IsScriptingObjectAlive(rhs);
    // A destroyed object against null gives true, since both count as null; a destroyed object
    // against a live one gives false.
    if (lhsNull || rhsNull)
        return lhsNull && rhsNull;
    // IDs are compared, not wrappers, so two managed wrappers of one native object are equal.
    return GetInstanceIDFromScriptingWrapper(lhs) == GetInstanceIDFromScriptingWrapper(rhs);
}

GameObject* CreateDefaultGameObject(const char* name)
{
    // Only null gets the default name; an empty string is kept as the name.
    return CreateGameObject(name != nullptr ? name : "New Game Object", {"Transform"});
}

ScriptingObjectPtr AddComponentByName(GameObject* gameObject, const char* className)
{
    std::string error;
    Component* component = gameObject != nullptr ? AddComponentByName(*gameObject, className, &error) : nullptr;
    if (component != nullptr)
        return WrapperOf(component);
    // With a null game object no add is tried and the error stays empty, so null is returned
    // without a log line.
    if (!error.empty())
        LogInfo(error, kAddComponentByNameLogLine, gameObject != nullptr ? gameObject->GetInstanceID() : 0);
    return nullptr;
}

// Turns the managed type into a class ID, plus a script asset for script components, and lets
// AddComponent do the rest. A null or unresolved type returns null at once.
ScriptingObjectPtr AddComponentByScriptType(GameObject* gameObject, ScriptingObjectPtr scriptType)
{
    ScriptingClassPtr scriptClass = scriptType != nullptr ? GetScriptingClassFromSystemType(scriptType) : nullptr;
    if (scriptClass == nullptr)
        return nullptr;

    // Taken before the add, so that the report at the end can work from the ID without touching
    // the game object again.
    const InstanceID gameObjectID = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    const char* className = GetScriptingClassName(scriptClass);
    if (className == nullptr)
        className = "";
    int classID;
    MonoScript* script = nullptr;
    // Script components share one class ID and are told apart by their script asset; other classes
    // are identified by name alone.
    if (IsScriptComponentClass(scriptClass))
    {
        classID = kClassMonoBehaviour;
        // An existing asset is preferred; one is made for the class only when none is found.
        script = static_cast<MonoScript*>(FindScriptAssetForClass(scriptClass));
        if (script == nullptr)
            script = CreateMonoScriptForClass(scriptClass);
        if (script == nullptr)
        {
            LogInfo(
                FormatString("Can't add script component '%s' because no script asset could be found or made for it.", className),
                kAddComponentByTypeLogLine, gameObjectID);
            return nullptr;
        }
    }
    else
    {
        classID = StringToClassIDCStr(className);
    }

    std::string error;
    Component* component = nullptr;
    if (gameObject != nullptr)
        component = AddComponent(*gameObject, classID, script != nullptr ? script->GetClass() : nullptr, &error);
    if (component != nullptr)
        return WrapperOf(component);
    // The ID is looked up again, because the game object may be gone after the add; in that case 0
    // is logged.
    if (!error.empty())
        LogInfo(error, kAddComponentByTypeLogLine, FindObjectByInstanceID(gameObjectID) != nullptr ? gameObjectID : 0);
    return nullptr;
}
