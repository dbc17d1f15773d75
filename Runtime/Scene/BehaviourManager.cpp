// The behaviour update managers and the four process-wide instances.
#include "Runtime/Scene/BehaviourManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ChangeEpochs.h"
#include "Runtime/Scene/Behaviour.h"

NORVA_DEFINE_HOOK_SLOT(BehaviourPassRunnerSlot, BehaviourPassRunner, "BehaviourPassRunner", "scriptupdates")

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

// Behaviours lie scattered in memory, and a pass over thousands waits on each one's
// lines in turn: the walk asks for them a few behaviours ahead, from the list as it
// is now (calls may change it), each step reading only lines asked for a step
// earlier: the game object state and script instance two behaviours ahead, the lines
// of the behaviour after that, the node after that.
const int kPrefetchedBehaviourLines = 4;

// A hint the compiler keeps: it dropped the builtin's hints in this walk. A prefetch
// never faults, on null or stale addresses either.
inline void PrefetchLine(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 (%0)" : : "r"(address));
#else
    __builtin_prefetch(address);
#endif
}

void PrefetchAhead(const BehaviourListNode& head)
{
    const BehaviourListNode* next = head.next;
    if (next == &head || next->next == &head)
        return;
    const BehaviourListNode* second = next->next;
    const Behaviour* behaviour = second->behaviour;
    if (const Object* gameObject = behaviour->GetGameObjectRefConst().GetResolvedObject())
        PrefetchLine(static_cast<const GameObject*>(gameObject)->GetActiveStateAddress());
    PrefetchLine(behaviour->GetCachedScriptingObject());
    const BehaviourListNode* third = second->next;
    if (third == &head)
        return;
    const char* lines = reinterpret_cast<const char*>(third->behaviour);
    for (int line = 0; line < kPrefetchedBehaviourLines; ++line)
        PrefetchLine(lines + 64 * line);
    PrefetchLine(third->next);
}

void UnlinkAll(BehaviourListNode& head)
{
    while (!IsEmpty(head))
        Unlink(*head.next);
}
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    gUpdatePassEpoch.Bump();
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
    gUpdatePassEpoch.Bump();
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    if (!node.IsInList())
        return;
    Unlink(node);
    gUpdatePassEpoch.Bump();
}

void BehaviourPass::SkipCalled(Behaviour* const* order, int count, int called)
{
    if (m_Split || m_Finished)
        return;
    m_Split = true;
    // Behaviours only left the list since it stood as order (joining ones go to a
    // pending list), so its nodes are order's survivors, in order: matched by address,
    // the first whose turn has not come starts what still waits.
    int matched = 0;
    BehaviourListNode* node = m_Active.next;
    for (; node != &m_Active; node = node->next)
    {
        while (matched < count && order[matched] != node->behaviour)
            ++matched;
        if (matched >= called)
            break;
        ++matched;
    }
    if (node == &m_Active)
        return;
    BehaviourListNode* last = m_Active.prev;
    node->prev->next = &m_Active;
    m_Active.prev = node->prev;
    node->prev = &m_Waiting;
    m_Waiting.next = node;
    last->next = &m_Waiting;
    m_Waiting.prev = last;
}

Behaviour* BehaviourPass::Next()
{
    if (m_Finished)
        return nullptr;
    if (!m_Split)
    {
        m_Split = true;
        Splice(m_Waiting, m_Active);
    }
    if (IsEmpty(m_Waiting))
        return nullptr;
    BehaviourListNode& node = *m_Waiting.next;
    Unlink(node);
    Append(m_Active, node);
    PrefetchAhead(m_Waiting);
    return node.behaviour;
}

void BehaviourPass::Call(Behaviour& behaviour) const { (behaviour.*m_Call)(); }

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*call)(), BehaviourUpdatePhase phase)
{
    // Behaviours that joined since the last pass run from this one on.
    for (auto& entry : m_Lists)
        Splice(*entry.second.active, *entry.second.pending);

    void (*runner)(BehaviourPass&) = BehaviourPassRunnerSlot().Table().run;
    for (auto& entry : m_Lists)
    {
        BehaviourListNode& active = *entry.second.active;
        if (IsEmpty(active))
            continue;
        // Nodes wait in a list of their own until their turn (moved there when the pass
        // is first stepped): a behaviour removed before its turn leaves that list and is
        // not called; one added goes to a pending list.
        BehaviourListNode waiting;
        waiting.prev = &waiting;
        waiting.next = &waiting;
        BehaviourPass pass(waiting, active, call, phase);
        if (runner != nullptr)
            runner(pass);
        while (Behaviour* behaviour = pass.Next())
            pass.Call(*behaviour);
        UnlinkAll(waiting);
    }
}

void BehaviourManager::Update() { CommonUpdate(&Behaviour::Update, kBehaviourUpdatePhase); }
void FixedBehaviourManager::Update() { CommonUpdate(&Behaviour::FixedUpdate, kBehaviourFixedUpdatePhase); }
void LateBehaviourManager::Update() { CommonUpdate(&Behaviour::LateUpdate, kBehaviourLateUpdatePhase); }
void UpdateManager::Update() { CommonUpdate(&Behaviour::Update, kBehaviourUpdatePhase); }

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
