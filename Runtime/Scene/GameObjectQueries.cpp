// Game object queries and the broadcast of engine messages.
#include "Runtime/Scene/GameObjectQueries.h"

#include <set>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// The built-in "MainCamera" tag.
const unsigned kMainCameraTag = 5;
}

void SendMessageToAllGameObjects(const MessageDescriptor& message, MessageArgs& args)
{
    // IDs are gathered before the first delivery, so a game object that a handler creates or
    // activates during the broadcast is not added to this round.
    std::vector<Object*> gameObjects;
    FindAllDerivedObjects(kClassGameObject, &gameObjects, false);
    // IDs are kept instead of pointers, because a pointer would dangle once a handler deletes its
    // object. The set also gives the ascending order.
    std::set<InstanceID> active;
    for (Object* object : gameObjects)
        if (static_cast<GameObject*>(object)->IsActive())
            active.insert(object->GetInstanceID());
    for (InstanceID id : active)
    {
        // Each ID is looked up again just before its own delivery, since a handler run for a lower
        // ID may have removed or deactivated this one.
        GameObject* gameObject = static_cast<GameObject*>(CheckedObjectCast(FindObjectByInstanceID(id), kClassGameObject));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, args);
    }
}

// Matches are appended, so entries already in the vector stay.
void FindGameObjectsWithTag(unsigned tag, std::vector<GameObject*>& out)
{
    GameObjectLists* lists = GetGameObjectLists();
    if (lists == nullptr || tag == 0)
        return;
    // The list is circular with taggedHead as its sentinel: an empty list points back to the head
    // at once, and the head itself is not read as an entry.
    for (GameObjectListNode* node = lists->taggedHead.next; node != &lists->taggedHead; node = node->next)
        if (node->owner != nullptr && node->owner->GetTag() == tag)
            out.push_back(node->owner);
}

// The same walk as FindGameObjectsWithTag, ended at the first match.
GameObject* FindGameObjectWithTag(unsigned tag)
{
    GameObjectLists* lists = GetGameObjectLists();
    if (lists == nullptr || tag == 0)
        return nullptr;
    for (GameObjectListNode* node = lists->taggedHead.next; node != &lists->taggedHead; node = node->next)
        if (node->owner != nullptr && node->owner->GetTag() == tag)
            return node->owner;
    return nullptr;
}

Component* FindMainCamera()
{
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
    {
        // One camera is looked up per game object, by exact class. If that one is disabled, the
        // search moves on to the next tagged game object.
        Component* camera = gameObject->QueryComponentExactType(kClassCamera);
        if (camera != nullptr && static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

// For example, an object named "Arm" whose class name is "Transform" gives "Arm
// (NorvaEngine.Transform)", while a script component shows its script's full class name instead.
std::string GetObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string typeName;
    ScriptComponentServices& components = GetScriptComponentServices();
    // Without the service a script component falls to the other branch and is described by its
    // engine class name.
    if (object->GetClassID() == kClassMonoBehaviour && components.getScriptFullClassName != nullptr)
        typeName = components.getScriptFullClassName(static_cast<Component*>(object));
    else
        typeName = "NorvaEngine." + ClassIDToString(object->GetClassID());
    return FormatString("%s (%s)", object->GetName(), typeName.c_str());
}

// Engine classes are told apart by class ID alone. Script components share one ID, so they need
// the comparison of script classes below.
Component* FindComponentOfClass(GameObject& gameObject, int classID, Object* script)
{
    if (classID != kClassMonoBehaviour)
        return gameObject.QueryComponentImplementation(classID);

    ScriptClassServices& classes = GetScriptClassServices();

    ScriptComponentServices& components = GetScriptComponentServices();
    ScriptingClassPtr scriptClass =
        script != nullptr && components.getScriptAssetClass != nullptr ? components.getScriptAssetClass(script) : nullptr;
    // No script, or a missing service, means nothing is found. It does not fall back to some other
    // script component.
    if (scriptClass == nullptr || components.getComponentScriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        if (!IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), kClassMonoBehaviour))
            continue;
        Component* component = gameObject.GetComponentAtIndex(i);
        // A script component without a scripting object is passed over before its script class is
        // asked for.
        if (component == nullptr || component->GetCachedScriptingObject() == nullptr)
            continue;
        ScriptingClassPtr klass = components.getComponentScriptClass(component);
        // The equality test comes first, so an exact match is found even when the isSubclassOf
        // service is absent.
        if (klass == scriptClass ||
            (klass != nullptr && classes.isSubclassOf != nullptr && classes.isSubclassOf(klass, scriptClass)))
            return component;
    }
    return nullptr;
}

namespace
{
// The game object and every descendant's, parents first, children in order.
template<class Visit>
void VisitHierarchy(GameObject& gameObject, Visit visit)
{
    // Without a transform there is no hierarchy to walk, so the game object is visited alone.
    Transform* transform = static_cast<Transform*>(gameObject.QueryTransform());
    if (transform == nullptr)
    {
        visit(gameObject);
        return;
    }
    transform->WalkSubtree([&](Transform& level, int) {
        if (&level == transform)
            visit(gameObject);
        else if (GameObject* levelObject = level.GetGameObjectPtr())
            visit(*levelObject);
        // Zero lets the walk go on into the children, including those below a transform without a
        // game object.
        return 0;
    });
}
}

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID, std::vector<Component*>& out)
{
    VisitHierarchy(gameObject, [&](GameObject& level) {
        // This leaves the visit, not the walk: an inactive level adds nothing, but its descendants
        // are still tested one by one.
        if (!includeInactive && !level.IsActive())
            return;
        for (int i = 0; i < level.GetComponentCount(); i++)
            if (IsDerivedFromClassID(level.GetComponentClassIDAtIndex(i), classID))
                if (Component* component = level.GetComponentAtIndex(i))
                    out.push_back(component);
    });
}

// The search starts at the game object itself and goes up. Without a transform not even its own
// components are searched.
Component* FindExactComponentInParents(GameObject& gameObject, int classID)
{
    for (Transform* transform = static_cast<Transform*>(gameObject.QueryTransform()); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* level = transform->GetGameObjectPtr();
        // The loop step still runs here, so a transform without a game object does not end the
        // climb.
        if (level == nullptr)
            continue;
        if (Component* component = level->QueryComponentExactType(classID))
            return component;
    }
    return nullptr;
}

// Unlike GetComponentsInChildren, this takes inactive levels too and compares class IDs for
// equality, so a component of a derived class is left out.
void GetExactComponentsInChildren(GameObject& gameObject, int classID, std::vector<Component*>& out)
{
    VisitHierarchy(gameObject, [&](GameObject& level) {
        for (int i = 0; i < level.GetComponentCount(); i++)
            if (level.GetComponentClassIDAtIndex(i) == classID)
                if (Component* component = level.GetComponentAtIndex(i))
                    out.push_back(component);
    });
}

void OpenConsoleFile() { ErrorString("Opening Console File is not supported on this platform."); }
