// The managed 2D physics API inside the engine: scripts drive the real module
// through NorvaEngine.dll, and step it through a test-only internal call.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics2D/Physics2DBindingSupport.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Optional, so that capturing starts in the environment's SetUp and not during static
// initialisation. Count and the fixture dereference it unchecked and may be used only between that
// SetUp and TearDown.
std::optional<LogCapture> gLog;

// Lets a script advance the simulation from inside a scenario, one fixed update per step. A count
// of zero or less does nothing.
void Physics2DTestNative_Step(int count)
{
    for (int i = 0; i < count; ++i)
        GetPhysics2DManager()->FixedUpdate();
}

// The text is the full name of the managed method and has to match its declaration exactly, or the
// call is not bound.
const InternalCallEntry kTestCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.Physics2DTestNative::Step", Physics2DTestNative_Step),
};
// Step uses the manager of this module, so the test module declares that it depends on it.
const char* const kDependencies[] = {"physics2d"};
const ModuleDescription kTestCallsModule = {
    .name = "physics2d-model-tests",
    .dependencies = kDependencies,
    .internalCalls = kTestCalls,
};

class Physics2DModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Capturing begins before the host starts, so start-up messages are caught too. They are
        // cleared once it runs, so they don't count in the tests.
        gLog.emplace();
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_PHYSICS2D_MANAGED_DIR, "Physics2DScenarios", error)) << error;
        gLog->Clear();
    }
    void TearDown() override
    {
        // The host stops while the capture still exists; the log is released last.
        StopObjectModelHost();
        gLog.reset();
    }
};

// The static initialiser registers the environment before the tests run. GoogleTest takes
// ownership of the pointer, so nothing here deletes it.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Physics2DModelEnvironment);

// Counts the entries that contain the text anywhere, so part of a message is enough. An entry
// holding it twice still counts once.
size_t Count(const std::string& text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : gLog->Entries())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class ManagedPhysics2D : public ::testing::Test
{
protected:
    void SetUp() override { gLog->Clear(); }
    // The settings are shared by the whole process, so changes made by a script would otherwise
    // reach the next test.
    void TearDown() override { GetPhysics2DSettings().Reset(); }
};

TEST_F(ManagedPhysics2D, Settings)
{
    ASSERT_EQ(RunScenario("Physics2DScenarios", "SettingsClampAndShareTheOldName"), "");
    EXPECT_EQ(Count("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"), 1u);
}

TEST_F(ManagedPhysics2D, Queries)
{
    // EXPECT and not ASSERT, so that a failing scenario does not keep the following ones from
    // running.
    EXPECT_EQ(RunScenario("Physics2DScenarios", "AMissIsTheAllZeroRecord"), "");
    EXPECT_EQ(RunScenario("Physics2DScenarios", "HitsCarryTheirCollidersAndBodies"), "");
    EXPECT_EQ(RunScenario("Physics2DScenarios", "NonAllocFormsFillTheCallersArray"), "");
}

TEST_F(ManagedPhysics2D, TemporaryKinematicBodies)
{
    EXPECT_EQ(RunScenario("Physics2DScenarios", "TemporaryKinematicBodiesAreRestored"), "");
}

TEST_F(ManagedPhysics2D, ComponentsAndJoints)
{
    EXPECT_EQ(RunScenario("Physics2DScenarios", "BodiesMoveAndConvert"), "");
    EXPECT_EQ(RunScenario("Physics2DScenarios", "CollidersAnswerForTheirShapes"), "");
    // The log was last cleared in SetUp, so these counts cover both scenarios above. Exactly one
    // entry each also catches a refusal that is reported twice.
    EXPECT_EQ(Count("Invalid points assigned to 2D edge collider."), 1u);
    EXPECT_EQ(Count("Failed setting path. Index is out of bounds."), 1u);
    EXPECT_EQ(Count("Cannot create a 2D polygon primitive collider with less than two sides."), 1u);
    EXPECT_EQ(Count("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero."), 1u);
    EXPECT_EQ(RunScenario("Physics2DScenarios", "JointsClampAndConvert"), "");
}

TEST_F(ManagedPhysics2D, CollisionMessagesReachScripts)
{
    EXPECT_EQ(RunScenario("Physics2DScenarios", "MeetingBodiesTellTheirScripts"), "");
    EXPECT_EQ(RunScenario("Physics2DScenarios", "TriggersNameTheOtherCollider"), "");
    EXPECT_EQ(RunScenario("Physics2DScenarios", "EntersStopWhenTheOtherSideGoes"), "");
    EXPECT_EQ(RunScenario("Physics2DScenarios", "EntersGoOnByDefault"), "");
}

TEST_F(ManagedPhysics2D, ImmediateDestructionWaitsForTheReport)
{
    EXPECT_EQ(RunScenario("Physics2DScenarios", "ObjectsSurviveAnImmediateDestroyDuringTheReport"), "");
    // The refusal must be logged once, in addition to the scenario's own result.
    EXPECT_EQ(Count("Destroying GameObjects immediately is not permitted during physics trigger/contact"), 1u);
}

TEST_F(ManagedPhysics2D, HitRecordsMatchTheNativeLayout)
{
    // The native side writes hits straight into managed arrays and records.
    MonoClass* klass = mono_class_from_name(
        mono_assembly_get_image(mono_domain_assembly_open(mono_domain_get(), NORVA_PHYSICS2D_MANAGED_DIR "/NorvaEngine.dll")),
        "NorvaEngine", "RaycastHit2D");
    ASSERT_NE(klass, nullptr);
    uint32_t alignment = 0;
    // The size of the bare value without an object header, so it can be compared with sizeof. A
    // difference would shift every record after the first in an array of hits.
    EXPECT_EQ(size_t(mono_class_value_size(klass, &alignment)), sizeof(ManagedRaycastHit2D));
    // The names and the offsets below are matched by position, and the loop bound of 6 is written
    // out, so a new field has to be added in all three places.
    const char* const fields[] = {"m_Centroid", "m_Point", "m_Normal", "m_Distance", "m_Fraction", "m_Collider"};
    const size_t offsets[] = {offsetof(ManagedRaycastHit2D, centroid), offsetof(ManagedRaycastHit2D, point),
                              offsetof(ManagedRaycastHit2D, normal),   offsetof(ManagedRaycastHit2D, distance),
                              offsetof(ManagedRaycastHit2D, fraction), offsetof(ManagedRaycastHit2D, collider)};
    for (size_t i = 0; i < 6; ++i)
    {
        MonoClassField* field = mono_class_get_field_from_name(klass, fields[i]);
        ASSERT_NE(field, nullptr) << fields[i];
        // Mono counts field offsets from the start of a boxed object, even for value types, so the
        // header is subtracted. With 64-bit pointers it takes 16 bytes: a field at the start of
        // the record is reported at 16 and compared as 0.
        EXPECT_EQ(size_t(mono_field_get_offset(field)) - sizeof(MonoObject), offsets[i]) << fields[i];
    }
}
}

// Enters the module in the registry, which is how the Step binding gets to the host.
NORVA_REGISTER_MODULE(NorvaPhysics2DModelTests, kTestCallsModule)
