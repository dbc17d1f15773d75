// Planning and producing components, and game-object creation.
#include "Runtime/Scene/AddComponent.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/ComponentRequirements.h"

namespace
{
// Hide flag 8 (flags bit 18) together with the persistent bit marks a generated prefab.
const uint32_t kGeneratedPrefabFlags = Object::kIsPersistentFlag | (8u << Object::kHideFlagsShift);

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

bool HasComponentDerivedFrom(GameObject& gameObject, int classID)
{
    return gameObject.CountComponentsDerivedFrom(classID) > 0;
}

bool PendingDerivesFrom(const ComponentToAddList& pending, int classID)
{
    for (const ComponentToAdd& entry : pending)
        if (IsDerivedFromClassID(entry.classID, classID))
            return true;
    return false;
}

bool IsAbstractClass(int classID)
{
    RTTI* rtti = GetClassRTTI(classID);
    return rtti != nullptr && rtti->isAbstract;
}

bool CanAddAnotherComponent(GameObject& gameObject, int classID)
{
    if (gameObject.FindConflictingComponent(classID) != nullptr)
        return false;
    return !HasComponentDerivedFrom(gameObject, classID) || AllowsMultipleInstances(classID);
}

bool CheckRequiredClassNotAbstract(GameObject& gameObject, int classID, std::string* error)
{
    if (!IsAbstractClass(classID))
        return true;
    if (error != nullptr)
    {
        std::vector<int> derived;
        FindAllDerivedClasses(classID, derived, true);
        std::sort(derived.begin(), derived.end());
        std::string list;
        for (size_t i = 0; i < derived.size(); i++)
        {
            if (i > 0)
                list += " or ";
            list += "'" + ClassIDToString(derived[i]) + "'";
        }
        *error = FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                              list.c_str(), gameObject.GetName());
    }
    return false;
}

std::string ScriptRefusal(int scriptType, bool editorScript, const char* name)
{
    if (scriptType == -3)
        return FormatString("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", name);
    if (editorScript)
        return FormatString("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.", name);
    switch (scriptType)
    {
    case -5: return FormatString("Can't add script behaviour %s. The script can't be an interface!", name);
    case -4: return FormatString("Can't add script behaviour %s. The script class can't be abstract!", name);
    case -1: return FormatString("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", name);
    case -6: return FormatString("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    default: return FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
}

const char* ClassNameOf(void* scriptClass)
{
    ScriptingServices& scripting = GetScriptingServices();
    const char* name = scripting.getScriptingClassName != nullptr ? scripting.getScriptingClassName(scriptClass) : nullptr;
    return name != nullptr ? name : "";
}

bool ClassIsSubclassOf(void* klass, void* parent)
{
    ScriptingServices& scripting = GetScriptingServices();
    if (klass == nullptr || parent == nullptr)
        return false;
    if (klass == parent)
        return true;
    return scripting.isSubclassOf != nullptr && scripting.isSubclassOf(klass, parent);
}

void* ScriptClassOfComponent(Component& component)
{
    ScriptingServices& scripting = GetScriptingServices();
    if (component.GetClassID() == kClassMonoBehaviour)
        return scripting.getComponentScriptClass != nullptr ? scripting.getComponentScriptClass(&component) : nullptr;
    return scripting.getCommonClass != nullptr ? scripting.getCommonClass(component.GetClassID()) : nullptr;
}

// The first script component whose class is the disallowing class or derives from it.
bool FindDisallowingConflict(GameObject& gameObject, void* scriptClass, Object* script, std::string* error)
{
    ScriptingServices& scripting = GetScriptingServices();
    if (scripting.getDisallowingParentClass == nullptr)
        return false;
    void* disallowing = scripting.getDisallowingParentClass(scriptClass);
    if (disallowing == nullptr)
        return false;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        void* existing = ScriptClassOfComponent(*component);
        if (!ClassIsSubclassOf(existing, disallowing))
            continue;
        if (error != nullptr)
        {
            const char* assetClassName = script != nullptr && scripting.getScriptAssetClassName != nullptr
                                             ? scripting.getScriptAssetClassName(script)
                                             : ClassNameOf(scriptClass);
            if (disallowing == existing)
                *error = FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                      assetClassName, gameObject.GetName(), ClassNameOf(existing));
            else
                *error = FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!\n"
                                      "A GameObject can only contain one '%s' component",
                                      assetClassName, gameObject.GetName(), ClassNameOf(existing), ClassNameOf(disallowing));
        }
        return true;
    }
    return false;
}

bool PendingSatisfiesClass(const ComponentToAddList& pending, void* scriptClass)
{
    ScriptingServices& scripting = GetScriptingServices();
    for (const ComponentToAdd& entry : pending)
    {
        void* klass = entry.scriptClass;
        if (klass == nullptr && scripting.getCommonClass != nullptr)
            klass = scripting.getCommonClass(entry.classID);
        if (ClassIsSubclassOf(klass, scriptClass))
            return true;
    }
    return false;
}

bool ExistingSatisfiesClass(GameObject& gameObject, void* scriptClass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
        if (Component* component = gameObject.GetComponentAtIndex(i))
            if (ComponentSatisfiesClass(*component, scriptClass))
                return true;
    return false;
}

// Step 12: the companions a script's required-component attributes name.
bool CollectScriptRequirements(GameObject& gameObject, void* scriptClass, ComponentToAddList& creation,
                               ComponentToAddList& pending, std::string* error)
{
    ScriptingServices& scripting = GetScriptingServices();
    if (scripting.getRequiredComponentClasses == nullptr)
        return true;
    std::vector<void*> required;
    scripting.getRequiredComponentClasses(scriptClass, required);
    for (void* requiredClass : required)
    {
        if (requiredClass == nullptr)
            continue;
        if (PendingSatisfiesClass(pending, requiredClass) || ExistingSatisfiesClass(gameObject, requiredClass))
            continue;
        int classID = -1;
        void* addClass = nullptr;
        const char* nameSpace = scripting.getScriptingClassNamespace != nullptr ? scripting.getScriptingClassNamespace(requiredClass) : nullptr;
        const int engineClass = StringToClassIDCStr(ClassNameOf(requiredClass));
        if (nameSpace != nullptr && strcasecmp(nameSpace, "NorvaEngine") == 0 && engineClass >= 0 &&
            IsDerivedFromClassID(engineClass, kClassComponent))
        {
            classID = engineClass;
        }
        else
        {
            Object* script = scripting.findScriptForClass != nullptr ? scripting.findScriptForClass(requiredClass) : nullptr;
            if (script == nullptr)
                continue;
            classID = kClassMonoBehaviour;
            addClass = requiredClass;
        }
        if (!CheckRequiredClassNotAbstract(gameObject, classID, error))
            return false;
        if (!CollectComponentsToAdd(gameObject, classID, addClass, creation, pending, error))
            return false;
    }
    return true;
}
}

bool ComponentSatisfiesClass(Component& component, void* scriptClass)
{
    void* klass = ScriptClassOfComponent(component);
    return klass != nullptr && scriptClass != nullptr && ClassIsSubclassOf(klass, scriptClass);
}

bool CollectComponentsToAdd(GameObject& gameObject, int classID, void* scriptClass, ComponentToAddList& creation,
                            ComponentToAddList& pending, std::string* error)
{
    const std::string& className = ClassIDToString(classID);
    const char* goName = gameObject.GetName();

    if (!IsDerivedFromClassID(classID, kClassComponent))
    {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", className.c_str()));
        return false;
    }
    if (Component* existing = gameObject.FindConflictingComponent(classID))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                     className.c_str(), goName, ClassIDToString(existing->GetClassID()).c_str()));
        return false;
    }
    const std::vector<int>& conflicts = GetConflictingClasses(classID);
    for (const ComponentToAdd& entry : pending)
        for (int conflicting : conflicts)
            if (IsDerivedFromClassID(entry.classID, conflicting))
            {
                SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                             className.c_str(), goName, ClassIDToString(conflicting).c_str()));
                return false;
            }
    if (!CanAddAnotherComponent(gameObject, classID))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because such a component is already added to the game object!",
                                     className.c_str(), goName));
        return false;
    }
    if ((gameObject.GetFlags() & kGeneratedPrefabFlags) == kGeneratedPrefabFlags)
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                                     className.c_str(), goName));
        return false;
    }
    if (IsAbstractClass(classID))
    {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                     className.c_str(), className.c_str()));
        return false;
    }

    pending.push_back(ComponentToAdd{ classID, scriptClass });

    // The list may grow while it is walked: iterate over a copy.
    const std::vector<int> required = GetRequiredComponentsEntry(classID);
    for (int requiredClass : required)
    {
        if (HasComponentDerivedFrom(gameObject, requiredClass) || PendingDerivesFrom(pending, requiredClass))
            continue;
        if (!CheckRequiredClassNotAbstract(gameObject, requiredClass, error))
            return false;
        if (!CollectComponentsToAdd(gameObject, requiredClass, nullptr, creation, pending, error))
            return false;
    }

    if (classID != kClassMonoBehaviour)
    {
        creation.push_back(ComponentToAdd{ classID, scriptClass });
        return true;
    }

    ScriptingServices& scripting = GetScriptingServices();
    Object* script = scriptClass != nullptr && scripting.findScriptForClass != nullptr ? scripting.findScriptForClass(scriptClass) : nullptr;
    if (script != nullptr)
    {
        const int scriptType = scripting.getScriptType != nullptr ? scripting.getScriptType(script) : 0;
        if (scriptType != 0)
        {
            const bool editorScript = scripting.isEditorScript != nullptr && scripting.isEditorScript(script);
            SetError(error, ScriptRefusal(scriptType, editorScript, script->GetName()));
            return false;
        }
    }
    if (scriptClass != nullptr)
    {
        if (FindDisallowingConflict(gameObject, scriptClass, script, error))
            return false;
        if (!CollectScriptRequirements(gameObject, scriptClass, creation, pending, error))
            return false;
    }
    creation.push_back(ComponentToAdd{ kClassMonoBehaviour, scriptClass });
    return true;
}

Component* ProduceComponent(GameObject& gameObject, int classID, void* scriptClass, Object* script, std::string* error)
{
    if (classID == kClassTransform && gameObject.QueryComponentExactType(kClassTransform) != nullptr)
    {
        SetError(error, FormatString("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.", ClassIDToString(classID).c_str()));
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    component->Reset();
    gameObject.AttachComponent(*component);

    if (classID == kClassMonoBehaviour)
    {
        const InstanceID id = component->GetInstanceID();
        ScriptingServices& scripting = GetScriptingServices();
        if (scripting.attachScript != nullptr)
            scripting.attachScript(component, script, scriptClass);
        if (FindObjectByInstanceID(id) != component)
            return nullptr;
    }

    component->Reset();
    component->ResetAndNotify();
    if (classID == kClassTransform || classID == kClassRectTransform)
        gameObject.EnsureSingleTransformFirst(classID == kClassTransform, true);
    component->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return component;
}

Component* AddComponent(GameObject& gameObject, int classID, void* scriptClass, std::string* error)
{
    ComponentToAddList pending;
    ComponentToAddList creation;
    if (!CollectComponentsToAdd(gameObject, classID, scriptClass, creation, pending, error) || creation.empty())
        return nullptr;

    ScriptingServices& scripting = GetScriptingServices();
    Component* last = nullptr;
    for (const ComponentToAdd& entry : creation)
    {
        Object* script = entry.scriptClass != nullptr && scripting.findScriptForClass != nullptr
                             ? scripting.findScriptForClass(entry.scriptClass)
                             : nullptr;
        std::string stepError;
        last = ProduceComponent(gameObject, entry.classID, entry.scriptClass, script, &stepError);
        if (!stepError.empty() && error != nullptr)
            *error += stepError;
    }
    return last;
}

Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error)
{
    static const char kPrefix[] = "NorvaEngine.";
    const size_t prefixLength = sizeof(kPrefix) - 1;
    if (name == nullptr)
        name = "";
    if (std::strncmp(name, kPrefix, prefixLength) == 0)
        name += prefixLength;

    const int classID = StringToClassIDCStr(name);
    if (classID >= 0 && IsDerivedFromClassID(classID, kClassComponent))
        return AddComponent(gameObject, classID, nullptr, error);

    ScriptingServices& scripting = GetScriptingServices();
    if (scripting.findScriptClassByName != nullptr)
        if (void* scriptClass = scripting.findScriptClassByName(name))
            return AddComponent(gameObject, kClassMonoBehaviour, scriptClass, error);

    if (classID < 0)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

void AddComponentsByNames(GameObject& gameObject, const std::vector<const char*>& names)
{
    std::string error;
    for (const char* name : names)
    {
        if (name == nullptr)
            break;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
            ErrorString(error);
    }
}

GameObject* CreateGameObjectWithHideFlags(const char* name, int activate, int hideFlags,
                                          const std::vector<const char*>& componentNames)
{
    GameObject* gameObject = static_cast<GameObject*>(ProduceObject(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (gameObject == nullptr)
        return nullptr;
    gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    if (activate == 1)
        gameObject->Activate();
    AddComponentsByNames(*gameObject, componentNames);
    return gameObject;
}

GameObject* CreateGameObject(const char* name, const std::vector<const char*>& componentNames)
{
    return CreateGameObjectWithHideFlags(name, 1, 0, componentNames);
}

void ResetAndAwakeNewObject(Object& object)
{
    object.Reset();
    object.ResetAndNotify();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}
