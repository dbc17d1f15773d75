// The behaviour update managers: per-phase call lists ordered by queue index,
// safe against behaviours joining and leaving during a pass.
#pragma once

#include <map>
#include "Runtime/Core/Modules/HookSlot.h"

class Behaviour;

// A link in one manager's list, embedded in the behaviour that uses the manager.
// A node with a null previous link is in no list.
struct BehaviourListNode
{
    BehaviourListNode* prev = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* behaviour = nullptr;

    explicit BehaviourListNode(Behaviour* owner = nullptr)
        : behaviour(owner)
    {
    }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return prev != nullptr; }
};

// Which update a manager's pass runs.
enum BehaviourUpdatePhase : int
{
    kBehaviourUpdatePhase = 0,
    kBehaviourLateUpdatePhase = 1,
    kBehaviourFixedUpdatePhase = 2,
};

// One pass over the behaviours of one queue index, stepped one behaviour at a time
// by whoever makes the calls. A behaviour removed before its turn is not handed out;
// one added during the pass waits for the next pass.
class BehaviourPass
{
public:
    // The behaviour whose turn is next, already moved back to the active list (so it
    // may remove itself during its call); null when the pass is done.
    Behaviour* Next();
    // The pass's own call on the behaviour (its Update, LateUpdate or FixedUpdate).
    void Call(Behaviour& behaviour) const;
    BehaviourUpdatePhase GetPhase() const { return m_Phase; }
    // The same for every pass over the list of one queue index of one manager.
    const void* GetListKey() const { return &m_Active; }

    // Until Next is first asked, the list stands whole and in order. A runner that
    // made calls for the list's first behaviours itself, without Next, tells the pass:
    // order holds the behaviours of the list as the pass began (addresses only, never
    // read: some may be gone), of which the first `called` had their turn. The rest,
    // as far as they are still in the list, are handed out by Next.
    void SkipCalled(Behaviour* const* order, int count, int called);
    // The runner had every behaviour's turn without Next: Next hands out nothing.
    void Finish() { m_Finished = true; }

private:
    friend class BaseBehaviourManager;
    BehaviourPass(BehaviourListNode& waiting, BehaviourListNode& active, void (Behaviour::*call)(), BehaviourUpdatePhase phase)
        : m_Waiting(waiting)
        , m_Active(active)
        , m_Call(call)
        , m_Phase(phase)
    {
    }

    BehaviourListNode& m_Waiting;
    BehaviourListNode& m_Active;
    void (Behaviour::*m_Call)();
    BehaviourUpdatePhase m_Phase;
    // Whether the nodes yet to run were moved to the waiting list.
    bool m_Split = false;
    bool m_Finished = false;
};

// Makes a pass's calls in the manager's place (the script runtime's dispatcher,
// which calls scripts without entering the runtime once per call). The manager
// calls whatever the runner left in the pass.
struct BehaviourPassRunner
{
    void (*run)(BehaviourPass& pass) = nullptr;
};
HookSlot<BehaviourPassRunner>& BehaviourPassRunnerSlot(); // "scriptupdates"

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    // Unlinks the behaviours still in the lists, then frees the list heads.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // One pass over every behaviour, lower queue indices first.
    virtual void Update() = 0;

    // Appends the node to the pending list of the index (unlinking it first when linked);
    // it runs from the next pass on.
    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    // Unlinks the node from whichever list holds it; nothing when it is in none.
    static void RemoveBehaviour(BehaviourListNode& node);

    // Whether the index has (possibly empty) lists.
    bool HasQueueIndex(int queueIndex) const { return m_Lists.count(queueIndex) != 0; }

protected:
    // Runs the member function on every active behaviour.
    void CommonUpdate(void (Behaviour::*call)(), BehaviourUpdatePhase phase);

private:
    // Circular lists; a head points to itself when empty.
    struct Lists
    {
        BehaviourListNode* active;
        BehaviourListNode* pending;
    };
    std::map<int, Lists> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override; // Behaviour::Update
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override; // Behaviour::FixedUpdate
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override; // Behaviour::LateUpdate
};

// A second Update list that the frame runs late.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override; // Behaviour::Update
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

// Class 8's initialisation and clean-up: the four process-wide managers.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
