// Resources, background requests and Application calls under the real host with the
// real NorvaEngine.dll; the resource manager is built in memory before each test.
#include <gtest/gtest.h>
#include <filesystem>
#include <optional>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Player/LevelState.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataWriter/DataWriter.h"
#include "tools/DataWriter/SampleClasses.h"

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm\n";
}

namespace
{
std::optional<LogCapture> gLog;
std::string gDataFolder;
MonoManager* gManager = nullptr;
const char* const kAssemblies[] = {"NorvaEngine.dll", "NorvaEditor.dll", "LoadingScripts.dll"};

std::string SampleAssetLines(int pathID, const char* name)
{
    return "object " + std::to_string(pathID) + " SampleAsset\nstring " + name +
           "\nint 0\nfloat 0\nbool 1\nalign\npptr null\ncount 0\nstring \"\"\n";
}

// The loaded sample assets with that name.
size_t CountNamed(const std::string& name)
{
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassSampleAsset, &objects, false);
    size_t count = 0;
    for (Object* object : objects)
        count += name == object->GetName() ? 1 : 0;
    return count;
}

class LoadingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();
        EngineOptions options;
        options.registerStandInClasses = &RegisterSampleClassCallbacks;
        ASSERT_TRUE(InitializeEngine(options));
        ResetTagsAndLayers();

        char folderTemplate[] = "/tmp/norva-loading-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        gDataFolder = folderTemplate;
        const std::string managed = gDataFolder + "/Managed";
        std::filesystem::create_directories(managed);
        for (const char* file : {"NorvaEngine.dll", "NorvaEngine.dll.mdb", "LoadingScripts.dll", "LoadingScripts.dll.mdb"})
            std::filesystem::copy_file(std::string(NORVA_LOADING_MANAGED_DIR) + "/" + file, managed + "/" + file);
        SetBaseDirectory(gDataFolder);

        // A two-level build: the managers and level 0 in mainData, level 1 in level0.
        std::string description = "file mainData version 9\nobject 1 MonoManager\ncount 0\ncount 3\n";
        for (const char* name : kAssemblies)
            description += std::string("string \"") + name + "\"\n";
        description += "object 2 BuildSettings\ncount 2\nstring Assets/First.unity\nstring Assets/Second.unity\n"
                       "bool 1\nbool 1\nbool 1\nbool 0\nalign\nstring 1.6.0\ncount 0\n";
        description += SampleAssetLines(3, "level0-a");
        description += "file sharedassets0.assets\nobject 1 PreloadData\nstring \"\"\ncount 0\n";
        description += "file level0\n" + SampleAssetLines(1, "level1-a");
        description += "file sharedassets1.assets\nobject 1 PreloadData\nstring \"\"\ncount 0\n";
        std::string error;
        ASSERT_TRUE(WriteDataFolder(description, gDataFolder, error)) << error;

        ASSERT_TRUE(InitializeScriptRuntime({managed}, managed));
        InstanceID managerID = GetPersistentManager().GetInstanceIDFromPathAndLocalID("mainData", 1);
        gManager = static_cast<MonoManager*>(GetPersistentManager().LoadObject(managerID));
        ASSERT_NE(gManager, nullptr);
        Object* build = GetPersistentManager().LoadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID("mainData", 2));
        ASSERT_NE(build, nullptr);
        SetManagerInContext(kBuildSettings, build);
    }

    void TearDown() override
    {
        ReleasePreloadManager();
        DestroyObject(gManager);
        gManager = nullptr;
        CleanupScriptRuntime();
        CleanupEngine();
        gLog.reset();
        std::error_code ignored;
        std::filesystem::remove_all(gDataFolder, ignored);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LoadingEnvironment);

extern "C" {
void* mono_threads_enter_gc_unsafe_region(void** stackData);
void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);
}

std::string RunScenarioUnsafe(const char* method);

// Native code runs in the runtime's collector-safe state; the text of an exception is
// made by managed code that may collect, so the whole scenario runs in the unsafe one.
// The runtime copies this frame's stack while switching, which the address sanitizer
// would take for an overflow.
__attribute__((noinline, no_sanitize("address"))) std::string RunScenario(const char* method)
{
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    std::string result = RunScenarioUnsafe(method);
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
    return result;
}

std::string RunScenarioUnsafe(const char* method)
{
    MonoClass* klass = gManager->GetClassInAssembly("LoadingScripts.dll", "NorvaEngine.Tests", "LoadingScenarios");
    if (klass == nullptr)
        return "no scenario class";
    MonoMethod* call = mono_class_get_method_from_name(klass, method, 0);
    if (call == nullptr)
        return std::string("no method ") + method;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(call, nullptr, nullptr, &exception);
    if (exception == nullptr)
        return "";
    char* utf8 = mono_string_to_utf8(mono_object_to_string(exception, nullptr));
    std::string result = utf8;
    mono_free(utf8);
    return result.empty() ? "exception" : result;
}

// The resources of every scenario: assets, and one game object listed under two paths.
class LoadingBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog->Clear();
        m_Resources = static_cast<ResourceManager*>(ProduceObject(kClassResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kResourceManager, m_Resources);
        GameObject* holder = static_cast<GameObject*>(Make(kClassGameObject, "holder"));
        Component* transform = static_cast<Component*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        holder->AttachComponent(*transform);
        holder->Activate();
        const std::pair<const char*, Object*> entries[] = {
            {"ui/icon", Make(kClassSampleAsset, "icon")}, {"UI/Icon", Make(kClassSampleAsset, "capital")},
            {"pair", Make(kClassSampleAsset, "asset")}, {"pair", holder},
            {"only", Make(kClassSampleAsset, "asset")}, {"holder", holder},
            {"ab", Make(kClassSampleAsset, "ab")}, {"ab/x", Make(kClassSampleAsset, "abx")},
            {"abc/x", Make(kClassSampleAsset, "abcx")}, {"doomed", Make(kClassSampleAsset, "doomed")},
        };
        for (const auto& [path, object] : entries)
            m_Resources->GetContainer().emplace(path, PPtr<Object>(object));
    }

    void TearDown() override
    {
        ReleasePreloadManager();
        for (Object* object : m_Made)
        {
            if (FindObjectByInstanceID(object->GetInstanceID()) != object)
                continue;
            if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
            {
                while (gameObject->GetComponentCount() > 0)
                {
                    Component* component = gameObject->GetComponentAtIndex(0);
                    gameObject->GetComponentContainer().erase(gameObject->GetComponentContainer().begin());
                    DestroyObject(component);
                }
            }
            DestroyObject(object);
        }
        DestroyObject(m_Resources);
    }

    Object* Make(int classID, const char* name)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        object->SetName(name);
        m_Made.push_back(object);
        return object;
    }

    static void StepUntilIdle()
    {
        for (int i = 0; i < 1000000 && GetPreloadManager().IsLoadingOrQueued(); ++i)
            GetPreloadManager().UpdateStep(false);
        // The finished operation is released on the next pass.
        GetPreloadManager().UpdateStep(false);
    }

    ResourceManager* m_Resources = nullptr;
    std::vector<Object*> m_Made;
};
}

TEST_F(LoadingBindingsTest, PathsAreLoweredButNotTheStoredKeys)
{
    EXPECT_EQ(RunScenario("PathsAreLoweredButNotTheStoredKeys"), "");
}

TEST_F(LoadingBindingsTest, TypeDecidesBetweenEntriesOfOnePath)
{
    EXPECT_EQ(RunScenario("TypeDecidesBetweenEntriesOfOnePath"), "");
}

TEST_F(LoadingBindingsTest, FoldersSelectKeysAtSeparators)
{
    EXPECT_EQ(RunScenario("FoldersSelectKeysAtSeparators"), "");
}

TEST_F(LoadingBindingsTest, NullTypesRaise)
{
    EXPECT_EQ(RunScenario("NullTypesRaise"), "");
}

TEST_F(LoadingBindingsTest, UnknownPathRequestIsDoneAtOnceAndPriorityIsClamped)
{
    EXPECT_EQ(RunScenario("UnknownPathRequestIsDoneAtOnce"), "");
    EXPECT_TRUE(gLog->Contains("Priority can't be set to negative value"));
}

TEST_F(LoadingBindingsTest, ResourceRequestFinishesOnTheLoadingThread)
{
    ASSERT_EQ(RunScenario("StartRequest"), "");
    StepUntilIdle();
    EXPECT_EQ(RunScenario("FinishRequest"), "");
}

TEST_F(LoadingBindingsTest, UnusedAssetCollectionIsABackgroundOperation)
{
    ASSERT_EQ(RunScenario("StartUnload"), "");
    StepUntilIdle();
    EXPECT_EQ(RunScenario("FinishUnload"), "");
}

TEST_F(LoadingBindingsTest, HandleWithoutOperationRaisesGetRef)
{
    EXPECT_EQ(RunScenario("HandleWithoutOperationRaisesGetRef"), "");
}

TEST_F(LoadingBindingsTest, UnloadingAssets)
{
    EXPECT_EQ(RunScenario("UnloadingAssets"), "");
}

TEST_F(LoadingBindingsTest, ApplicationFacts)
{
    EXPECT_EQ(RunScenario("ApplicationFacts"), "");
}

TEST_F(LoadingBindingsTest, LevelsLoadByIndexAndByNameWithinTheNextFrame)
{
    // Level objects that are not game objects outlive level changes: count what is added.
    const size_t before = CountNamed("level1-a");
    ASSERT_EQ(RunScenario("LoadSecondLevelByIndex"), "");
    EXPECT_EQ(CountNamed("level1-a"), before);
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(CountNamed("level1-a"), before + 1);
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    ASSERT_EQ(RunScenario("SecondLevelIsCurrent"), "");

    ASSERT_EQ(RunScenario("LoadFirstLevelByName"), "");
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
    EXPECT_GE(CountNamed("level0-a"), 1u);
}

TEST_F(LoadingBindingsTest, AdditiveLoadHoldsAtNinetyPercentUntilActivation)
{
    const size_t before = CountNamed("level1-a");
    ASSERT_EQ(RunScenario("StartHeldAdditiveLoad"), "");
    for (int i = 0; i < 1000000 && RunScenario("HeldLoadReachedNinety") != ""; ++i)
        GetPreloadManager().UpdateStep(false);
    for (int i = 0; i < 20; ++i)
        GetPreloadManager().UpdateStep(false);
    ASSERT_EQ(RunScenario("HeldLoadStaysAtNinety"), "");
    EXPECT_EQ(CountNamed("level1-a"), before);
    GetPreloadManager().UpdateStep(false);
    EXPECT_EQ(RunScenario("HeldLoadIsDone"), "");
    EXPECT_EQ(CountNamed("level1-a"), before + 1);
}

TEST_F(LoadingBindingsTest, HigherPriorityLevelLoadRunsBeforeEarlierOnes)
{
    ASSERT_EQ(RunScenario("QueueThreeLoads"), "");
    for (int i = 0; i < 1000000 && RunScenario("UrgentLoadIsDone") != ""; ++i)
        GetPreloadManager().UpdateStep(false);
    EXPECT_EQ(RunScenario("OnlyTheUrgentLoadIsDone"), "");
    StepUntilIdle();
    EXPECT_EQ(RunScenario("AllLoadsAreDone"), "");
}

TEST_F(LoadingBindingsTest, UnknownLevelGivesTheBuildSettingsError)
{
    ASSERT_EQ(RunScenario("UnknownLevelIsNull"), "");
    EXPECT_TRUE(gLog->Contains("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings.\n"
                               "To add a level to the build settings use the menu File->Build Settings..."));
    EXPECT_TRUE(gLog->Contains("Level '' (7) couldn't be loaded"));
}

TEST_F(LoadingBindingsTest, LevelFactsOfTheBuild)
{
    EXPECT_EQ(RunScenario("LevelFacts"), "");
}
