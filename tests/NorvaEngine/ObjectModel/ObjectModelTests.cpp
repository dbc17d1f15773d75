// The managed object model under the real host with the real NorvaEngine.dll:
// handles, component lookup, activity, tags, layers and transforms.
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <filesystem>
#include "Platform/Preferences/PreferenceStore.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// Runs script scenarios by name in the hosted runtime and checks the outcome from both sides. The
// managed half reports through RunScenario, where an empty string means the method returned
// normally. The native half then looks at what the scenario left behind: captured log entries, a
// static field, or the state of a manager. The log is shared by the whole process, so tests that
// count or search entries clear it before running their scenario. Tests that need a clock, manager
// or preference path install it first and take it out again at the end.
struct Scenario
{
    const char* className;
    const char* method;
};

class ManagedScenario : public ::testing::TestWithParam<Scenario>
{
};

// The comparison is with the text itself, so a failing scenario prints its exception type, message
// and stack trace in the test output.
TEST_P(ManagedScenario, Passes) { EXPECT_EQ(RunScenario(GetParam().className, GetParam().method), ""); }

// The case name is built from the method alone, for example
// ObjectModel/ManagedScenario.Passes/PoseMembers. GoogleTest needs these names to be unique and
// made of letters, digits and underscores, so two classes in this list cannot share a method name.
INSTANTIATE_TEST_SUITE_P(ObjectModel, ManagedScenario,
                         ::testing::Values(Scenario{"HandleScenarios", "DestroyedObjectEqualsNull"},
                                           Scenario{"HandleScenarios", "LiveHandlesCompareByObject"},
                                           Scenario{"HandleScenarios", "UnboundHandleIsNull"},
                                           Scenario{"HandleScenarios", "CallsOnDestroyedObjectsRaiseEmptyNullReference"},
                                           Scenario{"HandleScenarios", "NameAndHideFlags"},
                                           Scenario{"ComponentScenarios", "ChildrenSearchIsDepthFirstPreOrder"},
                                           Scenario{"ComponentScenarios", "SingleLookupsByTypeAndName"},
                                           Scenario{"ComponentScenarios", "ListFormsReuseTheirStorage"},
                                           Scenario{"ComponentScenarios", "ActivityLayersAndTags"},
                                           Scenario{"TransformScenarios", "ChildAccessAndOutOfBounds"},
                                           Scenario{"TransformScenarios", "FindBacktracksPastAnEarlierMatch"},
                                           Scenario{"TransformScenarios", "PoseMembers"},
                                           Scenario{"AllocationScenarios", "HotCallsAllocateNothing"},
                                           Scenario{"ScriptComponentScenarios", "LookupsByInterfaceAndBaseClass"},
                                           Scenario{"ScriptComponentScenarios", "RememberedAnswersNeverCross"},
                                           Scenario{"ScriptComponentScenarios", "RepeatedSearchesSeeEveryChange"},
                                           Scenario{"ScriptComponentScenarios", "SendMessageStopsWhenItsGameObjectIsDestroyed"},
                                           Scenario{"ScriptComponentScenarios", "InvokeRepeatingRefusesATinyRate"}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.method); });

// Runs a scenario that is also in the list above, this time for its log output. Without the clear,
// entries from the earlier run in the same process could be counted as well.
TEST(ObjectModel, LayerOutOfRangeIsLoggedAndKept)
{
    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("ComponentScenarios", "ActivityLayersAndTags"), "");
    int errors = 0;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        if (entry.message == "A game object can only be in one layer. The layer needs to be in the range [0...31]")
            ++errors;
    // An exact count catches both a missing report and a repeated one.
    EXPECT_EQ(errors, 2);
}

// PlaceShared leaves a game object in the static field Shared. The test picks it up through the
// Mono embedding API and compares the values the script set with those the native transform holds.
TEST(ObjectModel, ScriptTransformAgreesWithTheNativeOne)
{
    ASSERT_EQ(RunScenario("TransformScenarios", "PlaceShared"), "");
    // The field is found by name, so it has to stay a static field called Shared in the script
    // class.
    MonoClassField* field = mono_class_get_field_from_name(ScenarioClass("TransformScenarios"), "Shared");
    MonoObject* shared = nullptr;
    // Static fields live per application domain, so the read goes through the class's vtable for
    // the current domain. For a reference field the call stores the object reference itself in
    // shared.
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), ScenarioClass("TransformScenarios")), field, &shared);
    GameObject* gameObject = ScriptingObjectToObject<GameObject>(shared);
    ASSERT_NE(gameObject, nullptr);
    // Going back from native to managed has to give the very same wrapper, not a second one for
    // the same object.
    EXPECT_EQ(ObjectToScriptingObject(gameObject), shared);
    EXPECT_STREQ(gameObject->GetName(), "shared");
    Transform& transform = *static_cast<Transform*>(gameObject->QueryTransform());
    EXPECT_EQ(transform.GetPosition(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(1.0f, 2.0f, 3.0f));
    // The angle is compared with a tolerance of 0.001 because it may come back with rounding
    // error, while position and scale must match exactly.
    EXPECT_NEAR(transform.GetLocalEulerAngles().y, 90.0f, 1e-3f);
    // The wrapper carries both an instance ID and a native pointer, and the two have to name the
    // same game object.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(shared), gameObject->GetInstanceID());
    EXPECT_EQ(GetScriptingWrapperNativePointer(shared), gameObject);
}
}

namespace
{
// Returns the first entry whose message equals the text exactly, or null when there is none. The
// pointer refers into the caller's vector, so that vector must outlive it and stay unchanged.
const CapturedLogEntry* FindEntry(const std::vector<CapturedLogEntry>& entries, const std::string& message)
{
    for (const CapturedLogEntry& entry : entries)
        if (entry.message == message)
            return &entry;
    return nullptr;
}

TEST(ObjectModel, DebugLogReachesTheReporterWithTheScriptStackTrace)
{
    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("DebugScenarios", "LogEachKind"), "");
    // A named copy keeps the entries alive for the pointers FindEntry returns below.
    const std::vector<CapturedLogEntry> entries = ObjectModelLog().Entries();
    struct Expected
    {
        const char* message;
        LogType type;
    };
    for (const Expected& expected :
         {Expected{"plain message", kLogTypeLog}, Expected{"warning message", kLogTypeWarning},
          Expected{"error message", kLogTypeError}, Expected{"Null", kLogTypeLog}, Expected{"level seven", kLogTypeError}})
    {
        const CapturedLogEntry* entry = FindEntry(entries, expected.message);
        // This has to be an ASSERT, as the checks after it dereference the entry.
        ASSERT_NE(entry, nullptr) << expected.message;
        EXPECT_EQ(entry->type, expected.type) << expected.message;
        // The calling script's frame with its source location, the engine's own frames left out.
        EXPECT_NE(entry->stackTrace.find("NorvaEngine.Tests.DebugScenarios:LogEachKind ()"), std::string::npos)
            << entry->stackTrace;
        EXPECT_NE(entry->stackTrace.find("DebugScenarios.cs:"), std::string::npos) << entry->stackTrace;
        EXPECT_EQ(entry->stackTrace.find("StackTraceUtility"), std::string::npos) << entry->stackTrace;
    }
    // A logged exception is found by its short type name and message, without the System namespace
    // that the unhandled reports carry.
    const CapturedLogEntry* exception = FindEntry(entries, "InvalidOperationException: thrown here");
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->type, kLogTypeException);
    EXPECT_NE(exception->stackTrace.find("DebugScenarios"), std::string::npos) << exception->stackTrace;
    EXPECT_EQ(FindEntry(entries, "warning message (null)"), nullptr);
    // The console names the script's own source file, which exists, and its line.
    const std::string console = ObjectModelLog().Console();
    // Finds the place where the file name is followed by its line label, then searches backwards
    // for the nearest "(Filename: " to find where the path begins.
    const size_t named = console.find("DebugScenarios.cs Line: ");
    ASSERT_NE(named, std::string::npos) << console;
    const size_t start = console.rfind("(Filename: ", named) + std::strlen("(Filename: ");
    // Cuts out the path alone. With the 11-character marker at 0 and the path
    // /s/DebugScenarios.cs, start is 11 and named is 14, so the length is 14 + 17 - 11 = 20, which
    // is the whole path without the line label.
    EXPECT_TRUE(IsFileCreated(console.substr(start, named + std::strlen("DebugScenarios.cs") - start)));
    EXPECT_EQ(console.find("artifacts/"), std::string::npos);
}

TEST(ObjectModel, UnhandledExceptionsAreLoggedWithTheirInnerChain)
{
    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("DebugScenarios", "ReportUnhandled"), "");
    const std::vector<CapturedLogEntry> entries = ObjectModelLog().Entries();
    // One error per exception of the chain, outermost first, each with its full
    // text; then the thread's exception. The object that is no exception logs nothing.
    const char* const expected[] = {
        "Unhandled Exception: System.InvalidOperationException: outer",
        "Inner Exception: System.ArgumentException: middle",
        "Inner Exception: System.FormatException: innermost",
        "Unhandled Exception: System.NotSupportedException: on a thread",
    };
    // Stops the test on a wrong count, which also keeps the index into expected within its bounds
    // below.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].type, kLogTypeError) << i;
        // rfind with position 0 can match at the start alone, so this is a prefix test. The rest
        // of the message, such as the stack trace, may vary.
        EXPECT_EQ(entries[i].message.rfind(expected[i], 0), 0u) << entries[i].message;
    }
    // The outermost report holds the full exception text, so the inner exception shows up there as
    // well as in its own entry.
    EXPECT_NE(entries[0].message.find("---> System.ArgumentException: middle"), std::string::npos) << entries[0].message;
}
}

namespace
{
TEST(ObjectModel, PlayerPrefsKeepKindsAndSurviveARestartOfTheStore)
{
    // mkdtemp replaces the XXXXXX in place, so this must be a writable array, and afterwards it
    // holds the real folder name.
    char folderTemplate[] = "/tmp/norva-object-model-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string path = std::string(folderTemplate) + "/player.prefs";
    SetPlayerPreferencesPath(path);
    ASSERT_EQ(RunScenario("PlayerPrefsScenarios", "Write"), "");
    // Setting the same path again plays the part of the restart: what Write stored has to be
    // readable after it.
    SetPlayerPreferencesPath(path);
    EXPECT_EQ(RunScenario("PlayerPrefsScenarios", "Read"), "");
    GetPlayerPreferences().Save();
    // The store is pointed away from the folder before the folder is deleted.
    SetPlayerPreferencesPath("");
    std::filesystem::remove_all(folderTemplate);
}
}

namespace
{
// A clock that moves when the test changes now and at no other time, which makes frame times
// independent of how fast the machine runs.
class SteppedClock : public RealTimeClock
{
public:
    double GetTimeSinceStartup() const override { return now; }
    double now = 100.0;
};

TEST(ObjectModel, TimeReadsAndSetsTheTimeManager)
{
    SteppedClock clock;
    // The clock is installed before the time manager is made and removed after it is destroyed, so
    // the manager has it for its whole life. It is a local object, so it must not stay installed
    // past the test.
    SetRealTimeClock(&clock);
    TimeManager* time = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInContext(kTimeManager, time);
    // Plays three frames, at clock readings of 100.5, 101.0 and 101.05, so the scenario finds a
    // time manager that has already advanced.
    for (double step : {0.5, 0.5, 0.05})
    {
        clock.now += step;
        time->Update();
        // Takes the fixed steps due in this frame, until StepFixedTime reports that none is left.
        while (time->StepFixedTime())
            ;
    }
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("TimeScenarios", "ReadsAndSetsTheClock"), "");
    int scaleErrors = 0;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        scaleErrors += entry.message == "Time.timeScale is out of range. Needs to be between 0 and 100." ? 1 : 0;
    EXPECT_EQ(scaleErrors, 2);
    // Whatever the scenario sets along the way, the native fixed step has to read 0.02 at the end.
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.02f);
    // The context lets go of the manager before it is destroyed, so no stale pointer stays
    // registered.
    SetManagerInContext(kTimeManager, nullptr);
    DestroyObject(time);
    SetRealTimeClock(nullptr);
}
}

namespace
{
TEST(ObjectModel, TextAssetsGiveTextAndEveryByte)
{
    TextAsset* asset = static_cast<TextAsset*>(ProduceObject(kClassTextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    asset->SetName("name");
    // The length is passed explicitly because the string constructor would otherwise stop at the
    // zero byte and keep two of the five bytes.
    asset->SetScript(std::string("ab\0cd", 5), true);
    EXPECT_EQ(RunScenario("AssetScenarios", "TextStopsAtTheZeroByte", ObjectToScriptingObject(asset)), "");
    // None of this is valid UTF-8: the bytes 0xFF and 0xFE never occur in it, and 0x80 is a
    // continuation byte without a lead byte.
    asset->SetScript("\xff\xfe\x80", true);
    EXPECT_EQ(RunScenario("AssetScenarios", "InvalidTextReadsEmpty", ObjectToScriptingObject(asset)), "");
    DestroyObject(asset);
}
}

namespace
{
TEST(ObjectModel, ComponentsWithoutAGameObjectRaiseTheirOwnError)
{
    // The transform is produced directly instead of being added to a game object, so the script
    // gets a live component that has no owner. That is a different case from a destroyed
    // component.
    Object* detached = ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault);
    static_cast<Transform*>(detached)->Reset();
    EXPECT_EQ(RunScenario("ComponentScenarios", "DetachedComponentRaises", ObjectToScriptingObject(detached)), "");
    DestroyObject(detached);
}
}

namespace
{
TEST(ObjectModel, ScriptableObjectsFromCreateInstanceAndFromNew)
{
    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ScriptableObjectScenarios", "CreateInstanceBindsAndAwakes"), "");
    EXPECT_TRUE(
        ObjectModelLog().Contains("Instance of NoSuchScript couldn't be created because there is no script with that name."));
    EXPECT_TRUE(ObjectModelLog().Contains(
        "Instance of NamelessBehaviour couldn't be created. The the script class needs to derive from ScriptableObject."));
    // CreateInstance is the proper way to make these objects, so it must not cause the warning
    // that the second half expects from new.
    EXPECT_FALSE(ObjectModelLog().Contains("must be instantiated"));

    ObjectModelLog().Clear();
    EXPECT_EQ(RunScenario("ScriptableObjectScenarios", "NewWarnsAndStillWorks"), "");
    std::vector<std::string> warnings;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        if (entry.message.find("must be instantiated") != std::string::npos)
            warnings.push_back(entry.message);
    // Comparing whole lists fixes the number, order and wording of the warnings. The first part of
    // the text has the full name and the last part the short one, so NorvaEngine.Tests.Data ends
    // in "new Data", while a class without a namespace shows the same name twice.
    EXPECT_EQ(
        warnings,
        (std::vector<std::string>{
            "NorvaEngine.Tests.Data must be instantiated using the ScriptableObject.CreateInstance method instead of new Data.",
            "NamelessData must be instantiated using the ScriptableObject.CreateInstance method instead of new NamelessData."}));
}
}

namespace
{
TEST(ObjectModel, DisplaysReportTheScreenManagersSurface)
{
    InitScreenManager();
    // The scenario checks the display sizes against this surface, so the two have to change
    // together.
    GetScreenManager().SetSizeFromFloats(640.0f, 480.0f);
    EXPECT_EQ(RunScenario("DisplayScenarios", "ListEventAndSizes"), "");
    CleanupScreenManager();
}
}

namespace
{
// Collects the messages of plain error entries in log order and passes over other types, including
// kLogTypeException. The strings are copied, so the result survives a later Clear of the log.
std::vector<std::string> ErrorMessages()
{
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        if (entry.type == kLogTypeError)
            messages.push_back(entry.message);
    return messages;
}

TEST(ObjectModel, AnUncaughtExceptionIsLoggedWithItsInnerChain)
{
    // One error line per exception of the chain, outermost first; an object that is not
    // an exception is not logged.
    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("UnhandledExceptionScenarios", "ChainOfThree"), "");
    const std::vector<std::string> messages = ErrorMessages();
    // Must stop the test on a mismatch, since the lines below index three messages.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].rfind("Unhandled Exception: System.Exception: outer", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("Inner Exception: System.InvalidOperationException: inner", 0), 0u) << messages[1];
    EXPECT_EQ(messages[2].rfind("Inner Exception: System.ArgumentException: innermost", 0), 0u) << messages[2];

    // On a thread the script made: logged from there, and the native handler returns.
    ObjectModelLog().Clear();
    // The empty result also shows that the exception stayed on its own thread and did not come out
    // of the scenario call.
    ASSERT_EQ(RunScenario("UnhandledExceptionScenarios", "OnAScriptThread"), "");
    const std::vector<std::string> threaded = ErrorMessages();
    ASSERT_EQ(threaded.size(), 1u);
    EXPECT_EQ(threaded[0].rfind("Unhandled Exception: System.InvalidOperationException: off the main thread", 0), 0u)
        << threaded[0];
}
}
