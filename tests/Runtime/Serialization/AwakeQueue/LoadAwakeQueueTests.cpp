// The load awake queue: bucket order by class, instance-ID order inside buckets,
// script execution order for script components, and skipped stale items.
#include <algorithm>
#include <atomic>
#include <map>
#include <gtest/gtest.h>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"

namespace
{
// The test classes get these IDs in SetUpTestSuite. The bucket test also asks for 50, which is not
// registered here, so a bucket lookup needs no registered class.
enum
{
    kGameObject = 1,
    kComponent = 2,
    kTransform = 4,
    kTimeManager = 5,
    kGlobalGameManager = 6,
    kGameManager = 9,
    kEditorExtension = 18,
    kTexture2D = 28,
    kRigidbody = 54,
    kAnimator = 95,
    kMonoBehaviour = 114,
    kTerrainData = 156,
    kCanvas = 223,
};

// One log for every Awakeable class: a static inside the template would be separate per class ID
// and lose the order between classes.
std::vector<InstanceID>& AwakeLog()
{
    static std::vector<InstanceID> s_Log;
    return s_Log;
}

// An object that records its awake. The static hooks below exist once per class ID, so a hook set
// on Awakeable<kTransform> is seen by transforms and not by a script's or rigidbody's awake.
template<int kClassID>
class Awakeable : public Object
{
public:
    Awakeable(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    int QueryClassID() const override { return kClassID; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        AwakeLog().push_back(GetInstanceID());
        lastMode = mode;
        if (MovesCounter() == this)
            QuietCounter().fetch_add(1);
        // The object running this awake is never deleted here; if it is the doomed one, the hook
        // stays set for the next awake of the same class.
        if (Object* doomed = DoomedByAwake(); doomed != nullptr && doomed != this)
        {
            // Cleared before the delete, so no later awake finds the dangling pointer and deletes
            // the object a second time.
            DoomedByAwake() = nullptr;
            DeleteObjectUnderLock(doomed);
        }
    }
    // Its awake moves QuietCounter.
    static Object*& MovesCounter()
    {
        static Object* s_Mover = nullptr;
        return s_Mover;
    }
    static std::atomic<uint64_t>& QuietCounter()
    {
        static std::atomic<uint64_t> s_Counter{0};
        return s_Counter;
    }
    // Deleted by the next awake of another object.
    static Object*& DoomedByAwake()
    {
        static Object* s_Doomed = nullptr;
        return s_Doomed;
    }
    // Stays -1 until the first awake.
    int lastMode = -1;
};

// Size and factory come from the same instantiation, so ProduceObject with this ID yields an
// Awakeable<kClassID>, which the static_cast in the tests relies on.
template<int kClassID>
void Register(int baseClassID, const char* name)
{
    RegisterClass(kClassID, baseClassID, name, sizeof(Awakeable<kClassID>), &NewObjectForFactory<Awakeable<kClassID>>, false);
}

std::map<InstanceID, int>& ScriptOrders()
{
    static std::map<InstanceID, int> s_Orders;
    return s_Orders;
}

// The map's operator[] inserts 0 for an ID without an entry, so a script no test has ordered runs
// at order 0.
int OrderOf(Object& script) { return ScriptOrders()[script.GetInstanceID()]; }

class LoadAwakeQueueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitializeObjectSystem();
        RegisterClass_Object();
        // Classes registered with a null factory serve as bases only; Make is called with the IDs
        // registered through Register.
        RegisterClass(kEditorExtension, 0, "EditorExtension", sizeof(Object), nullptr, true);
        RegisterClass(kGameManager, 0, "GameManager", sizeof(Object), nullptr, true);
        RegisterClass(kGlobalGameManager, kGameManager, "GlobalGameManager", sizeof(Object), nullptr, true);
        Register<kTimeManager>(kGlobalGameManager, "TimeManager");
        Register<kComponent>(kEditorExtension, "Component");
        Register<kGameObject>(kEditorExtension, "GameObject");
        Register<kTransform>(kComponent, "Transform");
        Register<kTexture2D>(kEditorExtension, "Texture2D");
        Register<kRigidbody>(kComponent, "Rigidbody");
        Register<kAnimator>(kComponent, "Animator");
        Register<kMonoBehaviour>(kComponent, "MonoBehaviour");
        Register<kTerrainData>(kEditorExtension, "TerrainData");
        Register<kCanvas>(kComponent, "Canvas");
        // Runs after the last registration, so that it covers every class above; each base is also
        // registered before the classes derived from it.
        BuildDerivationMatrix();
    }

    // Both containers are statics that outlive a test, so entries left by an earlier test would
    // show up in this one's expectations.
    void SetUp() override
    {
        AwakeLog().clear();
        ScriptOrders().clear();
    }

    void TearDown() override
    {
        // Without this, OrderOf would stay in the slot for the next test, and
        // WithoutScriptAssetsEveryOrderIsZero needs to start with an empty one.
        ScriptExecutionOrderSlot().Clear();
        // Every pointer still listed must be alive. A test that deletes an object, directly or
        // through an awake, takes it out of m_Objects first.
        for (Object* object : m_Objects)
            DeleteObjectUnderLock(object);
    }

    Object* Make(int classID)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Objects.push_back(object);
        return object;
    }

    std::vector<Object*> m_Objects;
};

TEST_F(LoadAwakeQueueTest, BucketsFollowTheClassTable)
{
    const std::pair<int, int> expected[] = {
        {kTimeManager, 0}, {kTexture2D, 1}, {kRigidbody, 2}, {50, 2},           {kCanvas, 3},        {kGameObject, 4},
        {kTransform, 4},   {kComponent, 4}, {kAnimator, 5},  {kTerrainData, 6}, {kMonoBehaviour, 7},
    };
    for (const auto& e : expected)
        EXPECT_EQ(LoadAwakeQueue::GetBucketForClassID(e.first), e.second) << e.first;
}

TEST_F(LoadAwakeQueueTest, AwakeAllRunsBucketsInOrderAndSortsByID)
{
    // Made in forward order (IDs count down), queued in reverse.
    Object* manager = Make(kTimeManager);
    Object* texture = Make(kTexture2D);
    Object* rigidbody = Make(kRigidbody);
    Object* gameObject = Make(kGameObject);
    Object* transform = Make(kTransform);
    Object* animator = Make(kAnimator);
    Object* script = Make(kMonoBehaviour);
    LoadAwakeQueue queue(kMemTempAlloc);
    // The script is queued first and the manager last, so a queue that kept adding order would
    // fail the comparison below.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        queue.Add(**it);
    EXPECT_EQ(queue.GetItemCount(), 7u);
    queue.AwakeAll(kDidLoadThreaded);

    const std::vector<InstanceID> expected = {
        manager->GetInstanceID(),   texture->GetInstanceID(),    rigidbody->GetInstanceID(),
        transform->GetInstanceID(), gameObject->GetInstanceID(), // ascending IDs: the transform was made later
        animator->GetInstanceID(),  script->GetInstanceID(),
    };
    EXPECT_EQ(AwakeLog(), expected);
    EXPECT_EQ(static_cast<Awakeable<kMonoBehaviour>*>(script)->lastMode, kDidLoadThreaded);
}

// The objects are made and queued in exactly the reverse of the expected order: buckets 6, 5, 4,
// 3, 2. Each bucket holds one item, so the result depends on the bucket order alone.
TEST_F(LoadAwakeQueueTest, CanvasAndTerrainDataHaveTheirOwnPlaces)
{
    Object* terrain = Make(kTerrainData);
    Object* animator = Make(kAnimator);
    Object* gameObject = Make(kGameObject);
    Object* canvas = Make(kCanvas);
    Object* rigidbody = Make(kRigidbody);
    LoadAwakeQueue queue(kMemTempAlloc);
    for (Object* object : m_Objects)
        queue.Add(*object);
    queue.AwakeAllInScriptOrder(kActivateAwakeFromLoad);
    const std::vector<InstanceID> expected = {
        rigidbody->GetInstanceID(), canvas->GetInstanceID(),  gameObject->GetInstanceID(),
        animator->GetInstanceID(),  terrain->GetInstanceID(),
    };
    EXPECT_EQ(AwakeLog(), expected);
}

TEST_F(LoadAwakeQueueTest, ScriptOrderThenDescendingInstanceID)
{
    Object* first = Make(kMonoBehaviour);
    Object* second = Make(kMonoBehaviour);
    Object* early = Make(kMonoBehaviour);
    Object* plain = Make(kTransform);
    // The other two scripts have no entry and get 0, so -100 puts this one ahead of them although
    // it was made and queued last.
    ScriptOrders()[early->GetInstanceID()] = -100;
    ScriptExecutionOrderSlot().Fill(&OrderOf);

    LoadAwakeQueue queue(kMemTempAlloc);
    // The transform has the lowest ID of the four but still awakes first, since bucket 4 comes
    // before the scripts' bucket 7. Queuing second before first shows that the tie at order 0 is
    // settled by ID, not by adding order.
    queue.Add(*plain);
    queue.Add(*second);
    queue.Add(*first);
    queue.Add(*early);
    queue.AwakeAllInScriptOrder(kActivateAwakeFromLoad);
    // Run-time IDs count down: descending ID order is creation order.
    const std::vector<InstanceID> expected = {plain->GetInstanceID(), early->GetInstanceID(), first->GetInstanceID(),
                                              second->GetInstanceID()};
    EXPECT_EQ(AwakeLog(), expected);
}

// A file of one class fills one bucket: the others must not hold room for the
// whole file each (eight times the queue's memory for a large load).
TEST_F(LoadAwakeQueueTest, ReserveGivesRoomOnlyToBucketsThatGetItems)
{
    Object* texture = Make(kTexture2D);
    Object* transform = Make(kTransform);
    LoadAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(1000);
    queue.Add(*texture);
    queue.Add(*transform);
    for (int index = 0; index < LoadAwakeQueue::kBucketCount; ++index)
    {
        const std::vector<LoadAwakeQueue::Item>& bucket = queue.GetBucket(index);
        if (bucket.empty())
        {
            // A capacity of 0 means the bucket has allocated nothing, which an empty size alone
            // would not show.
            EXPECT_EQ(bucket.capacity(), 0u) << index;
        }
        else
        {
            EXPECT_GE(bucket.capacity(), 1000u) << index;
        }
    }
    EXPECT_EQ(queue.GetBucket(1).size(), 1u);
    EXPECT_EQ(queue.GetBucket(4).size(), 1u);
}

TEST_F(LoadAwakeQueueTest, WithoutScriptAssetsEveryOrderIsZero)
{
    Object* script = Make(kMonoBehaviour);
    Object* texture = Make(kTexture2D);
    EXPECT_EQ(GetScriptExecutionOrder(script->GetInstanceID()), 0);
    // OrderOf would answer 7 for the texture. The 0 expected below shows that an entry has no
    // effect on an object that is not a script.
    ScriptOrders()[texture->GetInstanceID()] = 7;
    ScriptExecutionOrderSlot().Fill(&OrderOf);
    EXPECT_EQ(GetScriptExecutionOrder(texture->GetInstanceID()), 0);
    EXPECT_EQ(GetScriptExecutionOrder(0), 0);
}

TEST_F(LoadAwakeQueueTest, ObjectsGoneBeforeTheirTurnAreSkipped)
{
    Object* kept = Make(kTexture2D);
    Object* gone = Make(kTexture2D);
    LoadAwakeQueue queue(kMemTempAlloc);
    queue.Add(*kept);
    queue.Add(*gone);
    // Drops gone, the last object made, so that TearDown does not delete it again. The queue still
    // holds its item, and with the lower ID its turn comes before that of kept: the stale item
    // must not stop the ones after it.
    m_Objects.pop_back();
    DeleteObjectUnderLock(gone);
    queue.AwakeAll(kDidLoadFromDisk);
    EXPECT_EQ(AwakeLog(), std::vector<InstanceID>{kept->GetInstanceID()});
}

// A queue that trusts its addresses (an activation's) still skips an object an earlier awake
// deleted, and keeps its storage when cleared for the next use.
TEST_F(LoadAwakeQueueTest, ATrustedQueueSkipsWhatAnAwakeDeleted)
{
    for (bool scriptOrder : {false, true})
    {
        SCOPED_TRACE(scriptOrder ? "script order" : "instance-ID order");
        AwakeLog().clear();
        Object* a = Make(kTransform);
        Object* b = Make(kTransform); // a lower ID: first in instance-ID order, second in adding order
        Object* script = Make(kMonoBehaviour);
        // Script order keeps adding order among transforms, so a runs first; ID order starts with
        // the lower ID, so b does. The hook must doom the one whose turn is still to come.
        Object* earlier = scriptOrder ? a : b;
        Object* later = scriptOrder ? b : a;
        // Taken out before the awake frees it, as TearDown would otherwise delete it twice.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), later));
        LoadAwakeQueue queue(kMemTempAlloc);
        queue.TrustAddressesWhileNothingIsRemoved();
        queue.Add(*a);
        queue.Add(*b);
        queue.Add(*script);
        Awakeable<kTransform>::DoomedByAwake() = later;
        if (scriptOrder)
            queue.AwakeAllInScriptOrder(kActivateAwakeFromLoad);
        else
            queue.AwakeAll(kActivateAwakeFromLoad);
        EXPECT_EQ(AwakeLog(), (std::vector<InstanceID>{earlier->GetInstanceID(), script->GetInstanceID()}));
        // An empty hook proves that the first transform's awake did the delete, so the missing log
        // entry is not due to some other cause.
        EXPECT_EQ(Awakeable<kTransform>::DoomedByAwake(), nullptr);

        queue.ClearKeepingStorage();
        EXPECT_EQ(queue.GetItemCount(), 0u);
        // Both transforms were added to bucket 4, so storage for at least two items must survive
        // the clearing.
        EXPECT_GE(queue.GetBucket(4).capacity(), 2u);
    }
}

TEST_F(LoadAwakeQueueTest, RegisterObjectsInIDMapEntersUnregisteredObjects)
{
    // Created as from another thread, the object is not yet in the ID map, so the lookup below
    // finds nothing until the queue registers it.
    Object* loose = ProduceObject(kTexture2D, 70002, kMemBaseObject, kCreateObjectFromNonMainThread);
    m_Objects.push_back(loose);
    EXPECT_EQ(FindObjectByInstanceID(70002), nullptr);
    LoadAwakeQueue queue(kMemTempAlloc);
    queue.Add(*loose);
    queue.RegisterObjectsInIDMap();
    EXPECT_EQ(FindObjectByInstanceID(70002), loose);
    EXPECT_EQ(loose->GetClassID(), kTexture2D);

    // Clearing drops the items but not the objects: loose never awakes, yet it is still there for
    // TearDown to delete.
    queue.Clear();
    EXPECT_EQ(queue.GetItemCount(), 0u);
    queue.AwakeAll(kDidLoadFromDisk);
    EXPECT_TRUE(AwakeLog().empty());
}

TEST_F(LoadAwakeQueueTest, RegisterProducedObjectsInIDMapKeepsAPresentID)
{
    Object* loose = ProduceObject(kTexture2D, 70004, kMemBaseObject, kCreateObjectFromNonMainThread);
    Object* present = ProduceObject(kTexture2D, 70006, kMemBaseObject, kCreateObjectDefault);
    // Shares ID 70006 with present without being in the ID map. Registering it must not replace
    // the object already found under that ID.
    Object* twin = ProduceObject(kTexture2D, 70006, kMemBaseObject, kCreateObjectFromNonMainThread);
    m_Objects.push_back(loose);
    m_Objects.push_back(present);
    m_Objects.push_back(twin);
    LoadAwakeQueue queue(kMemTempAlloc);
    queue.Add(*loose, 70004, kTexture2D);
    queue.Add(*twin, 70006, kTexture2D);
    queue.RegisterProducedObjectsInIDMap();
    EXPECT_EQ(FindObjectByInstanceID(70004), loose);
    EXPECT_EQ(FindObjectByInstanceID(70006), present);
}
}

// Quiet items are passed over while their counter stands at the value they were judged
// at; once an earlier awake moves it, every later one awakes, and an item judged at
// another value is an ordinary one.
TEST_F(LoadAwakeQueueTest, QuietItemsAwakeOnlyOnceTheirCounterMoved)
{
    typedef Awakeable<kTransform> Plain;
    // The counter is a static that keeps its value between tests, so this test relies on changes
    // to it and not on a starting number.
    std::atomic<uint64_t>& counter = Plain::QuietCounter();
    Object* a = Make(kTransform);
    Object* b = Make(kTransform);
    Object* mover = Make(kTransform);
    Object* c = Make(kTransform);
    Object* late = Make(kTransform);
    Object* rigidbody = Make(kRigidbody);

    LoadAwakeQueue queue(kMemTempAlloc);
    queue.AddQuiet(*a, a->GetInstanceID(), kTransform, counter);
    queue.AddQuiet(*b, b->GetInstanceID(), kTransform, counter);
    queue.Add(*mover);
    queue.AddQuiet(*c, c->GetInstanceID(), kTransform, counter);
    counter.fetch_add(1);
    // Judged at another value: awoken as usual.
    queue.AddQuiet(*late, late->GetInstanceID(), kTransform, counter);
    queue.Add(*rigidbody);
    // Back to the starting value, call it V. Items a, b and c were judged at V, late at V + 1. The
    // awake of mover then raises the counter to V + 1, so c awakes. The counter now equals late's
    // own value, yet late awakes too: it was taken as an ordinary item when added.
    counter.fetch_sub(1);
    Plain::MovesCounter() = mover;
    queue.AwakeAllInScriptOrder(kActivateAwakeFromLoad);
    // Reset so that no awake in the second run moves the counter.
    Plain::MovesCounter() = nullptr;
    // The rigidbody was queued last but bucket 2 runs before bucket 4. Items a and b are missing
    // because their turns come before mover's.
    EXPECT_EQ(AwakeLog(), (std::vector<InstanceID>{rigidbody->GetInstanceID(), mover->GetInstanceID(), c->GetInstanceID(),
                                                   late->GetInstanceID()}));

    // Emptied for reuse, the queue judges its quiet items anew.
    queue.ClearKeepingStorage();
    AwakeLog().clear();
    // The counter now stands at V + 1 and a is judged there. If the queue still remembered V, a
    // would count as an ordinary item and awake beside b.
    queue.AddQuiet(*a, a->GetInstanceID(), kTransform, counter);
    queue.Add(*b);
    queue.AwakeAllInScriptOrder(kActivateAwakeFromLoad);
    EXPECT_EQ(AwakeLog(), (std::vector<InstanceID>{b->GetInstanceID()}));
}
