// GameObject: component list, activation, the active lists, messages, and the
// serialized form with its load-time repair.
#include "Runtime/Objects/GameObject.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include <type_traits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/ReusedVector.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/ChangeEpochs.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
GameObjectLists* g_GameObjectLists = nullptr;

bool IsTransformLike(int classID) { return classID == kClassTransform || classID == kClassRectTransform; }

// An entry read from a file may name any object under any class ID: only a component
// of the entry's class is taken, anything else resolves to null.
Component* ResolveEntry(GameObject::ComponentPair& pair)
{
    if (!pair.component.IsResolved() && !IsDerivedFromClassID(pair.classID, Component::GetClassIDStatic()))
        pair.component.SetObject(nullptr);
    return static_cast<Component*>(pair.component.ResolveAs(pair.classID));
}

// QueryTransform, answered without a call in the usual case: a resolved transform first in
// the list (the single-transform rule keeps it there).
Component* FirstTransform(GameObject& gameObject)
{
    GameObject::Container& components = gameObject.GetComponentContainer();
    if (!components.empty() && IsTransformLike(components[0].classID))
        if (Object* transform = components[0].component.GetResolvedObject())
            return static_cast<Component*>(transform);
    return gameObject.QueryTransform();
}

// The component's game object: the stored address when resolved (what GetGameObjectPtr
// answers then), else the full resolve.
GameObject* OwnerOf(Component& component)
{
    if (Object* owner = component.GetGameObjectRefConst().GetResolvedObject())
        return static_cast<GameObject*>(owner);
    return component.GetGameObjectPtr();
}

// The game object of the transform's parent, or null (also when no transform module is present).
GameObject* ParentGameObject(TransformServices& transforms, GameObject& gameObject)
{
    if (transforms.getParent == nullptr)
        return nullptr;
    Component* transform = FirstTransform(gameObject);
    if (transform == nullptr)
        return nullptr;
    Component* parent = transforms.getParent(transform);
    return parent != nullptr ? OwnerOf(*parent) : nullptr;
}

int ChildCount(TransformServices& transforms, Component* transform)
{
    if (transform == nullptr || transforms.getChildCount == nullptr)
        return 0;
    return transforms.getChildCount(transform);
}
int ChildCount(Component* transform) { return ChildCount(GetTransformServices(), transform); }

GameObject* ChildGameObject(TransformServices& transforms, Component* transform, int index)
{
    Component* child = transforms.getChild(transform, index);
    return child != nullptr ? child->GetGameObjectPtr() : nullptr;
}
GameObject* ChildGameObject(Component* transform, int index) { return ChildGameObject(GetTransformServices(), transform, index); }

void PrefetchLines(const void* address, int lines)
{
    for (int i = 0; i < lines; i++)
        __builtin_prefetch(static_cast<const char*>(address) + 64 * i);
}

// The children of a transform as a walk reads them: entries read directly where the transform
// module gives them, through the per-child calls otherwise.
struct ChildList
{
    TransformServices& transforms;
    Component* transform;
    const LazyObjectRef* entries = nullptr;
    int count = 0;

    ChildList(TransformServices& services, Component* parent)
        : transforms(services)
        , transform(parent)
    {
        if (parent == nullptr)
            return;
        if (transforms.getChildEntries != nullptr)
            entries = transforms.getChildEntries(parent, &count);
        else
            count = ChildCount(transforms, parent);
    }
    // A resolved entry is the child the call answers; anything else is resolved by the call.
    Component* Child(int index)
    {
        if (entries != nullptr)
            if (Object* child = entries[index].GetResolvedObject())
                return static_cast<Component*>(child);
        return transforms.getChild(transform, index);
    }
    // In memory and resolved, else null; loads nothing.
    const Component* Peek(int index) const
    {
        if (entries == nullptr || index >= count)
            return nullptr;
        return static_cast<const Component*>(entries[index].GetResolvedObject());
    }

    // An activation walk goes from a transform to its game object, to that one's component
    // list, to the components, each a likely cache miss. The children ahead of the walk are
    // asked into cache in stages, each stage one link further along for a child whose previous
    // link was asked for a few steps earlier. Only what is in memory and resolved is followed.
    void PrefetchAhead(int index) const
    {
        // Three lines each: the links and flags a walk reads lie up to two lines past the start.
        if (const Component* ahead = Peek(index + 24))
            PrefetchLines(ahead, 3);
        if (const Component* ahead = Peek(index + 16))
            if (const Object* gameObject = ahead->GetGameObjectRefConst().GetResolvedObject())
                PrefetchLines(gameObject, 3);
        if (const Component* ahead = Peek(index + 8))
            if (Object* gameObject = ahead->GetGameObjectRefConst().GetResolvedObject())
                __builtin_prefetch(static_cast<GameObject*>(gameObject)->GetComponentContainer().data());
        if (const Component* ahead = Peek(index + 4))
            if (Object* gameObject = ahead->GetGameObjectRefConst().GetResolvedObject())
                for (const GameObject::ComponentPair& pair : static_cast<GameObject*>(gameObject)->GetComponentContainer())
                    if (const Object* component = pair.component.GetResolvedObject())
                        __builtin_prefetch(component);
    }
};

// The queue of an activation, kept with its storage for the next one; an activation started
// from inside another (a Deactivate callback) takes another. Its items are components in
// memory, registered under their IDs: their addresses stand while nothing is destroyed.
class ActivationQueue
{
public:
    ActivationQueue()
    {
        if (!Spares::Take(m_Queue))
            m_Queue = std::make_unique<LoadAwakeQueue>(kMemBaseObject);
        m_Queue->TrustAddressesWhileNothingIsRemoved();
    }
    ~ActivationQueue()
    {
        m_Queue->ClearKeepingStorage();
        Spares::Give(m_Queue);
    }
    ActivationQueue(const ActivationQueue&) = delete;
    ActivationQueue& operator=(const ActivationQueue&) = delete;

    LoadAwakeQueue& operator*() { return *m_Queue; }

private:
    typedef ThreadSpares<std::unique_ptr<LoadAwakeQueue>> Spares;
    std::unique_ptr<LoadAwakeQueue> m_Queue;
};

int FindChildIndex(Component* parent, Component* child)
{
    const int count = ChildCount(parent);
    for (int i = 0; i < count; i++)
        if (GetTransformServices().getChild(parent, i) == child)
            return i;
    return -1;
}

// Moves the removed transform's parent slot, children and (across classes) its
// local pose into the transform that stays.
void CopyTransformLinks(Component& source, Component& target, bool classesDiffer)
{
    TransformServices& t = GetTransformServices();
    if (t.getParent == nullptr)
        return;

    t.setHandlesTransformChanged(&target, t.getHandlesTransformChanged(&source));

    if (Component* parent = t.getParent(&source))
    {
        t.setParentRaw(&source, nullptr);
        const int index = FindChildIndex(parent, &source);
        if (index >= 0)
        {
            if (t.getParent(&target) != nullptr)
                t.removeChildAt(parent, index);
            else
            {
                t.setChildAt(parent, index, &target);
                t.setParentRaw(&target, parent);
            }
        }
    }

    const int childCount = t.getChildCount(&source);
    for (int i = 0; i < childCount; i++)
    {
        Component* child = t.getChild(&source, i);
        if (child == nullptr || FindChildIndex(&target, child) >= 0)
            continue;
        t.setParentRaw(child, &target);
        t.appendChild(&target, child);
    }
    t.clearChildren(&source);

    if (classesDiffer)
    {
        const Vector3f position = t.getLocalPosition(&source);
        t.setLocalTRSRaw(&target, position, t.getLocalRotation(&source), t.getLocalScale(&source));
        if (target.GetClassID() == kClassRectTransform && t.setAnchoredPosition != nullptr)
            t.setAnchoredPosition(&target, position.x, position.y);
        t.markChanged(&target, 1 | 2 | 8);
        t.updateScaleType(&target);
    }
}
}

GameObjectLists* GetGameObjectLists() { return g_GameObjectLists; }

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(0)
    , m_IsActiveCached(kActiveCacheUnknown)
    , m_IsDestroying(0)
    , m_IsActivating(0)
    , m_SupportedMessages(0)
{
    m_ActiveGONode.owner = this;
}

GameObject::~GameObject() { m_ActiveGONode.Unlink(); }

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name) { m_Name.Assign(name != nullptr ? name : "", GetMemoryLabel()); }

void GameObject::SetHideFlags(int flags)
{
    Object::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); i++)
        if (Component* component = ResolveEntry(m_Component[i]))
            component->SetHideFlags(flags);
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The player runs no consistency pass on load, but the links to the components are
    // checked from both sides: the destroy walks follow them.
    if ((mode & kDidLoadFromDisk) != 0)
        RepairComponentLinks();
    RefreshSupportedMessages();
    RelinkActiveNode();
}

// ---- Component list ----

Component* GameObject::GetComponentAtIndex(int index) { return ResolveEntry(m_Component[index]); }

Component* GameObject::QueryComponentExactType(int classID)
{
    for (size_t i = 0; i < m_Component.size(); i++)
        if (m_Component[i].classID == classID)
            if (Component* component = ResolveEntry(m_Component[i]))
                return component;
    return nullptr;
}

Component* GameObject::QueryComponentImplementation(int classID)
{
    for (size_t i = 0; i < m_Component.size(); i++)
        if (IsDerivedFromClassID(m_Component[i].classID, classID))
            if (Component* component = ResolveEntry(m_Component[i]))
                return component;
    return nullptr;
}

Component* GameObject::QueryTransform()
{
    for (size_t i = 0; i < m_Component.size(); i++)
        if (IsTransformLike(m_Component[i].classID))
            if (Component* component = ResolveEntry(m_Component[i]))
                return component;
    return nullptr;
}

int GameObject::FindComponentIndex(Component* component)
{
    if (component == nullptr)
        return -1;
    const InstanceID id = component->GetInstanceID();
    for (size_t i = 0; i < m_Component.size(); i++)
        if (m_Component[i].component.GetInstanceID() == id)
            return (int)i;
    return -1;
}

int GameObject::CountComponentsDerivedFrom(int classID)
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); i++)
        if (IsDerivedFromClassID(m_Component[i].classID, classID) && ResolveEntry(m_Component[i]) != nullptr)
            count++;
    return count;
}

Component* GameObject::FindConflictingComponent(int classID)
{
    ComponentServices& services = GetComponentServices();
    if (services.getConflictingClasses == nullptr)
        return nullptr;
    const std::vector<int>* conflicts = services.getConflictingClasses(classID);
    if (conflicts == nullptr || conflicts->empty())
        return nullptr;
    for (size_t i = 0; i < m_Component.size(); i++)
        for (int conflicting : *conflicts)
            if (IsDerivedFromClassID(m_Component[i].classID, conflicting))
                if (Component* component = ResolveEntry(m_Component[i]))
                    return component;
    return nullptr;
}

void GameObject::AppendComponentEntry(Component& component)
{
    ComponentPair pair;
    pair.classID = component.GetClassID();
    pair.component.SetObject(&component);
    m_Component.push_back(pair);
    gComponentListEpoch.Bump();
    component.SetGameObjectInternal(this);
}

void GameObject::AttachComponent(Component& component)
{
    AppendComponentEntry(component);
    component.SetHideFlags(GetHideFlags());
    component.AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    MessageArgs args = MessageArgs::Pointer(2, &component);
    SendMessageAny(kOnDidAddComponent, args);
    RefreshSupportedMessages();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = ResolveEntry(m_Component[index]);
    m_Component.erase(m_Component.begin() + index);
    gComponentListEpoch.Bump();
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    RefreshSupportedMessages();
}

// ---- Activation ----

bool GameObject::ComputeIsActive()
{
    // Up the parents without recursion (a loaded chain may be deep), until a known state,
    // an inactive object or the root. Each one is marked active while its parents are
    // asked, so a chain that leads back into itself ends there.
    if (m_IsActiveCached != kActiveCacheUnknown)
        return m_IsActiveCached != 0;
    if (m_IsActive == 0 || IsPersistent())
    {
        m_IsActiveCached = 0;
        return false;
    }
    m_IsActiveCached = 1;
    TransformServices& transforms = GetTransformServices();
    GameObject* parent = ParentGameObject(transforms, *this);
    // The usual case, a parent whose state is known (or none): no list of pending levels.
    if (parent == nullptr)
        return true;
    if (parent->m_IsActiveCached != kActiveCacheUnknown)
    {
        m_IsActiveCached = parent->m_IsActiveCached != 0 ? 1 : 0;
        return m_IsActiveCached != 0;
    }
    std::vector<GameObject*> pending(1, this);
    bool active = true;
    for (GameObject* level = parent; level != nullptr; level = ParentGameObject(transforms, *level))
    {
        if (level->m_IsActiveCached != kActiveCacheUnknown)
        {
            active = level->m_IsActiveCached != 0;
            break;
        }
        // Objects that belong to a serialized asset are never active.
        if (level->m_IsActive == 0 || level->IsPersistent())
        {
            level->m_IsActiveCached = 0;
            active = false;
            break;
        }
        level->m_IsActiveCached = 1;
        pending.push_back(level);
    }
    for (GameObject* level : pending)
        level->m_IsActiveCached = active ? 1 : 0;
    return m_IsActiveCached != 0;
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    m_IsActive = 1;
    ActivateHierarchy(0);
}

void GameObject::Deactivate(int operation)
{
    if (IsActive())
    {
        m_IsActive = 0;
        ActivateHierarchy(operation);
    }
    else
    {
        m_IsActive = 0;
    }
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::SetSelfActiveRecursively(uint8_t active)
{
    // Every game object below, each once, without recursion.
    std::vector<GameObject*> pending(1, this);
    std::unordered_set<GameObject*> reached(pending.begin(), pending.end());
    while (!pending.empty())
    {
        GameObject* gameObject = pending.back();
        pending.pop_back();
        Component* transform = gameObject->QueryTransform();
        const int count = ChildCount(transform);
        for (int i = 0; i < count; i++)
            if (GameObject* child = ChildGameObject(transform, i))
                if (reached.insert(child).second)
                    pending.push_back(child);
        gameObject->m_IsActive = active;
    }
}

void GameObject::SetActiveRecursively(bool active)
{
    SetSelfActiveRecursively(active ? 1 : 0);
    ActivateHierarchy(0);
}

void GameObject::ActivateHierarchy(int operation)
{
    gUpdatePassEpoch.Bump();
    ActivationQueue queue;
    ActivateHierarchyStep(operation, *queue);
    (*queue).AwakeAllInScriptOrder(kActivateAwakeFromLoad);
}

bool GameObject::BeginActivationStep(ActivationStep& step)
{
    if (m_IsActivating)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return false;
    }
    m_IsActivating = 1;
    const uint8_t oldCache = m_IsActiveCached;
    m_IsActiveCached = kActiveCacheUnknown;
    step.gameObject = this;
    step.nextChild = 0;
    step.state = IsActive();
    step.changed = oldCache == kActiveCacheUnknown || (oldCache != 0) != step.state;
    return true;
}

void GameObject::EndActivationStep(const ActivationStep& step, int operation, LoadAwakeQueue& queue)
{
    if (step.changed)
    {
        for (size_t i = 0; i < m_Component.size(); i++)
        {
            Component* component = ResolveEntry(m_Component[i]);
            if (component == nullptr)
                continue;
            if (step.state)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(operation);
            }
        }
        if (step.state)
            RelinkActiveNode();
        else
            m_ActiveGONode.Unlink();
    }
    m_IsActivating = 0;
}

void GameObject::ActivateHierarchyStep(int operation, LoadAwakeQueue& queue)
{
    // Children first, without recursion. A game object being activated already (reached
    // again through a link back into the hierarchy) is refused with an error, as is one
    // whose activation runs further up.
    ActivationStep first;
    if (!BeginActivationStep(first))
        return;
    TransformServices& transforms = GetTransformServices();
    ReusedVector<ActivationStep> stack;
    stack->push_back(first);
    while (!stack->empty())
    {
        ActivationStep& top = stack->back();
        // Callbacks may change the children: they are read again at every step.
        ChildList children(transforms, FirstTransform(*top.gameObject));
        if (top.nextChild < children.count)
        {
            children.PrefetchAhead(top.nextChild);
            Component* childTransform = children.Child(top.nextChild++);
            GameObject* child = childTransform != nullptr ? OwnerOf(*childTransform) : nullptr;
            ActivationStep step;
            if (child != nullptr && child->BeginActivationStep(step))
                stack->push_back(step);
            continue;
        }
        const ActivationStep done = top;
        stack->pop_back();
        done.gameObject->EndActivationStep(done, operation, queue);
    }
}

void GameObject::ReactivateIfKnown()
{
    // This game object only: the parent-change walk reaches every descendant and refreshes
    // each in turn, parents first (a whole subtree per level would cost depth squared).
    if (m_IsActiveCached == kActiveCacheUnknown)
        return;
    gUpdatePassEpoch.Bump();
    ActivationStep step;
    if (!BeginActivationStep(step))
        return;
    ActivationQueue queue;
    EndActivationStep(step, 0, *queue);
    (*queue).AwakeAllInScriptOrder(kActivateAwakeFromLoad);
}

void GameObject::MarkDestroying()
{
    m_IsDestroying = 1;
    for (size_t i = 0; i < m_Component.size(); i++)
        if (Component* component = ResolveEntry(m_Component[i]))
            component->WillDestroyComponent();
}

void GameObject::RelinkActiveNode()
{
    m_ActiveGONode.Unlink();
    if (!IsActive() || g_GameObjectLists == nullptr)
        return;
    m_ActiveGONode.InsertBefore(m_Tag != 0 ? g_GameObjectLists->taggedHead : g_GameObjectLists->untaggedHead);
}

// ---- Layer and tag ----

void GameObject::SetLayer(int layer)
{
    if ((unsigned)layer > 31u)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = (uint32_t)layer;
    MessageArgs args;
    SendMessageAny(kOnLayersChanged, args);
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = (uint16_t)tag;
    RelinkActiveNode();
    MessageArgs args;
    SendMessageAny(kOnLayersChanged, args);
}

// ---- Messages ----

void GameObject::SendMessageAny(const MessageDescriptor& message, MessageArgs& args)
{
    MessageDispatchTable* table = GetMessageHandler();
    const int number = message.messageID;
    if (table == nullptr || !table->IsBuilt() || number < 0 || number >= table->GetMessageCount())
        return;
    const int classCount = table->GetClassCount();
    // Handlers may add or remove components: the count is re-read at every step.
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        const int classID = m_Component[i].classID;
        if (classID < 0 || classID >= classCount || !table->HasMessageCallback(number, classID))
            continue;
        if (Component* component = ResolveEntry(m_Component[i]))
            table->HandleMessage(component, classID, number, args);
    }
}

bool GameObject::WillHandleMessage(const MessageDescriptor& message)
{
    MessageDispatchTable* table = GetMessageHandler();
    const int number = message.messageID;
    if (table == nullptr || !table->IsBuilt() || number < 0 || number >= table->GetMessageCount())
        return false;
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        const int classID = m_Component[i].classID;
        if (classID < 0 || classID >= table->GetClassCount() || !table->HasMessageCallback(number, classID))
            continue;
        Component* component = ResolveEntry(m_Component[i]);
        if (component != nullptr && table->WillHandleMessage(component, classID, number))
            return true;
    }
    return false;
}

void GameObject::RefreshSupportedMessages()
{
    const uint32_t oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); i++)
        if (Component* component = ResolveEntry(m_Component[i]))
            mask |= component->CalculateSupportedMessages();
    m_SupportedMessages = mask;
    if (mask != oldMask)
    {
        for (size_t i = 0; i < m_Component.size(); i++)
            if (Component* component = ResolveEntry(m_Component[i]))
                component->SupportedMessagesDidChange(mask);
    }
}

// ---- Load-time repair ----

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    RepairComponentLinks();
    EnsureSingleTransformFirst(false, false);
}

void GameObject::RepairComponentLinks()
{
    const InstanceID selfID = GetInstanceID();
    gComponentListEpoch.Bump();

    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsObjectAvailable(m_Component[i].component.GetInstanceID()))
        {
            ErrorStringObject(FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                                           ClassIDToString(m_Component[i].classID).c_str()),
                              selfID);
            m_Component.erase(m_Component.begin() + i);
        }
        else
            i++;
    }

    for (size_t i = 0; i < m_Component.size(); i++)
    {
        // An entry whose class disagrees with its component resolves to null; a component
        // that names this game object stays listed under its real class, else deleting this
        // game object would leave it naming freed memory.
        const InstanceID listedID = m_Component[i].component.GetInstanceID();
        if (ResolveEntry(m_Component[i]) != nullptr || listedID == 0)
            continue;
        Component* listed = CheckedObjectCast<Component>(FindObjectByInstanceID(listedID));
        if (listed == nullptr || listed->GetGameObjectPtr() != this)
            continue;
        ErrorStringObject(FormatString("Component (%s) is listed under class ID %d by its game object. Fixing!",
                                       listed->GetClassName(), m_Component[i].classID),
                          selfID);
        m_Component[i].classID = listed->GetClassID();
        m_Component[i].component.SetObject(listed);
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = ResolveEntry(m_Component[i]);
        if (component == nullptr)
        {
            ErrorStringObject("Failed to load component (" + ClassIDToString(m_Component[i].classID) + ")! Removing it!", selfID);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (FindComponentIndex(component) < static_cast<int>(i))
        {
            // Destroying the game object would delete the component once per entry.
            ErrorStringObject(std::string("Component (") + component->GetClassName() +
                                  ") is listed twice by its game object. Removing the second entry!",
                              selfID);
            m_Component.erase(m_Component.begin() + i);
        }
        else if (owner == this)
        {
            i++;
        }
        else if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            ErrorStringObject(
                std::string("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!", selfID);
            i++;
        }
        else
        {
            ErrorStringObject(std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!", selfID);
            component->SetHideFlags(13);
            m_Component.erase(m_Component.begin() + i);
        }
    }
}

void GameObject::EnsureSingleTransformFirst(bool preferTransform, bool force)
{
    gComponentListEpoch.Bump();
    Component* kept = nullptr;
    int keptIndex = -1;
    bool differentClassesMet = false;

    for (int i = 0; i < (int)m_Component.size();)
    {
        if (!IsTransformLike(m_Component[i].classID))
        {
            i++;
            continue;
        }
        Component* duplicate = ResolveEntry(m_Component[i]);
        if (duplicate == nullptr)
        {
            i++;
            continue;
        }
        if (kept == nullptr)
        {
            kept = duplicate;
            keptIndex = i;
            i++;
            continue;
        }

        if (!force && IsPersistent())
            return;

        if (m_Component[i].classID == m_Component[keptIndex].classID || differentClassesMet)
        {
            CopyTransformLinks(*duplicate, *kept, false);
            m_Component.erase(m_Component.begin() + i);
            DestroyObject(duplicate);
            continue;
        }

        differentClassesMet = true;
        if (m_Component[keptIndex].classID == kClassRectTransform && !preferTransform)
        {
            CopyTransformLinks(*duplicate, *kept, true);
            m_Component.erase(m_Component.begin() + i);
            DestroyObject(duplicate);
        }
        else
        {
            CopyTransformLinks(*kept, *duplicate, true);
            m_Component.erase(m_Component.begin() + keptIndex);
            DestroyObject(kept);
            kept = duplicate;
            keptIndex = i - 1;
        }
    }

    if (kept == nullptr)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        ComponentServices& services = GetComponentServices();
        if (services.addComponent == nullptr)
            return;
        std::string error;
        services.addComponent(*this, kClassTransform, nullptr, &error);
        if (m_Component.empty() || !IsTransformLike(m_Component.back().classID))
            return;
        keptIndex = (int)m_Component.size() - 1;
    }

    if (keptIndex > 0)
        std::swap(m_Component[keptIndex], m_Component[0]);
}

// ---- Serialization ----

namespace
{
template<class TransferFunction>
void TransferComponentList(GameObject::Container& components, TransferFunction& transfer)
{
    const uint32_t kComponentListFlags = 0x10041;
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        int32_t count = 0;
        transfer.BeginField("m_Component", "vector", &components, kComponentListFlags);
        transfer.BeginArrayField("Array", "Array", &count, 0);
        transfer.BeginField("data", "pair", nullptr, 0);
        int32_t first = 0;
        transfer.Transfer(first, "first");
        PPtr<Component> second;
        transfer.Transfer(second, "second");
        transfer.EndField();
        transfer.EndArrayField();
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        int32_t count = (int32_t)components.size();
        transfer.TransferBasicData(count);
        for (GameObject::ComponentPair& pair : components)
        {
            int32_t classID = pair.classID;
            transfer.TransferBasicData(classID);
            int32_t id = pair.component.GetInstanceID();
            transfer.TransferPPtrInstanceID(id);
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        int32_t count = 0;
        transfer.TransferBasicData(count);
        // Class ID and the two reference words: 12 bytes per entry, checked before anything is allocated.
        if (!transfer.ReserveElements(count, 12))
        {
            components.clear();
            return;
        }
        components.resize((size_t)count);
        for (GameObject::ComponentPair& pair : components)
        {
            int32_t classID = 0;
            transfer.TransferBasicData(classID);
            int32_t id = 0;
            transfer.TransferPPtrInstanceID(id);
            pair.classID = classID;
            pair.component.SetInstanceID(id);
        }
    }
    else
    {
        transfer.PushMetaFlag(kComponentListFlags);
        for (GameObject::ComponentPair& pair : components)
            transfer.TransferOnDemandReference(pair.component.GetStorage(), "second");
        transfer.PopMetaFlag();
    }
}
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if ((transfer.GetFlags() & kCopyObjectStateInMemory) == 0)
    {
        TransferComponentList(m_Component, transfer);
        if constexpr (TransferFunction::IsReading())
            gComponentListEpoch.Bump();
    }

    TRANSFER(m_Layer);

    std::string name = m_Name.c_str();
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        m_Name.Assign(name.c_str(), GetMemoryLabel());

    TRANSFER(m_Tag);

    bool isActive = m_IsActive != 0;
    transfer.Transfer(isActive, "m_IsActive");
    if constexpr (TransferFunction::IsReading())
        m_IsActive = isActive ? 1 : 0;
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

// ---- Class registration ----

IMPLEMENT_ENGINE_CLASS(GameObject)

void InitializeClass_GameObject()
{
    if (g_GameObjectLists == nullptr)
        g_GameObjectLists = new GameObjectLists();
}

void CleanupClass_GameObject()
{
    if (g_GameObjectLists != nullptr)
    {
        for (GameObjectListNode* head : {&g_GameObjectLists->taggedHead, &g_GameObjectLists->untaggedHead})
            while (head->next != head)
                head->next->Unlink();
        delete g_GameObjectLists;
        g_GameObjectLists = nullptr;
    }
    CleanupMessageDispatchTable();
}
