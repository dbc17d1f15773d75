// Engine objects: flags word, production, the instance-ID map, references,
// destruction with events, and the persistent-manager and wrapper hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "tests/Runtime/Objects/TestClasses.h"

namespace
{
// Drives the object system from outside, through free functions such as ProduceObject,
// DestroyObject and FindObjectByInstanceID. The fixture registers the test classes, installs a
// fake provider and clears the destruction log before a test, and takes the provider away
// afterwards. Listeners, the fake provider and the fake wrapper bridge write what they are told
// into records, which the tests compare once the call returns. The provider and the log outlive a
// single test, so a test relies on the fixture's reset and on earlier tests having destroyed their
// objects.
typedef TestObject<kTestEditorExtension> Extension;

// Stands in for the persistent manager: counts calls and serves one stored object.
class FakePersistentManager : public PersistentObjectProvider
{
public:
    // The ID is recorded before the decision, so a refused load counts too. The stored object is
    // made under the requested ID in default mode, which enters it in the map, and is marked
    // persistent so that its destruction is reported back through MakeObjectUnpersistent.
    Object* LoadObject(InstanceID id) override
    {
        loadCalls.push_back(id);
        if (id != storedID)
            return nullptr;
        Object* object = ProduceObject(kTestEditorExtension, id, kMemBaseObject, kCreateObjectDefault);
        object->SetIsPersistent(true);
        return object;
    }
    // Gives null even for storedID, so the two call lists alone tell which load path a lookup
    // took.
    Object* LoadObjectThreadSafe(InstanceID id) override
    {
        threadSafeCalls.push_back(id);
        return nullptr;
    }
    bool IsObjectLoadable(InstanceID id) override { return id == storedID; }
    void MakeObjectUnpersistent(InstanceID id, int mode) override { unpersistCalls.push_back({id, mode}); }
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(InstanceID id) override
    {
        LocalSerializedObjectIdentifier local;
        local.localSerializedFileIndex = 1;
        local.localIdentifierInFile = id * 10;
        return local;
    }
    // Not the inverse of the conversion above: ID 12 becomes file 1, path 120, which would come
    // back as 1120. The tests check each direction by itself.
    InstanceID FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override { return fileID * 1000 + pathID; }

    // Positive, since a missing zero or negative ID is expected to give null without a load.
    InstanceID storedID = 4242;
    std::vector<InstanceID> loadCalls;
    std::vector<InstanceID> threadSafeCalls;
    // Pairs of ID and mode: destroying a persistent object is expected to pass 1, unloading by ID
    // to pass 0.
    std::vector<std::pair<InstanceID, int>> unpersistCalls;
};

class ObjectTest : public ::testing::Test
{
protected:
    // Registration comes first because it also initializes the object system. The log is a
    // function static, so entries from an earlier test would stay in it and fail the empty-log
    // check in ListenerA.
    void SetUp() override
    {
        RegisterTestClasses();
        SetPersistentObjectProvider(&m_Persistent);
        DestructionLog().clear();
    }
    // The provider is a member of the fixture, so the engine must let go of its pointer before the
    // fixture is destroyed.
    void TearDown() override { SetPersistentObjectProvider(nullptr); }

    // ID 0 asks for the next run-time ID, and default mode enters the object in the map. The
    // caller has to destroy it. The cast is unchecked and relies on the factory registered for
    // this class ID.
    Extension* NewExtension()
    {
        return static_cast<Extension*>(ProduceObject(kTestEditorExtension, 0, kMemBaseObject, kCreateObjectDefault));
    }

    FakePersistentManager m_Persistent;
};

// Several listeners share one record through their user data. The tag tells which one ran, so the
// order of the vector is the order of the calls.
struct EventRecord
{
    std::vector<std::pair<int, int>> calls; // (listener tag, event code)
    Object* removeOnCall = nullptr;
};

void ListenerA(void* userData, Object* object, int code)
{
    // Usable only while nothing has been destroyed since SetUp, because the check below wants the
    // whole log empty, not just free of this object.
    EventRecord* record = static_cast<EventRecord*>(userData);
    record->calls.push_back({1, code});
    // Destruction has not happened yet when the listener runs.
    EXPECT_TRUE(DestructionLog().empty());
}

void ListenerB(void* userData, Object* object, int code) { static_cast<EventRecord*>(userData)->calls.push_back({2, code}); }

// Takes its own entry out while the list is being walked, so the walk must not depend on the entry
// it has just called.
void SelfRemovingListener(void* userData, Object* object, int code)
{
    EventRecord* record = static_cast<EventRecord*>(userData);
    record->calls.push_back({3, code});
    RemoveObjectEvent(object, &SelfRemovingListener, userData);
}
}

TEST_F(ObjectTest, ConstructionSetsLabelAndAllocationHeaderBitsAndClearsTheRest)
{
    Extension* object = NewExtension();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    // Whether a block has a header depends on the allocator behind the label, so the expected bit
    // is asked from that allocator instead of being fixed here.
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemBaseObject);
    bool header = allocator != nullptr && allocator->GetAllocationHeader(object) != nullptr;
    EXPECT_EQ(object->HasAllocationHeader(), header);
    EXPECT_EQ(object->GetFlags() & Object::kReservedFlag14, 0u);
    EXPECT_EQ(object->GetHideFlags(), 0);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->GetClassID(), kTestEditorExtension);
    EXPECT_STREQ(object->GetClassName(), "EditorExtension");
    EXPECT_EQ(object->GetEventListHead(), nullptr);
    EXPECT_EQ(object->GetGCHandle(), 0u);
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
    DestroyObject(object);
}

TEST_F(ObjectTest, FlagsWordBitsAreIndependent)
{
    Extension* object = NewExtension();
    // Kept as a reference: no setter below may change the label or class bits that share the word.
    const uint32_t labelAndClass = object->GetFlags() & (Object::kMemLabelMask | Object::kClassIDMask);

    struct Case
    {
        int hideFlags;
        bool persistent;
        uint32_t expectedHighBits;
    };
    // Hide flags take bits 15 to 18 and the persistent bit is 19. The last case gives 0x28000 |
    // 0x80000 = 0xA8000.
    const Case cases[] = {
        {0x0, false, 0u},          {0x1, false, 1u << 15},
        {0x8, false, 1u << 18},    {0xF, false, 0xFu << 15},
        {0x1F, false, 0xFu << 15}, // only the low 4 bits are stored
        {0x0, true, 1u << 19},     {0x5, true, (0x5u << 15) | (1u << 19)},
    };
    for (const Case& c : cases)
    {
        // The same object goes through all the cases, so the setters must clear old bits as well
        // as set new ones.
        object->SetHideFlags(c.hideFlags);
        object->SetIsPersistent(c.persistent);
        uint32_t flags = object->GetFlags();
        // The mask covers bits 15 to 19, so a fifth hide bit spilling over from 0x1F would show up
        // as a false persistent bit.
        EXPECT_EQ(flags & (0x1Fu << 15), c.expectedHighBits) << "hide " << c.hideFlags;
        EXPECT_EQ(flags & (Object::kMemLabelMask | Object::kClassIDMask), labelAndClass);
        EXPECT_EQ(object->GetHideFlags(), c.hideFlags & 0xF);
    }
    // The last case left the object persistent; cleared, it is destroyed as an ordinary run-time
    // object.
    object->SetIsPersistent(false);
    DestroyObject(object);
}

TEST_F(ObjectTest, RunTimeIDsAreEvenNegativeAndStepByTwo)
{
    Extension* first = NewExtension();
    Extension* second = NewExtension();
    EXPECT_LT(first->GetInstanceID(), 0);
    EXPECT_EQ(first->GetInstanceID() % 2, 0);
    // IDs count downwards: after -10 comes -12. This holds only if nothing else takes an ID
    // between the two productions.
    EXPECT_EQ(second->GetInstanceID(), first->GetInstanceID() - 2);
    EXPECT_EQ(FindObjectByInstanceID(first->GetInstanceID()), first);
    EXPECT_EQ(FindObjectByInstanceIDLocked(second->GetInstanceID()), second);
    DestroyObject(first);
    DestroyObject(second);
}

TEST_F(ObjectTest, ProduceObjectRefusesAbstractAndUnknownClasses)
{
    EXPECT_EQ(ProduceObject(0, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // Classes 9, 3 and 6 are registered as abstract with a null factory, and the fixture does not
    // register 233. Both situations must end in null, not in a call through a missing factory.
    EXPECT_EQ(ProduceObject(kTestGameManager, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(ProduceObject(kTestLevelGameManager, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(ProduceObject(kTestGlobalGameManager, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(ProduceObject(233, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
}

TEST_F(ObjectTest, ProduceObjectWithAGivenIDRegistersByMode)
{
    struct Case
    {
        ObjectCreationMode mode;
        InstanceID id;
        bool registered;
    };
    // Each case has its own ID, so a lookup cannot be answered by another case's object.
    const Case cases[] = {
        {kCreateObjectDefault, 7001, true},
        {kCreateObjectFromNonMainThread, 7003, false},
        {kCreateObjectDefaultNoLock, 7005, true},
    };
    for (const Case& c : cases)
    {
        // In this mode the caller holds the creation lock around the production. It is released
        // before the lookups below.
        if (c.mode == kCreateObjectDefaultNoLock)
            LockObjectCreation();
        Object* object = ProduceObject(kTestTimeManager, c.id, kMemBaseObject, c.mode);
        if (c.mode == kCreateObjectDefaultNoLock)
            UnlockObjectCreation();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetInstanceID(), c.id);
        EXPECT_EQ(object->GetClassID(), kTestTimeManager);
        EXPECT_EQ(FindObjectByInstanceID(c.id) == object, c.registered) << "mode " << c.mode;
        // The non-main-thread mode leaves an object with a given ID out of the map, so it is
        // entered by hand. From here on the three cases must behave alike.
        if (!c.registered)
            RegisterObjectInIDMapLocked(object);
        EXPECT_EQ(FindObjectByInstanceID(c.id), object);
        DestroyObject(object);
        EXPECT_EQ(FindObjectByInstanceID(c.id), nullptr);
    }
}

TEST_F(ObjectTest, ProduceObjectWithoutIDTakesTheNextRunTimeIDInEveryMode)
{
    // Only the mode is under test, as the call runs on the test's own thread. Unlike the given ID
    // 7003 above, an object that asks for a run-time ID is expected in the map at once.
    Object* a = ProduceObject(kTestEditorExtension, 0, kMemBaseObject, kCreateObjectFromNonMainThread);
    LockObjectCreation();
    Object* b = ProduceObject(kTestEditorExtension, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    UnlockObjectCreation();
    EXPECT_EQ(b->GetInstanceID(), a->GetInstanceID() - 2);
    EXPECT_EQ(FindObjectByInstanceID(a->GetInstanceID()), a);
    EXPECT_EQ(FindObjectByInstanceID(b->GetInstanceID()), b);
    DestroyObject(a);
    DestroyObject(b);
}

TEST_F(ObjectTest, RegisteringAPresentIDKeepsTheFirstObject)
{
    Object* first = ProduceObject(kTestTimeManager, 9001, kMemBaseObject, kCreateObjectDefault);
    Object* second = ProduceObject(kTestTimeManager, 9001, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(FindObjectByInstanceID(9001), first);
    // Destroying the unregistered duplicate leaves the registered object mapped.
    DestroyObject(second);
    // Unregistering has to compare the mapped pointer as well as the ID; removing whatever is
    // stored under 9001 would lose the first object here.
    EXPECT_EQ(FindObjectByInstanceID(9001), first);
    DestroyObject(first);
    EXPECT_EQ(FindObjectByInstanceID(9001), nullptr);
}

TEST_F(ObjectTest, DeletingNotifiesEveryListenerBeforeDestructionAndUnregisters)
{
    Extension* object = NewExtension();
    InstanceID id = object->GetInstanceID();
    EventRecord record;
    AddObjectEvent(object, &ListenerA, &record);
    AddObjectEvent(object, &ListenerB, &record);
    EXPECT_TRUE(HasObjectEvent(object, &ListenerA, &record));
    // The user data is part of a listener's identity, so the same function with other data is not
    // a match.
    EXPECT_FALSE(HasObjectEvent(object, &ListenerA, nullptr));

    DestroyObject(object);
    // Listeners run from the head: the last added first.
    ASSERT_EQ(record.calls.size(), 2u);
    EXPECT_EQ(record.calls[0], std::make_pair(2, static_cast<int>(kObjectWillBeDestroyedEvent)));
    EXPECT_EQ(record.calls[1], std::make_pair(1, static_cast<int>(kObjectWillBeDestroyedEvent)));
    EXPECT_EQ(DestructionLog(), std::vector<int>{kTestEditorExtension});
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    EXPECT_EQ(DereferencePPtr(id), nullptr);
}

// A batch is destroyed in its order, each object unregistered before the next
// one's listeners run, although the blocks are released only at the end.
namespace
{
// The flags start as the opposite of the expected results, so a listener that never ran would fail
// the test.
struct BatchProbe
{
    InstanceID before;
    InstanceID after;
    bool beforeFound = true;
    bool afterFound = false;
};

// Looks its neighbours up by ID, so it never follows a pointer to an object that is already
// destroyed.
void ProbeBatch(void* userData, Object*, int)
{
    BatchProbe* probe = static_cast<BatchProbe*>(userData);
    probe->beforeFound = FindObjectByInstanceID(probe->before) != nullptr;
    probe->afterFound = FindObjectByInstanceID(probe->after) != nullptr;
}
}

TEST_F(ObjectTest, ABatchIsDestroyedInOrderAndUnregisteredAsItGoes)
{
    Extension* first = NewExtension();
    Extension* middle = NewExtension();
    Extension* last = NewExtension();
    const InstanceID ids[] = {first->GetInstanceID(), middle->GetInstanceID(), last->GetInstanceID()};
    // Sets just the two IDs; the flags keep their starting values.
    BatchProbe probe{ids[0], ids[2]};
    AddObjectEvent(middle, &ProbeBatch, &probe);

    // The null entry must be skipped: four entries make three destructor calls.
    DeleteObjectsUnderLock({first, nullptr, middle, last});
    EXPECT_FALSE(probe.beforeFound);
    EXPECT_TRUE(probe.afterFound);
    EXPECT_EQ(DestructionLog().size(), 3u);
    for (InstanceID id : ids)
        EXPECT_EQ(FindObjectByInstanceID(id), nullptr) << id;
}

// A large batch leaves the map without its removed entries: the shrink they
// make due runs in the batch, not in the next registration (which may run
// under a lock the loading thread waits for).
TEST_F(ObjectTest, ABatchLeavesTheMapShrunkForTheNextRegistration)
{
    InstanceIDMap* map = GetInstanceIDMap();
    ASSERT_NE(map, nullptr);
    std::vector<Object*> batch;
    for (int i = 0; i < 20000; ++i)
        batch.push_back(NewExtension());
    DeleteObjectsUnderLock(batch);
    EXPECT_EQ(map->GetTombstoneCount(), 0u);
    // Read after the batch and before the next production, so a resize caused by that registration
    // would show as a different count.
    const size_t buckets = map->GetBucketCount();
    Extension* next = NewExtension();
    EXPECT_EQ(map->GetBucketCount(), buckets);
    EXPECT_EQ(FindObjectByInstanceID(next->GetInstanceID()), next);
    DestroyObject(next);
}

TEST_F(ObjectTest, AListenerThatRemovesItselfDoesNotStopTheOthers)
{
    Extension* object = NewExtension();
    EventRecord record;
    AddObjectEvent(object, &ListenerB, &record);
    // Added between the other two, so it also runs between them. If its removal broke the walk,
    // ListenerB's call would be missing.
    AddObjectEvent(object, &SelfRemovingListener, &record);
    AddObjectEvent(object, &ListenerA, &record);

    InvokeObjectEvent(object, 1);
    EXPECT_EQ(record.calls, (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}, {2, 1}}));
    EXPECT_FALSE(HasObjectEvent(object, &SelfRemovingListener, &record));

    RemoveObjectEvent(object, &ListenerA, &record);
    record.calls.clear();
    // Another code than in the first round, to show that it reaches the listener unchanged.
    InvokeObjectEvent(object, 0);
    EXPECT_EQ(record.calls, (std::vector<std::pair<int, int>>{{2, 0}}));
    // ListenerB is still attached and hears of the destruction, so the record must be alive at
    // this point.
    DestroyObject(object);
}

TEST_F(ObjectTest, DereferencingZeroOrAMissingRunTimeIDNeverAsksThePersistentManager)
{
    EXPECT_EQ(DereferencePPtr(0), nullptr);
    EXPECT_EQ(DereferencePPtr(-123456), nullptr);
    // Asks the loader directly, so the refusal of negative IDs is checked there too and not just
    // in the dereference.
    EXPECT_EQ(LoadPersistentObject(-2), nullptr);
    EXPECT_TRUE(m_Persistent.loadCalls.empty());
}

TEST_F(ObjectTest, DereferencingAMissingPositiveIDLoadsItOnce)
{
    EXPECT_EQ(DereferencePPtr(777), nullptr);
    Object* loaded = DereferencePPtr(m_Persistent.storedID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(DereferencePPtr(m_Persistent.storedID), loaded); // now live: no second load
    // Two loads for three dereferences: 777 was tried and refused, and the second request for the
    // stored ID was answered by the map.
    EXPECT_EQ(m_Persistent.loadCalls, (std::vector<InstanceID>{777, m_Persistent.storedID}));

    PPtr<Extension> reference(m_Persistent.storedID);
    EXPECT_EQ(reference.Resolve(), loaded);
    // The loaded object is of class 18, which does not derive from class 5, so the typed reference
    // must give null instead of a wrongly cast pointer.
    PPtr<TestObject<kTestTimeManager>> wrongClass(m_Persistent.storedID);
    EXPECT_EQ(wrongClass.Resolve(), nullptr);

    DestroyObject(loaded);
    EXPECT_EQ(m_Persistent.unpersistCalls, (std::vector<std::pair<InstanceID, int>>{{m_Persistent.storedID, 1}}));
}

TEST_F(ObjectTest, DestroyingARunTimeObjectLeavesThePersistentManagerAlone)
{
    DestroyObject(NewExtension());
    DestroyObject(nullptr);
    EXPECT_TRUE(m_Persistent.unpersistCalls.empty());
}

TEST_F(ObjectTest, UnloadForgetsTheIDAndDeletesTheLoadedObject)
{
    Object* loaded = DereferencePPtr(m_Persistent.storedID);
    ASSERT_NE(loaded, nullptr);
    // Deletes the object as well, so the loaded pointer must not be used after this call.
    UnloadObjectByInstanceID(m_Persistent.storedID);
    EXPECT_EQ(FindObjectByInstanceID(m_Persistent.storedID), nullptr);
    // Neither loaded nor stored, yet the provider must still be told to forget it.
    UnloadObjectByInstanceID(31337);
    EXPECT_EQ(m_Persistent.unpersistCalls, (std::vector<std::pair<InstanceID, int>>{{m_Persistent.storedID, 0}, {31337, 0}}));
}

TEST_F(ObjectTest, AvailabilityAndClearingLoadedIDs)
{
    Extension* live = NewExtension();
    // Three ways to an answer: a live object, an ID that is not loaded but loadable, and an ID
    // that is neither.
    EXPECT_TRUE(IsObjectAvailable(live->GetInstanceID()));
    EXPECT_TRUE(IsObjectAvailable(m_Persistent.storedID));
    EXPECT_FALSE(IsObjectAvailable(555));

    InstanceID ids[] = {live->GetInstanceID(), 555, m_Persistent.storedID, 0};
    ClearIDsOfLoadedObjects(ids, 4);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 555);
    // Left as it was because the object is not loaded, which also shows that the availability
    // question above did not load it.
    EXPECT_EQ(ids[2], m_Persistent.storedID);
    DestroyObject(live);
}

TEST_F(ObjectTest, FileAndPathConversionsGoThroughThePersistentManager)
{
    LocalSerializedObjectIdentifier local = InstanceIDToFileAndPathID(12);
    EXPECT_EQ(local.localSerializedFileIndex, 1);
    EXPECT_EQ(local.localIdentifierInFile, 120);
    EXPECT_EQ(FileAndPathIDToInstanceID(2, 5), 2005);

    // With no provider set, both conversions must fall back to zeros.
    SetPersistentObjectProvider(nullptr);
    local = InstanceIDToFileAndPathID(12);
    EXPECT_EQ(local.localSerializedFileIndex, 0);
    EXPECT_EQ(local.localIdentifierInFile, 0);
    EXPECT_EQ(FileAndPathIDToInstanceID(2, 5), 0);
}

TEST_F(ObjectTest, OffMainThreadLookupsLockAndFallBackToTheThreadSafeLoad)
{
    Extension* live = NewExtension();
    Object* foundLive = nullptr;
    // A non-null marker that is never followed: the null check below then proves that the worker
    // stored a result.
    Object* foundMissing = reinterpret_cast<Object*>(1);
    std::thread worker([&] {
        foundLive = InstanceIDToObjectThreadSafe(live->GetInstanceID());
        foundMissing = InstanceIDToObjectThreadSafe(8888);
    });
    // The results and call lists are read without a lock, so the worker must have finished first.
    worker.join();
    EXPECT_EQ(foundLive, live);
    EXPECT_EQ(foundMissing, nullptr);
    EXPECT_EQ(m_Persistent.threadSafeCalls, std::vector<InstanceID>{8888});
    EXPECT_TRUE(m_Persistent.loadCalls.empty());
    DestroyObject(live);
}

namespace
{
struct FakeWrapper
{
    Object* native = nullptr;
};
std::vector<uint32_t> gFreedHandles;
// A fixed handle, easy to recognise both in the object and in the list of freed handles.
uint32_t FakeHandleNew(void* wrapper) { return 77; }
void FakeHandleFree(uint32_t handle) { gFreedHandles.push_back(handle); }
void FakeSetNative(void* wrapper, Object* native) { static_cast<FakeWrapper*>(wrapper)->native = native; }
// The entries go by position: new handle, free handle, set native. Static storage keeps the bridge
// valid for as long as the engine points at it.
const ScriptingWrapperBridge kFakeBridge = {&FakeHandleNew, &FakeHandleFree, &FakeSetNative};
}

TEST_F(ObjectTest, TheDestructorDetachesTheCachedWrapper)
{
    SetScriptingWrapperBridge(&kFakeBridge);
    gFreedHandles.clear();
    FakeWrapper wrapper;
    Extension* object = NewExtension();
    wrapper.native = object;
    // Caching the wrapper takes a handle from the bridge, which is why the object then reports 77.
    object->SetCachedScriptingObject(&wrapper);
    EXPECT_EQ(object->GetGCHandle(), 77u);
    EXPECT_EQ(object->GetCachedScriptingObject(), &wrapper);

    DestroyObject(object);
    EXPECT_EQ(wrapper.native, nullptr);
    EXPECT_EQ(gFreedHandles, std::vector<uint32_t>{77});
    // Removed only after the destruction, which needs the bridge to free the handle and clear the
    // wrapper's pointer.
    SetScriptingWrapperBridge(nullptr);
}

TEST_F(ObjectTest, DisableImmediateDestructionFlag)
{
    EXPECT_FALSE(GetDisableImmediateDestruction());
    SetDisableImmediateDestruction(true);
    EXPECT_TRUE(GetDisableImmediateDestruction());
    // The flag is global, so it is put back to the value that the first check expects.
    SetDisableImmediateDestruction(false);
    EXPECT_FALSE(GetDisableImmediateDestruction());
}
