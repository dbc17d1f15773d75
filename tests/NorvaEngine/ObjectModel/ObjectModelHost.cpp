// The engine and the script runtime with the real NorvaEngine.dll, shared by
// the object-model tests and benchmarks.
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

#include <filesystem>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
// The scratch data folder, made when the host starts and removed with its contents when it stops.
// ScenarioClass also depends on the two variables below, so it works only after a successful
// start.
std::string gDataFolder;
std::string gScriptAssembly;
MonoManager* gManager = nullptr;

// Destroys at once: a game object with its components and children.
void TestNative_DestroyNow(ScriptingObjectPtr target)
{
    GetComponentServices().destroyObjectHighLevel(ScriptingObjectToObject(target, kClassObject), true);
}

// Adds a script component of the type to the game object and awakes it; its
// managed instance. (A stand-in for AddComponent, which scripts do not have yet.)
ScriptingObjectPtr TestNative_AddScript(ScriptingObjectPtr gameObject, ScriptingObjectPtr type)
{
    // The order matters: the script is attached to its owner and given its class before it is
    // awakened, and the managed instance is read only after that.
    GameObject* owner = ScriptingObjectToObject<GameObject>(gameObject);
    MonoBehaviour* script =
        static_cast<MonoBehaviour*>(ProduceObject(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    script->Reset();
    owner->AttachComponent(*script);
    script->SetScriptClass(GetScriptingClassFromSystemType(type));
    script->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return script->GetInstance();
}

// Nothing at all: the floor of an internal call's cost.
void TestNative_Empty() {}

// Pairs the full managed name of each method, with its namespace and class, with the native
// function that answers it.
const InternalCallEntry kTestInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.TestNative::DestroyNow", TestNative_DestroyNow),
    NORVA_BINDING("NorvaEngine.Tests.TestNative::AddScript", TestNative_AddScript),
    NORVA_BINDING("NorvaEngine.Tests.TestNative::Empty", TestNative_Empty),
};

// The scene module fills the component services; the tests add only their own calls.
const ModuleDescription kTestCallsModule = {
    .name = "object-model-tests",
    .internalCalls = kTestInternalCalls,
};
}

bool StartObjectModelHost(const std::string& managedDir, const char* scriptAssembly, std::string& error,
                          const std::vector<std::string>& extraAssemblies)
{
    EngineOptions options;
    // Adds the test calls as one more module, so they are registered along with the engine's own
    // while it starts.
    options.standInModules = {&kTestCallsModule};
    if (!InitializeEngine(options))
    {
        error = "the engine did not start";
        return false;
    }
    // The builtin tags and layers; the data folder has no tag manager.
    ResetTagsAndLayers();

    // A writable array, because mkdtemp replaces the six X characters in place with the unique
    // name it picked.
    char folderTemplate[] = "/tmp/norva-object-model-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr)
    {
        error = "no scratch folder";
        return false;
    }
    gDataFolder = folderTemplate;
    gScriptAssembly = std::string(scriptAssembly) + ".dll";
    const std::string managed = gDataFolder + "/Managed";
    std::filesystem::create_directories(managed);
    // Every assembly of the folder, so that the script assembly finds the libraries it references.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(managedDir))
    {
        const std::filesystem::path& file = entry.path();
        // Takes the assemblies and their .mdb debug symbols. The folder was just created, so no
        // copy can meet an existing file, which copy_file would refuse by throwing.
        if (file.extension() == ".dll" || file.extension() == ".mdb")
            std::filesystem::copy_file(file, managed + "/" + file.filename().string());
    }
    // The list the manager will load, with the script assembly after the engine's own and any
    // extra ones at the end.
    std::vector<std::string> names = {"NorvaEngine.dll", "NorvaEditor.dll", gScriptAssembly};
    for (const std::string& path : extraAssemblies)
    {
        const std::string file = std::filesystem::path(path).filename().string();
        // The folder's own copy, if any, gives way to the one named.
        const auto replace = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(path, managed + "/" + file, replace);
        // The symbols must lie beside the assembly: for "x/B.dll" there has to be an
        // "x/B.dll.mdb", as copy_file throws when its source is missing.
        std::filesystem::copy_file(path + ".mdb", managed + "/" + file + ".mdb", replace);
        names.push_back(file);
    }
    SetBaseDirectory(gDataFolder);

    // Describes a data file holding one MonoManager, with an empty first array and the assembly
    // names in the second. Without extra assemblies the second count is 3, followed by three
    // string lines. The count must match the lines written after it.
    std::string description =
        "file mainData version 9\nobject 1 MonoManager\ncount 0\ncount " + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        description += "string \"" + name + "\"\n";
    if (!WriteDataFolder(description, gDataFolder, error))
        return false;
    // The runtime must be running before the manager is loaded below, since the manager serves
    // classes out of the assemblies.
    if (!InitializeScriptRuntime({managed}, managed))
    {
        error = "the script runtime did not start";
        return false;
    }
    // Local ID 1 is the "object 1" of the description written above.
    InstanceID managerID = GetPersistentManager().GetInstanceIDFromPathAndLocalID("mainData", 1);
    gManager = static_cast<MonoManager*>(GetPersistentManager().LoadObject(managerID));
    if (gManager == nullptr)
    {
        error = "no MonoManager";
        return false;
    }
    return true;
}

void StopObjectModelHost()
{
    // Undoes the start in reverse: the manager goes while the runtime still runs, the runtime
    // before the engine, and the folder last, when its assemblies are no longer needed.
    DestroyObject(gManager);
    gManager = nullptr;
    CleanupScriptRuntime();
    CleanupEngine();
    std::error_code ignored;
    // The form with an error code does not throw, so a folder that cannot be removed does not
    // disturb the end of the run.
    std::filesystem::remove_all(gDataFolder, ignored);
}

// Looks only in the script assembly and in the NorvaEngine.Tests namespace; className is the bare
// name. The manager is dereferenced, so the host must have been started.
ScriptingClassPtr ScenarioClass(const char* className)
{
    return gManager->GetClassInAssembly(gScriptAssembly, "NorvaEngine.Tests", className);
}

std::string RunEngineFixture(const char* fixture)
{
    // Stays as the answer if the runner class has no one-argument RunFixture method.
    std::string text = "no runner";
    RunCollectorUnsafe([&] {
        MonoMethod* run = mono_class_get_method_from_name(ScenarioClass("EngineTestRunner"), "RunFixture", 1);
        if (run == nullptr)
            return;
        // mono_runtime_invoke takes an array of arguments; a string parameter is passed as the
        // string object itself.
        void* arguments[1] = {mono_string_new(mono_domain_get(), fixture)};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(run, nullptr, arguments, &exception);
        if (exception != nullptr || result == nullptr)
        {
            text = "the runner raised";
            return;
        }
        char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
        // Copied before the buffer that Mono allocated is freed.
        text = utf8;
        mono_free(utf8);
    });
    return text;
}

std::string RunScenario(const char* className, const char* method) { return RunScenario(className, method, nullptr); }

// Runs a static scenario method and answers an empty string on success; otherwise it gives the
// exception's text or the name of what was not found. Callers can therefore compare the result
// with "" and see the cause when it differs.
std::string RunScenario(const char* className, const char* method, ScriptingObjectPtr argument)
{
    MonoClass* klass = ScenarioClass(className);
    if (klass == nullptr)
        return std::string("no class ") + className;
    // The argument decides which method is sought: with one, the form taking one parameter, and
    // with null, the form taking none. A null can therefore not be passed on to a scenario.
    MonoMethod* call = mono_class_get_method_from_name(klass, method, argument != nullptr ? 1 : 0);
    if (call == nullptr)
        return std::string("no method ") + method;
    MonoObject* exception = nullptr;
    void* arguments[1] = {argument};
    // The scenario is static, so no target object is given. An exception raised by the script
    // lands in exception and does not unwind through this native code.
    mono_runtime_invoke(call, nullptr, argument != nullptr ? arguments : nullptr, &exception);
    if (exception == nullptr)
        return "";
    MonoString* text = mono_object_to_string(exception, nullptr);
    char* utf8 = mono_string_to_utf8(text);
    std::string result = utf8;
    mono_free(utf8);
    // An exception whose text is empty must not look like success, so it gets a text of its own.
    return result.empty() ? "exception" : result;
}

extern "C"
{
    // Enter returns a cookie that has to be handed back to exit together with the same stackData
    // address.
    void* mono_threads_enter_gc_unsafe_region(void** stackData);
    void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);
}

// The runtime copies this frame's stack while switching, which the address
// sanitizer would take for an overflow.
__attribute__((noinline, no_sanitize("address"))) void RunCollectorUnsafe(const std::function<void()>& call)
{
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    // The call must not throw, since the region would then never be left and the thread would stay
    // in the wrong state.
    call();
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}

// Makes a game object with a Transform from bare objects, without going through the scene's own
// creation functions. A null parent leaves it at the root.
GameObject* NewHostGameObject(const char* name, GameObject* parent)
{
    GameObject* gameObject = static_cast<GameObject*>(ProduceObject(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    Component* transform = static_cast<Component*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    // The Transform is attached to its game object before it is given a parent.
    gameObject->AttachComponent(*transform);
    // The parent must already have a Transform, as the link is made between the two transforms;
    // the child keeps its local position.
    if (parent != nullptr)
        static_cast<Transform*>(transform)->SetParent(static_cast<Transform*>(parent->QueryTransform()), kLocalPositionStays);
    return gameObject;
}
