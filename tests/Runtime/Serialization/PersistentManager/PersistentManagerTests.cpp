// The persistent manager over files written by the data writer: path names,
// reference translation through externals, loads of every accepted format,
// loading-thread reads and their integration, stream unloading and refusals.
#include <atomic>
#include <thread>
#include <gtest/gtest.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Runtime/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "tests/Support/DataFolderTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"
#include "tools/DataWriter/SampleClasses.h"

namespace
{
enum
{
    kReentrantClassID = 177
};

// On its loading-thread step it asks the main-thread load for itself, as code
// that dereferences its own ID too early would.
class ReentrantAsset : public SampleAsset
{
public:
    // The constructor has the signature NewObjectForFactory needs, since the test classes are made
    // by class ID while a file is read and not by the tests themselves.
    ReentrantAsset(MemLabelId label, ObjectCreationMode mode)
        : SampleAsset(label, mode)
    {
    }
    int QueryClassID() const override { return kReentrantClassID; }
    void AwakeFromLoadOffMainThread() override
    {
        // At this point the object is in the manager's records but its thread step has not ended,
        // so the nested LoadObject must give null and log an error instead of reading the file
        // again.
        reentered = GetPersistentManager().LoadObject(GetInstanceID());
        ++threadAwakes;
    }
    // Starts as a non-null marker that is never dereferenced. A null seen later thus proves that
    // the nested load ran and returned null.
    Object* reentered = reinterpret_cast<Object*>(1);
    int threadAwakes = 0;
};

enum
{
    kPausingClassID = 178
};

// Its loading-thread step waits until the test lets it go on.
class PausingAsset : public SampleAsset
{
public:
    PausingAsset(MemLabelId label, ObjectCreationMode mode)
        : SampleAsset(label, mode)
    {
    }
    int QueryClassID() const override { return kPausingClassID; }
    void AwakeFromLoadOffMainThread() override
    {
        // The flag is raised before the spin, so a test that sees it knows the loading thread is
        // held inside this step. The test must set s_Resume before it joins the thread, or both
        // wait forever.
        s_InThreadAwake = true;
        while (!s_Resume)
            std::this_thread::yield();
    }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        // The base class reads its fields first, so the stream position is right whether or not
        // the pause follows. Pausing here holds the object in the middle of its read, earlier than
        // the pause in the thread awake step.
        SampleAsset::TransferRead(transfer);
        if (!s_PauseInRead)
            return;
        s_InRead = true;
        while (!s_Resume)
            std::this_thread::yield();
    }
    // The flags are static because the object is created during the load and the test has no
    // pointer to it yet, and atomic because two threads use them. They keep their values between
    // tests, so each test sets the ones it depends on before it starts its loader.
    static std::atomic<bool> s_InThreadAwake;
    static std::atomic<bool> s_PauseInRead;
    static std::atomic<bool> s_InRead;
    static std::atomic<bool> s_Resume;
};
std::atomic<bool> PausingAsset::s_InThreadAwake(false);
std::atomic<bool> PausingAsset::s_PauseInRead(false);
std::atomic<bool> PausingAsset::s_InRead(false);
std::atomic<bool> PausingAsset::s_Resume(false);

enum
{
    kDereferencingClassID = 179,
    kCountedClassID = 187
};

// Its loading-thread step follows its reference the main thread's way, as a
// script component resolves its script while its level loads on the thread.
class DereferencingAsset : public SampleAsset
{
public:
    DereferencingAsset(MemLabelId label, ObjectCreationMode mode)
        : SampleAsset(label, mode)
    {
    }
    int QueryClassID() const override { return kDereferencingClassID; }
    // Keeps the pointer it got, so the test can check that the object later registered under that
    // ID is the same one and not a second copy.
    void AwakeFromLoadOffMainThread() override { resolved = DereferencePPtr(m_Reference.GetInstanceID()); }
    Object* resolved = nullptr;
};

// Counts the objects made of it.
class CountedAsset : public SampleAsset
{
public:
    CountedAsset(MemLabelId label, ObjectCreationMode mode)
        : SampleAsset(label, mode)
    {
        // A plain int is enough: the test resets it before its loader thread starts and reads it
        // after the join.
        ++s_Made;
    }
    int QueryClassID() const override { return kCountedClassID; }
    static int s_Made;
};
int CountedAsset::s_Made = 0;

// The IDs a queue holds, bucket by bucket, checking each item against its object.
std::vector<InstanceID> QueuedIDs(const LoadAwakeQueue& queue)
{
    // The IDs come back in queue order and unsorted, so callers compare the order as well as the
    // contents. The queue itself is not changed.
    std::vector<InstanceID> ids;
    for (int bucket = 0; bucket < LoadAwakeQueue::kBucketCount; ++bucket)
    {
        for (const LoadAwakeQueue::Item& item : queue.GetBucket(bucket))
        {
            EXPECT_EQ(item.object->GetInstanceID(), item.instanceID);
            EXPECT_EQ(item.classID, item.object->QueryClassID());
            ids.push_back(item.instanceID);
        }
    }
    return ids;
}

double s_FakeTime = 0.0;
// Each look at the clock moves it on by 1.0, so between two looks time has passed for certain.
// That makes a limit of 0 expire after the first object without depending on the speed of the
// machine.
double FakeClock()
{
    s_FakeTime += 1.0;
    return s_FakeTime;
}

// A sample asset's field lines with one reference and a list of references.
std::string Asset(int pathID, const std::string& name, int value, const std::string& reference,
                  const std::vector<std::string>& list = {}, const char* className = "SampleAsset")
{
    // Builds one object block for the data writer. The field lines must stay in the order the
    // class reads them. Asset(1, "a", 5, "") gives object 1 SampleAsset, string "a", int 5, the
    // fixed float and bool, pptr null and count 0.
    std::string text = "object " + std::to_string(pathID) + " " + className + "\n";
    text += "string \"" + name + "\"\nint " + std::to_string(value) + "\nfloat 0.5\nbool 1\nalign\n";
    // A reference is a file name and a path ID, such as level0 2. It is inserted as it stands, so
    // a caller whose file name contains spaces has to put the quotes in.
    text += "pptr " + (reference.empty() ? std::string("null") : reference) + "\n";
    text += "count " + std::to_string(list.size()) + "\n";
    for (const std::string& entry : list)
        text += "pptr " + entry + "\n";
    text += "string \"\"\n";
    return text;
}

// The tests describe files as text, have them written to the folder and then reach the objects
// through ID and Load, so most need only a path name and a path ID.
class PersistentManagerTest : public DataFolderTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InitializeDataWriterEngine());
        RegisterClass(kReentrantClassID, kClassSampleAsset, "ReentrantAsset", sizeof(ReentrantAsset),
                      &NewObjectForFactory<ReentrantAsset>, false);
        RegisterClass(kPausingClassID, kClassSampleAsset, "PausingAsset", sizeof(PausingAsset),
                      &NewObjectForFactory<PausingAsset>, false);
        RegisterClass(kDereferencingClassID, kClassSampleAsset, "DereferencingAsset", sizeof(DereferencingAsset),
                      &NewObjectForFactory<DereferencingAsset>, false);
        RegisterClass(kCountedClassID, kClassSampleAsset, "CountedAsset", sizeof(CountedAsset),
                      &NewObjectForFactory<CountedAsset>, false);
        // Comes after the registrations so that the new classes count as derived from SampleAsset.
        // Load depends on this, because it returns null for an object that does not derive from
        // that class.
        BuildDerivationMatrix();
    }

    PersistentManager& PM() { return GetPersistentManager(); }
    // Asking is not a pure lookup: a pair not seen before is given a new instance ID, which raises
    // the remapper's highest ID. Tests that check exact numbers depend on the order of these
    // calls.
    InstanceID ID(const std::string& path, int32_t pathID) { return PM().GetInstanceIDFromPathAndLocalID(path, pathID); }
    // Loads the object if it isn't in memory yet. Null covers both a failed load and an object of
    // an unrelated class, so the cast is made only after the class check.
    SampleAsset* Load(const std::string& path, int32_t pathID)
    {
        Object* object = DereferencePPtr(ID(path, pathID));
        return object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassSampleAsset)
                   ? static_cast<SampleAsset*>(object)
                   : nullptr;
    }
};

TEST_F(PersistentManagerTest, PathNamesIgnoreCaseAndKeepTheFirstSpelling)
{
    const int index = PM().InsertPathName("Level0", true);
    EXPECT_EQ(PM().InsertPathName("LEVEL0", true), index);
    EXPECT_EQ(PM().InsertPathName("level0", false), index);
    EXPECT_EQ(PM().FileIndexToPathName(index), "Level0");
    // With false as the second argument an unknown name gives -1 and is not added. The next
    // insertion getting index + 1 shows that the failed lookup used up no index.
    EXPECT_EQ(PM().InsertPathName("other", false), -1);
    EXPECT_EQ(PM().InsertPathName("other", true), index + 1);
    EXPECT_EQ(ID("LEVEL0", 3), ID("level0", 3));
}

TEST_F(PersistentManagerTest, ZeroPathIDAndZeroInstanceIDAreNull)
{
    EXPECT_EQ(PM().FileIDAndPathIDToInstanceID(1, 0), 0);
    LocalSerializedObjectIdentifier none = PM().InstanceIDToFileIDAndPathID(0);
    EXPECT_EQ(none.localSerializedFileIndex, 0);
    EXPECT_EQ(none.localIdentifierInFile, 0);
    EXPECT_EQ(LoadPersistentObject(0), nullptr);
}

TEST_F(PersistentManagerTest, EveryAcceptedFormatLoadsWithReferencesRemapped)
{
    const uint32_t versions[] = {0, 2, 3, 4, 5, 6, 7, 8, 9};
    for (uint32_t version : versions)
    {
        SCOPED_TRACE(version);
        // Before format 7 files carry no engine version: only builtin resource files load.
        const std::string a = version < 7 ? "library/norva default resources" : "level0";
        const std::string b = version < 7 ? "library/norva_web_old" : "sharedassets0.assets";
        const std::string v = " version " + std::to_string(version) + "\n";
        const std::string qa = "\"" + a + "\"", qb = "\"" + b + "\"";
        // The references form a cycle, first to second and back, with third reached from the list.
        // The first file also names itself, so both references within a file and references
        // through an external are translated in each format.
        Write("file " + qa + v + Asset(1, "first", 10, qb + " 2", {qa + " 3", qb + " 2"}) + Asset(3, "third", 30, "") + "file " +
              qb + v + Asset(2, "second", 20, qa + " 1"));

        SampleAsset* first = Load(a, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->GetName(), "first");
        EXPECT_EQ(first->m_Value, 10);
        EXPECT_EQ(first->m_Scale, 0.5f);
        EXPECT_TRUE(first->m_Enabled);
        EXPECT_TRUE(first->IsPersistent());
        // One entry means the object was awakened once, from disk. The checks on its references
        // compare IDs only, since the targets are loaded later by Resolve.
        EXPECT_EQ(first->AwakeModes(), std::vector<int>{kDidLoadFromDisk});
        EXPECT_EQ(first->m_Reference.GetInstanceID(), ID(b, 2));
        ASSERT_EQ(first->m_References.size(), 2u);
        EXPECT_EQ(first->m_References[0].GetInstanceID(), ID(a, 3));
        EXPECT_EQ(first->m_References[1].GetInstanceID(), ID(b, 2));

        SampleAsset* second = static_cast<SampleAsset*>(first->m_Reference.Resolve());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_Value, 20);
        // The way back round the cycle gives the ID of the object already in memory, so following
        // it loads nothing new.
        EXPECT_EQ(second->m_Reference.GetInstanceID(), first->GetInstanceID());
        SampleAsset* third = static_cast<SampleAsset*>(first->m_References[0].Resolve());
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(third->m_Value, 30);
        EXPECT_EQ(third->m_Reference.GetInstanceID(), 0);
        EXPECT_EQ(LoadPersistentObject(first->GetInstanceID()), first);
        // The flags follow the name the file was opened under: both names used before format 7 are
        // builtin resource files, whose objects get 0xF, while the level's objects get 0.
        EXPECT_EQ(first->GetHideFlags(), version < 7 ? 0xF : 0);
        // The next version reuses the same file names. Without unloading, its Load would find this
        // round's objects under their IDs and never read the new file.
        UnloadFileObjects();
    }
}

TEST_F(PersistentManagerTest, ReferencesAreWrittenRelativeToEachFile)
{
    // level0 meets x.assets first, then b.assets: they become its externals 1 and 2.
    Write("file level0\n" + Asset(1, "a", 1, "x.assets 3", {"b.assets 5"}) + "file level1\n" +
          Asset(1, "d", 2, "b.assets 5", {"level0 1"}));
    SerializedFile* level0 = PM().GetSerializedFile("level0");
    ASSERT_NE(level0, nullptr);
    ASSERT_EQ(level0->GetExternalCount(), 2u);
    // GetExternal counts from 0 while the file IDs in references count externals from 1, so entry
    // 0 is what a reference calls file 1. Neither x.assets nor b.assets is written here; only
    // names and IDs are compared.
    EXPECT_EQ(level0->GetExternal(0).pathName, "x.assets");
    EXPECT_EQ(level0->GetExternal(1).pathName, "b.assets");
    SerializedFile* level1 = PM().GetSerializedFile("level1");
    ASSERT_NE(level1, nullptr);
    ASSERT_EQ(level1->GetExternalCount(), 2u);
    EXPECT_EQ(level1->GetExternal(0).pathName, "b.assets");
    EXPECT_EQ(level1->GetExternal(1).pathName, "level0");

    // (2, 5) inside level0 is (b.assets, 5).
    SampleAsset* a = Load("level0", 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_References[0].GetInstanceID(), ID("b.assets", 5));
    SampleAsset* d = Load("level1", 1);
    ASSERT_NE(d, nullptr);
    // In level1 the same target is stored as (1, 5), because b.assets is its first external. Both
    // stored forms must give one instance ID, as the ID belongs to the path name and not to a
    // file's own numbering.
    EXPECT_EQ(d->m_Reference.GetInstanceID(), ID("b.assets", 5));
    EXPECT_EQ(d->m_References[0].Resolve(), a);
}

TEST_F(PersistentManagerTest, ThreadLoadedObjectIsActivatedInsteadOfReread)
{
    Write("file level0\n" + Asset(1, "a", 1, "") + Asset(2, "b", 2, ""));
    const InstanceID id = ID("level0", 1);
    Object* threaded = PM().LoadObjectThreaded(id);
    ASSERT_NE(threaded, nullptr);
    // A thread-loaded object is held in the manager's records and stays out of the instance-ID map
    // until the main thread activates it. Code that searches only the map doesn't see it, though
    // IsObjectAvailable already says yes.
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    EXPECT_TRUE(PM().IsBeingThreadLoaded(id));
    EXPECT_TRUE(PM().IsObjectAvailable(id));
    EXPECT_EQ(PM().FindThreadLoadedObject(id), threaded);
    EXPECT_EQ(PM().LoadObjectThreaded(id), threaded);

    EXPECT_EQ(PM().LoadObject(id), threaded);
    EXPECT_EQ(FindObjectByInstanceID(id), threaded);
    // The awake mode shows which way the object came: kDidLoadThreaded means it was taken from the
    // records, while a fresh read would have left kDidLoadFromDisk.
    EXPECT_EQ(static_cast<SampleAsset*>(threaded)->AwakeModes(), std::vector<int>{kDidLoadThreaded});
    EXPECT_FALSE(PM().HasThreadLoadedObjects());
}

TEST_F(PersistentManagerTest, ActivationErrorNeverReadsTheObjectASecondTime)
{
    Write("file level0\n" + Asset(1, "r", 1, "", {}, "ReentrantAsset"));
    const InstanceID id = ID("level0", 1);
    const size_t before = GetLoadedObjectCount();
    LogCapture log;
    ReentrantAsset* asset = static_cast<ReentrantAsset*>(PM().LoadObjectThreaded(id));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->threadAwakes, 1);
    EXPECT_EQ(asset->reentered, nullptr);
    EXPECT_TRUE(log.Contains("Internal thread activation error. Activating object that has not been fully thread loaded."));
    // The count covers registered objects, so it has not moved after the threaded load. It rises
    // by exactly one when LoadObject activates the asset, which also shows that the failed nested
    // call left no extra object behind.
    EXPECT_EQ(GetLoadedObjectCount(), before);
    EXPECT_EQ(PM().LoadObject(id), asset);
    EXPECT_EQ(GetLoadedObjectCount(), before + 1);
}

TEST_F(PersistentManagerTest, IntegrationRespectsTheTimeLimit)
{
    Write("file level0\n" + Asset(1, "a", 1, "") + Asset(2, "b", 2, "") + Asset(3, "c", 3, ""));
    const InstanceID ids[3] = {ID("level0", 1), ID("level0", 2), ID("level0", 3)};
    PM().SetTimeSource(&FakeClock);
    // Without a waiting loading thread nothing is integrated.
    PM().LoadObjectsThreaded(ids, 3, nullptr);
    // The limit of 100 leaves ample time even with the fake clock, so nothing but the absence of a
    // waiting thread can hold the objects back.
    PM().IntegrateThreadLoadedObjects(100.0);
    EXPECT_EQ(FindObjectByInstanceID(ids[0]), nullptr);

    std::atomic<bool> done(false);
    // WaitForIntegrationOfThreadLoadedObjects blocks until the records are empty, and the main
    // thread is what empties them. It therefore needs a thread of its own, while the loop below
    // does the integrating.
    std::thread loader([&] {
        PM().WaitForIntegrationOfThreadLoadedObjects();
        done = true;
    });
    std::vector<size_t> perCall;
    size_t integrated = 0;
    while (!done)
    {
        PM().IntegrateThreadLoadedObjects(0.0);
        size_t now = 0;
        for (InstanceID id : ids)
            now += FindObjectByInstanceID(id) != nullptr;
        // Calls made before the loader has begun to wait integrate nothing, and how many there are
        // depends on scheduling. Only calls that made progress are recorded, which keeps the
        // expected list fixed.
        if (now != integrated)
            perCall.push_back(now - integrated);
        integrated = now;
        std::this_thread::yield();
    }
    loader.join();
    // A limit of 0 integrates one object per call once any time has passed.
    EXPECT_EQ(perCall, (std::vector<size_t>{1, 1, 1}));
    for (InstanceID id : ids)
        EXPECT_EQ(static_cast<SampleAsset*>(FindObjectByInstanceID(id))->AwakeModes(), std::vector<int>{kDidLoadThreaded});
}

// Every way the main thread empties the records ends the loading thread's wait
// for integration at once: none leaves it to find out on its next look. The
// looks are an hour apart here, so a missed wake shows as a counted timeout.
TEST_F(PersistentManagerTest, EveryWayOfEmptyingTheRecordsEndsTheIntegrationWait)
{
    Write("file level0\n" + Asset(1, "a", 1, "") + Asset(2, "b", 2, ""));
    struct Case
    {
        const char* name;
        // A plain function pointer suffices because none of the lambdas captures anything; each
        // gets the manager as its argument.
        void (*empty)(PersistentManager&);
    };
    const Case cases[] = {
        {"one by one",
         [](PersistentManager& pm) {
             // Has to loop, since a call may integrate only part of the records, or none while no
             // thread is waiting yet.
             while (pm.HasThreadLoadedObjects())
                 pm.IntegrateThreadLoadedObjects(1.0);
         }},
        {"awake all", [](PersistentManager& pm) { pm.AwakeAllThreadLoadedObjects(); }},
        {"moved to a queue",
         [](PersistentManager& pm) {
             // The move empties the records, but the objects are then neither in the map nor
             // awake. Registering makes them findable by ID and AwakeAll gives them their awake
             // mode; the checks after the join need both.
             LoadAwakeQueue queue(kMemTempAlloc);
             pm.MoveThreadLoadedObjectsToQueue(queue);
             queue.RegisterObjectsInIDMap();
             queue.AwakeAll(kDidLoadThreaded);
         }},
    };
    struct BoundGuard
    {
        // Puts the bound back in a destructor because a failing ASSERT returns from the test
        // early, and the manager is shared with the tests that follow.
        ~BoundGuard() { GetPersistentManager().SetIntegrationWaitBound(0.1); }
    } guard;
    // With a bound this long, a loader that wasn't woken would sit until the bound ran out and add
    // to the timeout count. The unchanged count is thus the evidence that it was woken.
    PM().SetIntegrationWaitBound(30.0);
    // Static so that the callback handed to the wait can set it without a capture. It is cleared
    // before each loader starts, or the second case would go ahead on the first one's signal.
    static std::atomic<bool> s_Requested;
    for (const Case& c : cases)
    {
        const InstanceID ids[2] = {ID("level0", 1), ID("level0", 2)};
        PM().LoadObjectsThreaded(ids, 2, nullptr);
        ASSERT_TRUE(PM().HasThreadLoadedObjects()) << c.name;
        const uint64_t timeoutsBefore = PM().GetIntegrationWaitTimeouts();
        s_Requested = false;
        std::thread loader([&] { PM().WaitForIntegrationOfThreadLoadedObjects([] { s_Requested = true; }); });
        // The callback runs from within the wait call, so once the flag is set the loader has
        // entered it. Emptying the records sooner could let the loader return without having
        // waited at all.
        while (!s_Requested)
            std::this_thread::yield();
        c.empty(PM());
        loader.join();
        EXPECT_EQ(PM().GetIntegrationWaitTimeouts(), timeoutsBefore) << c.name;
        for (InstanceID id : ids)
        {
            SampleAsset* asset = static_cast<SampleAsset*>(FindObjectByInstanceID(id));
            ASSERT_NE(asset, nullptr) << c.name;
            EXPECT_EQ(asset->AwakeModes(), std::vector<int>{kDidLoadThreaded}) << c.name;
        }
        UnloadFileObjects();
    }
}

TEST_F(PersistentManagerTest, AwakeAllThreadLoadedObjectsRegistersAndAwakens)
{
    Write("file level0\n" + Asset(1, "a", 1, "level0 2") + Asset(2, "b", 2, ""));
    // The last two entries have no object behind them: 0 is the null ID and the file holds no path
    // ID 9. They must be passed over, and yet they count as progress, so done reaches 4 and the
    // shown value is 4 / 4 = 1.
    const InstanceID ids[4] = {ID("level0", 2), ID("level0", 1), 0, ID("level0", 9)};
    LoadProgress progress;
    // Starts outside the range of a progress value, so the 1.0 read later must have been stored by
    // the load.
    std::atomic<float> shown{-1.0f};
    progress.destination = &shown;
    progress.total = 4;
    PM().LoadObjectsThreaded(ids, 4, &progress);
    EXPECT_EQ(progress.done, 4.0f);
    EXPECT_EQ(shown.load(), 1.0f);
    EXPECT_EQ(FindObjectByInstanceID(ids[0]), nullptr);
    PM().AwakeAllThreadLoadedObjects();
    for (int i = 0; i < 2; ++i)
    {
        SampleAsset* asset = static_cast<SampleAsset*>(FindObjectByInstanceID(ids[i]));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->AwakeModes(), std::vector<int>{kDidLoadThreaded});
    }
    EXPECT_FALSE(PM().HasThreadLoadedObjects());
}

// While the main thread integrates a batch, a loading-thread request for one of its objects
// must get that object: never a second read that leaves a twin behind in the records.
TEST_F(PersistentManagerTest, ThreadedLoadDuringAwakeAllNeverReadsASecondCopy)
{
    const int kObjects = 500;
    std::string description = "file level0\n";
    for (int i = 1; i <= kObjects; ++i)
        description += Asset(i, "a", i, "");
    Write(description);

    // The window it guards is short: many small rounds give it many chances.
    for (int round = 0; round < 40; ++round)
    {
        std::vector<int32_t> localIDs;
        std::vector<InstanceID> instanceIDs;
        ASSERT_FALSE(PM().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, -1, false, nullptr));
        ASSERT_EQ(instanceIDs.size(), size_t(kObjects));
        // The last record is entered in the instance-ID map last.
        const InstanceID last = instanceIDs.back();
        // This pointer is the reference for the whole round. Whether a request finds the object in
        // the records, in the middle of integration or in the map, it must return this same
        // address.
        Object* const loaded = PM().FindThreadLoadedObject(last);
        ASSERT_NE(loaded, nullptr);

        std::atomic<bool> started(false);
        std::atomic<bool> stop(false);
        std::vector<Object*> seen;
        std::thread loader([&] {
            while (!stop)
            {
                // Asks for the same ID over and over so that some requests fall inside
                // AwakeAllThreadLoadedObjects. Only this thread touches the vector until the join,
                // so it needs no lock.
                seen.push_back(PM().LoadObjectThreaded(last));
                started = true;
            }
        });
        // Waits for the first request to finish, so the loader is known to be running when the
        // integration starts and the two can overlap.
        while (!started)
            std::this_thread::yield();
        PM().AwakeAllThreadLoadedObjects();
        stop = true;
        loader.join();

        EXPECT_EQ(FindObjectByInstanceID(last), loaded);
        EXPECT_FALSE(PM().HasThreadLoadedObjects());
        size_t others = 0;
        for (Object* object : seen)
            others += object != loaded;
        EXPECT_EQ(others, 0u) << "round " << round;
        EXPECT_EQ(static_cast<SampleAsset*>(loaded)->AwakeModes(), std::vector<int>{kDidLoadThreaded});
        // A twin read by the loader would be owned by nobody: free it with the records.
        UnloadFileObjects();
    }
}

// The main thread moves the records out while the loading thread is inside an object's
// thread-side awake step: that object goes with the move, the reads after it land in new
// records, and nothing is queued twice or left behind.
TEST_F(PersistentManagerTest, RecordsMovedOutDuringAThreadAwakeKeepEveryObjectOnce)
{
    Write("file level0\n" + Asset(1, "a", 1, "") + Asset(2, "p", 2, "level0 1", {}, "PausingAsset") +
          Asset(3, "c", 3, "level0 2") + Asset(4, "d", 4, ""));
    // The flags may still be set from an earlier test. A stale s_InThreadAwake would start the
    // move too early, and a stale s_Resume would let the object run through without stopping.
    PausingAsset::s_InThreadAwake = false;
    PausingAsset::s_Resume = false;
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    std::thread loader([&] { PM().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, -1, false, nullptr); });
    while (!PausingAsset::s_InThreadAwake)
        std::this_thread::yield();
    LoadAwakeQueue first(kMemTempAlloc);
    // The loader is held in object 2's thread awake step, so objects 1 and 2 have been read and 3
    // and 4 have not. This move takes the first two, and the reads after the resume fill the
    // second queue.
    PM().MoveThreadLoadedObjectsToQueue(first);
    PausingAsset::s_Resume = true;
    loader.join();
    LoadAwakeQueue second(kMemTempAlloc);
    PM().MoveThreadLoadedObjectsToQueue(second);
    EXPECT_FALSE(PM().HasThreadLoadedObjects());

    ASSERT_EQ(instanceIDs.size(), 4u);
    EXPECT_EQ(QueuedIDs(first), (std::vector<InstanceID>{instanceIDs[0], instanceIDs[1]}));
    EXPECT_EQ(QueuedIDs(second), (std::vector<InstanceID>{instanceIDs[2], instanceIDs[3]}));
    // Registered, so the fixture unloads them.
    first.RegisterObjectsInIDMap();
    second.RegisterObjectsInIDMap();
    // Object 3 was read after object 2 had left the records. Its reference must still hold object
    // 2's ID, since references are translated through IDs and do not need the target's record.
    EXPECT_EQ(static_cast<SampleAsset*>(FindObjectByInstanceID(instanceIDs[2]))->m_Reference.GetInstanceID(), instanceIDs[1]);
}

// A move while an object is still being read keeps that object's record: the object
// reaches the next move instead of belonging to no record at all.
TEST_F(PersistentManagerTest, ARecordStillBeingReadStaysThroughAMove)
{
    Write("file level0\n" + Asset(1, "a", 1, "") + Asset(2, "p", 2, "", {}, "PausingAsset") + Asset(3, "c", 3, "level0 2"));
    PausingAsset::s_PauseInRead = true;
    PausingAsset::s_InRead = false;
    PausingAsset::s_Resume = false;
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    std::thread loader([&] { PM().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, -1, false, nullptr); });
    while (!PausingAsset::s_InRead)
        std::this_thread::yield();
    LoadAwakeQueue first(kMemTempAlloc);
    PM().MoveThreadLoadedObjectsToQueue(first);
    // Object 1 is complete and goes with the first move, while object 2 is held in TransferRead
    // and keeps its record. If the move emptied everything, the loader would finish an object that
    // nothing tracks.
    EXPECT_TRUE(PM().HasThreadLoadedObjects());
    PausingAsset::s_Resume = true;
    loader.join();
    // Switched off after the join so that a PausingAsset read by a later test isn't held up. Its
    // thread awake step didn't stop in this test, because s_Resume was already true by then.
    PausingAsset::s_PauseInRead = false;
    LoadAwakeQueue second(kMemTempAlloc);
    PM().MoveThreadLoadedObjectsToQueue(second);
    EXPECT_FALSE(PM().HasThreadLoadedObjects());

    ASSERT_EQ(instanceIDs.size(), 3u);
    EXPECT_EQ(QueuedIDs(first), (std::vector<InstanceID>{instanceIDs[0]}));
    EXPECT_EQ(QueuedIDs(second), (std::vector<InstanceID>{instanceIDs[1], instanceIDs[2]}));
    first.RegisterObjectsInIDMap();
    second.RegisterObjectsInIDMap();
    EXPECT_EQ(static_cast<SampleAsset*>(FindObjectByInstanceID(instanceIDs[2]))->m_Reference.GetInstanceID(), instanceIDs[1]);
}

// An object loaded ahead of its turn by a read on the loading thread is that ID's
// object: its own turn in the file reads no second one (which the ID map would
// refuse, leaving it owned by nobody).
TEST_F(PersistentManagerTest, AnObjectLoadedAheadOfItsTurnIsNotReadAgain)
{
    // Object 1 resolves its reference during its thread awake step, which pulls in object 2 before
    // the file loop gets to it. Object 2 is a CountedAsset, so a second read would show as a count
    // of 2.
    Write("file level0\n" + Asset(1, "a", 1, "level0 2", {}, "DereferencingAsset") + Asset(2, "b", 2, "", {}, "CountedAsset"));
    for (const bool preallocate : {false, true})
    {
        SCOPED_TRACE(preallocate);
        CountedAsset::s_Made = 0;
        std::vector<int32_t> localIDs = {1, 2};
        std::vector<InstanceID> instanceIDs;
        // Runs on a real second thread so that the DereferencePPtr in the thread awake step is
        // called away from the main thread, as it would be during a level load.
        std::thread loader([&] { PM().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, 2, preallocate, nullptr); });
        loader.join();
        PM().AwakeAllThreadLoadedObjects();
        ASSERT_EQ(instanceIDs.size(), 2u);
        auto* first = static_cast<DereferencingAsset*>(FindObjectByInstanceID(instanceIDs[0]));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->resolved, nullptr);
        EXPECT_EQ(FindObjectByInstanceID(instanceIDs[1]), first->resolved);
        EXPECT_EQ(CountedAsset::s_Made, 1);
        EXPECT_FALSE(PM().HasThreadLoadedObjects());
        UnloadFileObjects();
    }
}

TEST_F(PersistentManagerTest, LoadFileCompletelyWithPreallocatedIDs)
{
    Write("file level0\n" + Asset(1, "a", 1, "level0 5") + Asset(2, "b", 2, "") + Asset(5, "c", 5, "level0 1") + "stripped 3\n");
    // Fixes the starting point so the IDs can be checked exactly. The expected values follow 20002
    // + 2 * path ID: path ID 1 gives 20004, 2 gives 20006 and 5 gives 20012. Gaps in the path IDs
    // stay as gaps in the range.
    PM().GetRemapper().SetHighestInstanceID(20000);
    std::vector<int32_t> localIDs = {1, 2, 5};
    std::vector<InstanceID> instanceIDs;
    EXPECT_FALSE(PM().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, 3, true, nullptr));
    EXPECT_EQ(instanceIDs, (std::vector<InstanceID>{20004, 20006, 20012}));
    EXPECT_EQ(PM().GetRemapper().GetHighestInstanceID(), 20012);
    PM().AwakeAllThreadLoadedObjects();
    SampleAsset* a = static_cast<SampleAsset*>(FindObjectByInstanceID(20004));
    ASSERT_NE(a, nullptr);
    // With preallocated IDs the objects are not tied to their place in the file, so they aren't
    // persistent, unlike those of an ordinary load. References inside the file follow the same
    // arithmetic, so level0 5 becomes 20012.
    EXPECT_FALSE(a->IsPersistent());
    EXPECT_EQ(a->m_Reference.GetInstanceID(), 20012);
    EXPECT_EQ(static_cast<SampleAsset*>(FindObjectByInstanceID(20012))->m_Reference.GetInstanceID(), 20004);
    // The range is gone again: new keys come from the map.
    EXPECT_EQ(ID("level1", 1), 20014);
}

TEST_F(PersistentManagerTest, LoadFileCompletelyFindsAllLoadableObjects)
{
    Write("file level0\n" + Asset(4, "a", 1, "") + Asset(6, "b", 2, "") + "stripped 5\n");
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    LoadProgress progress;
    // A count of -1 with empty vectors makes the call find the objects itself and fill in both
    // lists; the stripped entry 5 is left out. The return value is true on failure, as the missing
    // file below shows, so false means loaded.
    EXPECT_FALSE(PM().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, -1, false, &progress));
    EXPECT_EQ(localIDs, (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(instanceIDs, (std::vector<InstanceID>{ID("level0", 4), ID("level0", 6)}));
    EXPECT_EQ(progress.total, 2.0f);
    EXPECT_EQ(progress.done, 2.0f);
    PM().AwakeAllThreadLoadedObjects();
    EXPECT_TRUE(static_cast<SampleAsset*>(FindObjectByInstanceID(instanceIDs[1]))->IsPersistent());

    EXPECT_TRUE(PM().LoadFileCompletelyThreaded("missing", localIDs, instanceIDs, -1, false, nullptr));
}

TEST_F(PersistentManagerTest, UnloadNonDirtyStreamsKeepsExplicitAndMemoryFiles)
{
    Write("file level0\n" + Asset(1, "a", 1, "") + "file level1\n" + Asset(1, "b", 1, "") + "file level2\n" +
          Asset(1, "c", 1, ""));
    // This opens level0 on demand, which makes it the one file the unload may close. The other two
    // are loaded by explicit calls and have to survive it.
    ASSERT_NE(Load("level0", 1), nullptr);
    ASSERT_TRUE(PM().LoadExternalStream("explicit", m_Folder + "/level1"));
    std::vector<uint8_t> bytes = sftest::ReadBytes(m_Folder + "/level2");
    // Memory streams are passed as blocks of a fixed size, so the file's bytes are padded with
    // zeros to a full block. The true length is passed separately and read from the file again,
    // because the vector's size now includes the padding.
    bytes.resize(kSerializedFileMemoryBlockSize, 0);
    uint8_t* blocks[1] = {bytes.data()};
    ASSERT_TRUE(PM().LoadMemoryBlockStream("memory", blocks, sftest::ReadBytes(m_Folder + "/level2").size(), 0));
    EXPECT_TRUE(PM().IsStreamLoaded("explicit"));
    EXPECT_TRUE(PM().IsStreamLoaded("memory"));
    // IsStreamLoaded tells explicitly loaded streams apart from files opened on demand: level0 is
    // open here and still gives false.
    EXPECT_FALSE(PM().IsStreamLoaded("level0"));

    LogCapture log;
    PM().UnloadNonDirtyStreams();
    EXPECT_EQ(log.Console(),
              "Unloading 1 Unused Serialized files (Serialized files now loaded: 2 / Dirty serialized files: 0)\n");
    EXPECT_FALSE(PM().IsFileOpen("level0"));
    EXPECT_TRUE(PM().IsFileOpen("explicit"));
    EXPECT_TRUE(PM().IsFileOpen("memory"));
    // An unloaded file opens again on the next access.
    EXPECT_EQ(PM().GetClassIDFromPathAndLocalID("level0", 1), kClassSampleAsset);
}

TEST_F(PersistentManagerTest, ExplicitStreamsLoadOnceAndUnload)
{
    Write("file level0\n" + Asset(1, "a", 7, ""));
    ASSERT_TRUE(PM().LoadExternalStream("bundle", m_Folder + "/level0"));
    LogCapture log;
    // Loading the same name twice is accepted with a message by this call, while the variant with
    // options below refuses it. Callers of the two can't treat the return value alike.
    EXPECT_TRUE(PM().LoadExternalStream("bundle", m_Folder + "/level0"));
    EXPECT_TRUE(log.Contains("Tryng to load a stream which is already loaded."));
    EXPECT_FALSE(PM().LoadExternalStreamWithOptions("bundle", m_Folder + "/level0", 0, 0));
    EXPECT_EQ(Load("bundle", 1)->m_Value, 7);
    PM().UnloadStream("bundle");
    EXPECT_FALSE(PM().IsStreamLoaded("bundle"));
    EXPECT_FALSE(PM().IsFileOpen("bundle"));
    EXPECT_FALSE(PM().LoadExternalStream("nothing", m_Folder + "/absent"));
}

TEST_F(PersistentManagerTest, MissingFilesAreAbsent)
{
    LogCapture log;
    EXPECT_EQ(Load("absent", 1), nullptr);
    EXPECT_EQ(PM().GetClassIDFromPathAndLocalID("absent", 1), -1);
    EXPECT_FALSE(PM().IsObjectAvailable(ID("absent", 1)));
    EXPECT_EQ(PM().LoadObjectThreaded(ID("absent", 1)), nullptr);
    EXPECT_EQ(PM().LoadObject(-12345), nullptr);
    // A missing file is an ordinary answer and not an error: lookups give null, -1 or false, and
    // none of them may write to the log.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PersistentManagerTest, PathRemapPointsANameAtAnotherFile)
{
    Write("file real.assets\n" + Asset(1, "a", 42, ""));
    PM().SetPathRemap("library/norva default resources", m_Folder + "/real.assets");
    SampleAsset* asset = Load("library/norva default resources", 1);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 42);
    // The hide flags depend on the name asked for and not on the file behind it, so objects from
    // real.assets are marked as builtin resources here.
    EXPECT_EQ(asset->GetHideFlags(), 0xF);
    PM().SetPathRemap("library/norva default resources", "");
    // Closes the stream that is open under the name. The lookup that follows then has to open the
    // file afresh, without the remap, and finds none.
    PM().UnloadNonDirtyStreams();
    EXPECT_EQ(PM().GetClassIDFromPathAndLocalID("library/norva default resources", 1), -1);
}

TEST_F(PersistentManagerTest, PathRemapHoldsWhateverCaseTheFileWasFirstNamedIn)
{
    // Remaps are set in lower case; the builtin resources name their file in mixed case.
    Write("file real.assets\n" + Asset(1, "a", 7, ""));
    PM().SetPathRemap("library/norva default resources", m_Folder + "/real.assets");
    SampleAsset* asset = Load("Library/norva default resources", 1);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 7);
    // The check for builtin names ignores case as well, so a name that reaches the remap through
    // its lower-case form is also treated as builtin.
    EXPECT_TRUE(PM().IsBuiltinResourceFile("Library/norva default resources"));
    PM().SetPathRemap("library/norva default resources", "");
}

TEST_F(PersistentManagerTest, DestroyedObjectsLeaveTheirFile)
{
    Write("file level0\n" + Asset(1, "a", 1, "") + Asset(2, "b", 2, ""));
    SampleAsset* a = Load("level0", 1);
    ASSERT_NE(a, nullptr);
    const InstanceID id = a->GetInstanceID();
    std::set<InstanceID> loaded;
    PM().GetLoadedObjectsOfFile("level0", loaded);
    EXPECT_EQ(loaded, std::set<InstanceID>{id});
    DestroyObject(a);
    EXPECT_FALSE(PM().GetSerializedFile("level0")->IsAvailable(1));
    EXPECT_FALSE(PM().IsObjectAvailable(id));
    // Destroying the object retires its instance ID along with its entry in the file. Asking for
    // the same path ID again gives a different ID, so an old reference can't come to mean
    // something new.
    EXPECT_NE(ID("level0", 1), id);

    const InstanceID b = ID("level0", 2);
    // Object 2 was never loaded, only given an ID. Forgetting the file drops that mapping too,
    // which is why the next request gets a different ID.
    EXPECT_TRUE(PM().ForgetObjectsOfFile("level0"));
    EXPECT_NE(ID("level0", 2), b);
    EXPECT_FALSE(PM().ForgetObjectsOfFile("never seen"));
}

TEST_F(PersistentManagerTest, ReloadFromDiskRestoresTheStoredState)
{
    Write("file level0\n" + Asset(1, "a", 5, ""));
    SampleAsset* a = Load("level0", 1);
    ASSERT_NE(a, nullptr);
    a->m_Value = 99;
    // The reload happens in place: the pointer stays valid, the stored 5 replaces the 99, and the
    // object is awakened a second time in the same mode.
    EXPECT_TRUE(PM().ReloadFromDisk(a));
    EXPECT_EQ(a->m_Value, 5);
    EXPECT_EQ(a->AwakeModes(), (std::vector<int>{kDidLoadFromDisk, kDidLoadFromDisk}));

    // Made with instance ID 0 and from no file, so there is nothing to reload it from. No file
    // tracks it either, which is why the test deletes it itself at the end.
    Object* loose = ProduceObject(kClassSampleAsset, 0, kMemBaseObject, kCreateObjectDefault);
    LogCapture log;
    EXPECT_FALSE(PM().ReloadFromDisk(loose));
    EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk"));
    DeleteObjectUnderLock(loose);
}

TEST_F(PersistentManagerTest, ResourceImagesBesideTheFileAreUsed)
{
    Write(
        "file sharedassets0.assets\n"
        "object 1 SampleImage\nstring loaded\nint 0\nimage resG 0a0b0c\n"
        "object 2 SampleImage\nstring streamed\nint 2\nimage resS 01020304050607\n");
    SampleImage* loaded = static_cast<SampleImage*>(DereferencePPtr(ID("sharedassets0.assets", 1)));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->m_Data, nullptr);
    // The first image has its bytes in memory: 0a0b0c in the description is three bytes. The
    // second only records where its seven bytes are, as a size and the path of the resS file next
    // to the asset file.
    EXPECT_EQ(loaded->m_ByteSize, 3u);
    EXPECT_EQ(std::memcmp(loaded->m_Data, "\x0a\x0b\x0c", 3), 0);
    SampleImage* streamed = static_cast<SampleImage*>(DereferencePPtr(ID("sharedassets0.assets", 2)));
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(streamed->m_StreamInfo.size, 7u);
    EXPECT_EQ(streamed->m_StreamInfo.path, m_Folder + "/sharedassets0.assets.resS");
}

TEST_F(PersistentManagerTest, TruncatedAndGarbledFilesMakeNoObjects)
{
    Write("file level0\n" + Asset(1, "a", 1, "") + Asset(2, "b", 2, ""));
    const std::vector<uint8_t> good = sftest::ReadBytes(m_Folder + "/level0");
    const size_t before = GetLoadedObjectCount();
    {
        LogCapture log;
        // Only the last three bytes are missing, and still object 1 must not load: a file shorter
        // than it should be is refused as a whole, not object by object.
        sftest::WriteBytes(m_Folder + "/level0", std::vector<uint8_t>(good.begin(), good.end() - 3));
        EXPECT_EQ(Load("level0", 1), nullptr);
        std::vector<uint8_t> garbled = good;
        // Changes bytes 20, 27, 34 and so on, and leaves the first 20 as they were. The damaged
        // copy gets a name of its own, so nothing the manager holds about level0 can affect the
        // result.
        for (size_t i = 20; i < garbled.size(); i += 7)
            garbled[i] ^= 0x5A;
        sftest::WriteBytes(m_Folder + "/level1", garbled);
        EXPECT_EQ(Load("level1", 1), nullptr);
        EXPECT_EQ(Load("level1", 2), nullptr);
    }
    EXPECT_EQ(GetLoadedObjectCount(), before);
    // The counter-check: the same bytes undamaged, under a third name, do load. The refusals above
    // therefore come from the damage and not from the way the files were written.
    sftest::WriteBytes(m_Folder + "/level2", good);
    EXPECT_NE(Load("level2", 1), nullptr);
}

TEST_F(PersistentManagerTest, PrepareForGlobalManagersRaisesTheHighestID)
{
    // Hands out one ID first, so the remapper already has a low highest ID that the call must
    // raise. IDs go up in steps of 2, so the next one after 10000 is 10002.
    ID("level0", 1);
    PM().PrepareForGlobalManagers();
    EXPECT_EQ(PM().GetRemapper().GetHighestInstanceID(), 10000);
    EXPECT_EQ(ID("level0", 2), 10002);
    PM().GetRemapper().SetHighestInstanceID(12000);
    // The call only ever raises the value: 12000 is already above 10000 and stays, since lowering
    // it would let new IDs collide with ones already handed out.
    PM().PrepareForGlobalManagers();
    EXPECT_EQ(PM().GetRemapper().GetHighestInstanceID(), 12000);
}

TEST_F(PersistentManagerTest, GlobalManagersLoadFromMainData)
{
    Write("file mainData\nobject 1 SampleManager\nint 77\n");
    // The manager is reached through the same path name and path ID lookup as an asset, so no
    // separate loading call is needed.
    Object* manager = DereferencePPtr(ID("mainData", 1));
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(IsDerivedFromClassID(manager->GetClassID(), 6));
    EXPECT_EQ(static_cast<SampleManager*>(manager)->m_Value, 77);
}
}
