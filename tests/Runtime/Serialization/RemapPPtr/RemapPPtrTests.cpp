// The remapper's ID bookkeeping, the reference visitor's meta-flag stack and
// write back, dependency collection and clone remapping.
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/LazyObjectRef.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/Remapper.h"

namespace
{
enum
{
    // Shared by the class registration, QueryClassID and each ProduceObject call for a Link. They
    // must agree, because NewLink casts the produced object to Link without a check.
    kLinkClassID = 176
};

// A structure whose declared flags apply to the reference inside it.
struct Holder
{
    // Transferred with no flags of its own, so a 0x40 reported for this reference can only have
    // come down from the field that encloses the Holder.
    PPtr<Object> inner;
    static const char* GetTypeString() { return "Holder"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(inner, "inner");
    }
};

// References in every position the visitor distinguishes.
class Link : public Object
{
public:
    Link(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    int QueryClassID() const override { return kLinkClassID; }
    // The order of these calls is the order in which a functor sees the IDs, and the meta-flag
    // test indexes its recorded entries by it: followed, plain, holder.inner, the list elements,
    // then owner. Moving or adding a field here means updating those indexes.
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override
    {
        transfer.Transfer(followed, "followed", kStrongReferenceMetaFlag);
        transfer.Transfer(plain, "plain");
        transfer.Transfer(holder, "holder", kStrongReferenceMetaFlag);
        transfer.Transfer(list, "list", kStrongReferenceMetaFlag);
        // The raw storage word is handed over instead of a PPtr, because it may hold either an
        // object's address or an ID tagged in bit 0. No flags are given, so owner is reported with
        // 0.
        transfer.TransferOnDemandReference(owner.GetStorage(), "owner");
    }

    PPtr<Object> followed;
    PPtr<Object> plain;
    Holder holder;
    std::vector<PPtr<Object>> list;
    LazyObjectRef owner;
};

class RemapTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the fixture. The object system has to exist before
    // classes are registered, and the derivation matrix is built last so that it covers both of
    // them.
    static void SetUpTestSuite()
    {
        InitializeObjectSystem();
        RegisterClass_Object();
        RegisterClass(kLinkClassID, 0, "Link", sizeof(Link), &NewObjectForFactory<Link>, false);
        BuildDerivationMatrix();
    }

    // Passes 0 as the instance ID, so tests must read the real one back with GetInstanceID. The
    // object is also put in m_Objects, which hands its deletion to TearDown.
    Link* NewLink()
    {
        Link* link = static_cast<Link*>(ProduceObject(kLinkClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(link);
        return link;
    }

    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectUnderLock(object);
    }

    // Everything in here is deleted after each test, so a test that calls ProduceObject itself
    // must push the result too, and must not delete it.
    std::vector<Object*> m_Objects;
};

// Records every ID with the flags in force and answers a fixed replacement.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // Zero stays zero so that a null reference remains null after write back. Any other ID moves
    // by 1000, for example 12 becomes 1012, which makes a replaced reference easy to tell from an
    // untouched one.
    InstanceID GenerateInstanceID(InstanceID id, uint32_t metaFlags) override
    {
        seen.push_back(std::make_pair(id, metaFlags));
        return id == 0 ? 0 : id + 1000;
    }
    std::vector<std::pair<InstanceID, uint32_t>> seen;
};

TEST(RemapperTest, SameKeyGivesSameIDAndRemovedKeysGetFreshOnes)
{
    Remapper remapper;
    const InstanceID first = remapper.GetOrCreateInstanceID(ObjectFileKey{0, 5});
    // New IDs go up in steps of two from 2, which leaves bit 0 clear for the tag that on-demand
    // references use.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{0, 5}), first);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{1, 5}), 4);
    // A negative file index means no object and yields 0. It uses up no ID either, as the 6
    // expected at the end shows.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{-1, 5}), 0);

    ObjectFileKey key;
    ASSERT_TRUE(remapper.LookupInstanceID(first, key));
    EXPECT_EQ(key, (ObjectFileKey{0, 5}));

    remapper.Remove(first);
    EXPECT_FALSE(remapper.LookupInstanceID(first, key));
    // A failed lookup still writes to the key, resetting it to file -1 and path 0, so callers
    // cannot rely on its former content.
    EXPECT_EQ(key, (ObjectFileKey{-1, 0}));
    // The removed ID 2 is not reused. The counter had reached 4, so the same key now gets 6.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{0, 5}), 6);
}

TEST(RemapperTest, PreallocatedRangeNeedsNoMapEntries)
{
    Remapper remapper;
    // The counter is raised to the end of the range first, so IDs created through the map start at
    // 20014 and cannot collide with those in the range.
    remapper.SetHighestInstanceID(20012);
    remapper.SetPreallocatedRange(20002, 20012, 3);
    ObjectFileKey key;
    ASSERT_TRUE(remapper.LookupInstanceID(20006, key));
    // Inside the range the key is computed instead of stored: (20006 - 20002) / 2 gives path ID 2,
    // in file 3. This is why the mapped count stays at 0.
    EXPECT_EQ(key, (ObjectFileKey{3, 2}));
    EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{3, 2}), 20006);
    EXPECT_EQ(remapper.GetMappedCount(), 0u);

    EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{4, 2}), 20014);
    EXPECT_EQ(remapper.GetMappedCount(), 1u);
    // A path ID beyond the range must not land on an ID the map hands out later.
    const InstanceID outside = remapper.GetOrCreateInstanceID(ObjectFileKey{3, 9});
    // The range formula would give 20002 + 2 * 9 = 20020, which the counter reaches two IDs later.
    // Taking the next counter value, 20016, and a map entry avoids that duplicate.
    EXPECT_EQ(outside, 20016);
    ASSERT_TRUE(remapper.LookupInstanceID(outside, key));
    EXPECT_EQ(key, (ObjectFileKey{3, 9}));

    remapper.ClearPreallocatedRange();
    EXPECT_FALSE(remapper.LookupInstanceID(20006, key));
}

TEST(RemapperTest, EveryPathIDAFileMayHoldGetsItsOwnID)
{
    // The extremes of the 32-bit range are ordinary path IDs too.
    Remapper remapper;
    const int32_t pathIDs[] = {INT32_MIN, INT32_MIN + 1, -2, -1, 0, 1, INT32_MAX};
    std::vector<InstanceID> ids;
    for (int32_t pathID : pathIDs)
        ids.push_back(remapper.GetOrCreateInstanceID(ObjectFileKey{1, pathID}));
    // One entry per key shows that no extreme value was folded onto another or taken for an empty
    // slot.
    EXPECT_EQ(remapper.GetMappedCount(), std::size(pathIDs));
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{1, pathIDs[i]}), ids[i]);
        ObjectFileKey key;
        ASSERT_TRUE(remapper.LookupInstanceID(ids[i], key));
        EXPECT_EQ(key, (ObjectFileKey{1, pathIDs[i]}));
    }
    std::vector<InstanceID> inOrder;
    remapper.GetAllInstanceIDsOfFile(1, inOrder);
    EXPECT_EQ(inOrder, ids);
}

TEST(RemapperTest, PathIDsKeepTheirIDsWhileTheFileTableGrows)
{
    // Far path IDs come first; the run from 1 up later covers some of them.
    Remapper remapper;
    // These four take IDs 2, 4, 6 and 8, so path ID 1 starts at 10 and the order of IDs differs
    // from the order of path IDs.
    std::vector<int32_t> pathIDs = {5000, 3000, -7, 100000000};
    for (int32_t pathID = 1; pathID <= 6000; ++pathID)
    {
        // Both were already added above; a second entry would make the list longer than the number
        // of distinct keys and break the count check.
        if (pathID != 3000 && pathID != 5000)
            pathIDs.push_back(pathID);
    }
    std::map<int32_t, InstanceID> given;
    for (int32_t pathID : pathIDs)
        given[pathID] = remapper.GetOrCreateInstanceID(ObjectFileKey{2, pathID});
    EXPECT_EQ(remapper.GetMappedCount(), pathIDs.size());
    for (const auto& entry : given)
    {
        EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{2, entry.first}), entry.second) << entry.first;
        ObjectFileKey key;
        ASSERT_TRUE(remapper.LookupInstanceID(entry.second, key));
        EXPECT_EQ(key, (ObjectFileKey{2, entry.first}));
    }

    remapper.Remove(given[3000]);
    remapper.Remove(given[-7]);
    // Read after the removals, so the two checks below prove that removed keys draw from the top
    // of the counter and not from the freed IDs 4 and 6.
    const InstanceID highest = remapper.GetHighestInstanceID();
    EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{2, 3000}), highest + 2);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(ObjectFileKey{2, -7}), highest + 4);

    given[3000] = highest + 2;
    given[-7] = highest + 4;
    // The map iterates by path ID, so -7 comes first although its new ID is the largest. The
    // comparison therefore holds only if the remapper lists a file's IDs by path ID, not by age or
    // value.
    std::vector<InstanceID> expected;
    for (const auto& entry : given)
        expected.push_back(entry.second);
    std::vector<InstanceID> inOrder;
    remapper.GetAllInstanceIDsOfFile(2, inOrder);
    EXPECT_EQ(inOrder, expected);
}

TEST(RemapperTest, RemoveFileForgetsOnlyThatFile)
{
    Remapper remapper;
    const InstanceID a = remapper.GetOrCreateInstanceID(ObjectFileKey{1, -3});
    const InstanceID b = remapper.GetOrCreateInstanceID(ObjectFileKey{1, 9});
    const InstanceID c = remapper.GetOrCreateInstanceID(ObjectFileKey{2, 1});
    const InstanceID d = remapper.GetOrCreateInstanceID(ObjectFileKey{0, 7});
    std::vector<InstanceID> removed;
    remapper.RemoveFile(1, removed);
    // The removed IDs are reported back, that of path -3 before that of path 9. Files 0 and 2, on
    // either side of file 1, keep their entries.
    EXPECT_EQ(removed, (std::vector<InstanceID>{a, b}));
    ObjectFileKey key;
    EXPECT_FALSE(remapper.LookupInstanceID(a, key));
    EXPECT_TRUE(remapper.LookupInstanceID(c, key));
    EXPECT_TRUE(remapper.LookupInstanceID(d, key));
}

TEST_F(RemapTest, CollectExistingObjectsOfFileLoadsNothing)
{
    Remapper remapper;
    remapper.SetHighestInstanceID(50000);
    const InstanceID live = remapper.GetOrCreateInstanceID(ObjectFileKey{1, 1});
    const InstanceID absent = remapper.GetOrCreateInstanceID(ObjectFileKey{1, 2});
    remapper.GetOrCreateInstanceID(ObjectFileKey{2, 1});
    // Only the first key gets an object, created under the very ID the remapper gave out. The
    // second is mapped but has nothing behind it.
    m_Objects.push_back(ProduceObject(kLinkClassID, live, kMemBaseObject, kCreateObjectDefault));
    std::set<InstanceID> out;
    remapper.CollectExistingObjectsOfFile(1, out);
    EXPECT_EQ(out, (std::set<InstanceID>{live}));
    EXPECT_EQ(FindObjectByInstanceID(absent), nullptr);
}

TEST(RemapFunctorTest, TempRemapTableMapsKnownIDsOnly)
{
    RemapFunctorTempRemapTable::RemapTable table = {{10, 100}, {12, 102}};
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.GenerateInstanceID(12, 0), 102);
    EXPECT_EQ(functor.GenerateInstanceID(10, 0x40), 100);
    // IDs missing from the table come back unchanged. 14 lies past the last key and 11 between two
    // keys, so a search that stops at the nearest entry must still compare for equality.
    EXPECT_EQ(functor.GenerateInstanceID(14, 0), 14);
    EXPECT_EQ(functor.GenerateInstanceID(11, 0), 11);
}

TEST_F(RemapTest, MetaFlagsOfEnclosingFieldsApplyInside)
{
    Link* link = NewLink();
    link->followed.SetInstanceID(10);
    link->plain.SetInstanceID(12);
    link->holder.inner.SetInstanceID(14);
    link->list = {PPtr<Object>(16)};
    RecordingFunctor functor;
    PPtrRemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&functor);
    link->TransferRemapPPtrs(transfer);

    // Five calls, not four: the empty owner is reported as well, with ID 0.
    ASSERT_EQ(functor.seen.size(), 5u);
    EXPECT_EQ(functor.seen[0], std::make_pair(10, 0x40u));
    EXPECT_EQ(functor.seen[1], std::make_pair(12, 0u));
    EXPECT_EQ(functor.seen[2], std::make_pair(14, 0x40u));
    EXPECT_EQ(functor.seen[3], std::make_pair(16, 0x40u));
    EXPECT_EQ(functor.seen[4], std::make_pair(0, 0u));
    // Each flag pushed for a field must be popped when the field ends, or later fields would
    // inherit it. The 0 recorded for plain, right after a flagged field, checks the same thing.
    EXPECT_EQ(transfer.GetCurrentMetaFlags(), 0u);
    // Without write back nothing changes.
    EXPECT_EQ(link->followed.GetInstanceID(), 10);
}

TEST_F(RemapTest, WriteBackReplacesReferencesAndUnresolvesOnDemandOnes)
{
    Link* link = NewLink();
    Link* owner = NewLink();
    link->plain.SetInstanceID(12);
    // Stores the object's address, so the visitor has to turn it into an ID before it can ask the
    // functor.
    link->owner.SetObject(owner);
    RecordingFunctor functor;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    link->TransferRemapPPtrs(transfer);

    EXPECT_EQ(link->plain.GetInstanceID(), 1012);
    EXPECT_EQ(link->followed.GetInstanceID(), 0);
    // The address became the new ID with bit 0 set.
    EXPECT_FALSE(link->owner.IsResolved());
    // The cast through intptr_t sign-extends the ID to pointer width before the tag is set, so a
    // negative ID would compare correctly as well.
    EXPECT_EQ(link->owner.GetStorage(), static_cast<uintptr_t>(static_cast<intptr_t>(owner->GetInstanceID() + 1000)) | 1);
    // Reading the ID only decodes the storage; no object needs to exist under the new number.
    EXPECT_EQ(link->owner.GetInstanceID(), owner->GetInstanceID() + 1000);
}

TEST_F(RemapTest, CollectorFollowsStrongReferencesOnceAndSurvivesCycles)
{
    Link* a = NewLink();
    Link* b = NewLink();
    Link* c = NewLink();
    Link* d = NewLink();
    a->followed.SetInstanceID(b->GetInstanceID());
    a->holder.inner.SetInstanceID(b->GetInstanceID());                   // the same object twice
    a->plain.SetInstanceID(d->GetInstanceID());                          // not followed
    b->followed.SetInstanceID(a->GetInstanceID());                       // a cycle
    b->list = {PPtr<Object>(c->GetInstanceID()), PPtr<Object>(-999998)}; // the second no longer exists

    std::set<InstanceID> ids;
    CollectReferencedObjectIDs(a, ids);
    // From a, the walk reaches b twice and c through b's list, while b leads back to a. Recording
    // each ID once is what ends the cycle. The missing -999998 is left out, and d is absent
    // because plain carries no strong flag.
    EXPECT_EQ(ids, (std::set<InstanceID>{a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}));
    // Collecting only reads: the dangling reference keeps its ID instead of being cleared.
    EXPECT_EQ(b->list[1].GetInstanceID(), -999998);
}

TEST_F(RemapTest, CollectorIgnoresReferencesWithoutTheFlag)
{
    std::set<InstanceID> ids;
    // The collector fills the caller's set, so the set has to outlive it.
    IDCollectorFunctor collector(ids);
    Link* a = NewLink();
    // The ID is returned unchanged with or without the flag; the flag decides only whether it is
    // collected.
    EXPECT_EQ(collector.GenerateInstanceID(a->GetInstanceID(), 0), a->GetInstanceID());
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(collector.GenerateInstanceID(a->GetInstanceID(), 0x40), a->GetInstanceID());
    EXPECT_EQ(ids.size(), 1u);
}
}
