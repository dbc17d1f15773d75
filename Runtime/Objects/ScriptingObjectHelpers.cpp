// Script-facing object helpers over the script bridge's service slots.
#include "Runtime/Objects/ScriptingObjectHelpers.h"

#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{

// Answers null for a null object and also while the bridge has not filled its slot.
void* WrapperOf(Object* object)
{
    ScriptingServices& scripting = GetScriptingServices();
    if (object == nullptr || scripting.objectToScriptingObject == nullptr)
        return nullptr;
    return scripting.objectToScriptingObject(object);
}
}

// A cached native pointer settles the question at once. Without one the instance ID is resolved,
// which may load the object, so this check can have side effects.
bool IsScriptingObjectAlive(void* wrapper)
{
    if (wrapper == nullptr)
        return false;
    ScriptingServices& scripting = GetScriptingServices();
    if (scripting.getCachedPtr != nullptr && scripting.getCachedPtr(wrapper) != nullptr)
        return true;
    if (scripting.getInstanceID == nullptr)
        return false;
    Object* object = DereferencePPtr(scripting.getInstanceID(wrapper));
    if (object == nullptr)
        return false;
    const int classID = object->GetClassID();
    // A MonoBehaviour reached only through its ID counts as dead: for script components the
    // wrapper's cached pointer alone proves life.
    return IsDerivedFromClassID(classID, kClassObject) && classID != kClassMonoBehaviour;
}

// Reduces each side to null or alive before comparing: a destroyed object against null gives true,
// a destroyed object against a live one gives false.
bool CompareBaseObjects(void* lhs, void* rhs)
{
    ScriptingServices& scripting = GetScriptingServices();
    const bool lhsNull = lhs == nullptr || !IsScriptingObjectAlive(lhs);
    const bool rhsNull = rhs == nullptr || !IsScriptingObjectAlive(rhs);
    if (lhsNull || rhsNull)
        return lhsNull && rhsNull;
    // Both sides are alive here, so the instance ID decides, and two distinct wrappers with the
    // same ID are equal.
    return scripting.getInstanceID(lhs) == scripting.getInstanceID(rhs);
}

GameObject* CreateDefaultGameObject(const char* name)
{
    ComponentServices& services = GetComponentServices();
    if (services.createGameObject == nullptr)
        return nullptr;
    // Only null is replaced; an empty name is passed on unchanged.
    return services.createGameObject(name != nullptr ? name : "New Game Object", "Transform");
}

void* AddComponentByName(GameObject* gameObject, const char* className)
{
    ComponentServices& services = GetComponentServices();
    std::string error;
    Component* component = nullptr;
    if (gameObject != nullptr && services.addComponentByName != nullptr)
        component = services.addComponentByName(*gameObject, className, &error);
    if (component != nullptr)
        return WrapperOf(component);
    // The text stays empty when the service was not called, so a null game object ends here
    // without a message.
    if (!error.empty())
        LogInfo(error, 38, gameObject != nullptr ? gameObject->GetInstanceID() : 0);
    return nullptr;
}

void* AddComponentByScriptType(GameObject* gameObject, void* scriptType)
{
    ScriptingServices& scripting = GetScriptingServices();
    if (scripting.scriptingClassFromType == nullptr)
        return nullptr;
    void* scriptClass = scripting.scriptingClassFromType(scriptType);
    if (scriptClass == nullptr)
        return nullptr;

    // Taken before the add call, so the failure path below can work from the ID and need not touch
    // the pointer again.
    const InstanceID gameObjectID = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    const char* className = scripting.getScriptingClassName != nullptr ? scripting.getScriptingClassName(scriptClass) : nullptr;
    if (className == nullptr)
        className = "";
    int classID;
    Object* script = nullptr;
    if (scripting.isScriptComponentClass != nullptr && scripting.isScriptComponentClass(scriptClass))
    {
        classID = kClassMonoBehaviour;
        if (scripting.findScriptForClass != nullptr)
            script = scripting.findScriptForClass(scriptClass);
        // An asset is made on demand only when the lookup finds none; without either, the add is
        // given up before the component service is called.
        if (script == nullptr && scripting.createScriptAssetForClass != nullptr)
            script = scripting.createScriptAssetForClass(scriptClass);
        if (script == nullptr)
        {
            LogInfo(FormatString("Can't add script component '%s' because no script asset could be found or made for it.", className), 82,
                    gameObjectID);
            return nullptr;
        }
    }
    else
    {
        // Engine classes are identified by name alone, and script stays null for them.
        classID = StringToClassIDCStr(className);
    }

    ComponentServices& services = GetComponentServices();
    std::string error;
    Component* component = nullptr;
    if (gameObject != nullptr && services.addComponent != nullptr)
        component = services.addComponent(*gameObject, classID, script, &error);
    if (component != nullptr)
        return WrapperOf(component);
    // The object is looked up again because it may be gone after the failed add; the message then
    // carries context 0.
    if (!error.empty())
        LogInfo(error, 82, FindObjectByInstanceID(gameObjectID) != nullptr ? gameObjectID : 0);
    return nullptr;
}
