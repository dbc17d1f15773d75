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
thread_local uint64_t t_ReplayedActivationWalks = 0;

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
    const GameObject::Container& components = gameObject.GetComponentContainer();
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

uint64_t GetReplayedActivationWalks() { return t_ReplayedActivationWalks; }

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
    , m_Tag(0)
    , m_IsActive(0)
    , m_IsActiveCached(kActiveCacheUnknown)
    , m_IsDestroying(0)
    , m_IsActivating(0)
    , m_Layer(0)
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
    {
        RepairLayer();
        RepairComponentLinks();
    }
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

bool GameObject::ListsComponent(const Component& component)
{
    // Short lists (all that a sound file makes) are walked.
    const size_t kIndexedLength = 32;
    const InstanceID id = component.GetInstanceID();
    if (m_Component.size() < kIndexedLength)
    {
        for (const ComponentPair& pair : m_Component)
            if (pair.component.GetInstanceID() == id)
                return true;
        return false;
    }
    if (m_ListedIndex == nullptr || m_ListedIndexVersion != m_ComponentListVersion)
    {
        if (m_ListedIndex == nullptr)
            m_ListedIndex = std::make_unique<std::unordered_set<InstanceID>>();
        m_ListedIndex->clear();
        for (const ComponentPair& pair : m_Component)
            m_ListedIndex->insert(pair.component.GetInstanceID());
        m_ListedIndexVersion = m_ComponentListVersion;
    }
    return m_ListedIndex->count(id) != 0;
}

void GameObject::EraseComponentEntry(size_t index)
{
    m_Component.erase(m_Component.begin() + static_cast<std::ptrdiff_t>(index));
    ++m_ComponentListVersion;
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
    // An index that was up to date stays so.
    const bool indexed = m_ListedIndex != nullptr && m_ListedIndexVersion == m_ComponentListVersion;
    ++m_ComponentListVersion;
    if (indexed)
    {
        m_ListedIndex->insert(component.GetInstanceID());
        m_ListedIndexVersion = m_ComponentListVersion;
    }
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
    EraseComponentEntry(size_t(index));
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

namespace
{
[[gnu::cold, gnu::noinline]] void ReportActivationInProgress(InstanceID gameObject)
{
    ErrorStringObject("GameObject is already being activated or deactivated.", gameObject);
}
}

__attribute__((always_inline)) inline bool GameObject::BeginChildActivationStep(ActivationStep& step, const GameObject& parent)
{
    if (m_IsActivating) [[unlikely]]
    {
        ReportActivationInProgress(GetInstanceID());
        return false;
    }
    m_IsActivating = 1;
    const uint8_t oldCache = m_IsActiveCached;
    // What ComputeIsActive finds for a child of parent.
    if (m_IsActive == 0 || IsPersistent())
        m_IsActiveCached = 0;
    else if (parent.m_IsActiveCached != kActiveCacheUnknown)
        m_IsActiveCached = parent.m_IsActiveCached != 0 ? 1 : 0;
    else
    {
        m_IsActiveCached = kActiveCacheUnknown;
        ComputeIsActive();
    }
    step.gameObject = this;
    step.nextChild = 0;
    step.state = m_IsActiveCached != 0;
    step.changed = oldCache == kActiveCacheUnknown || (oldCache != 0) != step.state;
    return true;
}

// What decides a walk's visiting order: the hierarchy (child lists and parent links), the
// component lists and owner links, and the objects in memory.
struct ActivationEpochs
{
    uint64_t hierarchyEdits;
    uint32_t componentLists;
    uint64_t removals;

    static ActivationEpochs Now(const TransformServices& transforms)
    {
        return ActivationEpochs{transforms.hierarchyEditCount->load(std::memory_order_relaxed), gComponentListEpoch.Get(),
                                GetInstanceIDMapRemovals()};
    }
    bool operator==(const ActivationEpochs& other) const
    {
        return hierarchyEdits == other.hierarchyEdits && componentLists == other.componentLists && removals == other.removals;
    }
};

// The game objects of the last outermost walk of the thread, in the order it began them,
// kept while its epochs stand: every child was found through its transform, named its
// parent's transform as its parent and began its step, and every component of each was
// resolved and named its game object.
struct GameObject::ActivationRecord
{
    struct Entry
    {
        GameObject* gameObject;
        int slot; // in the parent's child list
        int end;  // one past the last entry of the subtree
        // The game object's component list, every entry resolved: components[first, first + count).
        uint32_t firstComponent;
        uint16_t componentCount;
        bool deactivationQuiet; // no component's deactivation does anything
    };
    GameObject* root = nullptr;
    ActivationEpochs epochs{};
    bool inUse = false;
    // What a step reads of a component, fixed for the object.
    struct RecordedComponent
    {
        Component* component;
        // The transform edit count at which it was last found a settled plain transform (its
        // awake quiet); it stays settled while the count stands. 0: not found so.
        uint64_t quietAtEdit;
        InstanceID instanceID;
        int16_t classID;
        bool quietDeactivate; // its deactivation does nothing
    };
    static_assert(sizeof(RecordedComponent) == 24, "eight to three cache lines");
    std::vector<Entry> entries;
    std::vector<RecordedComponent> components;
    // The transform edit count when the last activating replay ended: every transform found
    // settled then holds it, and is not judged again while it stands.
    uint64_t judgedAtEdit = 0;

    // Appends the game object's entry; false when a component is not resolved, names another
    // owner or has a class ID out of the entry's range, or the list is longer than an entry holds.
    bool Append(GameObject& gameObject, int slot, const TransformServices& transforms)
    {
        const uint32_t first = static_cast<uint32_t>(components.size());
        const Container& list = gameObject.GetComponentContainer();
        if (list.size() > UINT16_MAX)
            return false;
        bool deactivationQuiet = true;
        for (const ComponentPair& pair : list)
        {
            Object* object = pair.component.GetResolvedObject();
            if (object == nullptr)
                return false;
            Component* component = static_cast<Component*>(object);
            // Its owner link names this game object, and only changes with the epochs.
            if (component->GetGameObjectRefConst().GetResolvedObject() != &gameObject)
                return false;
            const int classID = component->QueryClassID();
            if (classID != static_cast<int16_t>(classID))
                return false;
            const bool quietAwake = transforms.isActivationAwakeQuiet != nullptr && transforms.isActivationAwakeQuiet(component);
            const bool quietDeactivate = transforms.isDeactivationQuiet != nullptr && transforms.isDeactivationQuiet(component);
            components.push_back(RecordedComponent{component,
                                                   quietAwake ? transforms.editCount->load(std::memory_order_relaxed) : 0,
                                                   component->GetInstanceID(), static_cast<int16_t>(classID), quietDeactivate});
            deactivationQuiet = deactivationQuiet && quietDeactivate;
        }
        entries.push_back(Entry{&gameObject, slot, 0, first, static_cast<uint16_t>(list.size()), deactivationQuiet});
        return true;
    }
    void Clear()
    {
        entries.clear();
        components.clear();
        judgedAtEdit = 0;
    }
};

void GameObject::QueueComponentAwake(Component& component, int classID, LoadAwakeQueue& queue,
                                     const TransformServices& transforms)
{
    if (component.GetGameObjectRefConst().GetResolvedObject() != this)
        component.SetGameObjectInternal(this);
    // A settled plain transform's awake would change nothing: queued as quiet, it is passed
    // over unless a transform is edited before its turn.
    if (classID == kClassTransform && transforms.isActivationAwakeQuiet != nullptr &&
        transforms.isActivationAwakeQuiet(&component))
        queue.AddQuiet(component, component.GetInstanceID(), kClassTransform, *transforms.editCount);
    else
        queue.Add(component);
}

namespace
{
// RelinkActiveNode's body, for the walks to inline.
inline void RelinkNode(GameObject& gameObject)
{
    GameObjectListNode& node = gameObject.GetActiveNode();
    node.Unlink();
    if (!gameObject.IsActive() || g_GameObjectLists == nullptr)
        return;
    node.InsertBefore(gameObject.GetTag() != 0 ? g_GameObjectLists->taggedHead : g_GameObjectLists->untaggedHead);
}
}

void GameObject::EndActivationStep(const ActivationStep& step, int operation, LoadAwakeQueue& queue)
{
    if (step.changed)
    {
        TransformServices& transforms = GetTransformServices();
        EndComponentsFrom(0, step.state, operation, queue, transforms);
        if (step.state)
            RelinkActiveNode();
        else
            m_ActiveGONode.Unlink();
    }
    m_IsActivating = 0;
}

void GameObject::EndComponentsFrom(size_t first, bool state, int operation, LoadAwakeQueue& queue,
                                   const TransformServices& transforms)
{
    // Callbacks may add or remove components: the count is read again at every step.
    for (size_t i = first; i < m_Component.size(); i++)
    {
        Component* component = ResolveEntry(m_Component[i]);
        if (component == nullptr)
            continue;
        if (state)
            QueueComponentAwake(*component, m_Component[i].classID, queue, transforms);
        else
            component->Deactivate(operation);
    }
}

__attribute__((always_inline)) inline bool GameObject::EndRecordedActivationStep(const ActivationStep& step, int operation,
                                                                                 LoadAwakeQueue& queue, ActivationRecord& record,
                                                                                 const TransformServices& transforms)
{
    // The recorded list is this one while the epochs stand: read from the record (no
    // component list is read). Queueing awakes runs no callback; a deactivation may.
    bool calledBack = false;
    if (step.changed)
    {
        const ActivationRecord::Entry& entry = record.entries[static_cast<size_t>(step.entry)];
        ActivationRecord::RecordedComponent* components = record.components.data() + entry.firstComponent;
        if (step.state)
        {
            // The owner links name this game object (checked when recorded). A transform found
            // settled at the current edit count is so still.
            const uint64_t edits = transforms.editCount->load(std::memory_order_relaxed);
            for (uint32_t i = 0; i < entry.componentCount; i++)
            {
                ActivationRecord::RecordedComponent& recorded = components[i];
                if (recorded.quietAtEdit != edits && recorded.classID == kClassTransform &&
                    transforms.isActivationAwakeQuiet != nullptr && transforms.isActivationAwakeQuiet(recorded.component))
                    recorded.quietAtEdit = edits;
                if (recorded.quietAtEdit == edits)
                    queue.AddQuiet(*recorded.component, recorded.instanceID, kClassTransform, *transforms.editCount);
                else
                    queue.Add(*recorded.component, recorded.instanceID, recorded.classID);
            }
            RelinkNode(*this);
        }
        else
        {
            if (!entry.deactivationQuiet)
                calledBack = DeactivateRecordedComponents(step.entry, operation, queue, record, transforms);
            m_ActiveGONode.Unlink();
        }
    }
    m_IsActivating = 0;
    return calledBack;
}

bool GameObject::DeactivateRecordedComponents(int entry, int operation, LoadAwakeQueue& queue, ActivationRecord& record,
                                              const TransformServices& transforms)
{
    // Until a callback moves the epochs; then from the list at the next index, as the
    // reading loop goes on.
    const ActivationRecord::Entry& recorded = record.entries[static_cast<size_t>(entry)];
    ActivationRecord::RecordedComponent* components = record.components.data() + recorded.firstComponent;
    const uint32_t count = recorded.componentCount;
    bool calledBack = false;
    for (uint32_t i = 0; i < count; i++)
    {
        if (components[i].quietDeactivate)
            continue;
        components[i].component->Deactivate(operation);
        calledBack = true;
        if (!(ActivationEpochs::Now(transforms) == record.epochs))
        {
            EndComponentsFrom(i + 1, false, operation, queue, transforms);
            break;
        }
    }
    return calledBack;
}

void GameObject::ActivateHierarchyStep(int operation, LoadAwakeQueue& queue)
{
    // Children first, without recursion. A game object being activated already (reached
    // again through a link back into the hierarchy) is refused with an error, as is one
    // whose activation runs further up.
    ActivationStep first;
    if (!BeginActivationStep(first))
        return;
    ReusedVector<ActivationStep> stack;
    stack->push_back(first);
    TransformServices& transforms = GetTransformServices();
    static thread_local ActivationRecord s_Record;
    ActivationRecord* record = transforms.editCount != nullptr && transforms.hierarchyEditCount != nullptr ? &s_Record : nullptr;
    // Walks started from callbacks of this one read the child lists.
    if (record == nullptr || record->inUse)
    {
        WalkActivation(*stack, operation, queue, nullptr);
        return;
    }
    record->inUse = true;
    const ActivationEpochs before = ActivationEpochs::Now(transforms);
    if (record->root == this && record->epochs == before)
    {
        stack->back().entry = 0;
        t_ReplayedActivationWalks++;
        ReplayActivation(*record, *stack, operation, queue);
        if (!stack->empty())
        {
            // Something changed on the way: the rest reads the child lists.
            record->root = nullptr;
            WalkActivation(*stack, operation, queue, nullptr);
        }
    }
    else
    {
        record->root = nullptr;
        record->Clear();
        if (!record->Append(*this, 0, transforms))
            record->Clear();
        stack->back().entry = 0;
        WalkActivation(*stack, operation, queue, record);
        // Kept when nothing changed during the walk and every step was recorded.
        if (!record->entries.empty() && ActivationEpochs::Now(transforms) == before)
        {
            record->root = this;
            record->epochs = before;
        }
    }
    record->inUse = false;
}

void GameObject::WalkActivation(std::vector<ActivationStep>& stack, int operation, LoadAwakeQueue& queue,
                                ActivationRecord* record)
{
    TransformServices& transforms = GetTransformServices();
    if (record != nullptr && record->entries.empty())
        record = nullptr;
    const auto dropRecord = [&record]() {
        record->Clear();
        record = nullptr;
    };
    while (!stack.empty())
    {
        ActivationStep& top = stack.back();
        // Callbacks may change the children: they are read again at every step.
        Component* topTransform = FirstTransform(*top.gameObject);
        ChildList children(transforms, topTransform);
        if (top.nextChild < children.count)
        {
            children.PrefetchAhead(top.nextChild);
            const int slot = top.nextChild++;
            Component* childTransform = children.Child(slot);
            GameObject* child = childTransform != nullptr ? OwnerOf(*childTransform) : nullptr;
            ActivationStep step;
            if (child != nullptr && child->BeginActivationStep(step))
            {
                if (record != nullptr)
                {
                    // A replay takes the child's state from this parent's.
                    if (FirstTransform(*child) == childTransform && transforms.getParent(childTransform) == topTransform &&
                        OwnerOf(*topTransform) == top.gameObject && record->Append(*child, slot, transforms))
                        step.entry = static_cast<int>(record->entries.size()) - 1;
                    else
                        dropRecord();
                }
                stack.push_back(step);
            }
            else if (record != nullptr)
                dropRecord();
            continue;
        }
        const ActivationStep done = top;
        stack.pop_back();
        if (record != nullptr)
            record->entries[static_cast<size_t>(done.entry)].end = static_cast<int>(record->entries.size());
        done.gameObject->EndActivationStep(done, operation, queue);
    }
}

namespace
{
// Entries ahead of a replayed step whose objects are asked into cache.
const int kReplayPrefetchDistance = 12;
}

void GameObject::ReplayActivation(ActivationRecord& record, std::vector<ActivationStep>& stack, int operation,
                                  LoadAwakeQueue& queue)
{
    // Only the steps' ends run callbacks: after one that did the epochs are checked, and once
    // they moved the stack is left as the reading walk would have it (each step's next child
    // past the last one begun).
    TransformServices& transforms = GetTransformServices();
    const ActivationEpochs epochs = record.epochs;
    const ActivationRecord::Entry* entries = record.entries.data();
    // The root's new state: no game object below it changes the other way.
    const bool activating = stack.front().state;
    // For the prefetch only: a callback may move it.
    const uint64_t edits = transforms.editCount->load(std::memory_order_relaxed);
    // Transforms are judged again (and read) only after an edit.
    const bool judging = activating && record.judgedAtEdit != edits;
    const int count = static_cast<int>(record.entries.size());
    // Whether the walk goes on after a step's end.
    const auto goesOn = [&](bool calledBack) { return !calledBack || ActivationEpochs::Now(transforms) == epochs; };
    const auto endTop = [&]() {
        const ActivationStep done = stack.back();
        stack.pop_back();
        return goesOn(done.gameObject->EndRecordedActivationStep(done, operation, queue, record, transforms));
    };
    // One past the last entry of the top step's subtree.
    int topEnd = entries[stack.back().entry].end;
    for (int i = 1; i < count;)
    {
        // Every address a step reads is in the record: the game objects and components ahead
        // are asked into cache (a transform is its game object's first component).
        if (i + kReplayPrefetchDistance < count)
        {
            const ActivationRecord::Entry& ahead = entries[i + kReplayPrefetchDistance];
            // The entries that step will read the addresses from: the record is too large to
            // stay in cache between walks.
            if (i + kReplayPrefetchDistance * 4 < count)
                __builtin_prefetch(&entries[i + kReplayPrefetchDistance * 4]);
            // The object's flags word, then its active flags and list links, which follow the
            // header: two lines at most, from the flags word to the end of the links.
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.gameObject) + 12);
            __builtin_prefetch(&ahead.gameObject->m_ActiveGONode.next);
            // Read only when a transform is judged again, or its deactivation runs.
            if (activating ? judging : !ahead.deactivationQuiet)
            {
                const ActivationRecord::RecordedComponent* components = record.components.data() + ahead.firstComponent;
                for (uint32_t c = 0; c < ahead.componentCount; c++)
                    if (activating ? components[c].classID == kClassTransform && components[c].quietAtEdit != edits
                                   : !components[c].quietDeactivate)
                        PrefetchLines(components[c].component, 2);
            }
        }
        while (topEnd <= i)
        {
            if (!endTop())
                return;
            topEnd = entries[stack.back().entry].end;
        }
        const ActivationRecord::Entry& entry = entries[i];
        ActivationStep& parent = stack.back();
        parent.nextChild = entry.slot + 1;
        ActivationStep step;
        const bool begun = entry.gameObject->BeginChildActivationStep(step, *parent.gameObject);
        step.entry = i;
        if (begun && entry.end != i + 1)
        {
            stack.push_back(step);
            topEnd = entry.end;
            ++i;
            continue;
        }
        // Refused (with an error), its subtree is not walked. A leaf ends at once: the reading
        // walk would find no child and end it next.
        i = entry.end;
        if (begun && !goesOn(entry.gameObject->EndRecordedActivationStep(step, operation, queue, record, transforms)))
            return;
    }
    while (!stack.empty())
        if (!endTop())
            return;
    if (activating)
        record.judgedAtEdit = transforms.editCount->load(std::memory_order_relaxed);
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

void GameObject::RelinkActiveNode() { RelinkNode(*this); }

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
    RepairLayer();
    RepairComponentLinks();
    EnsureSingleTransformFirst(false, false);
}

void GameObject::RepairLayer()
{
    // The layer becomes a shift of a 32-bit mask.
    if (m_Layer <= 31u)
        return;
    ErrorStringObject(FormatString("Game object is in layer %u, outside 0 to 31. Moving it to layer 0!", m_Layer),
                      GetInstanceID());
    m_Layer = 0;
}

void GameObject::RepairComponentLinks()
{
    const InstanceID selfID = GetInstanceID();
    gComponentListEpoch.Bump();
    ++m_ComponentListVersion;

    // Each pass keeps the entries it accepts in order, so that a list of any length is
    // repaired in one walk per pass.
    size_t kept = 0;
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        if (!IsObjectAvailable(m_Component[i].component.GetInstanceID()))
        {
            ErrorStringObject(FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                                           ClassIDToString(m_Component[i].classID).c_str()),
                              selfID);
            continue;
        }
        m_Component[kept++] = m_Component[i];
    }
    m_Component.resize(kept);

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

    std::unordered_set<InstanceID> seen;
    kept = 0;
    for (size_t i = 0; i < m_Component.size(); i++)
    {
        Component* component = ResolveEntry(m_Component[i]);
        if (component == nullptr)
        {
            ErrorStringObject("Failed to load component (" + ClassIDToString(m_Component[i].classID) + ")! Removing it!", selfID);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (seen.count(component->GetInstanceID()) != 0)
        {
            // Destroying the game object would delete the component once per entry.
            ErrorStringObject(std::string("Component (") + component->GetClassName() +
                                  ") is listed twice by its game object. Removing the second entry!",
                              selfID);
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            ErrorStringObject(
                std::string("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!", selfID);
        }
        else if (owner != this)
        {
            ErrorStringObject(std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!", selfID);
            component->SetHideFlags(13);
            continue;
        }
        seen.insert(component->GetInstanceID());
        m_Component[kept++] = m_Component[i];
    }
    m_Component.resize(kept);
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
            EraseComponentEntry(size_t(i));
            DestroyObject(duplicate);
            continue;
        }

        differentClassesMet = true;
        if (m_Component[keptIndex].classID == kClassRectTransform && !preferTransform)
        {
            CopyTransformLinks(*duplicate, *kept, true);
            EraseComponentEntry(size_t(i));
            DestroyObject(duplicate);
        }
        else
        {
            CopyTransformLinks(*kept, *duplicate, true);
            EraseComponentEntry(size_t(keptIndex));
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
        // Reading and remapping change the entries.
        ++m_ComponentListVersion;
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
