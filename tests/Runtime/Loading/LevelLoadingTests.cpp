// Level operations over a two-level data folder: the first level, additive loads
// held at 0.9 until activation, repeated loads and missing level files.
#include <algorithm>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Player/LevelState.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"
#include "tests/Runtime/Loading/LoadingTestSupport.h"
#include "tools/DataWriter/SampleClasses.h"

namespace
{
// The count line is taken from the vector, so it agrees with the pptr lines that follow.
// {"sharedassets0.assets 2"} gives "count 1" and one line "pptr sharedassets0.assets 2"; an empty
// list gives "count 0" and no pptr line.
std::string PreloadDataLines(int pathID, const std::vector<std::string>& assets)
{
    std::string text =
        "object " + std::to_string(pathID) + " PreloadData\nstring \"\"\ncount " + std::to_string(assets.size()) + "\n";
    for (const std::string& asset : assets)
        text += "pptr " + asset + "\n";
    return text;
}

// Builds the object in memory, with no file behind it. The transform is attached before Activate,
// and linking to a parent comes last because it needs the new object's transform. The caller gets
// a plain pointer that stays valid only until a load or DestroyHierarchyNow destroys the object.
GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr)
{
    GameObject* gameObject = static_cast<GameObject*>(ProduceObject(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    Component* transform = static_cast<Component*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AttachComponent(*transform);
    gameObject->Activate();
    // Neither cast is checked, so the parent must already carry a transform, as objects made by
    // this function do.
    if (parent != nullptr)
        static_cast<Transform*>(gameObject->QueryTransform())->SetParent(static_cast<Transform*>(parent->QueryTransform()));
    return gameObject;
}

// Stands in for the destroy rules: a game object goes at once with its children and components.
void DestroyHierarchyNow(Object* object, bool)
{
    GameObject* gameObject = dynamic_cast<GameObject*>(object);
    // Anything that is not a game object has no hierarchy to walk and is destroyed directly.
    if (gameObject == nullptr)
    {
        DestroyObject(object);
        return;
    }
    Transform* transform = static_cast<Transform*>(gameObject->QueryTransform());
    // Children are taken from the end, so removing one shifts no other index: with two children,
    // index 1 goes first, then index 0.
    while (transform != nullptr && transform->GetChildrenCount() > 0)
    {
        Transform* child = transform->GetChild(transform->GetChildrenCount() - 1);
        transform->RemoveChildAtRaw(transform->GetChildrenCount() - 1);
        // The link is cut on both sides before the recursion. With its parent cleared, the child
        // skips the EraseChild step below and does not touch the list this loop is working
        // through.
        child->SetParentRaw(nullptr);
        DestroyHierarchyNow(child->GetGameObjectPtr(), false);
    }
    // Children reached by the recursion had their parent cleared, so this applies to the object
    // the caller passed in. Its parent survives and would otherwise keep a pointer to a destroyed
    // transform.
    if (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr)
        parent->EraseChild(transform);
    // Each component leaves the container before it is destroyed, so the container holds no dead
    // pointer. The transform is one of these components, so the local transform pointer must not
    // be used after this loop.
    while (gameObject->GetComponentCount() > 0)
    {
        Component* component = gameObject->GetComponentAtIndex(0);
        gameObject->EditComponentContainer().erase(gameObject->EditComponentContainer().begin());
        DestroyObject(component);
    }
    DestroyObject(gameObject);
}

// Fixture for two levels, each a level file paired with a shared assets file whose object 1 is the
// preload list. File names trail the level index by one: level 0 is mainData with
// sharedassets0.assets, level 1 is level0 with sharedassets1.assets. An asset named "level1-a"
// therefore sits in the file "level0".
class LevelLoadingTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        // Object 1 of mainData is a manager, which the tests expect level loads and listings to
        // pass over. The first preload list names asset 2 of its own file, which is how "shared0"
        // gets loaded; the second list is empty.
        Write("file mainData\nobject 1 SampleManager\nint 4\n" + SampleAssetLines(2, "level0-a", 1) +
              SampleAssetLines(3, "level0-b", 2) + "file sharedassets0.assets\n" +
              PreloadDataLines(1, {"sharedassets0.assets 2"}) + SampleAssetLines(2, "shared0", 3) + "file level0\n" +
              SampleAssetLines(1, "level1-a", 4) + "file sharedassets1.assets\n" + PreloadDataLines(1, {}));
    }

    // The registered sample assets with that name.
    static std::vector<SampleAsset*> Named(const std::string& name)
    {
        // Searches the loaded objects rather than the files, so the size of the result tells how
        // many live copies a name has. The cast below holds because the search asks for this
        // class.
        std::vector<Object*> objects;
        FindAllDerivedObjects(kClassSampleAsset, &objects, false);
        std::vector<SampleAsset*> named;
        for (Object* object : objects)
            if (name == object->GetName())
                named.push_back(static_cast<SampleAsset*>(object));
        return named;
    }
};
}

TEST_F(LevelLoadingTest, FirstLevelReadsPreloadListAndLevelButNoGlobalManager)
{
    // With true as the last argument the tests expect a single UpdatePreloading to finish the
    // load; those that pass false step the manager until it is done.
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLoadFirstLevel, true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    for (const char* name : {"level0-a", "level0-b", "shared0"})
    {
        ASSERT_EQ(Named(name).size(), 1u) << name;
        // Comparing with a one-element list also checks the number of awakes: a second awake, or
        // one in another mode, would fail here.
        EXPECT_EQ(Named(name)[0]->AwakeModes(), std::vector<int>{kDidLoadThreaded}) << name;
    }
    std::vector<Object*> managers;
    FindAllDerivedObjects(kClassSampleManager, &managers, false);
    // mainData does store a SampleManager as object 1, so an empty result shows it was skipped
    // rather than absent.
    EXPECT_TRUE(managers.empty());
    // The level file is closed once the level is complete.
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("mainData"));
    operation->Release();
}

// The user data must point to an int that is still alive when the call runs. The queued object is
// ignored.
static void CountCall(Object*, void* userData) { ++*static_cast<int*>(userData); }

// The first level ends with the after-load pass of the delayed calls: only the
// calls of that pass run.
TEST_F(LevelLoadingTest, FirstLevelRunsTheAfterLoadDelayedCalls)
{
    DelayedCallManager* delayed =
        static_cast<DelayedCallManager*>(ProduceObject(kClassDelayedCallManager, 0, kMemManager, kCreateObjectDefault));
    // The manager has to be in the context before the load starts, since the load is what runs its
    // queue.
    SetManagerInContext(kDelayedCallManager, delayed);
    int afterLoad = 0;
    int perFrame = 0;
    // The two calls differ only in their counter and in the last argument, the mode mask. Their
    // times are equal, so the mask alone decides that the first runs and the second does not.
    delayed->CallDelayed(&CountCall, delayed, 0.0f, &afterLoad, 0.0f, nullptr, 0x10);
    delayed->CallDelayed(&CountCall, delayed, 0.0f, &perFrame, 0.0f, nullptr, 0x2);

    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLoadFirstLevel, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    EXPECT_EQ(afterLoad, 1);
    EXPECT_EQ(perFrame, 0);
    // The call left out of the after-load pass stays queued and is not dropped.
    EXPECT_EQ(delayed->GetQueuedCount(), 1u);

    // The remaining call points to perFrame on this stack frame, so the queue is emptied first.
    // The manager then leaves the context before it is destroyed, so the context keeps no dead
    // pointer.
    delayed->ClearAll();
    SetManagerInContext(kDelayedCallManager, nullptr);
    DestroyObject(delayed);
}

TEST_F(LevelLoadingTest, AdditiveLoadHeldAtNinetyPercentUntilActivationKeepsTheFirstLevel)
{
    PreloadLevelOperation* first = PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLoadFirstLevel, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    first->Release();

    PreloadLevelOperation* additive =
        PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelAdditive, false);
    // Activation is held back before the first step; once stepping has begun the load could
    // otherwise run through to the end.
    additive->SetAllowSceneActivation(false);
    ASSERT_TRUE(StepUntil([&] { return additive->GetProgress() >= 0.9f; }));
    // Further steps after reaching 0.9 show that the operation really waits for activation and is
    // not just slow to finish.
    for (int i = 0; i < 50; ++i)
        GetPreloadManager().UpdateStep(false);
    EXPECT_EQ(additive->GetProgress(), 0.9f);
    EXPECT_FALSE(additive->IsDone());
    // Objects of a held level must not be found by a search before activation.
    EXPECT_TRUE(Named("level1-a").empty());

    // Integration runs under a time budget per step: a slow (sanitizer) build may need more than one.
    additive->SetAllowSceneActivation(true);
    EXPECT_TRUE(StepUntil([&] { return additive->IsDone(); }));
    EXPECT_EQ(additive->GetProgress(), 1.0f);
    EXPECT_EQ(Named("level1-a").size(), 1u);
    // The first level's asset is still there, which sets an additive load apart from a single one.
    EXPECT_EQ(Named("level0-a").size(), 1u);
    additive->Release();
}

TEST_F(LevelLoadingTest, SameLevelLoadedTwiceYieldsDistinctObjects)
{
    for (int i = 0; i < 2; ++i)
    {
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelAdditive, true);
        GetPreloadManager().UpdatePreloading();
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }
    std::vector<SampleAsset*> copies = Named("level1-a");
    ASSERT_EQ(copies.size(), 2u);
    // Both copies come from the same stored object, object 1 of level0, yet each load must give
    // its own instance ID.
    EXPECT_NE(copies[0]->GetInstanceID(), copies[1]->GetInstanceID());
    for (SampleAsset* copy : copies)
        EXPECT_FALSE(copy->IsPersistent());
}

// SetUp writes neither of the two files named here. The operation must still reach done with full
// progress, or a caller waiting on IsDone would wait forever.
TEST_F(LevelLoadingTest, MissingLevelFileStillCompletes)
{
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level7", "sharedassets8.assets", 8, kLoadLevelAdditive, false);
    ASSERT_TRUE(StepUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
}

TEST_F(LevelLoadingTest, ListingSkipsGlobalManagers)
{
    // mainData stores objects 1, 2 and 3; object 1 is the manager, so 2 and 3 remain. A file that
    // does not exist gives an empty list.
    EXPECT_EQ(ListLevelObjects("mainData", false), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(ListLevelObjects("missing", false).empty());
}

TEST_F(LevelLoadingTest, SingleLoadReplacesTheLevelAndKeepsObjectsHiddenForTheLoad)
{
    // The services are shared by the whole process, so the table is copied here and put back at
    // the end. The checks in this test are EXPECTs, which carry on after a failure, so the restore
    // is still reached; an ASSERT would return before it.
    const ComponentServices saved = GetComponentServices();
    GetComponentServices().destroyObjectHighLevel = &DestroyHierarchyNow;
    GameObject* old = MakeGameObject("old");
    // The IDs are read while the objects are alive. After the load these objects should be gone,
    // so the checks look them up by ID and do not follow the old pointers.
    const InstanceID oldID = old->GetInstanceID();
    const InstanceID childID = MakeGameObject("oldChild", old)->GetInstanceID();
    GameObject* kept = MakeGameObject("kept");
    // The hide flags are what sets this object apart from "old": both are root objects made the
    // same way, but only this one is expected to survive.
    kept->SetHideFlags(4);
    LogCapture log;

    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelSingle, true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(FindObjectByInstanceID(oldID), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(childID), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(kept->GetInstanceID()), kept);
    EXPECT_EQ(Named("level1-a").size(), 1u);
    EXPECT_NE(log.Console().find("UnloadTime: "), std::string::npos);
    operation->Release();

    // The load spared this object, so the test has to destroy it itself.
    DestroyHierarchyNow(kept, false);
    GetComponentServices() = saved;
}

TEST_F(LevelLoadingTest, StartUpHookLoadsLevelZeroAndWaits)
{
    LoadingLoopHooks& hooks = LoadingLoopHooksSlot().Table();
    ASSERT_TRUE(LoadingLoopHooksSlot().IsFilled());
    ASSERT_NE(hooks.loadFirstLevel, nullptr);
    ResetLevelState(0);
    hooks.loadFirstLevel();
    // Nothing is pumped between the hook and this check, so the hook itself must wait until the
    // level is loaded.
    EXPECT_EQ(Named("level0-a").size(), 1u);
    EXPECT_EQ(Named("shared0").size(), 1u);
    EXPECT_FALSE(hooks.isLoadingLevel());
    // The queue's reference is released on the next pass.
    hooks.updatePreloading();
}

namespace
{
// Lightmap settings lines: no probes, lightmapCount lightmaps of two stored textures, the mode.
std::string LightmapSettingsLines(int pathID, int lightmapCount, int mode)
{
    // Each lightmap takes two pointer lines, both null here, so a count of 3 is followed by six
    // "pptr null" lines. The mode is the first int after them.
    std::string text =
        "object " + std::to_string(pathID) + " LightmapSettings\npptr null\ncount " + std::to_string(lightmapCount) + "\n";
    for (int i = 0; i < lightmapCount; ++i)
        text += "pptr null\npptr null\n";
    return text + "int " + std::to_string(mode) + "\nint 0\nbool 0\nalign\n";
}

class LightmapLoadingTest : public LevelLoadingTest
{
protected:
    // Both levels are written up front but only the first is loaded, which makes its settings the
    // current ones. Call this before LoadAdditive, which reads the files written here.
    void WriteLevels(int currentCount, int currentMode, int loadedCount, int loadedMode)
    {
        Write("file mainData\n" + LightmapSettingsLines(1, currentCount, currentMode) + SampleAssetLines(2, "level0-a", 1) +
              "file sharedassets0.assets\n" + PreloadDataLines(1, {}) + "file level0\n" +
              LightmapSettingsLines(1, loadedCount, loadedMode) + SampleAssetLines(2, "level1-a", 2) +
              "file sharedassets1.assets\n" + PreloadDataLines(1, {}));
        PreloadLevelOperation* first =
            PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLoadFirstLevel, true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        first->Release();
    }

    static void LoadAdditive()
    {
        PreloadLevelOperation* additive =
            PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelAdditive, true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        additive->Release();
    }

    // Counts live settings objects. A result of 1 after an additive load means the loaded level's
    // own settings object was destroyed.
    static size_t SettingsObjects()
    {
        std::vector<Object*> objects;
        FindAllDerivedObjects(kClassLightmapSettings, &objects, false);
        return objects.size();
    }
};
}

TEST_F(LightmapLoadingTest, AdditiveLevelAppendsItsLightmapsAndKeepsTheCurrentMode)
{
    LogCapture log;
    WriteLevels(3, kSingleLightmapsMode, 2, kDualLightmapsMode);
    // The pointer is kept so that the test can show the same object is still current after the
    // load, extended and not replaced.
    LightmapSettings* current = GetLightmapSettingsPtr();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetLightmaps().size(), 3u);

    LoadAdditive();
    EXPECT_EQ(GetLightmapSettingsPtr(), current);
    // The 3 current lightmaps plus the 2 loaded ones.
    EXPECT_EQ(current->GetLightmaps().size(), 5u);
    EXPECT_EQ(current->GetLightmapsMode(), kSingleLightmapsMode);
    EXPECT_EQ(SettingsObjects(), 1u);
    EXPECT_TRUE(
        log.Contains("The loaded level has a different lightmaps mode than the current one. Current: Single Lightmaps. "
                     "Loaded: Dual Lightmaps. Will use: Single Lightmaps."));
    EXPECT_EQ(Named("level1-a").size(), 1u);
}

TEST_F(LightmapLoadingTest, LevelWithoutLightmapsChangesNothingButGoes)
{
    LogCapture log;
    // The modes differ here too, but the loaded level has no lightmaps, so no mode warning is
    // expected. Its settings object must still go.
    WriteLevels(2, kDualLightmapsMode, 0, kSingleLightmapsMode);
    LoadAdditive();
    EXPECT_EQ(GetLightmapSettingsPtr()->GetLightmaps().size(), 2u);
    EXPECT_EQ(SettingsObjects(), 1u);
    EXPECT_FALSE(log.Contains("different lightmaps mode"));
}

TEST_F(LightmapLoadingTest, ALevelsSettingsCacheTheIDsOfTheTexturesTheyReference)
{
    // The level's lightmap settings reference two textures of the shared assets.
    RecordingGfxDevice device;
    // The device has to be in place before the load, because the textures are expected to be
    // uploaded and to have IDs by the time it completes.
    SetGfxDevice(&device);
    // The image size matches the pixels: 2 x 2 at 4 bytes each is 16 bytes, the length of the data
    // list.
    const std::string texture =
        "  m_Width = 2\n  m_Height = 2\n  m_CompleteImageSize = 16\n  m_TextureFormat = 4\n  m_ImageCount = 1\n"
        "  \"image data\" = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]\n";
    // The second lightmap leaves out its indirect texture, so the cache is also checked for an
    // absent reference. The preload list takes ID 1 in the shared file, and the textures use 2 and
    // 3.
    Write(
        "file mainData\n"
        "object LightmapSettings id 1\n"
        "  m_Lightmaps = [{m_Lightmap = sharedassets0.assets:Far, m_IndirectLightmap = sharedassets0.assets:Near},\n"
        "                 {m_Lightmap = sharedassets0.assets:Near}]\n"
        "file sharedassets0.assets\n" +
        PreloadDataLines(1, {}) + "object Texture2D Far id 2\n" + texture + "object Texture2D Near id 3\n" + texture);
    PreloadLevelOperation* first = PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLoadFirstLevel, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    first->Release();

    LightmapSettings* settings = GetLightmapSettingsPtr();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->GetLightmaps().size(), 2u);
    std::vector<Object*> textures;
    FindAllDerivedObjects(kClassTexture2D, &textures, false);
    Texture2D* far = nullptr;
    Texture2D* near = nullptr;
    // Any name other than "Far" lands in near. The checks below close that gap: with exactly two
    // textures and both pointers set, there is one of each.
    for (Object* object : textures)
        (std::string(object->GetName()) == "Far" ? far : near) = static_cast<Texture2D*>(object);
    ASSERT_EQ(textures.size(), 2u);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(near, nullptr);
    EXPECT_TRUE(far->IsUploaded());
    EXPECT_NE(far->GetTextureID(), 0);
    // The cache holds three slots per lightmap: Far, Near, 0 for the first and Near, 0, 0 for the
    // second. The slot of a missing texture is 0.
    const std::vector<TextureID> expected = {far->GetTextureID(), near->GetTextureID(), 0, near->GetTextureID(), 0, 0};
    EXPECT_EQ(settings->GetTextureIDCache(), expected);
    // The settings go before the textures they refer to. The device is a local object, so it is
    // unset last, after the textures uploaded through it and before it leaves scope.
    DestroyLevelManagers();
    for (Object* object : textures)
        DestroyObject(object);
    SetGfxDevice(nullptr);
}

TEST_F(LightmapLoadingTest, AppendingStopsAt254Lightmaps)
{
    LogCapture log;
    LightmapSettings* settings =
        static_cast<LightmapSettings*>(ProduceObject(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
    // 250 + 4 lands exactly on the limit, so all four are taken and nothing is logged.
    settings->SetLightmaps(std::vector<LightmapData>(250));
    settings->AppendLightmaps(std::vector<LightmapData>(4));
    EXPECT_EQ(settings->GetLightmaps().size(), 254u);
    EXPECT_EQ(log.Count(), 0u);

    // Setting replaces the list, so the count is back at 250. There is room for 254 - 250 = 4, and
    // the other 6 of the 10 are dropped with a warning.
    settings->SetLightmaps(std::vector<LightmapData>(250));
    settings->AppendLightmaps(std::vector<LightmapData>(10));
    EXPECT_EQ(settings->GetLightmaps().size(), 254u);
    const std::string text =
        "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps. "
        "Objects that use lightmaps past that limit won't get proper lightmaps.";
    EXPECT_TRUE(log.Contains(text));
    // The list is now full, so the room is 0. The append changes nothing but still warns.
    settings->AppendLightmaps(std::vector<LightmapData>(1));
    EXPECT_EQ(settings->GetLightmaps().size(), 254u);
    EXPECT_TRUE(
        log.Contains("Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps."));
    DestroyObject(settings);
}
