// Resources, background requests and Application calls under the real host with the
// real NorvaEngine.dll; the resource manager is built in memory before each test.
#include <gtest/gtest.h>
#include <filesystem>
#include <optional>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Files/FileUtilities.h"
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

        std::string description = "file mainData version 9\nobject 1 MonoManager\ncount 0\ncount 3\n";
        for (const char* name : kAssemblies)
            description += std::string("string \"") + name + "\"\n";
        std::string error;
        ASSERT_TRUE(WriteDataFolder(description, gDataFolder, error)) << error;

        ASSERT_TRUE(InitializeScriptRuntime({managed}, managed));
        InstanceID managerID = GetPersistentManager().GetInstanceIDFromPathAndLocalID("mainData", 1);
        gManager = static_cast<MonoManager*>(GetPersistentManager().LoadObject(managerID));
        ASSERT_NE(gManager, nullptr);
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

std::string RunScenario(const char* method)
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
