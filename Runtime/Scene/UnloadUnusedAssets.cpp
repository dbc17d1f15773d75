// The unused-asset collector.
#include "Runtime/Scene/UnloadUnusedAssets.h"

#include <chrono>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HashMap.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"

namespace
{
// Entry word: class ID in bits 0-28, then the marked and persistent bits.
const uint32_t kClassIDMaskBits = 0x1FFFFFFF;
// Set on roots and on entries reached from them; DeleteUnmarked deletes the entries that still
// lack it.
const uint32_t kMarkedBit = 0x20000000;
const uint32_t kPersistentBit = 0x40000000;
// Positive IDs below this are looked up through a direct index.
const InstanceID kDirectIndexLimit = 64000;
// Hide flag 4: kept alive whatever refers to it.
const int kDontUnloadHideFlag = 4;

// A snapshot of one registered object, taken before marking starts. The pointer does not own the
// object.
struct CollectorEntry
{
    Object* object;
    uint32_t word;
    InstanceID id; // kept beside the word: the mapping reads it without touching the object

    int ClassID() const { return static_cast<int>(word & kClassIDMaskBits); }
    bool IsMarked() const { return (word & kMarkedBit) != 0; }
    bool IsPersistent() const { return (word & kPersistentBit) != 0; }
};

struct CollectorState;

// Turns the remapping transfer into a plain visit of references: each ID the transfer asks about
// is marked and handed back unchanged, so the object keeps its references.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(CollectorState& state)
        : m_State(state)
    {
    }
    InstanceID GenerateInstanceID(InstanceID oldInstanceID, uint32_t metaFlags) override;

private:
    CollectorState& m_State;
};

struct CollectorState
{
    // Entry index by ID, for IDs of zero or below, and for positive ones as well when the direct
    // index is not used.
    DenseHashMap<InstanceID, int32_t> idMap;
    // Entry index by positive ID, with -1 where no candidate has that ID. Empty when unused.
    std::vector<int32_t> directIndex;
    std::vector<CollectorEntry> entries;
    // Indices of marked entries whose references have not been followed yet.
    std::vector<int32_t> markStack;
    // Set only while a script heap walk is open.
    void* walk = nullptr;
    bool walkScriptHeap = false;
    PPtrRemapTransfer transfer;
    GenericSlowGarbageCollector functor;

    // The functor refers to this state and the transfer points to the functor, so the state has to
    // stay where it was built and must not be copied.
    CollectorState()
        : idMap(32)
        , transfer(0x2002000, false)
        , functor(*this)
    {
        // The map needs its two reserved keys before the first insert; -1 and -2 can therefore not
        // be stored as IDs.
        idMap.SetEmptyKey(-1);
        idMap.SetDeletedKey(-2);
        transfer.SetGenerateIDFunctor(&functor);
    }
};

// Objects of these classes are marked when reached, but their references are not followed.
bool IsLeafClass(int classID)
{
    switch (classID)
    {
    case 27:
    case 28:
    case 43:
    case 78:
    case 84:
    case 89:
    case 94:
    case 115:
    case 117:
    case 142:
    case 147:
    case 149:
    case 150:
    case 158:
    case 171:
        return true;
    default:
        return false;
    }
}

void MarkIndex(CollectorState& state, int32_t index)
{
    CollectorEntry& entry = state.entries[index];
    // An entry gets onto the stack at most once, which is what makes marking end when objects
    // refer to each other in a circle.
    if (entry.IsMarked())
        return;
    entry.word |= kMarkedBit;
    if (!IsLeafClass(entry.ClassID()))
        state.markStack.push_back(index);
}

void MarkInstanceID(InstanceID id, CollectorState& state)
{
    if (id == 0)
        return;
    int32_t index = -1;
    // An empty direct index means that positive IDs, if there are candidates with such IDs, are in
    // the map.
    if (id > 0 && !state.directIndex.empty())
    {
        if (static_cast<size_t>(id) < state.directIndex.size())
            index = state.directIndex[id];
    }
    else
    {
        DenseHashMap<InstanceID, int32_t>::iterator found = state.idMap.Find(id);
        if (found != state.idMap.end())
            index = found->second;
    }
    // A missing ID is normal and ignored: it may belong to a root, which is already marked, or to
    // a scene object that was dropped from the entries.
    if (index >= 0)
        MarkIndex(state, index);
}

void MarkObject(Object* object, CollectorState& state)
{
    if (object != nullptr)
        MarkInstanceID(object->GetInstanceID(), state);
}

InstanceID GenericSlowGarbageCollector::GenerateInstanceID(InstanceID oldInstanceID, uint32_t)
{
    MarkInstanceID(oldInstanceID, m_State);
    return oldInstanceID;
}

void ReportScriptHeapObjects(ScriptingObjectPtr* objects, size_t count, void* userData)
{
    // The user data is the state that MarkObjects hands to beginHeapWalk.
    CollectorState& state = *static_cast<CollectorState*>(userData);
    ScriptHeapServices& heap = GetScriptHeapServices();
    if (heap.getInstanceID == nullptr)
        return;
    for (size_t i = 0; i < count; i++)
        MarkInstanceID(heap.getInstanceID(objects[i]), state);
}

// Takes the place of the reference transfer for script components during a heap walk. The game
// object and the script are marked by ID, the rest is found by walking from the component's script
// instance.
void ProcessScriptComponent(CollectorState& state, Component& component)
{
    ScriptHeapServices& heap = GetScriptHeapServices();
    MarkInstanceID(component.GetGameObjectInstanceID(), state);
    if (heap.getScriptReference != nullptr)
        MarkInstanceID(heap.getScriptReference(&component), state);
    // Without an open walk, marking stops at the two references above.
    if (state.walk == nullptr || heap.walkHeapFromObject == nullptr)
        return;
    if (ScriptingObjectPtr instance = static_cast<ScriptingObjectPtr>(component.GetCachedScriptingObject()))
        heap.walkHeapFromObject(state.walk, instance);
    if (heap.getCoroutineEnumerators != nullptr)
    {
        // A coroutine's enumerator is a walk start of its own, since what it holds need not be
        // reachable from the component's instance.
        std::vector<ScriptingObjectPtr> enumerators;
        heap.getCoroutineEnumerators(&component, enumerators);
        for (ScriptingObjectPtr enumerator : enumerators)
            if (enumerator != nullptr)
                heap.walkHeapFromObject(state.walk, enumerator);
    }
}

// Game objects, transforms and, during a heap walk, script components have their references read
// directly. Other classes run the transfer, whose functor marks each ID it is given.
void ProcessMarkedObject(CollectorState& state, int32_t index)
{
    CollectorEntry entry = state.entries[index];
    Object* object = entry.object;
    switch (entry.ClassID())
    {
    case kClassGameObject:
    {
        GameObject& gameObject = *static_cast<GameObject*>(object);
        for (int i = 0; i < gameObject.GetComponentCount(); i++)
            MarkObject(gameObject.GetComponentAtIndex(i), state);
        return;
    }
    case kClassTransform:
    {
        Transform& transform = *static_cast<Transform*>(object);
        MarkInstanceID(transform.GetGameObjectInstanceID(), state);
        for (int i = 0; i < transform.GetChildrenCount(); i++)
            MarkObject(transform.GetChild(i), state);
        // Following the parent as well as the children keeps a persistent hierarchy together:
        // reaching one of its transforms reaches all of them.
        MarkObject(transform.GetParent(), state);
        return;
    }
    case kClassMonoBehaviour:
        // Without the heap walk, script components go through the transfer like other objects.
        if (state.walkScriptHeap)
        {
            ProcessScriptComponent(state, *static_cast<Component*>(object));
            return;
        }
        break;
    default:
        break;
    }
    object->TransferRemapPPtrs(state.transfer);
}

// Step 2: every registered object becomes an entry; roots are marked, scene objects dropped.
void FindLiveObjects(CollectorState& state, size_t objectCount)
{
    state.entries.reserve(objectCount);
    state.markStack.reserve(objectCount);
    InstanceIDMap* map = GetInstanceIDMap();
    for (InstanceIDMap::iterator it = map->begin(); it != map->end(); ++it)
    {
        Object* object = it->second;
        uint32_t word = static_cast<uint32_t>(object->GetClassID()) & kClassIDMaskBits;
        if (object->IsPersistent())
            word |= kPersistentBit;
        state.entries.push_back(CollectorEntry{object, word, it->first});
    }

    // Drops entries by moving the last one into the gap, so j stays put and the moved entry is
    // examined next. With 5 entries, dropping index 1 moves entry 4 there and leaves 4. Indices
    // already on the mark stack are below j and stay valid.
    size_t j = 0;
    while (j < state.entries.size())
    {
        CollectorEntry& entry = state.entries[j];
        const int classID = entry.ClassID();
        const bool persistent = entry.IsPersistent();
        // Scene game objects and transforms get no entry, so they can neither be marked nor
        // deleted here. What they use is kept through their components, which are roots.
        if (!persistent && (classID == kClassGameObject || classID == kClassTransform))
        {
            entry = state.entries.back();
            state.entries.pop_back();
            continue;
        }
        bool root;
        if (classID == kClassAssetBundle)
            root = true;
        else if (!persistent && classID == kClassMonoBehaviour &&
                 static_cast<Component*>(entry.object)->GetGameObjectPtr() != nullptr)
            root = true;
        else if (!persistent && classID != kClassMonoBehaviour && IsDerivedFromClassID(classID, kClassComponent))
            root = true;
        else
            root = (entry.object->GetHideFlags() & kDontUnloadHideFlag) != 0;
        if (root)
        {
            entry.word |= kMarkedBit;
            if (!IsLeafClass(classID))
                state.markStack.push_back(static_cast<int32_t>(j));
        }
        j++;
    }
}

// Step 3: candidates (unmarked entries) become reachable by ID.
void CreateObjectMapping(CollectorState& state)
{
    // Runs once the entries have their final places, because the mapping stores their indices.
    // Marked entries are left out, as finding them again would change nothing.
    InstanceID largest = 0;
    size_t runTimeCandidates = 0;
    size_t fileCandidates = 0;
    for (const CollectorEntry& entry : state.entries)
        if (!entry.IsMarked())
            (entry.id <= 0 ? runTimeCandidates : fileCandidates)++;
    state.idMap.ResizeDelta(runTimeCandidates);
    for (size_t i = 0; i < state.entries.size(); i++)
    {
        const CollectorEntry& entry = state.entries[i];
        if (entry.IsMarked())
            continue;
        const InstanceID id = entry.id;
        if (id <= 0)
            state.idMap.Insert(id, static_cast<int32_t>(i));
        else if (id > largest)
            largest = id;
    }
    // Decided by the largest positive candidate ID: 1200 gives a direct index of 1201 slots, while
    // a single ID of 64000 or more sends all positive IDs to the map.
    const bool direct = largest < kDirectIndexLimit;
    if (direct && largest > 0)
        state.directIndex.assign(static_cast<size_t>(largest) + 1, -1);
    else if (!direct)
        state.idMap.ResizeDelta(fileCandidates);
    // A second pass, since the place for positive IDs is known only after the largest has been
    // seen.
    for (size_t i = 0; i < state.entries.size(); i++)
    {
        const CollectorEntry& entry = state.entries[i];
        const InstanceID id = entry.id;
        if (entry.IsMarked() || id <= 0)
            continue;
        if (direct)
            state.directIndex[id] = static_cast<int32_t>(i);
        else
            state.idMap.Insert(id, static_cast<int32_t>(i));
    }
}

void MarkObjects(CollectorState& state)
{
    // The managers are further roots. They are looked up by ID, so this has to come after
    // CreateObjectMapping.
    for (int slot = 0; slot < kManagerCount; slot++)
        MarkObject(GetManagerPtrFromContext(slot), state);

    ScriptClassServices& classes = GetScriptClassServices();

    ScriptHeapServices& heap = GetScriptHeapServices();
    // The walk is opened before the stack is emptied, because ProcessScriptComponent needs it.
    // Objects reported from script statics are marked through the same stack.
    if (state.walkScriptHeap && heap.beginHeapWalk != nullptr && classes.getCommonClass != nullptr)
    {
        state.walk =
            heap.beginHeapWalk(classes.getCommonClass(kClassObject), state.entries.size() * 2, &ReportScriptHeapObjects, &state);
        if (state.walk != nullptr && heap.walkHeapFromStatics != nullptr)
            heap.walkHeapFromStatics(state.walk);
    }
    // Marking an object can push more entries, so the loop ends when no reached object has unread
    // references. An explicit stack keeps long reference chains off the call stack.
    while (!state.markStack.empty())
    {
        const int32_t index = state.markStack.back();
        state.markStack.pop_back();
        ProcessMarkedObject(state, index);
    }
    if (state.walk != nullptr)
    {
        if (heap.endHeapWalk != nullptr)
            heap.endHeapWalk(state.walk);
        state.walk = nullptr;
    }
}

void DeleteUnmarked(CollectorState& state)
{
    // IDs are collected instead of pointers, so that objects can be looked up afresh after the
    // disable calls below.
    std::vector<InstanceID> all;
    std::vector<InstanceID> scripts;
    all.reserve(state.entries.size());
    scripts.reserve(state.entries.size());
    for (const CollectorEntry& entry : state.entries)
    {
        if (entry.IsMarked())
            continue;
        all.push_back(entry.id);
        if (entry.ClassID() == kClassMonoBehaviour)
            scripts.push_back(entry.id);
    }
    ScriptHeapServices& heap = GetScriptHeapServices();
    // All disable calls come before the first deletion, so a script being disabled does not find
    // the other unused objects already deleted by this pass.
    for (InstanceID id : scripts)
        if (Object* object = FindObjectByInstanceID(id))
            if (heap.callDisableForUnload != nullptr)
                heap.callDisableForUnload(static_cast<Component*>(object));

    std::vector<Object*> objects;
    objects.reserve(all.size());
    for (InstanceID id : all)
        objects.push_back(FindObjectByInstanceID(id));
    DeleteObjectsUnderLock(objects);
}

typedef std::chrono::steady_clock::time_point TimePoint;

// Nanoseconds to seconds, then to milliseconds in single precision.
double Milliseconds(TimePoint from, TimePoint to)
{
    const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    const float seconds = static_cast<float>(static_cast<double>(nanoseconds) * 1e-9);
    return static_cast<double>(seconds * 1000.0f);
}
}

// The phases depend on each other in this order: the entries are built, mapped by ID, marked from
// the roots, and the unmarked rest is deleted.
void UnloadUnusedAssetsImmediate(bool walkScriptHeap)
{
    typedef std::chrono::steady_clock Clock;
    const TimePoint t0 = Clock::now();
    const size_t countBefore = GetLoadedObjectCount();
    CollectorState state;
    state.walkScriptHeap = walkScriptHeap;
    const TimePoint t1 = Clock::now();

    FindLiveObjects(state, countBefore);
    const TimePoint t2 = Clock::now();
    const TimePoint t3 = Clock::now();
    CreateObjectMapping(state);
    const TimePoint t4 = Clock::now();
    const TimePoint t5 = Clock::now();
    MarkObjects(state);
    const TimePoint t6 = Clock::now();

    // The entries are a snapshot, so marking must not load anything: an object registered in the
    // meantime would have no entry and its references would go unseen.
    if (GetLoadedObjectCount() != countBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    const TimePoint t7 = Clock::now();
    DeleteUnmarked(state);
    const TimePoint t8 = Clock::now();

    // Taken before the streams are unloaded, so the number printed as unloaded covers the deletion
    // alone: 500 before and 420 after prints 80.
    const size_t countAfterDelete = GetLoadedObjectCount();
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadNonDirtyStreams();
    const TimePoint t9 = Clock::now();

    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 static_cast<int>(countBefore - countAfterDelete), static_cast<int>(GetLoadedObjectCount()));
    // The total also includes setting up the state and unloading the streams, so it can exceed the
    // sum of the four phases.
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                 Milliseconds(t0, t9), Milliseconds(t1, t2), Milliseconds(t3, t4), Milliseconds(t5, t6), Milliseconds(t7, t8));
}
