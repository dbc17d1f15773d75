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

bool HasComponentDerivedFrom(GameObject& gameObject, int classID) { return gameObject.CountComponentsDerivedFrom(classID) > 0; }

// A planned component of a derived class counts as well, so a requirement for a base class is met
// by it.
bool PendingDerivesFrom(const ComponentToAddList& pending, int classID)
{
    for (const ComponentToAdd& entry : pending)
        if (IsDerivedFromClassID(entry.classID, classID))
            return true;
    return false;
}

// A class ID without type information counts as not abstract, so other checks have to reject it.
bool IsAbstractClass(int classID)
{
    RTTI* rtti = GetClassRTTI(classID);
    return rtti != nullptr && rtti->isAbstract;
}

// Looks at attached components and not at planned ones. CollectComponentsToAdd has already
// reported conflicts when it calls this, so false there means a duplicate of a class that allows
// one instance.
bool CanAddAnotherComponent(GameObject& gameObject, int classID)
{
    if (gameObject.FindConflictingComponent(classID) != nullptr)
        return false;
    return !HasComponentDerivedFrom(gameObject, classID) || AllowsMultipleInstances(classID);
}

// An abstract requirement cannot be created and nothing here can choose among its subclasses, so
// the add fails and the message offers them as "'A' or 'B'". Call it after checking that no
// attached or planned component already meets the requirement.
bool CheckRequiredClassNotAbstract(GameObject& gameObject, int classID, std::string* error)
{
    if (!IsAbstractClass(classID))
        return true;
    if (error != nullptr)
    {
        std::vector<int> derived;
        FindAllDerivedClasses(classID, derived, true);
        // Sorting by class ID keeps the order of the names in the message stable.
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

// Turns a non-zero script type into its message. The order decides which reason wins: a file name
// mismatch (-3) comes before the editor check, and an editor script of type -1 is reported as an
// editor script, not as uncompiled. Types without a case of their own get the MonoBehaviour
// message.
std::string ScriptRefusal(int scriptType, bool editorScript, const char* name)
{
    if (scriptType == -3)
        return FormatString(
            "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!",
            name);
    if (editorScript)
        return FormatString(
            "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the "
            "'Editor' folder.",
            name);
    switch (scriptType)
    {
    case -5:
        return FormatString("Can't add script behaviour %s. The script can't be an interface!", name);
    case -4:
        return FormatString("Can't add script behaviour %s. The script class can't be abstract!", name);
    case -1:
        return FormatString(
            "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.",
            name);
    case -6:
        return FormatString("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    default:
        return FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
}

// Gives an empty string when the service is not installed or returns null, since callers pass the
// result straight to %s formats and to the class name lookup.
const char* ClassNameOf(ScriptingClassPtr scriptClass)
{
    ScriptClassServices& classes = GetScriptClassServices();
    const char* name = classes.getClassName != nullptr ? classes.getClassName(scriptClass) : nullptr;
    return name != nullptr ? name : "";
}

// A class counts as its own subclass, even when the service is not installed. Null on either side
// gives false before the service is asked.
bool ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    ScriptClassServices& classes = GetScriptClassServices();
    if (klass == nullptr || parent == nullptr)
        return false;
    if (klass == parent)
        return true;
    return classes.isSubclassOf != nullptr && classes.isSubclassOf(klass, parent);
}

// Each MonoBehaviour can have a different script class, so the component itself is asked; for an
// engine component the class ID is enough. The result is null when the needed service is missing.
ScriptingClassPtr ScriptClassOfComponent(Component& component)
{
    ScriptClassServices& classes = GetScriptClassServices();
    ScriptComponentServices& components = GetScriptComponentServices();
    if (component.GetClassID() == kClassMonoBehaviour)
        return components.getComponentScriptClass != nullptr ? components.getComponentScriptClass(&component) : nullptr;
    return classes.getCommonClass != nullptr ? classes.getCommonClass(component.GetClassID()) : nullptr;
}

// The first script component whose class is the disallowing class or derives from it.
bool FindDisallowingConflict(GameObject& gameObject, ScriptingClassPtr scriptClass, Object* script, std::string* error)
{
    ScriptClassServices& classes = GetScriptClassServices();
    ScriptComponentServices& components = GetScriptComponentServices();
    if (classes.getDisallowingParentClass == nullptr)
        return false;
    // The comparison is made against this class and not against the one being added. If it is Base
    // and the object already holds a script derived from Base, a second, different subclass of
    // Base is refused too.
    ScriptingClassPtr disallowing = classes.getDisallowingParentClass(scriptClass);
    if (disallowing == nullptr)
        return false;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        // Other component types cannot hold a script class, so they are passed over before the
        // component is fetched.
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        ScriptingClassPtr existing = ScriptClassOfComponent(*component);
        if (!ClassIsSubclassOf(existing, disallowing))
            continue;
        if (error != nullptr)
        {
            const char* assetClassName = script != nullptr && components.getScriptAssetClassName != nullptr
                                             ? components.getScriptAssetClassName(script)
                                             : ClassNameOf(scriptClass);
            // When the attached script is exactly the disallowing class, naming it explains the
            // refusal. Otherwise the message also names the shared base class, because the two
            // scripts' names alone would not show why they exclude each other.
            if (disallowing == existing)
                *error = FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!", assetClassName,
                                      gameObject.GetName(), ClassNameOf(existing));
            else
                *error = FormatString(
                    "Can't add '%s' to %s because a '%s' is already added to the game object!\n"
                    "A GameObject can only contain one '%s' component",
                    assetClassName, gameObject.GetName(), ClassNameOf(existing), ClassNameOf(disallowing));
        }
        return true;
    }
    return false;
}

bool PendingSatisfiesClass(const ComponentToAddList& pending, ScriptingClassPtr scriptClass)
{
    ScriptClassServices& classes = GetScriptClassServices();
    for (const ComponentToAdd& entry : pending)
    {
        ScriptingClassPtr klass = entry.scriptClass;
        // Engine components are planned without a script class, so theirs is looked up by class
        // ID. Without this, a script requiring an engine component would not notice that it is
        // already planned.
        if (klass == nullptr && classes.getCommonClass != nullptr)
            klass = classes.getCommonClass(entry.classID);
        if (ClassIsSubclassOf(klass, scriptClass))
            return true;
    }
    return false;
}

bool ExistingSatisfiesClass(GameObject& gameObject, ScriptingClassPtr scriptClass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
        if (Component* component = gameObject.GetComponentAtIndex(i))
            if (ComponentSatisfiesClass(*component, scriptClass))
                return true;
    return false;
}

// Step 12: the companions a script's required-component attributes name.
bool CollectScriptRequirements(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentToAddList& creation,
                               ComponentToAddList& pending, std::string* error)
{
    ScriptClassServices& classes = GetScriptClassServices();
    ScriptComponentServices& components = GetScriptComponentServices();
    // Without this service no requirements can be known, and the script is added on its own.
    if (classes.getRequiredComponentClasses == nullptr)
        return true;
    std::vector<ScriptingClassPtr> required;
    classes.getRequiredComponentClasses(scriptClass, required);
    for (ScriptingClassPtr requiredClass : required)
    {
        if (requiredClass == nullptr)
            continue;
        // The pending list already holds the script being added, so scripts that require each
        // other end here instead of recursing forever. It also plans a companion shared by two
        // scripts once.
        if (PendingSatisfiesClass(pending, requiredClass) || ExistingSatisfiesClass(gameObject, requiredClass))
            continue;
        int classID = -1;
        ScriptingClassPtr addClass = nullptr;
        const char* nameSpace = classes.getClassNamespace != nullptr ? classes.getClassNamespace(requiredClass) : nullptr;
        const int engineClass = StringToClassIDCStr(ClassNameOf(requiredClass));
        // A name match alone is not enough: the class must also be in the engine namespace,
        // compared without regard to case, and derive from Component. A user script that shares an
        // engine component's name but lives in another namespace takes the script branch.
        if (nameSpace != nullptr && strcasecmp(nameSpace, "NorvaEngine") == 0 && engineClass >= 0 &&
            IsDerivedFromClassID(engineClass, kClassComponent))
        {
            classID = engineClass;
        }
        else
        {
            Object* script = components.findScriptForClass != nullptr ? components.findScriptForClass(requiredClass) : nullptr;
            // A required class without a script asset is skipped and does not fail the add.
            if (script == nullptr)
                continue;
            classID = kClassMonoBehaviour;
            addClass = requiredClass;
        }
        // CollectComponentsToAdd would refuse an abstract class too, but its message does not list
        // the concrete classes the user could add first.
        if (!CheckRequiredClassNotAbstract(gameObject, classID, error))
            return false;
        if (!CollectComponentsToAdd(gameObject, classID, addClass, creation, pending, error))
            return false;
    }
    return true;
}
}

bool ComponentSatisfiesClass(Component& component, ScriptingClassPtr scriptClass)
{
    ScriptingClassPtr klass = ScriptClassOfComponent(component);
    return klass != nullptr && scriptClass != nullptr && ClassIsSubclassOf(klass, scriptClass);
}

// Plans one component and, recursively, what it requires, without changing the game object. A
// class enters pending before its requirements are visited and creation after them, so pending
// answers what is already planned while creation is in build order. If A requires B and B requires
// C, pending becomes A, B, C and creation C, B, A. On false both lists may hold part of a plan, so
// the caller must discard them.
bool CollectComponentsToAdd(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, ComponentToAddList& creation,
                            ComponentToAddList& pending, std::string* error)
{
    const std::string& className = ClassIDToString(classID);
    const char* goName = gameObject.GetName();

    // The checks run in a fixed order and the first that fails sets the message.
    if (!IsDerivedFromClassID(classID, kClassComponent))
    {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", className.c_str()));
        return false;
    }
    if (Component* existing = gameObject.FindConflictingComponent(classID))
    {
        SetError(error,
                 FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                              className.c_str(), goName, ClassIDToString(existing->GetClassID()).c_str()));
        return false;
    }
    // The check above sees attached components only. Planned ones are not attached yet, so they
    // are compared here with the new class's own conflict list, where a class derived from a
    // conflicting one counts as well.
    const std::vector<int>& conflicts = GetConflictingClasses(classID);
    for (const ComponentToAdd& entry : pending)
        for (int conflicting : conflicts)
            if (IsDerivedFromClassID(entry.classID, conflicting))
            {
                SetError(error,
                         FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                      className.c_str(), goName, ClassIDToString(conflicting).c_str()));
                return false;
            }
    if (!CanAddAnotherComponent(gameObject, classID))
    {
        SetError(error,
                 FormatString("Can't add component '%s' to %s because such a component is already added to the game object!",
                              className.c_str(), goName));
        return false;
    }
    // Both bits have to be set, hence the comparison with the whole mask: an object that is
    // persistent but lacks the hide flag passes.
    if ((gameObject.GetFlags() & kGeneratedPrefabFlags) == kGeneratedPrefabFlags)
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab and can only "
                                     "be modified through an AssetPostprocessor.",
                                     className.c_str(), goName));
        return false;
    }
    if (IsAbstractClass(classID))
    {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is "
                                     "derived from '%s' instead.",
                                     className.c_str(), className.c_str()));
        return false;
    }

    // Has to happen before the requirements are visited. If A and B require each other, planning B
    // finds A here and stops; pushed later, the recursion would not end.
    pending.push_back(ComponentToAdd{classID, scriptClass});

    // The list may grow while it is walked: iterate over a copy.
    const std::vector<int> required = GetRequiredComponentsEntry(classID);
    for (int requiredClass : required)
    {
        // An attached or planned subclass meets a requirement for its base class, so an abstract
        // requirement is a problem only when nothing derived from it is present.
        if (HasComponentDerivedFrom(gameObject, requiredClass) || PendingDerivesFrom(pending, requiredClass))
            continue;
        if (!CheckRequiredClassNotAbstract(gameObject, requiredClass, error))
            return false;
        // Requirements in this table are class IDs, so there is no script class to pass on.
        if (!CollectComponentsToAdd(gameObject, requiredClass, nullptr, creation, pending, error))
            return false;
    }

    // The rest concerns scripts. An engine component is complete once its requirements are in the
    // creation list.
    if (classID != kClassMonoBehaviour)
    {
        creation.push_back(ComponentToAdd{classID, scriptClass});
        return true;
    }

    ScriptComponentServices& components = GetScriptComponentServices();
    Object* script =
        scriptClass != nullptr && components.findScriptForClass != nullptr ? components.findScriptForClass(scriptClass) : nullptr;
    // A script class for which no asset is found skips the type check and can still be added.
    if (script != nullptr)
    {
        // Type 0 is the accepted one, and a missing service counts as 0.
        const int scriptType = components.getScriptType != nullptr ? components.getScriptType(script) : 0;
        if (scriptType != 0)
        {
            const bool editorScript = components.isEditorScript != nullptr && components.isEditorScript(script);
            SetError(error, ScriptRefusal(scriptType, editorScript, script->GetName()));
            return false;
        }
    }
    if (scriptClass != nullptr)
    {
        // Runs before the requirements are collected, so a refused script does not plan companions
        // first.
        if (FindDisallowingConflict(gameObject, scriptClass, script, error))
            return false;
        if (!CollectScriptRequirements(gameObject, scriptClass, creation, pending, error))
            return false;
    }
    // Pushed last, so that everything the script requires exists by the time it is attached. The
    // class may be null, which plans a MonoBehaviour without a script class.
    creation.push_back(ComponentToAdd{kClassMonoBehaviour, scriptClass});
    return true;
}

// Builds one planned component, in an order that matters: attach to the game object, attach the
// script, reset and notify, settle the transform, then awake. It does not repeat the planning
// checks, so callers should come through CollectComponentsToAdd. On failure it returns null and
// does not undo components created earlier.
Component* ProduceComponent(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, Object* script,
                            std::string* error)
{
    // The test is for the exact type, so an attached RectTransform does not block a Transform
    // here.
    if (classID == kClassTransform && gameObject.QueryComponentExactType(kClassTransform) != nullptr)
    {
        SetError(error, FormatString("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                     ClassIDToString(classID).c_str()));
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    // Reset runs here before the component is attached and again below, where it already has its
    // game object and, for a MonoBehaviour, its script.
    component->Reset();
    gameObject.AttachComponent(*component);

    if (classID == kClassMonoBehaviour)
    {
        // The ID is taken first because attaching a script can run code that destroys the
        // component. Afterwards the pointer is compared with the lookup result and not
        // dereferenced until that confirms it is alive. If it is gone, null is returned without an
        // error text.
        const InstanceID id = component->GetInstanceID();
        ScriptComponentServices& components = GetScriptComponentServices();
        if (components.attachScript != nullptr)
            components.attachScript(component, script, scriptClass);
        if (FindObjectByInstanceID(id) != component)
            return nullptr;
    }

    component->Reset();
    component->ResetAndNotify();
    // Done before AwakeFromLoad, so the component wakes on a game object whose transform is
    // already settled. The first argument tells a plain Transform from a RectTransform.
    if (classID == kClassTransform || classID == kClassRectTransform)
        gameObject.EnsureSingleTransformFirst(classID == kClassTransform, true);
    component->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return component;
}

// Plans first and builds second, so a refused add leaves the game object untouched. The requested
// component is last in the creation list, which makes the last result the one to return. If a
// companion fails to build, the loop still goes on, so the result can be non-null while error
// holds text.
Component* AddComponent(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, std::string* error)
{
    ComponentToAddList pending;
    ComponentToAddList creation;
    if (!CollectComponentsToAdd(gameObject, classID, scriptClass, creation, pending, error) || creation.empty())
        return nullptr;

    ScriptComponentServices& components = GetScriptComponentServices();
    Component* last = nullptr;
    for (const ComponentToAdd& entry : creation)
    {
        // The plan stores only the class, so the script asset is looked up again for each entry.
        Object* script = entry.scriptClass != nullptr && components.findScriptForClass != nullptr
                             ? components.findScriptForClass(entry.scriptClass)
                             : nullptr;
        // ProduceComponent replaces the text it is given, so each step gets its own string and the
        // messages are appended. Sharing one string would lose the earlier failures.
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
    // sizeof counts the terminating zero, hence the minus one: the prefix has 12 characters, and
    // "NorvaEngine.Camera" becomes "Camera".
    const size_t prefixLength = sizeof(kPrefix) - 1;
    if (name == nullptr)
        name = "";
    if (std::strncmp(name, kPrefix, prefixLength) == 0)
        name += prefixLength;

    // Engine components are tried first, so they win over a script class of the same name. A name
    // that belongs to an engine class which is not a component still gets a chance as a script.
    const int classID = StringToClassIDCStr(name);
    if (classID >= 0 && IsDerivedFromClassID(classID, kClassComponent))
        return AddComponent(gameObject, classID, nullptr, error);

    ScriptClassServices& classes = GetScriptClassServices();
    if (classes.findScriptClassByName != nullptr)
        if (ScriptingClassPtr scriptClass = classes.findScriptClassByName(name))
            return AddComponent(gameObject, kClassMonoBehaviour, scriptClass, error);

    // Reached when neither lookup gave something to add; failures inside AddComponent have
    // returned already with their own message.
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
        // A null entry ends the list, as in a null-terminated array: A, null, B adds just A. A
        // name that fails is logged and the next one is still tried.
        if (name == nullptr)
            break;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
            ErrorString(error);
    }
}

// Returns null only when the game object itself cannot be produced; a component that fails is
// logged and the object is still returned. Components are added after the object has been awakened
// and possibly activated, so they join it in its final active state.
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
    // Exactly 1 activates; any other value, such as 2, leaves this step out.
    if (activate == 1)
        gameObject->Activate();
    AddComponentsByNames(*gameObject, componentNames);
    return gameObject;
}

GameObject* CreateGameObject(const char* name, const std::vector<const char*>& componentNames)
{
    return CreateGameObjectWithHideFlags(name, 1, 0, componentNames);
}

// Gives an already produced object the same reset, notify and awake order as ProduceComponent, but
// with the default awake mode and no attachment to a game object.
void ResetAndAwakeNewObject(Object& object)
{
    object.Reset();
    object.ResetAndNotify();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}
