// The global manager table: loading from a main data file, creation from code,
// the preload and validation errors, level managers and slot clean-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Core/Files/TempFolder.h"
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Fills the shared manager table in several ways and checks which object each slot holds and which
// error text comes back. WriteMainData produces managers, writes them to a file and deletes them,
// so that PreloadGlobalManagers or PlayerLoadGlobalManagers has to read them from disk. Other
// tests create managers directly or resolve them for a level. The table outlives a test, and
// destroying a manager empties its slots, so the fixture destroys all managers before and after
// each test.
void DestroyAllManagers()
{
    // The managers are gathered first and destroyed afterwards, so the search is over before
    // objects start to disappear.
    std::vector<Object*> managers;
    FindAllDerivedObjects(9, &managers, false);
    for (Object* manager : managers)
        DestroyObject(manager);
}

class ManagerContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGameObjectTestEnvironment();
        // A manager left over from another test would be counted as a second instance by the
        // validation.
        DestroyAllManagers();
        ASSERT_FALSE(m_Folder.Path().empty());
        m_Dir = m_Folder.Path();
        m_Log.Clear();
    }
    void TearDown() override { DestroyAllManagers(); }

    // A main data file holding one manager of each global slot's class except those left out.
    std::string WriteMainData(const char* name, const std::vector<int>& leaveOut)
    {
        const std::string path = m_Dir + "/" + name;
        std::vector<Object*> made;
        // Counts only the managers actually written, so a class left out causes no gap in the
        // file's local IDs.
        int32_t localID = 1;
        for (int slot = 0; slot < kGlobalManagerCount; slot++)
        {
            const int classID = GetManagerContext().m_ManagerClassIDs[slot];
            // A slot with class -1 has nothing to produce. The tests also use leaveOut to get a
            // file that lacks a certain manager.
            if (classID == -1 || std::find(leaveOut.begin(), leaveOut.end(), classID) != leaveOut.end())
                continue;
            // An ID taken from the path and local ID ties the object to this file, which is how
            // WriteFile knows what belongs in it.
            const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, localID++);
            Object* manager = ProduceObject(classID, id, kMemBaseObject, kCreateObjectDefault);
            manager->Reset();
            made.push_back(manager);
        }
        SerializedFileWriteSettings settings;
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(GetPersistentManager().WriteFile(path, "", settings));
        // The copies in memory must go, or the load that follows would meet them instead of
        // reading the file.
        for (Object* manager : made)
            DeleteObjectUnderLock(manager);
        return path;
    }

    TempFolder m_Folder;
    std::string m_Dir;
    LogCapture m_Log;
};
}

TEST_F(ManagerContextTest, SlotClassesComeFromTheRegistry)
{
    EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[kPlayerSettings], 129);
    EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[kTagManager], 78);
    EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[kTimeManager], 5);
    EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[kNavMeshSettings], 196);
    EXPECT_TRUE(IsWorldPlaying());
}

TEST_F(ManagerContextTest, ManagersLoadFromTheMainDataFileAndAMissingOneIsCreatedFromCode)
{
    // Leaves out class 5, the time manager. The preload does not depend on it and still returns an
    // empty string, which means success.
    const std::string path = WriteMainData("mainData", {5});
    EXPECT_EQ(PreloadGlobalManagers(path.c_str()), "");
    for (int slot : {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings})
    {
        ASSERT_NE(GetManagerFromContext(slot), nullptr) << slot;
        EXPECT_TRUE(GetManagerFromContext(slot)->IsPersistent());
    }

    EXPECT_EQ(PlayerLoadGlobalManagers(path.c_str()), "");
    // The missing manager is no error: the load prints this line, makes the object itself and
    // still returns an empty string.
    EXPECT_EQ(m_Log.Prints(), (std::vector<std::string>{"Loading manager failed, creating from code 5\n"}));
    for (int slot = 0; slot < kGlobalManagerCount; slot++)
    {
        Object* manager = GetManagerFromContext(slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_EQ(manager->GetClassID(), GetManagerContext().m_ManagerClassIDs[slot]);
        // Tells the two origins apart: managers read from the file are persistent, the one created
        // from code is not.
        EXPECT_EQ(manager->IsPersistent(), slot != kTimeManager) << slot;
    }
    EXPECT_STREQ(GetManagerFromContext(kTimeManager)->GetName(), "TimeManager");
    EXPECT_STREQ(GetManagerIfPresent(kTagManager)->GetName(), "TagManager");
    // Level slots are not loaded from the main data file.
    EXPECT_EQ(GetManagerFromContext(kRenderSettings), nullptr);

    // The run-time counter restarts below -10000.
    Object* next = ProduceObject(18, 0, kMemBaseObject, kCreateObjectDefault);
    // A bound and not an exact value, since objects already made after the restart push the next
    // ID further down.
    EXPECT_LE(next->GetInstanceID(), -10002);
    DestroyObject(next);
}

TEST_F(ManagerContextTest, PreloadNamesTheSlotAndPositionOfAMissingManager)
{
    const std::string path = WriteMainData("noQuality", {47});
    // The text holds two numbers: 11 is the slot, and 4 is the place in the preload order.
    EXPECT_EQ(PreloadGlobalManagers(path.c_str()), "Could..... not preload global game manager #11   i=4");
}

TEST_F(ManagerContextTest, ValidationNamesMissingAndDoubledManagers)
{
    const std::string path = WriteMainData("doubled", {});
    ASSERT_EQ(PlayerLoadGlobalManagers(path.c_str()), "");
    // Never put into a slot. Validation still notices it, so it counts the living objects of a
    // class and does not just look at the table.
    Object* second = ProduceObject(13, 0, kMemBaseObject, kCreateObjectDefault);
    DestroyObject(GetManagerFromContext(kAudioManager));

    const std::string error = ValidateGlobalManagers();
    // Each problem adds its own piece with a leading space, so one call reports both.
    EXPECT_EQ(error, " Too many instances of InputManager Missing AudioManager");
    // A doubled manager loses its slot although both objects still exist. Slots without a problem,
    // such as the time manager's, are kept.
    EXPECT_EQ(GetManagerFromContext(kInputManager), nullptr);
    EXPECT_EQ(GetManagerFromContext(kAudioManager), nullptr);
    EXPECT_NE(GetManagerFromContext(kTimeManager), nullptr);
    DestroyObject(second);
}

TEST_F(ManagerContextTest, LoadingWrapsTheValidationText)
{
    const std::string path = WriteMainData("doubledAtLoad", {});
    Object* extra = ProduceObject(13, 0, kMemBaseObject, kCreateObjectDefault);
    // The two spaces after the colon are the prefix's own and the leading space of the validation
    // text.
    EXPECT_EQ(PlayerLoadGlobalManagers(path.c_str()), "PlayerLoadGlobalManagers:  Too many instances of InputManager\n");
    DestroyObject(extra);
}

TEST_F(ManagerContextTest, LevelManagersAreResolvedCreatedAndDestroyed)
{
    Object* sceneA = ProduceObject(29, 0, kMemBaseObject, kCreateObjectDefault);
    Object* sceneB = ProduceObject(29, 0, kMemBaseObject, kCreateObjectDefault);
    Object* halo = ProduceObject(127, 0, kMemBaseObject, kCreateObjectDefault);
    LoadAwakeQueue queue(kMemBaseObject);
    // Only the halo manager is queued. The two scene settings have to be found among the living
    // objects.
    queue.Add(*halo);

    m_Log.Clear();
    ResolveLevelManagers(queue);
    // A manager that has been resolved is taken out of the queue.
    EXPECT_TRUE(queue.GetBucket(0).empty());
    ASSERT_EQ(m_Log.Count(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].message, "Multiple managers are loaded of type: SceneSettings");
    // Of two candidates the one at the lower address wins. Creation order does not decide that,
    // hence std::min on the pointers.
    EXPECT_EQ(GetManagerFromContext(kSceneSettings), std::min(sceneA, sceneB));
    EXPECT_EQ(GetManagerFromContext(kHaloManager), halo);
    // No RenderSettings in the level: made from code, without an error.
    ASSERT_NE(GetManagerFromContext(kRenderSettings), nullptr);
    EXPECT_STREQ(GetManagerFromContext(kRenderSettings)->GetName(), "RenderSettings");

    std::vector<InstanceID> ids;
    CollectLevelManagerIDs(ids);
    EXPECT_EQ(ids.size(), 5u);
    DestroyLevelManagers();
    for (int slot = kSceneSettings; slot < kManagerCount; slot++)
        EXPECT_EQ(GetManagerFromContext(slot), nullptr) << slot;
    // The losing scene settings object never had a slot, so DestroyLevelManagers leaves it alive
    // and TearDown removes it.
    EXPECT_NE(FindObjectByInstanceID(std::max(sceneA, sceneB)->GetInstanceID()), nullptr);
}

TEST_F(ManagerContextTest, DestroyingAManagerClearsItsSlotOnly)
{
    Object* time = ProduceObject(5, 0, kMemBaseObject, kCreateObjectDefault);
    Object* loose = ProduceObject(5, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerInContext(kTimeManager, time);
    // One object in two slots, and the second slot is of another class. Destroying it has to clear
    // both.
    SetManagerInContext(kAudioManager, time);
    // Same class as the slot but not the object in it, so the slot must be matched by object and
    // not by class.
    DestroyObject(loose);
    EXPECT_EQ(GetManagerFromContext(kTimeManager), time);
    DestroyObject(time);
    EXPECT_EQ(GetManagerFromContext(kTimeManager), nullptr);
    EXPECT_EQ(GetManagerFromContext(kAudioManager), nullptr);
    EXPECT_FALSE(IsManagerLoaded(kTimeManager));
}

TEST_F(ManagerContextTest, ASlotWhoseClassIsNotInTheBuildStaysEmpty)
{
    // The class table is shared with the other tests, so the value is put back at the end.
    const int saved = GetManagerContext().m_ManagerClassIDs[kNavMeshLayers];
    GetManagerContext().m_ManagerClassIDs[kNavMeshLayers] = -1;
    const std::string path = WriteMainData("noNavMesh", {});
    // With -1 the slot counts neither as missing nor as one to create from code. The same goes for
    // the level step below.
    EXPECT_EQ(PlayerLoadGlobalManagers(path.c_str()), "");
    EXPECT_EQ(GetManagerFromContext(kNavMeshLayers), nullptr);
    LoadAwakeQueue queue(kMemBaseObject);
    ResolveLevelManagers(queue);
    EXPECT_EQ(GetManagerFromContext(kNavMeshLayers), nullptr);
    GetManagerContext().m_ManagerClassIDs[kNavMeshLayers] = saved;
}

TEST_F(ManagerContextTest, ManagerTypeTreesBeginWithTheBaseNode)
{
    Object* time = ProduceObject(5, 0, kMemBaseObject, kCreateObjectDefault);
    TypeTree tree;
    BuildTypeTreeForObject(*time, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    // The time manager adds no fields here, so the root shows the base type and has no children,
    // although GetName still gives the real class.
    EXPECT_EQ(tree.m_Type, "GlobalGameManager");
    EXPECT_TRUE(tree.m_Children.empty());
    EXPECT_STREQ(time->GetName(), "TimeManager");

    Object* tags = ProduceObject(78, 0, kMemBaseObject, kCreateObjectDefault);
    // The same tree is filled again, so the build must replace the old root.
    BuildTypeTreeForObject(*tags, tree, 0);
    EXPECT_EQ(tree.m_Type, "TagManager");
    ASSERT_FALSE(tree.m_Children.empty());
    // With fields of its own the class becomes the root, and the base moves down to be its first
    // child.
    EXPECT_EQ(tree.m_Children.front().m_Name, "Base");
    EXPECT_EQ(tree.m_Children.front().m_Type, "GlobalGameManager");
    EXPECT_TRUE(tree.m_Children.front().m_Children.empty());
    DestroyObject(time);
    DestroyObject(tags);
}
