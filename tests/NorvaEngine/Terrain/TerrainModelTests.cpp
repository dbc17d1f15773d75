// The managed terrain API inside the engine: the real NorvaEngine.dll and the
// terrain module, with scenario scripts run through the object-model host; a
// test-only internal call makes terrain data of a known shape.
#include <gtest/gtest.h>
#include <optional>
#include <vector>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs terrain scenarios in a hosted engine, with each test expecting the empty string that marks
// a pass. Two internal calls defined here give the scripts what they need from the native side:
// terrain data with a known ramp, and the pending change flags of an instance. They are listed in
// a table, described as a module and registered at the end of the file. The global environment
// starts the log capture and then the host, and stops them in reverse.
std::optional<LogCapture> gLog;

// Makes a 33 x 33 heightmap rising along x and constant along y, then returns the managed object
// for it. Heights are fractions from 0 to 1: column 0 gives 0, column 16 gives 0.5 and column 32
// gives 1. Dividing by 32, the number of cells, is what makes the last column exactly 1.
ScriptingObjectPtr TerrainTestNative_MakeRampData(float sizeX, float sizeY, float sizeZ)
{
    TerrainData* data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(33);
    map.SetSize(Vector3f(sizeX, sizeY, sizeZ));
    // Row by row, with x running fastest: the sample at x = 2, y = 1 is at index 35. The size must
    // match the 33 x 33 rectangle handed to SetHeights.
    std::vector<float> heights(33 * 33);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x)
            heights[size_t(x) + size_t(y) * 33] = float(x) / 32.0f;
    map.SetHeights(0, 0, 33, 33, heights.data(), false);
    return ObjectToScriptingObject(data);
}

// The changes a terrain instance keeps for its next draw.
int TerrainTestNative_PendingChanges(void* terrainInstance)
{
    // The pointer comes from managed code and is cast unchecked, so scripts must pass a live
    // TerrainInstance.
    return static_cast<TerrainInstance*>(terrainInstance)->GetPendingChanges();
}

// Each string has to match the namespace, class and method name of the managed declaration it
// serves.
const InternalCallEntry kTestCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.TerrainTestNative::MakeRampData", TerrainTestNative_MakeRampData),
    NORVA_BINDING("NorvaEngine.Tests.TerrainTestNative::PendingChanges", TerrainTestNative_PendingChanges),
};
// The calls above work on TerrainData and TerrainInstance, so the module names terrain as a
// dependency.
const char* const kDependencies[] = {"terrain"};
const ModuleDescription kTestCallsModule = {
    .name = "terrain-model-tests",
    .dependencies = kDependencies,
    .internalCalls = kTestCalls,
};

class TerrainModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_TERRAIN_MANAGED_DIR, "TerrainScenarios", error)) << error;
        gLog->Clear();
    }
    void TearDown() override
    {
        // The host stops first, so that whatever it logs on the way down still finds the capture.
        StopObjectModelHost();
        gLog.reset();
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TerrainModelEnvironment);

TEST(ManagedTerrain, ANewTerrainReadsItsDefaults) { EXPECT_EQ(RunScenario("TerrainScenarios", "DefaultsOfANewTerrain"), ""); }

TEST(ManagedTerrain, ManagedFieldsStayTheAuthorityOverTheNativeInstance)
{
    EXPECT_EQ(RunScenario("TerrainScenarios", "ManagedFieldsStayTheAuthority"), "");
}

TEST(ManagedTerrain, ActiveTerrainsAreTheEnabledOnesAndNoneGivesNull)
{
    EXPECT_EQ(RunScenario("TerrainScenarios", "ActiveTerrainsAreTheEnabledOnes"), "");
}

TEST(ManagedTerrain, SampleHeightFollowsTheData) { EXPECT_EQ(RunScenario("TerrainScenarios", "SampleHeightFollowsTheData"), ""); }

TEST(ManagedTerrain, TreeDataReadsNullEvenAfterBeingSet) { EXPECT_EQ(RunScenario("TerrainScenarios", "TreeDataReadsNull"), ""); }

TEST(ManagedTerrainData, HeightRectanglesAreCheckedBeforeAnythingIsWritten)
{
    EXPECT_EQ(RunScenario("TerrainScenarios", "HeightRectanglesAreCheckedBeforeAnythingIsWritten"), "");
}

TEST(ManagedTerrainData, RecordsHaveTheirDefaultsAndColoursClampIntoBytes)
{
    EXPECT_EQ(RunScenario("TerrainScenarios", "RecordsHaveTheirDefaultsAndColoursClampIntoBytes"), "");
}

TEST(ManagedTerrainData, PrototypeArraysCrossFieldByFieldAndANullElementRaises)
{
    EXPECT_EQ(RunScenario("TerrainScenarios", "PrototypeArraysCrossFieldByFieldAndANullElementRaises"), "");
}

TEST(ManagedTerrainData, DetailLayersAndAlphamapsAreCheckedNatively)
{
    EXPECT_EQ(RunScenario("TerrainScenarios", "DetailLayersAndAlphamapsAreCheckedNatively"), "");
}

TEST(ManagedTerrainData, SetHeightsMovesTreesOntoTheSurfaceTheDelayedFormDoesNot)
{
    EXPECT_EQ(RunScenario("TerrainScenarios", "SetHeightsMovesTreesOntoTheSurfaceTheDelayedFormDoesNot"), "");
}

TEST(ManagedTerrain, ATreeAddedThroughTheTerrainLeavesNoReloadOfAllTrees)
{
    EXPECT_EQ(RunScenario("TerrainScenarios", "ATreeAddedThroughTheTerrainLeavesNoReload"), "");
}
}

// Stands outside the unnamed namespace but can still name kTestCallsModule, which is visible
// throughout this source file.
NORVA_REGISTER_MODULE(TerrainModelTestCalls, kTestCallsModule)
