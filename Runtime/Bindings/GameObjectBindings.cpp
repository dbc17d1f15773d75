// Internal calls of the managed Component, Behaviour and GameObject: the owning
// game object and transform, component searches, activity, layer and tag.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Utilities/RecentAnswers.h"
#include "Runtime/Core/Utilities/ReusedVector.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ChangeEpochs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Bindings/ScriptingObjectHelpers.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/TransformPathLookups.h"

// The tag ID of a name; an unknown name raises NorvaException once the name's
// text is gone from the frame.
int TagFromNameOrRaise(ICallString name)
{
    // A plain array and not a std::string, because raising leaves this frame without running
    // destructors; an array has nothing to release.
    char unknown[kScriptingExceptionMessageSize];
    int tag;
    {
        // The inner block exists to end this string's life before the raise below.
        const std::string text = name.ToUTF8();
        tag = StringToTag(text);
        // Copies the name out while the string still exists. A name longer than the buffer is cut
        // short, and the result is still terminated.
        if (tag == -1)
            snprintf(unknown, sizeof(unknown), "%s", text.c_str());
    }
    if (tag == -1)
        RaiseNorvaException("Tag: %s is not defined!", unknown);
    return tag;
}

// Dereferences without a test, counting on ScriptingObjectToObjectOrRaise to raise where there is
// no object to return.
GameObject& GameObjectOrRaise(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<GameObject>(self); }

GameObject& GetComponentGameObjectOrRaise(ScriptingObjectPtr self)
{
    // Two different failures are told apart: a wrapper with no native component raises inside this
    // call, while a component that belongs to no game object gets the message below.
    Component* component = ScriptingObjectToObjectOrRaise<Component>(self);
    GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseNorvaException("The component is not attached to any game object!");
    return *gameObject;
}

namespace
{
// Classes and vtables live as long as the process (the domain is never
// unloaded), so how two classes relate, or which class a vtable is of, never
// changes; a search asks the same few for every game object, and the runtime's
// own answer passes through its thread-state bookkeeping each time. So the
// last few answers are kept per thread.
using ClassPair = std::pair<ScriptingClassPtr, ScriptingClassPtr>;

// An object's class, read through its vtable.
ScriptingClassPtr ClassOf(ScriptingObjectPtr object)
{
    // Keyed by vtable, which can be read from the object without asking the runtime. Being per
    // thread, the cache needs no lock.
    thread_local RecentAnswers<MonoVTable*, ScriptingClassPtr, 8> t_Classes;
    if (const ScriptingClassPtr* known = t_Classes.Find(object->vtable))
        return *known;
    return t_Classes.Remember(object->vtable, GetScriptingObjectClass(object));
}

bool IsScriptSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    thread_local RecentAnswers<ClassPair, bool, 16> t_Subclasses;
    // The order within the pair matters: "is A a subclass of B" and "is B a subclass of A" are
    // separate entries.
    if (const bool* known = t_Subclasses.Find({klass, base}))
        return *known;
    return t_Subclasses.Remember({klass, base}, ScriptingClassIsSubclassOf(klass, base));
}

// Whether a list of elementClass takes the wrapper: for the plain objects that
// wrappers are, that follows from the wrapper's class alone.
bool ListAccepts(ScriptingObjectPtr wrapper, ScriptingClassPtr elementClass)
{
    ScriptingClassPtr klass = ClassOf(wrapper);
    // The common case, a list of exactly the component's class, is settled without touching the
    // cache.
    if (klass == elementClass)
        return true;
    // Kept apart from t_Subclasses because a different question is asked on a miss:
    // mono_object_isinst here, ScriptingClassIsSubclassOf there. Sharing one cache could return
    // the answer of the wrong test.
    thread_local RecentAnswers<ClassPair, bool, 16> t_Accepted;
    if (const bool* known = t_Accepted.Find({klass, elementClass}))
        return *known;
    return t_Accepted.Remember({klass, elementClass}, mono_object_isinst(wrapper, elementClass) != nullptr);
}

// What a component search looks for: an engine class, or a script class (then
// classID is -1 and only script components with a live instance match).
struct ComponentQuery
{
    // With the defaults left in place the query names nothing; a caller that leaves classID at -1
    // must supply a scriptClass before calling Matches.
    int classID = -1;
    ScriptingClassPtr scriptClass = nullptr;

    // Tests the component alone; whether its game object is active is left to the collecting
    // functions.
    bool Matches(Component& component) const
    {
        const int componentClassID = component.GetClassID();
        if (classID != -1)
        {
            // The exact match comes first, which also lets cameras and animations through before
            // the rule that excludes their derived classes.
            if (componentClassID == classID)
                return true;
            // Cameras and animations match only exactly.
            return classID != kClassCamera && classID != kClassAnimation && IsDerivedFromClassID(componentClassID, classID);
        }
        // A script query can match nothing but MonoBehaviour components, so others are dropped
        // before the costlier class test.
        if (componentClassID != kClassMonoBehaviour)
            return false;
        // Null for a script component with no managed instance; such a component is skipped, as it
        // has no class to compare.
        ScriptingObjectPtr instance = static_cast<ScriptingObjectPtr>(component.GetCachedScriptingObject());
        return instance != nullptr && IsScriptSubclassOf(ClassOf(instance), scriptClass);
    }
};

// Raises "Type cannot be null." for a null type; the frame owns nothing yet.
ComponentQuery QueryForType(ScriptingObjectPtr type)
{
    if (type == nullptr)
        RaiseArgumentException("Type cannot be null.");
    ComponentQuery query;
    // Filled in for engine classes too: Matches ignores it there, but GetComponentsOfType uses it
    // as the element type of the array it returns.
    query.scriptClass = GetScriptingClassFromSystemType(type);
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Without a scripting manager the type is handled as a script class.
    query.classID = manager != nullptr ? manager->ScriptingClassToClassID(query.scriptClass) : -1;
    return query;
}

// Returns the first match in component order, so with two matching components the earlier one
// wins. An inactive game object is searched like an active one.
Component* FindComponent(GameObject& gameObject, const ComponentQuery& query)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        // Slots in the component list can be empty, and the searches here step over them.
        if (component != nullptr && query.Matches(*component))
            return component;
    }
    return nullptr;
}

// Gives null for a game object without a transform, and callers test for that.
Transform* TransformOf(GameObject& gameObject) { return static_cast<Transform*>(gameObject.QueryTransform()); }

void CollectOwn(GameObject& gameObject, const ComponentQuery& query, bool includeInactive, std::vector<Component*>& out)
{
    // Activity belongs to the game object, so one test decides for all of its components. IsActive
    // is the same call that answers activeInHierarchy.
    if (!includeInactive && !gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && query.Matches(*component))
            out.push_back(component);
    }
}

// Depth first, pre-order, children in child order, without recursion.
void CollectDown(GameObject& gameObject, const ComponentQuery& query, bool includeInactive, std::vector<Component*>& out)
{
    Transform* transform = TransformOf(gameObject);
    if (transform == nullptr)
    {
        // With no transform there is no hierarchy to walk, so the search covers this object alone.
        CollectOwn(gameObject, query, includeInactive, out);
        return;
    }
    transform->WalkSubtree([&](Transform& level, int) {
        // The starting level uses the game object already in hand; lower levels look theirs up and
        // are passed over if they have none.
        if (&level == transform)
            CollectOwn(gameObject, query, includeInactive, out);
        else if (GameObject* levelObject = level.GetGameObjectPtr())
            CollectOwn(*levelObject, query, includeInactive, out);
        // The same value for each level, whether or not it yielded a match, so an inactive object
        // adds nothing but does not alter the walk.
        return 0;
    });
}

void CollectComponents(GameObject& gameObject, const ComponentQuery& query, bool recursive, bool includeInactive, bool upward,
                       std::vector<Component*>& out)
{
    // Without recursion the upward flag has no effect.
    if (!recursive)
    {
        CollectOwn(gameObject, query, includeInactive, out);
        return;
    }
    if (!upward)
    {
        CollectDown(gameObject, query, includeInactive, out);
        return;
    }
    // Starts with the object itself and climbs, so results come nearest first: from a hand under
    // an arm under a body, the hand's components precede the arm's, and the body's come last. The
    // climb ends at the first object without a transform or a parent.
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        CollectOwn(*current, query, includeInactive, out);
        Transform* transform = TransformOf(*current);
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
}

ScriptingArrayPtr ComponentsToArray(const std::vector<Component*>& found, ScriptingClassPtr elementClass)
{
    // Sized exactly to the matches; a search that finds nothing returns an array of length 0 and
    // not null.
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, sizeof(void*), static_cast<int>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElementObject(array, static_cast<int>(i), ObjectToScriptingObject(found[i]));
    return array;
}

ScriptingArrayPtr GetComponentsOfType(GameObject& gameObject, ScriptingObjectPtr type, bool useSearchType, bool recursive,
                                      bool includeInactive, bool upward)
{
    // Built before the reused vector is taken, because a null type raises here and the frame must
    // not be holding a vector then.
    const ComponentQuery query = QueryForType(type);
    // Decides the managed array type: T[] when useSearchType is set, Component[] otherwise. The
    // contents are the same either way.
    ScriptingClassPtr elementClass = useSearchType ? query.scriptClass : GetScriptingManager().GetCommonClasses().component;
    ReusedVector<Component*> found;
    CollectComponents(gameObject, query, recursive, includeInactive, upward, *found);
    return ComponentsToArray(*found, elementClass);
}

// Where a List<T> keeps its storage, size and version and what it accepts,
// looked up once per list class: the name lookups cost more than a whole
// search of a small game object.
struct ListLayout
{
    // The defaults describe a list that cannot be filled; the offsets mean something only once
    // usable is true.
    ScriptingClassPtr elementClass = nullptr;
    int items = -1, size = -1, version = -1, elementSize = 0;
    bool usable = false, valueType = false;
};

ListLayout FindListLayout(ScriptingClassPtr listClass)
{
    ListLayout layout;
    // These are the private field names of the core library's List, so filling depends on that
    // class keeping them.
    ScriptingFieldPtr itemsField = GetScriptingClassField(listClass, "_items");
    ScriptingFieldPtr sizeField = GetScriptingClassField(listClass, "_size");
    ScriptingFieldPtr versionField = GetScriptingClassField(listClass, "_version");
    // Having the right field names is not enough: a class from elsewhere might use them
    // differently, so the list must also be the core library's own. Otherwise the unusable default
    // goes back.
    if (!IsCoreLibraryGenericList(listClass) || itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        return layout;
    layout.usable = true;
    // The type of _items is an array of T, and its element class is T.
    layout.elementClass = mono_class_get_element_class(GetScriptingFieldTypeClass(itemsField));
    layout.valueType = IsScriptingClassValueType(layout.elementClass);
    layout.elementSize = GetScriptingClassArrayElementSize(layout.elementClass);
    // Counted from the start of the list object, which is how FillList applies them.
    layout.items = static_cast<int>(GetScriptingFieldOffset(itemsField));
    layout.size = static_cast<int>(GetScriptingFieldOffset(sizeField));
    layout.version = static_cast<int>(GetScriptingFieldOffset(versionField));
    return layout;
}

// A few list classes per thread cover every caller seen so far (lists of
// Component and of a handful of T).
ListLayout ListLayoutOf(ScriptingClassPtr listClass)
{
    thread_local RecentAnswers<ScriptingClassPtr, ListLayout, 8> t_Layouts;
    if (const ListLayout* known = t_Layouts.Find(listClass))
        return *known;
    // Unusable layouts are remembered as well, so a class that failed the test is not examined
    // again while its entry lasts.
    return t_Layouts.Remember(listClass, FindListLayout(listClass));
}

// Fills a List<T> in place: its storage array is kept when long enough. Only
// components the list's element type accepts go in, so a list of another (or a
// value) type passed through reflection gets no foreign entries.
void FillList(ScriptingObjectPtr list, const ListLayout& layout, const std::vector<Component*>& found)
{
    // A list of unknown layout is left exactly as it was, with its old contents.
    if (!layout.usable)
        return;
    // Wrappers are gathered before the list is touched, since the final count decides whether the
    // storage can stay.
    ReusedVector<ScriptingObjectPtr> accepted;
    // A list of a value type accepts nothing and therefore ends up empty.
    if (!layout.valueType)
        for (Component* component : found)
            if (ScriptingObjectPtr wrapper = ObjectToScriptingObject(component);
                wrapper != nullptr && ListAccepts(wrapper, layout.elementClass))
                accepted->push_back(wrapper);

    char* base = reinterpret_cast<char*>(list);
    // A reference to the field itself, so that assigning a new array below replaces the list's
    // storage.
    ScriptingArrayPtr& items = *reinterpret_cast<ScriptingArrayPtr*>(base + layout.items);
    const int count = static_cast<int>(accepted->size());
    // Storage of 4 is kept for 2 matches and replaced by an array of exactly 6 for 6 matches.
    if (items == nullptr || GetScriptingArrayLength(items) < count)
        items = CreateScriptingArray(layout.elementClass, sizeof(void*), count);
    // Measured after the possible replacement; a new array has length equal to count, which leaves
    // no tail to clear.
    const int length = GetScriptingArrayLength(items);
    for (int i = 0; i < count; ++i)
        SetScriptingArrayElementObject(items, i, (*accepted)[static_cast<size_t>(i)]);
    // Clears the slots past the new end, which would otherwise keep the earlier entries reachable
    // for the garbage collector. With length 4 and count 1, slots 1 to 3 are zeroed. The element
    // size comes from the layout because a value type's slots need not be pointer sized.
    if (count < length)
        std::memset(GetScriptingArrayElementAddressSized(items, count, layout.elementSize), 0,
                    static_cast<size_t>(layout.elementSize) * static_cast<size_t>(length - count));
    *reinterpret_cast<int*>(base + layout.size) = count;
    // The list's enumerators compare this number, so a foreach running over the list notices the
    // change, as it does after the list's own Add or Clear.
    ++*reinterpret_cast<int*>(base + layout.version);
}

// The list's own element type decides what goes in; listType names the same.
void FillComponentList(GameObject& gameObject, ScriptingObjectPtr searchType, ScriptingObjectPtr listType, bool recursive,
                       bool includeInactive, bool upward, ScriptingObjectPtr list)
{
    // Tested before ClassOf, which reads the list's vtable.
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    // This and the layout are settled before the reused vector is taken, for the same reason as in
    // GetComponentsOfType: the type check can raise.
    const ComponentQuery query = QueryForType(searchType);
    const ListLayout layout = ListLayoutOf(ClassOf(list));
    ReusedVector<Component*> found;
    CollectComponents(gameObject, query, recursive, includeInactive, upward, *found);
    // The search type chose the candidates; the list's element type now filters them again, so a
    // list of an unrelated class comes out empty.
    FillList(list, layout, *found);
}

// The last script component whose class's full name is the name, or null.
ScriptingClassPtr ScriptClassOnGameObject(GameObject& gameObject, const std::string& name)
{
    // Overwritten by each later match, which is how the last one wins.
    ScriptingClassPtr result = nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || component->GetClassID() != kClassMonoBehaviour)
            continue;
        ScriptingObjectPtr instance = static_cast<ScriptingObjectPtr>(component->GetCachedScriptingObject());
        if (instance == nullptr)
            continue;
        ScriptingClassPtr klass = GetScriptingObjectClass(instance);
        const char* nameSpace = GetScriptingClassNamespace(klass);
        // Builds the name as namespace, dot, class: "Game" and "Door" give "Game.Door", and a
        // class without a namespace gives just "Door". The comparison is exact, so "Door" does not
        // find "Game.Door".
        std::string fullName = nameSpace != nullptr && nameSpace[0] != '\0' ? std::string(nameSpace) + "." : std::string();
        fullName += GetScriptingClassName(klass);
        if (fullName == name)
            result = klass;
    }
    return result;
}

Component* GetComponentByName(GameObject& gameObject, const std::string& name)
{
    ComponentQuery query;
    const int classID = StringToClassID(name);
    // Engine classes that are not components are not accepted here and go on to the script lookup.
    if (classID != -1 && IsDerivedFromClassID(classID, kClassComponent))
    {
        query.classID = classID;
        // Derived classes count for every engine class here, cameras and animations included,
        // whereas ComponentQuery::Matches takes those two exactly.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr && IsDerivedFromClassID(component->GetClassID(), classID))
                return component;
        }
        // A name that belongs to an engine component class is settled here; scripts of the same
        // name are not tried.
        return nullptr;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    Object* script = manager != nullptr ? manager->FindRuntimeScript(name.c_str()) : nullptr;
    // A known script gives its class directly. Otherwise the name is compared with the classes of
    // the scripts on this object, which an empty name skips.
    if (script != nullptr && script->GetClassID() == kClassMonoScript)
        query.scriptClass = static_cast<MonoScript*>(script)->GetClass();
    else if (name.empty())
        return nullptr;
    else
        query.scriptClass = ScriptClassOnGameObject(gameObject, name);
    // The search by class returns the first component of that class or a subclass, so it need not
    // be the component that supplied the class. A script without a class gives null.
    return query.scriptClass != nullptr ? FindComponent(gameObject, query) : nullptr;
}

ScriptingStringPtr TagNameOrRaise(GameObject& gameObject)
{
    const std::string& name = TagToString(gameObject.GetTag());
    // A tag number with no name raises, so scripts do not receive an empty string as a tag.
    if (name.empty())
        RaiseNorvaException("GameObject has undefined tag!");
    return CreateScriptingString(name.c_str());
}

// ---- Component ----

ScriptingObjectPtr Component_InternalGetTransform(ScriptingObjectPtr self)
{
    // Raises for a component without a game object, while InternalGetGameObject below passes the
    // null pointer on for conversion.
    return ObjectToScriptingObject(GetComponentGameObjectOrRaise(self).QueryTransform());
}

ScriptingObjectPtr Component_InternalGetGameObject(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(ScriptingObjectToObjectOrRaise<Component>(self)->GetGameObjectPtr());
}

ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // Resolved first, so a component that is gone raises before the type is examined.
    GameObject& gameObject = GetComponentGameObjectOrRaise(self);
    return ObjectToScriptingObject(FindComponent(gameObject, QueryForType(type)));
}

ScriptingArrayPtr Component_GetComponents(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // The flags ask for a Component[], this object alone, inactive included; the next function
    // differs just in asking for an array of the search type.
    return GetComponentsOfType(GetComponentGameObjectOrRaise(self), type, false, false, true, false);
}

ScriptingArrayPtr Component_GetComponentsWithCorrectReturnType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentsOfType(GetComponentGameObjectOrRaise(self), type, true, false, true, false);
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType, ScriptingObjectPtr listType,
                                            int recursive, int includeInactive, ScriptingObjectPtr list)
{
    // The fixed false means that from a component the search goes downward or stays on the object;
    // the upward search is offered on GameObject.
    FillComponentList(GetComponentGameObjectOrRaise(self), searchType, listType, recursive != 0, includeInactive != 0, false,
                      list);
}

// The words Component.GetComponents reads to know its last answer still holds.
const uint32_t* Component_ComponentListEpochAddress() { return gComponentListEpoch.Address(); }
// Hands out the address of the counter itself, so the counter must stay in place for as long as
// managed code may read it.
const uint32_t* Component_UpdatePassEpochAddress() { return gUpdatePassEpoch.Address(); }

bool Component_Get_Custom_PropActive(ScriptingObjectPtr self)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<Component>(self)->GetGameObjectPtr();
    // A component without a game object reads as inactive here, whereas the setter below raises
    // for it.
    return gameObject != nullptr && gameObject->IsActive();
}

void Component_Set_Custom_PropActive(ScriptingObjectPtr self, int value)
{
    GetComponentGameObjectOrRaise(self).SetActive(value != 0);
}

ScriptingStringPtr Component_Get_Custom_PropTag(ScriptingObjectPtr self)
{
    return TagNameOrRaise(GetComponentGameObjectOrRaise(self));
}

void Component_Set_Custom_PropTag(ScriptingObjectPtr self, ICallString name)
{
    GameObject& gameObject = GetComponentGameObjectOrRaise(self);
    // An unknown name raises before SetTag is reached, so the object keeps its old tag.
    gameObject.SetTag(static_cast<uint32_t>(TagFromNameOrRaise(name)));
}

bool Component_CompareTag(ScriptingObjectPtr self, ICallString name)
{
    GameObject& gameObject = GetComponentGameObjectOrRaise(self);
    // Compares tag numbers and not text. An undefined name raises instead of comparing as false.
    return TagFromNameOrRaise(name) == gameObject.GetTag();
}

// ---- Behaviour ----

bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    return ScriptingObjectToObjectOrRaise<Behaviour>(self)->GetEnabled();
}

void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, int value)
{
    Behaviour* behaviour = ScriptingObjectToObjectOrRaise<Behaviour>(self);
    // The managed bool arrives as an int, so it is reduced to true or false before comparing; 2
    // counts as enabled. Setting the state it already has does not reach SetEnabled.
    if (behaviour->GetEnabled() != (value != 0))
        behaviour->SetEnabled(value != 0);
}

bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self)
{
    // Answers from whether the behaviour is registered with its manager, not by combining the
    // enabled and active flags here.
    return ScriptingObjectToObjectOrRaise<Behaviour>(self)->IsAddedToManager();
}

// ---- GameObject ----

void GameObject_Internal_CreateGameObject(ScriptingObjectPtr mono, ICallString name)
{
    GameObject* gameObject;
    // A null name and an empty one are kept apart: null reaches CreateDefaultGameObject as null,
    // an empty string as "".
    if (name.str == nullptr)
        gameObject = CreateDefaultGameObject(nullptr);
    else
        gameObject = CreateDefaultGameObject(name.ToUTF8().c_str());
    // The managed object exists already and is tied to the new native one here; if creation gave
    // nothing, it stays unconnected.
    if (gameObject != nullptr)
        ConnectScriptingWrapperToObject(mono, gameObject);
}

ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(GameObjectOrRaise(self).QueryTransform());
}

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    GameObject& gameObject = GameObjectOrRaise(self);
    return ObjectToScriptingObject(FindComponent(gameObject, QueryForType(type)));
}

ScriptingObjectPtr GameObject_GetComponentByName(ScriptingObjectPtr self, ICallString name)
{
    GameObject& gameObject = GameObjectOrRaise(self);
    // The converted name is a temporary that lasts until the search has returned.
    return ObjectToScriptingObject(GetComponentByName(gameObject, name.ToUTF8()));
}

ScriptingArrayPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, int useSearchType,
                                                   int recursive, int includeInactive, int reverse)
{
    // The managed reverse flag becomes upward, which matters only when recursive is set too.
    return GetComponentsOfType(GameObjectOrRaise(self), type, useSearchType != 0, recursive != 0, includeInactive != 0,
                               reverse != 0);
}

void GameObject_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType, ScriptingObjectPtr listType,
                                             int recursive, int includeInactive, int reverse, ScriptingObjectPtr list)
{
    FillComponentList(GameObjectOrRaise(self), searchType, listType, recursive != 0, includeInactive != 0, reverse != 0, list);
}

void GameObject_SetActive(ScriptingObjectPtr self, int value) { GameObjectOrRaise(self).SetActive(value != 0); }

// The object's own flag, which can be true while a parent keeps it inactive; activeInHierarchy
// below asks IsActive instead.
bool GameObject_Get_Custom_PropActiveSelf(ScriptingObjectPtr self) { return GameObjectOrRaise(self).IsSelfActive(); }

bool GameObject_Get_Custom_PropActiveInHierarchy(ScriptingObjectPtr self) { return GameObjectOrRaise(self).IsActive(); }

void GameObject_SetActiveRecursively(ScriptingObjectPtr self, int value)
{
    GameObjectOrRaise(self).SetActiveRecursively(value != 0);
}

bool GameObject_Get_Custom_PropIsStatic(ScriptingObjectPtr self) { return GameObjectOrRaise(self).IsStatic(); }

void GameObject_Set_Custom_PropIsStatic(ScriptingObjectPtr self, int value) { GameObjectOrRaise(self).SetIsStatic(value != 0); }

bool GameObject_Get_Custom_PropIsStaticBatchable(ScriptingObjectPtr self) { return GameObjectOrRaise(self).IsStaticBatchable(); }

int GameObject_Get_Custom_PropLayer(ScriptingObjectPtr self) { return static_cast<int>(GameObjectOrRaise(self).GetLayer()); }

void GameObject_Set_Custom_PropLayer(ScriptingObjectPtr self, int layer) { GameObjectOrRaise(self).SetLayer(layer); }

ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingObjectPtr self) { return TagNameOrRaise(GameObjectOrRaise(self)); }

void GameObject_Set_Custom_PropTag(ScriptingObjectPtr self, ICallString name)
{
    GameObject& gameObject = GameObjectOrRaise(self);
    // As for components, the name is checked before the tag changes.
    gameObject.SetTag(static_cast<uint32_t>(TagFromNameOrRaise(name)));
}

bool GameObject_CompareTag(ScriptingObjectPtr self, ICallString name)
{
    GameObject& gameObject = GameObjectOrRaise(self);
    return TagFromNameOrRaise(name) == gameObject.GetTag();
}

ScriptingObjectPtr GameObject_Find(ICallString path)
{
    Transform* found = FindActiveTransformWithPath(path.ToUTF8().c_str());
    // No match becomes a null game object, which is then converted like any other result.
    return ObjectToScriptingObject(found != nullptr ? found->GetGameObjectPtr() : nullptr);
}

// Some managed names share a function: get_active and get_activeInHierarchy use one, SetActive and
// set_active another. A change to either function shows under both names.
const InternalCallEntry kGameObjectInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Component::InternalGetTransform", Component_InternalGetTransform),
    NORVA_BINDING("NorvaEngine.Component::InternalGetGameObject", Component_InternalGetGameObject),
    NORVA_BINDING("NorvaEngine.Component::GetComponent", Component_GetComponent),
    NORVA_BINDING("NorvaEngine.Component::GetComponents", Component_GetComponents),
    NORVA_BINDING("NorvaEngine.Component::GetComponentsWithCorrectReturnType", Component_GetComponentsWithCorrectReturnType),
    NORVA_BINDING("NorvaEngine.Component::GetComponentsForListInternal", Component_GetComponentsForListInternal),
    NORVA_BINDING("NorvaEngine.Component::ComponentListEpochAddress", Component_ComponentListEpochAddress),
    NORVA_BINDING("NorvaEngine.Component::UpdatePassEpochAddress", Component_UpdatePassEpochAddress),
    NORVA_BINDING("NorvaEngine.Component::get_active", Component_Get_Custom_PropActive),
    NORVA_BINDING("NorvaEngine.Component::set_active", Component_Set_Custom_PropActive),
    NORVA_BINDING("NorvaEngine.Component::get_tag", Component_Get_Custom_PropTag),
    NORVA_BINDING("NorvaEngine.Component::set_tag", Component_Set_Custom_PropTag),
    NORVA_BINDING("NorvaEngine.Component::CompareTag", Component_CompareTag),
    NORVA_BINDING("NorvaEngine.Behaviour::get_enabled", Behaviour_Get_Custom_PropEnabled),
    NORVA_BINDING("NorvaEngine.Behaviour::set_enabled", Behaviour_Set_Custom_PropEnabled),
    NORVA_BINDING("NorvaEngine.Behaviour::get_isActiveAndEnabled", Behaviour_Get_Custom_PropIsActiveAndEnabled),
    NORVA_BINDING("NorvaEngine.GameObject::Internal_CreateGameObject", GameObject_Internal_CreateGameObject),
    NORVA_BINDING("NorvaEngine.GameObject::get_transform", GameObject_Get_Custom_PropTransform),
    NORVA_BINDING("NorvaEngine.GameObject::GetComponent", GameObject_GetComponent),
    NORVA_BINDING("NorvaEngine.GameObject::GetComponentByName", GameObject_GetComponentByName),
    NORVA_BINDING("NorvaEngine.GameObject::GetComponentsInternal", GameObject_GetComponentsInternal),
    NORVA_BINDING("NorvaEngine.GameObject::GetComponentsForListInternal", GameObject_GetComponentsForListInternal),
    NORVA_BINDING("NorvaEngine.GameObject::SetActive", GameObject_SetActive),
    NORVA_BINDING("NorvaEngine.GameObject::get_activeSelf", GameObject_Get_Custom_PropActiveSelf),
    NORVA_BINDING("NorvaEngine.GameObject::get_activeInHierarchy", GameObject_Get_Custom_PropActiveInHierarchy),
    NORVA_BINDING("NorvaEngine.GameObject::get_active", GameObject_Get_Custom_PropActiveInHierarchy),
    NORVA_BINDING("NorvaEngine.GameObject::set_active", GameObject_SetActive),
    NORVA_BINDING("NorvaEngine.GameObject::SetActiveRecursively", GameObject_SetActiveRecursively),
    NORVA_BINDING("NorvaEngine.GameObject::get_isStatic", GameObject_Get_Custom_PropIsStatic),
    NORVA_BINDING("NorvaEngine.GameObject::set_isStatic", GameObject_Set_Custom_PropIsStatic),
    NORVA_BINDING("NorvaEngine.GameObject::get_isStaticBatchable", GameObject_Get_Custom_PropIsStaticBatchable),
    NORVA_BINDING("NorvaEngine.GameObject::get_layer", GameObject_Get_Custom_PropLayer),
    NORVA_BINDING("NorvaEngine.GameObject::set_layer", GameObject_Set_Custom_PropLayer),
    NORVA_BINDING("NorvaEngine.GameObject::get_tag", GameObject_Get_Custom_PropTag),
    NORVA_BINDING("NorvaEngine.GameObject::set_tag", GameObject_Set_Custom_PropTag),
    NORVA_BINDING("NorvaEngine.GameObject::CompareTag", GameObject_CompareTag),
    NORVA_BINDING("NorvaEngine.GameObject::Find", GameObject_Find),
};

// No initialize hook is given; the per-thread caches above fill themselves on first use.
const ModuleDescription kGameObjectBindingsModule = {
    .name = "gameobjectbindings",
    .internalCalls = kGameObjectInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGameObject, kGameObjectBindingsModule)
