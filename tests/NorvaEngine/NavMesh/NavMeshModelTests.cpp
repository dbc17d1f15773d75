// The managed navigation API inside the engine: scripts query the scene's mesh
// and send agents through NorvaEngine.dll; test-only internal calls load a baked
// level as the scene's mesh and step the navigation manager.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"
#include "tools/NavMeshBaker/NavMeshBaker.h"

namespace
{
// Runs managed navigation scenarios by name in one started host, where an empty string back from a
// scenario means success. Managed code gets two internal calls from here: one bakes a level and
// installs it as the scene's mesh, the other steps the navigation manager. The environment starts
// the host before the first test and stops it after the last, so the tests share one engine state
// and one captured log.
std::optional<LogCapture> gLog;

// Bakes the level and makes it the scene's mesh, as a loaded scene's settings would.
void NavMeshTestNative_LoadLevel(ICallString name)
{
    // Made only when the context has none, so loading another level keeps the existing layers
    // object and its state.
    if (GetNavMeshLayersPtr() == nullptr)
    {
        Object* layers = ProduceObject(kClassNavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault);
        layers->Reset();
        SetManagerInContext(kNavMeshLayers, layers);
    }
    NavMeshBakeInput input;
    MakeNavMeshTestLevel(name.ToUTF8(), input);
    NavMesh* navMesh = static_cast<NavMesh*>(ProduceObject(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    navMesh->SetMeshData(BakeNavMeshTileSet(input));
    navMesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    // A later load reuses the settings object and only swaps its mesh. AwakeFromLoad follows in
    // both cases, after the new mesh is set.
    if (settings == nullptr)
    {
        settings = static_cast<NavMeshSettings*>(ProduceObject(kClassNavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kNavMeshSettings, settings);
    }
    settings->SetNavMesh(PPtr<NavMesh>(navMesh));
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Frames of 1/30 s through the navigation manager.
void NavMeshTestNative_Step(int count)
{
    // The time step is fixed whatever the real clock says: a count of 30 simulates one second, and
    // zero or less runs no frame.
    for (int i = 0; i < count; ++i)
        GetNavMeshManagerPtr()->Update(1.0f / 30.0f);
}

const InternalCallEntry kTestCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.NavMeshTestNative::LoadLevel", NavMeshTestNative_LoadLevel),
    NORVA_BINDING("NorvaEngine.Tests.NavMeshTestNative::Step", NavMeshTestNative_Step),
};
const char* const kDependencies[] = {"navigation"};
const ModuleDescription kTestCallsModule = {
    .name = "navmesh-model-tests",
    .dependencies = kDependencies,
    .internalCalls = kTestCalls,
};

class NavMeshModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The capture exists before the host starts, and is cleared afterwards so that start-up
        // entries don't reach the tests. A failed start leaves SetUp at the assertion.
        gLog.emplace();
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_NAVMESH_MANAGED_DIR, "NavMeshScenarios", error)) << error;
        gLog->Clear();
    }
    void TearDown() override
    {
        // The host stops first, while the capture is still there to take its last entries.
        StopObjectModelHost();
        gLog.reset();
    }
};

// The variable exists only to register the environment during static initialization. GoogleTest
// owns the object and deletes it.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new NavMeshModelEnvironment);

TEST(ManagedNavMesh, CalculatePathOnABakedPlaneGivesCornersAndStatusComplete)
{
    EXPECT_EQ(RunScenario("NavMeshScenarios", "CalculatePathOnAPlane"), "");
}

TEST(ManagedNavMesh, QueriesAndLayers)
{
    // The scenario must succeed and also leave this message in the log, which is cleared only in
    // SetUp.
    EXPECT_EQ(RunScenario("NavMeshScenarios", "QueriesAndLayers"), "");
    EXPECT_TRUE(gLog->Contains("Index out of bounds"));
}

TEST(ManagedNavMesh, AnAgentGoesAroundAScriptMadeCarvingObstacle)
{
    EXPECT_EQ(RunScenario("NavMeshScenarios", "ObstacleCarvesAndAgentGoesAround"), "");
}

TEST(ManagedNavMesh, ScriptsMakeLinksAndAgentsCrossThem) { EXPECT_EQ(RunScenario("NavMeshScenarios", "LinksAndAgentPaths"), ""); }

TEST(ManagedNavMesh, AnAgentWalksToItsDestinationAroundTheWall)
{
    EXPECT_EQ(RunScenario("NavMeshScenarios", "AgentWalksToItsDestination"), "");
}
}

NORVA_REGISTER_MODULE(NavMeshModelTestCalls, kTestCallsModule)
