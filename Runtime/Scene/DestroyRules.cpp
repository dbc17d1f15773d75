// The destroy rules and the hierarchy teardown.
#include "Runtime/Scene/DestroyRules.h"

#include <algorithm>
#include <unordered_set>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/ComponentRequirements.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Shared by the component path and the game object path, so both report a second destroy with the
// same words.
const char kMultipleDestroy[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

// Answers false for a component that is not a script, and also when the scripting side has not
// installed the query; the destroy then goes ahead as for a native component.
bool IsScriptComponentDestroying(Component& component)
{
    ScriptComponentServices& components = GetScriptComponentServices();
    return component.GetClassID() == kClassMonoBehaviour && components.isScriptComponentDestroying != nullptr &&
           components.isScriptComponentDestroying(&component);
}

// Null means "not a script", "no scripting service" or "class not known"; callers have to test for
// it before comparing or naming the class.
ScriptingClassPtr ScriptClassOf(Component& component)
{
    ScriptComponentServices& components = GetScriptComponentServices();
    if (component.GetClassID() != kClassMonoBehaviour || components.getComponentScriptClass == nullptr)
        return nullptr;
    return components.getComponentScriptClass(&component);
}

// The empty string stands in for a missing name, because callers build a std::string from the
// result and a null pointer there would be undefined behaviour.
const char* ScriptClassName(ScriptingClassPtr scriptClass)
{
    ScriptClassServices& classes = GetScriptClassServices();
    const char* name = scriptClass != nullptr && classes.getClassName != nullptr ? classes.getClassName(scriptClass) : nullptr;
    return name != nullptr ? name : "";
}

// A transform leaves its parent and lets its children go before it is deleted alone,
// so no link is left pointing at it.
void DetachTransformForDestroy(Transform& transform)
{
    transform.RemoveFromParent(kWorldPositionStays);
    // The children are walked by index, so the child list must keep its length while each parent
    // link is cleared; it is emptied in one step afterwards.
    for (int i = 0; i < transform.GetChildrenCount(); i++)
        if (Transform* child = transform.GetChild(i))
            child->SetParentRaw(nullptr);
    transform.ClearChildrenRaw();
}

// Destroys one component immediately. The refusals come first and change nothing; after them the
// component is deactivated, told of its end, unhooked from its game object and deleted, in that
// order. skipDependencyCheck leaves out CanRemoveComponent but none of the other refusals.
void DestroyComponentHighLevel(Component& component, bool skipDependencyCheck)
{
    if (IsScriptComponentDestroying(component))
    {
        ErrorString(kMultipleDestroy);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has no entry to remove and nobody depending on it, so it
    // skips the remaining checks, including the ban on immediate destruction.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DestroyObject(&component);
        return;
    }
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject(
            "Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or "
            "OnValidate. You must use Destroy instead.",
            component.GetInstanceID());
        return;
    }
    // A game object marked by DestroyGameObjectHierarchy has its components deleted along with it;
    // removing one here would disturb a teardown in progress.
    if (gameObject->IsDestroying())
    {
        ErrorString(kMultipleDestroy);
        return;
    }
    if (gameObject->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    if (!skipDependencyCheck)
    {
        std::string error;
        if (!CanRemoveComponent(component, &error))
        {
            ErrorStringObject(error, component.GetInstanceID());
            return;
        }
    }
    // Stands outside the dependency check, so a RectTransform is refused even when the caller
    // skips that check.
    if (component.GetClassID() == kClassRectTransform)
    {
        ErrorStringObject(
            FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call "
                         "'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                         gameObject->GetName()),
            component.GetInstanceID());
        return;
    }

    // Deactivate and WillDestroyComponent can run callbacks that delete this component. The ID is
    // taken beforehand, and afterwards the lookup is compared with the address alone, so a dead
    // component is not touched. If the lookup yields something else, the work is already done and
    // the function returns.
    const InstanceID id = component.GetInstanceID();
    if (gameObject->IsActive())
    {
        component.Deactivate(2);
        if (FindObjectByInstanceID(id) != &component)
            return;
    }
    component.WillDestroyComponent();
    if (FindObjectByInstanceID(id) != &component)
        return;

    // CanRemoveComponent refuses the plain Transform class, so a plain Transform gets this far
    // only with skipDependencyCheck set.
    if (IsDerivedFromClassID(component.GetClassID(), kClassTransform))
        DetachTransformForDestroy(static_cast<Transform&>(component));

    // The game object is read again because the callbacks above may have changed the link. Without
    // an entry the failure is logged, yet the component is still deleted.
    gameObject = component.GetGameObjectPtr();
    const int index = gameObject != nullptr ? gameObject->FindComponentIndex(&component) : -1;
    if (index < 0)
        ErrorString("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroyObject(&component);
}

// Null when the game object has no transform, is at the top of its hierarchy, or its parent
// transform has no game object.
GameObject* ParentGameObject(GameObject& gameObject)
{
    Transform* transform = static_cast<Transform*>(gameObject.QueryTransform());
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// Checks that an immediate destroy is allowed now, then hands over to DestroyGameObjectHierarchy.
// A refusal leaves the game object unmarked, so a later attempt can succeed.
void DestroyGameObjectHighLevel(GameObject& gameObject)
{
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or "
            "OnValidate. You must use Destroy instead.",
            gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        ErrorString(kMultipleDestroy);
        return;
    }
    // The direct parent is checked too: the teardown takes this game object out of the parent's
    // child list, which must not change while the parent is being activated or deactivated.
    GameObject* parent = ParentGameObject(gameObject);
    if (gameObject.IsActivating() || (parent != nullptr && parent->IsActivating()))
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// The child game objects of a game object, in child order (resolved now).
std::vector<InstanceID> ChildGameObjectIDs(GameObject& gameObject)
{
    // IDs are returned instead of pointers so that a caller can look each child up again and skip
    // one that has died in the meantime.
    std::vector<InstanceID> ids;
    Transform* transform = static_cast<Transform*>(gameObject.QueryTransform());
    if (transform == nullptr)
        return ids;
    for (int i = 0; i < transform->GetChildrenCount(); i++)
        if (Transform* child = transform->GetChild(i))
            if (GameObject* childObject = child->GetGameObjectPtr())
                ids.push_back(childObject->GetInstanceID());
    return ids;
}

// Marks the game object and its descendants as being destroyed, parents before children,
// without recursion. A game object marked already (reached again through a link that
// leads back into the hierarchy) is not entered again.
void MarkHierarchyForDestruction(GameObject& root, size_t& count)
{
    // An explicit stack keeps a deep hierarchy from exhausting the call stack. Children go on in
    // reverse so the first is popped first: for a root with children A and B, where A has child
    // A1, the marking order is root, A, A1, B.
    std::vector<InstanceID> pending(1, root.GetInstanceID());
    while (!pending.empty())
    {
        GameObject* gameObject = static_cast<GameObject*>(FindObjectByInstanceID(pending.back()));
        pending.pop_back();
        if (gameObject == nullptr || gameObject->IsDestroying())
            continue;
        if (gameObject->IsActivating())
        {
            ErrorStringObject(kGameObjectActivating, gameObject->GetInstanceID());
            continue;
        }
        gameObject->MarkDestroying();
        // One for the game object plus one for each component entry. The total serves
        // DestroyGameObjectHierarchy as a size to reserve, not as an exact count of what is
        // deleted.
        count += gameObject->GetComponentCount() + 1;
        const std::vector<InstanceID> children = ChildGameObjectIDs(*gameObject);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// A persistent object is released from the provider before it joins the list, while it still
// exists and its instance ID can be read.
void AddForDestruction(Object* object, std::vector<Object*>& list)
{
    if (object->IsPersistent())
        if (PersistentObjectProvider* provider = GetPersistentObjectProvider())
            provider->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    list.push_back(object);
}

// The hierarchy's objects in deletion order: each game object's descendants (children in
// order) before its components and itself; each object once.
void CollectHierarchyForDestruction(GameObject& root, std::vector<Object*>& list, std::unordered_set<Object*>& listed)
{
    // One game object on the current path, with its children as they were on entry and the index
    // of the next child to visit. This replaces a recursive call's frame.
    struct Level
    {
        InstanceID gameObject;
        std::vector<InstanceID> children;
        size_t next;
    };
    // Guards the walk by game object, so a link leading back into the hierarchy cannot loop; the
    // listed set separately guards each object against being deleted twice.
    std::unordered_set<InstanceID> entered;
    std::vector<Level> stack;
    entered.insert(root.GetInstanceID());
    stack.push_back(Level{root.GetInstanceID(), ChildGameObjectIDs(root), 0});
    while (!stack.empty())
    {
        // This reference becomes invalid once push_back grows the stack. The child ID is therefore
        // copied and next advanced before the push, and the loop fetches the top anew afterwards.
        Level& top = stack.back();
        if (top.next < top.children.size())
        {
            const InstanceID childID = top.children[top.next++];
            if (GameObject* child = static_cast<GameObject*>(FindObjectByInstanceID(childID)))
                if (entered.insert(childID).second)
                    stack.push_back(Level{childID, ChildGameObjectIDs(*child), 0});
            continue;
        }
        // Reached when all children are done, which gives the child-first order: root with
        // children A and B, and A1 under A, comes out as A1, A, B, root. The ID is read before
        // pop_back destroys the level.
        GameObject* gameObject = static_cast<GameObject*>(FindObjectByInstanceID(top.gameObject));
        stack.pop_back();
        if (gameObject == nullptr)
            continue;
        // This game object stays out of the deletion list, so it leaves its parent rather than
        // remain linked to a transform that may be about to go.
        if (gameObject->IsActivating())
        {
            if (Transform* transform = static_cast<Transform*>(gameObject->QueryTransform()))
                transform->RemoveFromParent(kWorldPositionStays);
            ErrorStringObject(kGameObjectActivating, gameObject->GetInstanceID());
            continue;
        }
        // The back link must agree: a component that names another game object as its owner is not
        // deleted through this one. Components go in before their game object.
        for (int i = 0; i < gameObject->GetComponentCount(); i++)
            if (Component* component = gameObject->GetComponentAtIndex(i))
                if (component->GetGameObjectPtr() == gameObject && listed.insert(component).second)
                    AddForDestruction(component, list);
        if (listed.insert(gameObject).second)
            AddForDestruction(gameObject, list);
    }
}

// Links from objects that stay to transforms about to be deleted are cut, so none is left
// pointing at freed memory.
void UnlinkSurvivingTransforms(const std::vector<Object*>& list, const std::unordered_set<Object*>& listed)
{
    // Works in both directions. A parent outside the list drops the transform from its children,
    // and a child outside the list loses its parent link, but only if it still names this
    // transform, so a child already moved elsewhere keeps its new parent.
    for (Object* object : list)
    {
        if (!IsDerivedFromClassID(object->GetClassID(), kClassTransform))
            continue;
        Transform& transform = *static_cast<Transform*>(object);
        Transform* parent = transform.GetParent();
        if (parent != nullptr && listed.count(parent) == 0)
            parent->EraseChild(&transform);
        for (int i = 0; i < transform.GetChildrenCount(); i++)
            if (Transform* child = transform.GetChild(i))
                if (listed.count(child) == 0 && child->GetParent() == &transform)
                    child->SetParentRaw(nullptr);
    }
}

// The count is read again on each round, since disabling a behaviour may run code that changes the
// component list. The class ID is tested before the cast to Behaviour.
void DisableBehaviours(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
        if (IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), kClassBehaviour))
            if (Component* component = gameObject.GetComponentAtIndex(i))
                static_cast<Behaviour*>(component)->SetEnabled(false);
}

// Runs from the delayed call pass, which drops the record if the object has died by then. The
// dependency check is made at that moment, against the components present then, not when the
// destroy was queued.
void DestroyDelayedCallback(Object* object, void*) { DestroyObjectHighLevel(object, false); }
}

// Chooses the destroy rule by class. Components and game objects have their own checks, an asset
// bundle is refused, and anything else is deleted directly. skipDependencyCheck matters for
// components alone.
void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    if (IsDerivedFromClassID(classID, kClassComponent))
        DestroyComponentHighLevel(*static_cast<Component*>(object), skipDependencyCheck);
    else if (IsDerivedFromClassID(classID, kClassGameObject))
        DestroyGameObjectHighLevel(*static_cast<GameObject*>(object));
    else if (IsDerivedFromClassID(classID, kClassAssetBundle))
        ErrorStringObject(
            "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
            object->GetInstanceID());
    else
        DestroyObject(object);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    // Without a manager nothing is queued and the object stays.
    DelayedCallManager* manager = static_cast<DelayedCallManager*>(GetManagerPtrFromContext(kDelayedCallManager));
    if (manager != nullptr)
        manager->CallDelayed(&DestroyDelayedCallback, object, delay, nullptr, 0.0f, nullptr,
                             kRunFixedFrameRate | kRunDynamicFrameRate);
}

// The script-facing destroy: it queues the object instead of deleting it, so the caller can go on
// using it until a later pass.
void DestroyFromScript(InstanceID id, float time)
{
    if (!IsWorldPlaying())
    {
        ErrorString(
            "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really "
            "want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = DereferencePPtr(id);
    if (object == nullptr)
        return;
    // An object to be destroyed at once still exists until the pass, so its behaviours are
    // switched off now to stop them in the meantime. With a positive time they stay enabled until
    // the destroy happens.
    if (time <= 0.0f)
    {
        const int classID = object->GetClassID();
        if (IsDerivedFromClassID(classID, kClassBehaviour))
        {
            static_cast<Behaviour*>(object)->SetEnabled(false);
        }
        else if (IsDerivedFromClassID(classID, kClassGameObject))
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            DisableBehaviours(gameObject);
            // Covers the direct children; deeper descendants are not disabled here. Each child is
            // looked up again because disabling a behaviour may have destroyed it.
            for (InstanceID childID : ChildGameObjectIDs(gameObject))
                if (GameObject* child = static_cast<GameObject*>(FindObjectByInstanceID(childID)))
                    DisableBehaviours(*child);
        }
    }
    DestroyObjectDelayed(object, time);
}

// Deletes an asset immediately, past the checks of DestroyObjectHighLevel, so the classes that
// need an orderly teardown are turned away first.
void UnloadAssetFromScript(Object* object)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    if (IsDerivedFromClassID(classID, kClassGameObject) || IsDerivedFromClassID(classID, kClassComponent) ||
        IsDerivedFromClassID(classID, kClassGameManager))
    {
        ErrorStringObject("UnloadAsset may only be used on individual assets, not on game objects, components or managers.",
                          object->GetInstanceID());
        return;
    }
    DeleteObjectUnderLock(object);
}

// Answers whether the component may leave its game object. A component without an entry there
// gives false with the error text left as it was; the other refusals fill in the text, and success
// clears it. A null error skips the text but not the decision.
bool CanRemoveComponent(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->FindComponentIndex(&component) < 0)
        return false;
    // Matches the exact class; a RectTransform passes here and is refused in
    // DestroyComponentHighLevel.
    if (component.GetClassID() == kClassTransform)
    {
        if (error != nullptr)
            *error = FormatString(
                "Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the "
                "game object instead. Destroying the transform component is not allowed.",
                gameObject->GetName());
        return false;
    }

    const int removedClass = component.GetClassID();
    ScriptingClassPtr removedScriptClass = ScriptClassOf(component);
    ScriptClassServices& classes = GetScriptClassServices();
    std::string dependents;
    // Counts components of the removed one's kind, itself included, so 2 means that another
    // remains after the removal.
    int sameKind = 0;
    auto appendDependent = [&dependents](const std::string& name) {
        if (!dependents.empty())
            dependents += ", ";
        dependents += name;
    };

    for (int i = 0; i < gameObject->GetComponentCount(); i++)
    {
        const int entryClass = gameObject->GetComponentClassIDAtIndex(i);
        // Native requirements are compared by exact class ID, so a component of a derived class is
        // not matched against a required base class.
        const std::vector<int>& required = GetRequiredComponentsEntry(entryClass);
        if (std::find(required.begin(), required.end(), removedClass) != required.end())
            appendDependent(ClassIDToString(entryClass));

        Component* entry = gameObject->GetComponentAtIndex(i);
        ScriptingClassPtr entryScriptClass = entry != nullptr ? ScriptClassOf(*entry) : nullptr;
        // Scripts share one class ID, so they are told apart by script class: two different
        // scripts do not count as the same kind.
        if (entryClass == kClassMonoBehaviour && entryScriptClass != nullptr)
        {
            if (classes.getRequiredComponentClasses != nullptr)
            {
                std::vector<ScriptingClassPtr> requiredClasses;
                classes.getRequiredComponentClasses(entryScriptClass, requiredClasses);
                for (ScriptingClassPtr requiredClass : requiredClasses)
                {
                    if (requiredClass == nullptr || !ComponentSatisfiesClass(component, requiredClass))
                        continue;
                    // The requirement counts as met if some third component satisfies it. The
                    // component being removed will be gone, and the dependent script cannot
                    // satisfy its own requirement.
                    bool otherSatisfies = false;
                    for (int j = 0; j < gameObject->GetComponentCount() && !otherSatisfies; j++)
                    {
                        Component* other = gameObject->GetComponentAtIndex(j);
                        if (other != nullptr && other != &component && other != entry &&
                            ComponentSatisfiesClass(*other, requiredClass))
                            otherSatisfies = true;
                    }
                    if (!otherSatisfies)
                        appendDependent(std::string(ScriptClassName(entryScriptClass)) + " (Script)");
                }
            }
            if (entryScriptClass == removedScriptClass)
                sameKind++;
        }
        else if (entryClass == removedClass)
        {
            sameKind++;
        }
    }

    // A spare of the same kind lifts the refusal. If Y requires X and the object holds one X,
    // dependents is "Y" and sameKind is 1, so removal fails with "Can't remove X because Y depends
    // on it"; with two X, sameKind is 2 and one may go.
    if (!dependents.empty() && sameKind < 2)
    {
        if (error != nullptr)
        {
            const std::string name = removedClass == kClassMonoBehaviour
                                         ? std::string(ScriptClassName(removedScriptClass)) + " (Script)"
                                         : ClassIDToString(removedClass);
            *error = FormatString("Can't remove %s because %s depends on it", name.c_str(), dependents.c_str());
        }
        return false;
    }
    if (error != nullptr)
        error->clear();
    return true;
}

// Tears down a game object with all its descendants. It makes no permission checks of its own;
// DestroyGameObjectHighLevel does those before calling it.
void DestroyGameObjectHierarchy(GameObject& root)
{
    // Deactivation comes before marking and collecting, so changes its callbacks make to the
    // hierarchy are seen by both walks.
    root.Deactivate(3);
    size_t count = 0;
    MarkHierarchyForDestruction(root, count);
    // The root leaves its parent before the list is built, so the surviving parent does not keep a
    // link to a deleted child.
    if (Transform* transform = static_cast<Transform*>(root.QueryTransform()))
        transform->RemoveFromParent(kWorldPositionStays);
    std::vector<Object*> list;
    std::unordered_set<Object*> listed;
    list.reserve(count);
    listed.reserve(count);
    CollectHierarchyForDestruction(root, list, listed);
    // Must run before the deletion, while every listed transform can still be read and its links
    // followed.
    UnlinkSurvivingTransforms(list, listed);
    DeleteObjectsUnderLock(list);
}
