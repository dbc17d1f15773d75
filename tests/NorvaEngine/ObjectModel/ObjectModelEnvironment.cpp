// Starts the engine and the script runtime once for the test process.
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <optional>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tools/DataWriter/DataWriter.h"

// The runtime keeps a few tables of its own for the whole process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm\n";
}

namespace
{
std::optional<LogCapture> gLog;
std::string gDataFolder;
MonoManager* gManager = nullptr;
const char* const kAssemblies[] = {"NorvaEngine.dll", "NorvaEditor.dll", "ObjectModelScripts.dll"};

GameObject* CreateGameObject(const char* name, const char* componentClassName)
{
    GameObject* gameObject = static_cast<GameObject*>(ProduceObject(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    Component* component = static_cast<Component*>(ProduceObject(StringToClassID(componentClassName), 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    gameObject->AttachComponent(*component);
    gameObject->Activate();
    return gameObject;
}

// Destroys a game object with its components and children at once.
void DestroyHierarchy(GameObject* gameObject)
{
    Transform* transform = static_cast<Transform*>(gameObject->QueryTransform());
    while (transform != nullptr && transform->GetChildrenCount() > 0)
    {
        Transform* child = transform->GetChild(transform->GetChildrenCount() - 1);
        transform->RemoveChildAtRaw(transform->GetChildrenCount() - 1);
        if (child != nullptr)
            DestroyHierarchy(child->GetGameObjectPtr());
    }
    if (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr)
        parent->EraseChild(transform);
    while (gameObject->GetComponentCount() > 0)
    {
        Component* component = gameObject->GetComponentAtIndex(0);
        gameObject->GetComponentContainer().erase(gameObject->GetComponentContainer().begin());
        DestroyObject(component);
    }
    DestroyObject(gameObject);
}

void TestNative_DestroyNow(ScriptingObjectPtr target)
{
    Object* object = ScriptingObjectToObject(target, kClassObject);
    if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
        DestroyHierarchy(gameObject);
    else if (object != nullptr)
        DestroyObject(object);
}

const InternalCallEntry kTestInternalCalls[] = {
    { "NorvaEngine.Tests.TestNative::DestroyNow", reinterpret_cast<const void*>(&TestNative_DestroyNow), true },
};

HookSlotBase& ComponentSlot() { return ComponentServicesSlot(); }
const HookSlotAccessor kComponentHooks[] = { &ComponentSlot };

// The component rules are built elsewhere; game-object creation is all these tests need.
const ModuleDescription kComponentRulesStandIn = {
    "player", {}, {}, kTestInternalCalls,
    []() {
        ComponentServices services = {};
        services.createGameObject = &CreateGameObject;
        ComponentServicesSlot().Fill(services);
    },
    nullptr, kComponentHooks,
};

class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();
        EngineOptions options;
        options.standInModules = { &kComponentRulesStandIn };
        ASSERT_TRUE(InitializeEngine(options));
        // The builtin tags and layers; the data folder has no tag manager.
        ResetTagsAndLayers();

        char folderTemplate[] = "/tmp/norva-object-model-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        gDataFolder = folderTemplate;
        const std::string managed = gDataFolder + "/Managed";
        std::filesystem::create_directories(managed);
        for (const char* file : {"NorvaEngine.dll", "NorvaEngine.dll.mdb", "ObjectModelScripts.dll", "ObjectModelScripts.dll.mdb"})
            std::filesystem::copy_file(std::string(NORVA_OBJECT_MODEL_MANAGED_DIR) + "/" + file, managed + "/" + file);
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
        gLog->Clear();
    }

    void TearDown() override
    {
        DestroyObject(gManager);
        gManager = nullptr;
        CleanupScriptRuntime();
        CleanupEngine();
        gLog.reset();
        std::error_code ignored;
        std::filesystem::remove_all(gDataFolder, ignored);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
}

LogCapture& ObjectModelLog() { return *gLog; }

ScriptingClassPtr ScenarioClass(const char* className)
{
    return gManager->GetClassInAssembly("ObjectModelScripts.dll", "NorvaEngine.Tests", className);
}

std::string RunScenario(const char* className, const char* method)
{
    MonoClass* klass = ScenarioClass(className);
    if (klass == nullptr)
        return std::string("no class ") + className;
    MonoMethod* call = mono_class_get_method_from_name(klass, method, 0);
    if (call == nullptr)
        return std::string("no method ") + method;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(call, nullptr, nullptr, &exception);
    if (exception == nullptr)
        return "";
    MonoString* text = mono_object_to_string(exception, nullptr);
    char* utf8 = mono_string_to_utf8(text);
    std::string result = utf8;
    mono_free(utf8);
    return result.empty() ? "exception" : result;
}

GameObject* MakeGameObject(const char* name, GameObject* parent)
{
    GameObject* gameObject = CreateGameObject(name, "Transform");
    if (parent != nullptr)
        static_cast<Transform*>(gameObject->QueryTransform())->SetParent(static_cast<Transform*>(parent->QueryTransform()), kLocalPositionStays);
    return gameObject;
}
