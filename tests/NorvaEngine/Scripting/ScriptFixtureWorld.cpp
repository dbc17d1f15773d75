// The engine and the script runtime with the fixture scripts, once per process.
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

#include <optional>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Runtime/Player/SteppedClock.h"
#include "tests/Support/RecordingGfxDevice.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
// Written into each script asset and used again by FixtureClass, so assets and direct lookups name
// the same assembly.
const char kFixtureAssembly[] = "ScriptFixtures.dll";
// Every fixture class gets a script asset ("Missing" names no class).
const char* const kFixtureClasses[] = {
    "LifeCycle",         "StartOnly",      "ThrowingAwake",   "AddsInAwake", "DestroysInUpdate",     "BadSignatures",
    "BaseUpdater",       "DerivedUpdater", "AbstractScript",  "Coroutines",  "StartCoroutineScript", "Invoked",
    "Receiver",          "SecondReceiver", "DestroysSibling", "Missing",     "BenchUpdater",         "EngineMessages",
    "CountsConstructor", "UnloadedAsset",  "ThrowingUpdate",  "StopsLater",  "ValueUpdate",          "BenchToggled",
    "ChangesComponents", "Juggler",
};

// Holds a value only between start and stop; ScriptLog dereferences it without a check.
std::optional<LogCapture> gLog;
// Borrowed from the running host, not owned. FixtureClass, and through it TakeCalls and
// ResetScene, need it set.
MonoManager* gManager = nullptr;
// Created and destroyed here, like the time manager below; the manager context merely points to
// them.
DelayedCallManager* gCalls = nullptr;
TimeManager* gTime = nullptr;
RecordingGfxDevice* gDevice = nullptr;
SteppedClock gClock;
// IDs of the root game objects, not pointers: a test may destroy one itself, and its ID then
// simply finds nothing.
std::vector<InstanceID> gSceneObjects;

void TestNative_DestroyNow(ScriptingObjectPtr target) { DestroyNow(ScriptingWrapperToObject(target)); }

// Lets a fixture script add a component while it is running, by the same path as the tests. It
// returns null when the wrapper leads to no game object.
ScriptingObjectPtr TestNative_AddScript(ScriptingObjectPtr gameObject, ScriptingStringPtr name)
{
    GameObject* native = CheckedObjectCast<GameObject>(ScriptingWrapperToObject(gameObject));
    const std::string className = ScriptingStringToStdString(name);
    MonoBehaviour* added = native != nullptr ? AddScript(native, className.c_str()) : nullptr;
    return added != nullptr ? added->GetInstance() : nullptr;
}

// Called from a managed constructor, this gives the value behind "ctor:1" in the constructor test.
int TestNative_ConstructorDepth() { return GetManagedConstructorCounter(); }

// Each entry ties a managed method, written as namespace, class and method, to the native function
// that answers it.
const InternalCallEntry kTestInternalCalls[] = {
    NORVA_BINDING("ScriptTests.TestNative::ConstructorDepth", TestNative_ConstructorDepth),
    NORVA_BINDING("ScriptTests.TestNative::DestroyNow", TestNative_DestroyNow),
    NORVA_BINDING("ScriptTests.TestNative::AddScript", TestNative_AddScript),
};

const ModuleDescription kTestModule = {
    .name = "script-fixture-tests",
    .internalCalls = kTestInternalCalls,
};

// Describes one MonoScript per fixture class for the data writer. Path IDs count from 1 in array
// order, so "LifeCycle" is object 1 and "StartOnly" object 2. Classes may be reordered freely,
// because lookups compute the ID from the same array.
std::string DescribeScripts()
{
    std::string description = "file sharedassets0.assets version 9\n";
    int pathID = 1;
    for (const char* name : kFixtureClasses)
    {
        description += "object " + std::to_string(pathID++) + " MonoScript\n";
        description += std::string("string \"") + name + "\"\n"; // m_Name
        description += "int 0\nuint 0\n";                        // execution order, properties hash
        description += std::string("string \"") + name + "\"\n"; // class name
        // Strings and numbers stand in the order of the serialized fields, so a line moved here
        // would end up in another field.
        description += "string \"ScriptTests\"\n";
        description += std::string("string \"") + kFixtureAssembly + "\"\n";
        description += "bool 0\n";
    }
    return description;
}

void UnloadScripts()
{
    // The bound is inclusive because path IDs start at 1: 26 classes have the IDs 1 to 26.
    for (int i = 1; i <= (int)(sizeof(kFixtureClasses) / sizeof(kFixtureClasses[0])); ++i)
    {
        InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID("sharedassets0.assets", i);
        // An asset that is not in memory is not found, and there is nothing to destroy for it.
        if (Object* script = FindObjectByInstanceID(id))
            DestroyObject(script);
    }
}

ScriptingClassPtr FixtureClass(const char* name) { return gManager->GetClassInAssembly(kFixtureAssembly, "ScriptTests", name); }
}

// Brings the world up in dependent steps: log capture and clock first, then the module, the host,
// the script assets, the managers and the device. A false result leaves the reason in the error
// text, and the later steps have not run.
bool StartScriptFixtureWorld(const char* builtManagedFolder, std::string& error, const std::vector<std::string>& extraAssemblies)
{
    gLog.emplace();
    SetRealTimeClock(&gClock);
    // Registration is skipped when the module is already known, so a second start in one process
    // does not add it twice.
    if (FindRegisteredModule(kTestModule.name) == nullptr)
        RegisterStandInModule(kTestModule);
    if (!StartObjectModelHost(builtManagedFolder, "ScriptFixtures", error, extraAssemblies))
        return false;
    // The script assets beside the host's "mainData".
    if (!WriteDataFolder(DescribeScripts(), GetBaseDirectory(), error))
        return false;
    gManager = GetMonoManagerPtr();

    // The frame runs through the real player loop: its time manager on the
    // stepped clock, one fixed step per nominal frame, a recording device.
    gCalls = static_cast<DelayedCallManager*>(ProduceObject(kClassDelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInContext(kDelayedCallManager, gCalls);
    gTime = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInContext(kTimeManager, gTime);
    // With the fixed step equal to the frame step of 0.125, a nominal frame holds exactly one
    // fixed step.
    gTime->SetFixedDeltaTime(kFrameStep);
    gTime->ResetTime();
    ConnectTimeManagerClocks();
    gDevice = new RecordingGfxDevice();
    SetGfxDevice(gDevice);
    // The first frames after a reset move time by their own rules; from then
    // on every frame is one nominal step with one fixed step.
    for (int i = 0; i < 3; ++i)
        StepFrame();
    // Drops what start-up and the three warm-up frames logged, so the first test begins with an
    // empty log.
    gLog->Clear();
    return true;
}

// Takes the world down roughly in the reverse order of its start, so that whatever a step uses
// still exists when it runs.
void StopScriptFixtureWorld()
{
    // The loading thread is attached to the script runtime: it ends first.
    ReleasePreloadManager();
    // Needs the call manager and the script runtime, because it empties the delayed calls and
    // takes the script log; it has to come before both end.
    ResetScene();
    DisconnectTimeManagerClocks();
    // The device is detached before it is deleted, and the managers below leave the context before
    // they are destroyed, so no global pointer is left to a dead object.
    SetGfxDevice(nullptr);
    delete gDevice;
    SetManagerInContext(kTimeManager, nullptr);
    DestroyObject(gTime);
    SetManagerInContext(kDelayedCallManager, nullptr);
    DestroyObject(gCalls);
    SetRealTimeClock(nullptr);
    // Finds the assets through the persistent manager, so it runs while the host is still up.
    UnloadScripts();
    gManager = nullptr;
    StopObjectModelHost();
    // The capture ends last and so still takes in messages logged during the shutdown.
    gLog.reset();
}

LogCapture& ScriptLog() { return *gLog; }

// Turns the class name into its place in the array and that into a path ID: "Invoked" at index 11
// is object 12. A name outside the array gives null; a listed name without a class still gives its
// asset.
MonoScript* FixtureScript(const char* className)
{
    const int count = (int)(sizeof(kFixtureClasses) / sizeof(kFixtureClasses[0]));
    for (int i = 0; i < count; ++i)
    {
        // Converting to std::string compares the text; comparing the two char pointers would
        // compare addresses.
        if (std::string(kFixtureClasses[i]) != className)
            continue;
        InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID("sharedassets0.assets", i + 1);
        return CheckedObjectCast<MonoScript>(DereferencePPtr(id));
    }
    return nullptr;
}

GameObject* NewGameObject(const char* name, GameObject* parent)
{
    GameObject* gameObject = NewHostGameObject(name, parent);
    // Children are not recorded for ResetScene, since destroying the root takes its hierarchy
    // along. A root stays inactive until the test activates it, which leaves time to add
    // components.
    if (parent != nullptr)
    {
        // Active itself: it becomes active in the hierarchy with its parent.
        gameObject->Activate();
    }
    else
        gSceneObjects.push_back(gameObject->GetInstanceID());
    return gameObject;
}

MonoBehaviour* AddScript(GameObject* gameObject, const char* className, bool enabled)
{
    MonoScript* script = FixtureScript(className);
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(ProduceObject(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    // Cleared before the script is set and the component attached, so neither step sees it
    // enabled.
    if (!enabled)
        behaviour->SetEnabled(false);
    behaviour->SetScript(PPtr<MonoScript>(script));
    gameObject->AttachComponent(*behaviour);
    return behaviour;
}

void DestroyNow(Object* object) { DestroyObjectHighLevel(object, true); }

// Game objects go first, because destroying them can make script calls and log entries of its own.
// The delayed calls, the call log and the captured log are emptied afterwards, so nothing leaks
// into the next test.
void ResetScene()
{
    for (InstanceID id : gSceneObjects)
        if (GameObject* gameObject = CheckedObjectCast<GameObject>(FindObjectByInstanceID(id)))
            DestroyNow(gameObject);
    gSceneObjects.clear();
    gCalls->ClearAll();
    TakeCalls();
    gLog->Clear();
}

void StepFrame(float deltaTime)
{
    // The clock moves before the loop runs, so the frame already sees the new time. Eight default
    // steps make one second.
    gClock.Step(deltaTime);
    PlayerLoop();
}

double CurrentTime() { return gTime->GetCurTime(); }

// Invokes the static Take of the managed CallLog, hence the null instance. An exception becomes
// the text "Take raised", which then shows up in the failed comparison.
std::string TakeCalls()
{
    MonoClass* log = FixtureClass("CallLog");
    MonoMethod* take = mono_class_get_method_from_name(log, "Take", 0);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(take, nullptr, nullptr, &exception);
    return exception == nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "Take raised";
}

std::string CallScript(MonoBehaviour* behaviour, const char* method, ScriptingObjectPtr argument)
{
    return CallScriptFor(behaviour, method, argument, nullptr);
}

// A null argument selects the method without parameters, so a null cannot be passed to a method
// that takes one. The result tells three cases apart: "" for success, "no method ..." when the
// search fails, otherwise the exception's text.
std::string CallScriptFor(MonoBehaviour* behaviour, const char* method, ScriptingObjectPtr argument, ScriptingObjectPtr* result)
{
    MonoObject* instance = behaviour->GetInstance();
    MonoMethod* call = nullptr;
    // The search climbs from the instance's own class to its parents, so inherited methods are
    // found and a derived one hides its base.
    for (MonoClass* klass = mono_object_get_class(instance); klass != nullptr && call == nullptr;
         klass = mono_class_get_parent(klass))
        call = mono_class_get_method_from_name(klass, method, argument != nullptr ? 1 : 0);
    if (call == nullptr)
        return std::string("no method ") + method;
    void* args[1] = {argument};
    // Mono expects a value type as a pointer to its raw data but a reference type as the object
    // itself. A boxed int therefore has to be unboxed, while a string goes in as it is.
    if (argument != nullptr && mono_class_is_valuetype(mono_object_get_class(argument)))
        args[0] = mono_object_unbox(argument);
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(call, instance, argument != nullptr ? args : nullptr, &exception);
    // Written whenever the method was invoked, even if it threw; without a matching method the
    // caller's variable stays untouched.
    if (result != nullptr)
        *result = returned;
    if (exception == nullptr)
        return "";
    MonoString* text = mono_object_to_string(exception, nullptr);
    return ScriptingStringToStdString(text);
}

// Boxing copies the value into a managed object, so the address of the parameter need not outlive
// the call.
ScriptingObjectPtr BoxInt(int value) { return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value); }
ScriptingObjectPtr BoxFloat(float value) { return mono_value_box(mono_domain_get(), mono_get_single_class(), &value); }
ScriptingObjectPtr BoxDouble(double value) { return mono_value_box(mono_domain_get(), mono_get_double_class(), &value); }
ScriptingObjectPtr ManagedString(const char* text) { return reinterpret_cast<MonoObject*>(CreateScriptingString(text)); }

// The pointer is stored as it is, which suits fields of reference type; a boxed number is not
// unboxed here as it is in CallScriptFor.
void SetScriptField(MonoBehaviour* behaviour, const char* field, ScriptingObjectPtr value)
{
    MonoObject* instance = behaviour->GetInstance();
    mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), field), value);
}
