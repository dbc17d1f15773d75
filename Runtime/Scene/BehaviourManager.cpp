// The behaviour update managers and the four process-wide instances.
#include "Runtime/Scene/BehaviourManager.h"

#include "Runtime/Scene/Behaviour.h"

namespace
{
BehaviourManager* g_BehaviourManager = nullptr;
FixedBehaviourManager* g_FixedBehaviourManager = nullptr;
LateBehaviourManager* g_LateBehaviourManager = nullptr;
UpdateManager* g_UpdateManager = nullptr;

BehaviourListNode* NewListHead()
{
    BehaviourListNode* head = new BehaviourListNode();
    head->prev = head;
    head->next = head;
    return head;
}

bool IsEmpty(const BehaviourListNode& head) { return head.next == &head; }

void Unlink(BehaviourListNode& node)
{
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = nullptr;
    node.next = nullptr;
}

void Append(BehaviourListNode& head, BehaviourListNode& node)
{
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Moves every node of source, in order, to the end of target.
void Splice(BehaviourListNode& target, BehaviourListNode& source)
{
    if (IsEmpty(source))
        return;
    BehaviourListNode* first = source.next;
    BehaviourListNode* last = source.prev;
    first->prev = target.prev;
    target.prev->next = first;
    last->next = &target;
    target.prev = last;
    source.next = &source;
    source.prev = &source;
}

void UnlinkAll(BehaviourListNode& head)
{
    while (!IsEmpty(head))
        Unlink(*head.next);
}
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // Behaviours that outlive the manager must not later unlink through freed heads.
    for (auto& entry : m_Lists)
    {
        UnlinkAll(*entry.second.active);
        UnlinkAll(*entry.second.pending);
        delete entry.second.active;
        delete entry.second.pending;
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    auto it = m_Lists.find(queueIndex);
    if (it == m_Lists.end())
        it = m_Lists.emplace(queueIndex, Lists{NewListHead(), NewListHead()}).first;
    if (node.IsInList())
        Unlink(node);
    Append(*it->second.pending, node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    if (node.IsInList())
        Unlink(node);
}

template<void (Behaviour::*Call)()>
void BaseBehaviourManager::CommonUpdate()
{
    // Behaviours that joined since the last pass run from this one on.
    for (auto& entry : m_Lists)
        Splice(*entry.second.active, *entry.second.pending);

    for (auto& entry : m_Lists)
    {
        BehaviourListNode& active = *entry.second.active;
        // Nodes wait in a list of their own until their turn: a behaviour removed before
        // its turn leaves that list and is not called; one added goes to a pending list.
        BehaviourListNode waiting;
        waiting.prev = &waiting;
        waiting.next = &waiting;
        Splice(waiting, active);
        while (!IsEmpty(waiting))
        {
            BehaviourListNode& node = *waiting.next;
            Unlink(node);
            Append(active, node);
            (node.behaviour->*Call)();
        }
        UnlinkAll(waiting);
    }
}

void BehaviourManager::Update() { CommonUpdate<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { CommonUpdate<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { CommonUpdate<&Behaviour::LateUpdate>(); }
void UpdateManager::Update() { CommonUpdate<&Behaviour::Update>(); }

BehaviourManager& GetBehaviourManager() { return *g_BehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *g_FixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *g_LateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *g_UpdateManager; }

void CreateBehaviourManagers()
{
    if (g_BehaviourManager == nullptr)
        g_BehaviourManager = new BehaviourManager();
    if (g_FixedBehaviourManager == nullptr)
        g_FixedBehaviourManager = new FixedBehaviourManager();
    if (g_LateBehaviourManager == nullptr)
        g_LateBehaviourManager = new LateBehaviourManager();
    if (g_UpdateManager == nullptr)
        g_UpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    delete g_BehaviourManager;
    g_BehaviourManager = nullptr;
    delete g_FixedBehaviourManager;
    g_FixedBehaviourManager = nullptr;
    delete g_LateBehaviourManager;
    g_LateBehaviourManager = nullptr;
    delete g_UpdateManager;
    g_UpdateManager = nullptr;
}
