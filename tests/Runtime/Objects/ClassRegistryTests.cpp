// Class registry: records and lookups, phase callbacks, the derivation matrix
// and the derived-class and derived-object searches.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/Objects/ClassRegistry.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/Objects/TestClasses.h"

namespace
{
// A chain of bases 200 <- 201 <- 202 <- 203 beside the manager family.
enum
{
    kChainRoot = 200,
    kChain1,
    kChain2,
    kChain3,
    kUnlinked = 210
};

// Every test starts from the shared test classes, this chain and a freshly built matrix. SetUp
// runs again for each test in the same process; repeated registrations are harmless, because the
// registry keeps the first record and logs nothing.
class ClassRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        // Bases go in before the classes that derive from them, since a record links its base only
        // if that base is already known.
        RegisterClass(kChainRoot, 0, "ChainRoot", 24, nullptr, true);
        RegisterClass(kChain1, kChainRoot, "Chain1", 24, nullptr, false);
        RegisterClass(kChain2, kChain1, "Chain2", 24, nullptr, false);
        RegisterClass(kChain3, kChain2, "Chain3", 24, nullptr, false);
        // Base 230 is never registered: the record links no base.
        RegisterClass(kUnlinked, 230, "Unlinked", 24, nullptr, false);
        // Built last, once all the records above exist; a class registered after this point has a
        // record but no place in this matrix until the next build.
        BuildDerivationMatrix();
    }
    // Cleanup also drops the callback table. Without it the set that the duplicate test leaves
    // under class 7 would still be registered when that test is repeated.
    void TearDown() override { CallCleanupClassCallbacks(); }
};

// The callbacks are plain functions without arguments, so they can only report through a global.
// Each test that reads the log clears it first.
std::vector<std::string> gPhaseLog;
void Reg5() { gPhaseLog.push_back("reg5"); }
void Reg1() { gPhaseLog.push_back("reg1"); }
void Init5() { gPhaseLog.push_back("init5"); }
void Post1() { gPhaseLog.push_back("post1"); }
void Clean1() { gPhaseLog.push_back("clean1"); }
void Clean5() { gPhaseLog.push_back("clean5"); }
void RegLate() { gPhaseLog.push_back("regLate"); }
// Registers one more class's callbacks while the registration phase runs.
void RegAdding()
{
    gPhaseLog.push_back("regAdding");
    // 120 lies above the ID whose callback is running, so the walk in ID order still reaches it in
    // the same phase, after 5.
    RegisterClassCallbacks(120, &RegLate, nullptr, nullptr, nullptr);
}
}

TEST_F(ClassRegistryTest, RecordsAndLookups)
{
    RTTI* rtti = GetClassRTTI(kTestTimeManager);
    ASSERT_NE(rtti, nullptr);
    EXPECT_EQ(rtti->classID, kTestTimeManager);
    EXPECT_EQ(rtti->className, "TimeManager");
    EXPECT_EQ(rtti->base, GetClassRTTI(kTestGlobalGameManager));
    EXPECT_FALSE(rtti->isAbstract);
    EXPECT_NE(rtti->factory, nullptr);
    // Class 0 is the root: no base, no factory, abstract.
    EXPECT_EQ(GetClassRTTI(0)->base, nullptr);
    EXPECT_EQ(GetClassRTTI(0)->factory, nullptr);
    EXPECT_TRUE(GetClassRTTI(0)->isAbstract);
    EXPECT_EQ(GetClassRTTI(kUnlinked)->base, nullptr);
    EXPECT_EQ(GetClassRTTI(199), nullptr);

    EXPECT_EQ(StringToClassID("TimeManager"), kTestTimeManager);
    EXPECT_EQ(StringToClassIDCStr("GameManager"), kTestGameManager);
    // A failed name lookup answers -1 rather than 0, because 0 is a real class ID. The next line
    // shows that names are matched with their case.
    EXPECT_EQ(StringToClassID("NoSuchClass"), -1);
    EXPECT_EQ(StringToClassIDCStr("timemanager"), -1);
    EXPECT_EQ(ClassIDToString(kTestLevelGameManager), "LevelGameManager");
    EXPECT_EQ(ClassIDToString(199), "");
    EXPECT_EQ(GetSuperClassID(0), 0);
    EXPECT_EQ(GetSuperClassID(kTestRenderSettings), kTestLevelGameManager);
    // 0 is the answer both for a class directly under the root and for one without a base link, so
    // this call cannot tell them apart. The matrix can: it denies that kUnlinked derives from 0.
    EXPECT_EQ(GetSuperClassID(kUnlinked), 0);
}

// IDs past the largest engine class ID (and negative ones) are records like any other.
TEST_F(ClassRegistryTest, IDsOutsideTheEngineRangeAreFound)
{
    const int kFarID = kLargestClassIDPlusOne + 764;
    // Registered after the matrix was built, so only the record, its base link and the name lookup
    // are checked, not derivation.
    RegisterClass(kFarID, kChain1, "FarAway", 32, nullptr, false);
    RTTI* far = GetClassRTTI(kFarID);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->className, "FarAway");
    EXPECT_EQ(far->base, GetClassRTTI(kChain1));
    EXPECT_EQ(GetSuperClassID(kFarID), kChain1);
    EXPECT_EQ(StringToClassID("FarAway"), kFarID);
    // Gaps in the far range, the ID right after a far record and a negative ID all answer null.
    EXPECT_EQ(GetClassRTTI(kLargestClassIDPlusOne), nullptr);
    EXPECT_EQ(GetClassRTTI(kFarID + 1), nullptr);
    EXPECT_EQ(GetClassRTTI(-1), nullptr);
}

TEST_F(ClassRegistryTest, RegisteringTwiceKeepsTheFirstRecordSilently)
{
    LogCapture log;
    // Every argument except the ID differs from the first record, so any field taken over would
    // show.
    RegisterClass(kChain1, 0, "Impostor", 99, nullptr, true);
    EXPECT_EQ(ClassIDToString(kChain1), "Chain1");
    EXPECT_EQ(GetClassRTTI(kChain1)->size, 24);
    // The rejected name must not reach the name lookup either, or it would lead to a record that
    // is called Chain1.
    EXPECT_EQ(StringToClassID("Impostor"), -1);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ClassRegistryTest, DerivationMatrixTable)
{
    struct Case
    {
        int derived;
        int base;
        bool expected;
    };
    // The rows cover a chain upwards, the same pairs reversed, sibling branches and IDs without a
    // record. A class counts as derived from itself only if it is registered: kUnlinked passes
    // against itself, 199 does not.
    const Case cases[] = {
        {kChain3, kChain3, true},
        {kChain3, kChain2, true},
        {kChain3, kChain1, true},
        {kChain3, kChainRoot, true},
        {kChain3, 0, true},
        {kChain2, kChain3, false},
        {kChain1, kChain2, false},
        {kChainRoot, kChain1, false},
        {kTestTimeManager, kTestGlobalGameManager, true},
        {kTestTimeManager, kTestGameManager, true},
        {kTestTimeManager, kTestLevelGameManager, false},
        {kTestRenderSettings, kTestLevelGameManager, true},
        {kTestEditorExtension, kTestGameManager, false},
        {kChain3, kTestGameManager, false},
        {kUnlinked, kUnlinked, true},
        {kUnlinked, 0, false}, // no base link: not even under Object
        {0, 0, true},
        {0, kChain1, false},
        {199, 199, false},
        {199, 0, false}, // unregistered
        {-1, 0, false},
        {kLargestClassIDPlusOne, 0, false},
        {0, 4000, false}, // outside the matrix
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDerivedFromClassID(c.derived, c.base), c.expected) << c.derived << " from " << c.base;
}

TEST_F(ClassRegistryTest, EveryRegisteredLinkedClassDerivesFromItselfAndObject)
{
    std::vector<int> all;
    FindAllDerivedClasses(0, all, false);
    // An empty result would let the loop below pass without checking anything.
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // kUnlinked cannot be in this list: it has no base link, so the second check would fail for
    // it.
    for (int classID : all)
    {
        EXPECT_TRUE(IsDerivedFromClassID(classID, classID)) << classID;
        EXPECT_TRUE(IsDerivedFromClassID(classID, 0)) << classID;
    }
}

TEST_F(ClassRegistryTest, FindAllDerivedClassesOfTheManagerBase)
{
    std::vector<int> concrete;
    FindAllDerivedClasses(kTestGameManager, concrete, true);
    // Exact vectors, so the ascending ID order is part of the check. The flag leaves out the
    // abstract classes, which is why the base itself appears only in the second list.
    EXPECT_EQ(concrete, (std::vector<int>{kTestTimeManager, kTestRenderSettings}));
    std::vector<int> all;
    FindAllDerivedClasses(kTestGameManager, all, false);
    EXPECT_EQ(all, (std::vector<int>{kTestLevelGameManager, kTestTimeManager, kTestGlobalGameManager, kTestGameManager,
                                     kTestRenderSettings}));
}

TEST_F(ClassRegistryTest, FindAllDerivedObjectsCountsAndSorts)
{
    // 50 is a fixed instance ID; 0 asks for a run-time one. Run-time IDs are negative and count
    // down, so a later object sorts before an earlier one and all of them before 50.
    Object* persistent = ProduceObject(kTestTimeManager, 50, kMemBaseObject, kCreateObjectDefault);
    Object* runTime1 = ProduceObject(kTestTimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    Object* level = ProduceObject(kTestRenderSettings, 0, kMemBaseObject, kCreateObjectDefault);
    Object* runTime2 = ProduceObject(kTestTimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    Object* other = ProduceObject(kTestEditorExtension, 0, kMemBaseObject, kCreateObjectDefault);

    // A null output only counts. The three are the time managers; the render settings object sits
    // in the level manager branch.
    EXPECT_EQ(FindAllDerivedObjectIDs(kTestGlobalGameManager, nullptr, false), 3u);
    std::vector<InstanceID> ids{999999}; // existing entries take part in the sort
    // The result counts the objects found, not the vector's size: 3, although the vector then
    // holds 4 entries.
    EXPECT_EQ(FindAllDerivedObjectIDs(kTestGlobalGameManager, &ids, true), 3u);
    EXPECT_EQ(ids, (std::vector<InstanceID>{runTime2->GetInstanceID(), runTime1->GetInstanceID(), 50, 999999}));

    std::vector<Object*> objects;
    EXPECT_EQ(FindAllDerivedObjects(kTestGameManager, &objects, true), 4u);
    // Sorted by instance ID, which here is the reverse of the order of creation.
    EXPECT_EQ(objects, (std::vector<Object*>{runTime2, level, runTime1, persistent}));

    for (Object* object : {persistent, runTime1, level, runTime2, other})
        DestroyObject(object);
    EXPECT_EQ(FindAllDerivedObjectIDs(kTestGameManager, nullptr, true), 0u);
}

TEST_F(ClassRegistryTest, PhasesRunInClassIDOrderAndSeeLateRegistrations)
{
    gPhaseLog.clear();
    // Registered as 5, 1, 3 to show that the phases go by class ID and not by order of
    // registration. Null slots are skipped.
    RegisterClassCallbacks(5, &Reg5, &Init5, nullptr, &Clean5);
    RegisterClassCallbacks(1, &Reg1, nullptr, &Post1, &Clean1);
    RegisterClassCallbacks(3, &RegAdding, nullptr, nullptr, nullptr);
    InitializeClassRegistry();
    EXPECT_EQ(gPhaseLog, (std::vector<std::string>{"reg1", "regAdding", "reg5", "regLate"}));

    gPhaseLog.clear();
    CallInitializeClassCallbacks();
    CallPostInitializeClassCallbacks();
    CallCleanupClassCallbacks();
    // Cleanup runs in ascending ID order as well, not in reverse of initialization.
    EXPECT_EQ(gPhaseLog, (std::vector<std::string>{"init5", "post1", "clean1", "clean5"}));

    // The table is gone: the phases do nothing.
    gPhaseLog.clear();
    // TearDown calls cleanup once more after this test, so a cleanup without a table has to stay
    // harmless.
    InitializeClassRegistry();
    CallInitializeClassCallbacks();
    CallCleanupClassCallbacks();
    EXPECT_TRUE(gPhaseLog.empty());
}

TEST_F(ClassRegistryTest, RegisteringCallbacksTwiceReportsAndKeepsTheSecondSet)
{
    gPhaseLog.clear();
    LogCapture log;
    RegisterClassCallbacks(7, &Reg1, nullptr, nullptr, nullptr);
    EXPECT_EQ(log.Count(), 0u);
    RegisterClassCallbacks(7, &Reg5, nullptr, nullptr, nullptr);
    ASSERT_EQ(log.Count(), 1u);
    // Message, mode and line are compared exactly, so a change to the registry's report needs the
    // same change here.
    EXPECT_EQ(log.Entries()[0].message, "ClassID: 7 is already registered. ClassID's have to be unique");
    EXPECT_EQ(log.Entries()[0].mode, LogMode::FailedCheck);
    EXPECT_EQ(log.Entries()[0].line, 1255);
    InitializeClassRegistry();
    // Only the second callback ran: the new set replaces the old one instead of joining it.
    EXPECT_EQ(gPhaseLog, std::vector<std::string>{"reg5"});
}
