// GameObject (class 1): the scene node, a named, layered, tagged holder of an
// ordered component list, with activation through the hierarchy, the global
// lists of active game objects and the fan-out of engine messages.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/InternedString.h"
#include "Runtime/Objects/LazyObjectRef.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/EngineClass.h"

class Component;
class GameObject;
class LoadAwakeQueue;
struct TransformServices;

// Node of a circular doubly linked list; a free-standing node is its own neighbour.
struct GameObjectListNode
{
    GameObjectListNode* prev = this;
    GameObjectListNode* next = this;
    GameObject* owner = nullptr;

    bool IsInList() const { return next != this; }
    void Unlink()
    {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }
    // Appends this node before head (at the end of head's list).
    void InsertBefore(GameObjectListNode& head)
    {
        prev = head.prev;
        next = &head;
        head.prev->next = this;
        head.prev = this;
    }
};

// The tagged and untagged lists of game objects that are active in the hierarchy.
struct GameObjectLists
{
    GameObjectListNode taggedHead;
    GameObjectListNode untaggedHead;
};
// Null outside the GameObject class's initialisation and clean-up.
GameObjectLists* GetGameObjectLists();

// The game object's supported-messages mask bits.
enum SupportedMessages : uint32_t
{
    kHasCollisionStay = 1,
    kHasCollisionEnterExit = 2,
    kTransformChangedMessage = 8,
    kHasOnWillRenderObject = 16,
    kWantsDidVelocityChange = 32,
    kHasOnAnimatorMove = 64,
    kHasOnAnimatorIK = 128,
    kHasCollision2D = 256,
};

class GameObject : public EditorExtension
{
    DECLARE_ENGINE_CLASS(GameObject, EditorExtension)

public:
    struct ComponentPair
    {
        int classID;
        LazyObjectRef component;
    };
    typedef std::vector<ComponentPair, LabelAllocator<ComponentPair, kMemBaseObject>> Container;

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Both sides of every component link agree: each entry is a loadable component of its
    // class that names this game object (one naming none is taken), the others are dropped
    // with an error.
    void RepairComponentLinks();
    // A layer outside 0 to 31 (no layer mask has its bit) becomes 0, with an error.
    void RepairLayer();
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;

    DECLARE_OBJECT_SERIALIZE()

    // Component list and queries; each resolves what it returns.
    int GetComponentCount() const { return (int)m_Component.size(); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }
    Component* GetComponentAtIndex(int index);
    Component* QueryComponentExactType(int classID);
    Component* QueryComponentImplementation(int classID);
    Component* QueryTransform();
    int FindComponentIndex(Component* component);
    // Whether an entry names the component: one look-up however long the list (a
    // damaged file can give it 100,000 entries to repair).
    bool ListsComponent(const Component& component);
    int CountComponentsDerivedFrom(int classID);
    Component* FindConflictingComponent(int classID);
    void AttachComponent(Component& component);
    void AppendComponentEntry(Component& component);
    void RemoveComponentAtIndex(int index);
    const Container& GetComponentContainer() const { return m_Component; }
    // For a caller that changes the list: the look-up index is made again when next needed.
    Container& EditComponentContainer()
    {
        ++m_ComponentListVersion;
        return m_Component;
    }

    // Activation.
    bool IsActive()
    {
        if (m_IsActiveCached != kActiveCacheUnknown) [[likely]]
            return m_IsActiveCached != 0;
        return ComputeIsActive();
    }
    // Where IsActive reads, for a walk to ask for it ahead of time.
    const void* GetActiveStateAddress() const { return &m_IsActiveCached; }
    bool IsSelfActive() const { return m_IsActive != 0; }
    void Activate();
    void Deactivate(int operation);
    void SetActive(bool active);
    void SetActiveRecursively(bool active);
    void ActivateHierarchy(int operation);
    void ActivateHierarchyStep(int operation, LoadAwakeQueue& queue);
    // After a parent change: brings this game object's components up to date with its active
    // state in the hierarchy, when that state had been computed.
    void ReactivateIfKnown();
    bool IsActivating() const { return m_IsActivating != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }
    void MarkDestroying();

    // Identity.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag);
    // The static flags are not used in this player.
    bool IsStatic() const { return false; }
    void SetIsStatic(bool) {}
    bool IsStaticBatchable() const { return false; }

    // Messages.
    void SendMessageAny(const MessageDescriptor& message, MessageArgs& args);
    bool WillHandleMessage(const MessageDescriptor& message);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void RefreshSupportedMessages();

    // The single-transform rule: one Transform or RectTransform, at index 0.
    void EnsureSingleTransformFirst(bool preferTransform, bool force);

    GameObjectListNode& GetActiveNode() { return m_ActiveGONode; }
    void RelinkActiveNode();

private:
    // This object and every one below it.
    void SetSelfActiveRecursively(uint8_t active);
    // One game object of an activation walk, from its entry until its children are done.
    struct ActivationStep
    {
        GameObject* gameObject = nullptr;
        int nextChild = 0;
        int entry = -1;     // in the walk's record, when it keeps one
        bool state = false; // active in the hierarchy after the change
        bool changed = false;
    };
    // The visiting order of a walk, kept for the next walk from the same root.
    struct ActivationRecord;
    // False (with an error) for a game object in the middle of its own activation.
    bool BeginActivationStep(ActivationStep& step);
    // The same for a child of parent, whose step has begun: its state is read from the parent's.
    bool BeginChildActivationStep(ActivationStep& step, const GameObject& parent);
    void EndActivationStep(const ActivationStep& step, int operation, LoadAwakeQueue& queue);
    // The same for a step of a replayed walk, whose component list the record holds; true
    // when a callback ran.
    bool EndRecordedActivationStep(const ActivationStep& step, int operation, LoadAwakeQueue& queue, ActivationRecord& record,
                                   const TransformServices& transforms);
    // Deactivates the recorded components of the record's entry; true when a callback ran.
    bool DeactivateRecordedComponents(int entry, int operation, LoadAwakeQueue& queue, ActivationRecord& record,
                                      const TransformServices& transforms);
    // The components from index first on: queued for their awake, or deactivated.
    void EndComponentsFrom(size_t first, bool state, int operation, LoadAwakeQueue& queue, const TransformServices& transforms);
    void QueueComponentAwake(Component& component, int classID, LoadAwakeQueue& queue, const TransformServices& transforms);
    // The walk below the steps on the stack, reading the child lists at every step; records
    // the visiting order into record when given.
    static void WalkActivation(std::vector<ActivationStep>& stack, int operation, LoadAwakeQueue& queue,
                               ActivationRecord* record);
    // The walk in a recorded order while nothing that decides it changes; what remains then
    // is left on the stack.
    static void ReplayActivation(ActivationRecord& record, std::vector<ActivationStep>& stack, int operation,
                                 LoadAwakeQueue& queue);

    // What an activation step reads and writes, together after the object header's flags word:
    // the tag that picks the active list, the active flags, the list node's links (its owner
    // after them); the component list and the rest after.
    uint16_t m_Tag;
    uint8_t m_IsActive;
    static constexpr uint8_t kActiveCacheUnknown = 255;
    // The walk up the parents behind IsActive, when the state is not known.
    bool ComputeIsActive();
    uint8_t m_IsActiveCached; // 0, 1, or 255: to be computed
    uint8_t m_IsDestroying;
    uint8_t m_IsActivating;
    GameObjectListNode m_ActiveGONode;
    uint32_t m_Layer;
    uint32_t m_SupportedMessages;
    Container m_Component;
    InternedString m_Name;
    // The instance IDs of a long list's entries, for ListsComponent: kept up by appends,
    // made again after any other change (which moves the list's version past the index's).
    void EraseComponentEntry(size_t index);
    std::unique_ptr<std::unordered_set<InstanceID>> m_ListedIndex;
    uint32_t m_ComponentListVersion = 0;
    uint32_t m_ListedIndexVersion = 0;
};

// Activation walks that followed the visiting order recorded by an earlier walk from the
// same root (in whole, or up to a change made by a callback), on this thread.
uint64_t GetReplayedActivationWalks();

// Creates the game-object lists.
void InitializeClass_GameObject();
// Unlinks and frees the lists, then frees the message dispatch table.
void CleanupClass_GameObject();
