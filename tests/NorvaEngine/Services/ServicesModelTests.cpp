// The engine's managed services under the real host: scenario scripts drive
// NorvaEngine.dll, and what they log is checked here.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <mono/metadata/object.h>
#include "Runtime/Core/Memory/CursorState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Runs named managed scenarios inside a hosted engine and checks the string each one returns,
// where empty means it passed, along with the entries it left in a shared log capture. The global
// environment starts the capture, points the caches path at a temporary folder and starts the
// host, in that order, then takes them down after the tests. Fixtures clear the capture before a
// test, so message counts belong to that test alone. Some tests also prepare native state first,
// or fetch text from a scenario method to compare with what the native side holds.
std::optional<LogCapture> gLog;
std::string gCaches;

class ServicesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The capture begins before the host starts, so that start-up messages go into it too;
        // TearDown ends it after the host has stopped.
        gLog.emplace();
        // The caches folder is resolved once per process.
        char folderTemplate[] = "/tmp/norva-services-caches-XXXXXX";
        // mkdtemp writes the final name over the X's in the array, so the template has to be
        // writable and gCaches can be copied from it just after this call.
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        gCaches = folderTemplate;
        // Has to come before the host starts: once the folder has been resolved, a new value would
        // not be looked at.
        setenv("NORVA_CACHES_PATH", gCaches.c_str(), 1);
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_SERVICES_MANAGED_DIR, "ServicesScenarios", error)) << error;
        gLog->Clear();
    }
    void TearDown() override
    {
        // The host stops while the capture still exists, and the folder is removed last. The
        // error_code overload keeps a failed removal from throwing out of the teardown.
        StopObjectModelHost();
        gLog.reset();
        std::error_code ignored;
        std::filesystem::remove_all(gCaches, ignored);
    }
};

// GoogleTest takes ownership of the environment and deletes it, so the pointer is not freed here.
// Its initialiser registers the environment before main runs the tests.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

// Names one scenario by class and method. The pointers are not owned; they refer to string
// literals, which outlive the test parameters.
struct Scenario
{
    const char* className;
    const char* method;
};

class ManagedServices : public ::testing::TestWithParam<Scenario>
{
protected:
    void SetUp() override { gLog->Clear(); }
};

// On failure the returned text is printed as the actual value, which makes the scenario's own
// message the failure report.
TEST_P(ManagedServices, Passes) { EXPECT_EQ(RunScenario(GetParam().className, GetParam().method), ""); }

// Cases are named after the method alone, so method names in this list must be unique and usable
// as identifiers, even when the classes differ.
INSTANTIATE_TEST_SUITE_P(Events, ManagedServices,
                         ::testing::Values(Scenario{"EventScenarios", "PersistentListenersRunBeforeRuntimeOnes"},
                                           Scenario{"EventScenarios", "ArgumentsAreCheckedExactly"},
                                           Scenario{"EventScenarios", "SnapshotsAndReentrance"},
                                           Scenario{"EventScenarios", "RemovingRuntimeListeners"},
                                           Scenario{"EventScenarios", "ModesFindTheirMethods"},
                                           Scenario{"EventScenarios", "ObjectArgumentsAndGroupEditing"},
                                           Scenario{"EventScenarios", "InvocationAllocatesNothing"},
                                           Scenario{"ServiceScenarios", "SmallUtilities"}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.method); });

// Counts log entries of all types that contain the text anywhere. An entry holding it twice still
// counts once.
size_t Count(const std::string& text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : gLog->Entries())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class Services : public ::testing::Test
{
protected:
    void SetUp() override { gLog->Clear(); }
};

TEST_F(Services, LayerNamesOutOfRangeAreReported)
{
    ASSERT_EQ(RunScenario("ServiceScenarios", "LayerNamesAndMasks"), "");
    EXPECT_EQ(Count("Layer index out of bounds"), 2u);
}

TEST_F(Services, ProfilerSwitchesReportThatThereIsNone)
{
    ASSERT_EQ(RunScenario("ServiceScenarios", "ProfilerIsInert"), "");
    EXPECT_EQ(Count("Profiler is not supported in this build"), 3u);
}

TEST_F(Services, AFailingListenerIsReportedOnce)
{
    ASSERT_EQ(RunScenario("ServiceScenarios", "ListenerBindingsIsolateFailures"), "");
    // The two texts are searched for separately, so they may sit in one entry or in two; either
    // way each has to appear in exactly one.
    ASSERT_EQ(Count("Error Invoking NorvaEvent"), 1u);
    EXPECT_EQ(Count("second listener fails"), 1u);
}

TEST_F(Services, ConsoleWritesReachTheEngineConsole)
{
    ASSERT_EQ(RunScenario("ServiceScenarios", "ConsoleWritesReachTheEngine"), "");
    // The search text runs across the line break, so the newline must be kept and the next write
    // must follow it directly.
    EXPECT_NE(gLog->Console(kLogTypePlain).find("console line 7\nc"), std::string::npos) << gLog->Console(kLogTypePlain);
}

TEST_F(Services, SmallClasses)
{
    EXPECT_EQ(RunScenario("ServiceScenarios", "NativeReferenceEquality"), "");
    EXPECT_EQ(RunScenario("ServiceScenarios", "FormatterFormats"), "");
}

TEST_F(Services, MouseMembersReadTheInputManager)
{
    // The test makes its own manager and puts it in the context, because GetInputManager and the
    // scenario both reach it from there.
    Object* object = ProduceObject(InputManager::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerInContext(kInputManager, object);
    InputManager& input = GetInputManager();
    input.Reset();
    input.SetKeyState(kMouseButtonKeyBase, 1);
    input.SetMousePosition(Vector2f(12.0f, 34.0f));
    EXPECT_EQ(RunScenario("ServiceScenarios", "MouseAsTheInputManagerHasIt"), "");
    // The context lets go of the manager before it is destroyed, so no later lookup finds a dead
    // object.
    SetManagerInContext(kInputManager, nullptr);
    DestroyObject(object);
}

TEST_F(Services, InputRecordsAndLegacyPlayers)
{
    ASSERT_EQ(RunScenario("ServiceScenarios", "InputRecordsAndLegacyPlayers"), "");
    EXPECT_EQ(Count("Not yet supported: a NetworkPlayer can not be made from an address and a port"), 1u);
}

// Both in one test: the platform is made once per process.
TEST_F(Services, SocialFacade)
{
    // Goes first, because the platform made by the first call stays for the rest of the process.
    ASSERT_EQ(RunScenario("SocialScenarios", "FirstCallMakesOnePlatform"), "");
    // Checked before the next scenarios run, since they log into the same capture and it is not
    // cleared between them.
    EXPECT_EQ(Count("The local user is not authenticated"), 6u);
    ASSERT_EQ(RunScenario("SocialScenarios", "DefaultPlatformMakesPlainObjects"), "");
    ASSERT_EQ(RunScenario("SocialScenarios", "AReplacedPlatformTakesEveryCall"), "");
    ASSERT_EQ(RunScenario("SocialScenarios", "LeaderboardAdapterFillsItsBoard"), "");
}

// Invokes a static ServiceScenarios method without parameters and returns its managed string as
// UTF-8. The method must exist and return a string, as the result is cast unchecked. A thrown
// exception and a null result both come back as "exception", which then fails the caller's
// comparison.
std::string CallText(const char* method)
{
    MonoMethod* call = mono_class_get_method_from_name(ScenarioClass("ServiceScenarios"), method, 0);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(call, nullptr, nullptr, &exception);
    if (exception != nullptr || result == nullptr)
        return "exception";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    std::string text = utf8;
    // The UTF-8 buffer belongs to the caller and is released with Mono's own free, after text has
    // taken its copy.
    mono_free(utf8);
    return text;
}

TEST_F(Services, CursorKeepsTheTextureAndItsHotSpot)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ASSERT_EQ(RunScenario("ServiceScenarios", "CursorWithoutHotSpot"), "");
    const int textureID = std::stoi(CallText("CursorTextureText"));
    CursorRecord cursor = GetCurrentCursor();
    EXPECT_EQ(cursor.textureInstanceID, textureID);
    EXPECT_EQ(cursor.hotspotX, 0.0f);
    EXPECT_EQ(cursor.hotspotY, 0.0f);
    ASSERT_EQ(RunScenario("ServiceScenarios", "CursorWithHotSpot"), "");
    // Fetched again because cursor is a copy taken before the second scenario ran.
    cursor = GetCurrentCursor();
    EXPECT_EQ(cursor.textureInstanceID, textureID);
    EXPECT_EQ(cursor.hotspotX, 1.5f);
    EXPECT_EQ(cursor.hotspotY, 2.5f);
    ASSERT_EQ(RunScenario("ServiceScenarios", "DefaultCursor"), "");
    EXPECT_EQ(GetCurrentCursor().textureInstanceID, GetDefaultCursor().textureInstanceID);
    // The cursor state goes while the device is still set. The device is a local, so it must be
    // detached before the test returns.
    DestroyCursorState();
    SetGfxDevice(nullptr);
}

// Report files written by an independent writer (make_crash_reports.py) in the
// caches folder's "CrashReports".
class CrashReports : public ::testing::Test
{
protected:
    // Removes both the stored files and the list already built from them; with either left over, a
    // test would see the reports of the one before.
    void SetUp() override
    {
        gLog->Clear();
        m_Folder = gCaches + "/CrashReports";
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
        ASSERT_EQ(RunScenario("ServiceScenarios", "ForgetReports"), "");
    }
    // Has the Python script fill the folder with one kind of report. The arguments reach the shell
    // unquoted, so the path must hold no spaces. A failed assertion here leaves this helper only,
    // not the calling test.
    void Write(const char* kind)
    {
        const std::string command =
            std::string("python3 ") + NORVA_SERVICES_SOURCE_DIR "/make_crash_reports.py " + kind + " " + m_Folder;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string m_Folder;
};

TEST_F(CrashReports, NoneStoredListsNothing)
{
    EXPECT_EQ(CallText("DescribeReports"), "last:none");
    // Built once: a report stored later in the run is not listed.
    Write("ordered");
    EXPECT_EQ(CallText("DescribeReports"), "last:none");
}

TEST_F(CrashReports, ListedOldestFirstAndRemoved)
{
    Write("ordered");
    // The reports t0, t1 and t2 are dated 2021, 2022 and 2020, so the list must be ordered by time
    // and not by name: t2, t0, t1. The last report is then t1, the newest.
    EXPECT_EQ(
        CallText("DescribeReports"),
        "2020-01-01 00:00:00=report t2|2021-06-15 12:30:00=report t0\nsecond line|2022-03-01 08:00:05=report t1|last:report t1");
    ASSERT_EQ(RunScenario("ServiceScenarios", "RemoveAllReports"), "");
    EXPECT_EQ(CallText("DescribeReports"), "last:none");
    // The files themselves must be gone, not just the list, while the folder stays.
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder));
}

TEST_F(CrashReports, AnUnreadableReportKeepsItsDefaults)
{
    Write("damaged");
    // The damaged report keeps the epoch as its time and an empty text, so it sorts ahead of the
    // 2020 one and the last report is still the good one.
    EXPECT_EQ(CallText("DescribeReports"), "1970-01-01 00:00:00=|2020-01-01 00:00:00=fine|last:fine");
    EXPECT_NE(gLog->Console(kLogTypePlain).find("CrashReporter: failed to init crash report\n"), std::string::npos);
}
}
