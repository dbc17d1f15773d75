// The terrain instance's per-camera renderer sets and its neighbour links: a
// set unseen for 100 rendered frames stays and at 101 goes, one seen again
// starts its count over, and a terrain that goes takes its links on every side
// with it.
#include <gtest/gtest.h>
#include <memory>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "tests/Support/EngineOnce.h"

namespace
{
class TerrainInstanceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }
    void SetUp() override
    {
        // Frames are stepped by hand: a fixed capture rate keeps the clock out.
        m_Time = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_Time->ResetTime();
        m_Time->SetCaptureFramerate(30);
        SetManagerInContext(kTimeManager, m_Time);
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        m_Data->GetHeightmap().SetResolution(33);
        m_Terrain = CreateGameObject("Terrain", {"Transform"});
        m_CameraObject = CreateGameObject("Camera", {"Transform", "Camera"});
        GetRenderManager().SetCurrentCamera(static_cast<Camera*>(m_CameraObject->QueryComponentImplementation(kClassCamera)));
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyObjectHighLevel(m_CameraObject, true);
        DestroyObjectHighLevel(m_Terrain, true);
        DestroyObjectHighLevel(m_Data, true);
        SetManagerInContext(kTimeManager, nullptr);
        DestroyObject(m_Time);
    }
    static void RenderFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            GetTimeManager().Update();
    }

    TimeManager* m_Time = nullptr;
    TerrainData* m_Data = nullptr;
    GameObject* m_Terrain = nullptr;
    GameObject* m_CameraObject = nullptr;
};
}

TEST_F(TerrainInstanceTest, ARendererSetUnseenFor100FramesStaysAndAt101Goes)
{
    TerrainInstance terrain(m_Terrain);
    terrain.SetTerrainData(PPtr<TerrainData>(m_Data));
    ASSERT_NE(terrain.GetRenderers(), nullptr);
    ASSERT_EQ(terrain.GetRendererSets().size(), 1u);
    RenderFrames(100);
    terrain.AgeRenderers();
    EXPECT_EQ(terrain.GetRendererSets().size(), 1u);
    // Seen again, it counts from this frame.
    ASSERT_NE(terrain.GetRenderers(), nullptr);
    RenderFrames(100);
    terrain.AgeRenderers();
    EXPECT_EQ(terrain.GetRendererSets().size(), 1u);
    RenderFrames(1);
    terrain.AgeRenderers();
    EXPECT_TRUE(terrain.GetRendererSets().empty());
}

TEST_F(TerrainInstanceTest, ATerrainThatGoesIsUnlinkedFromEveryNeighbour)
{
    TerrainInstance west(m_Terrain), east(m_Terrain), north(m_Terrain);
    auto middle = std::make_unique<TerrainInstance>(m_Terrain);
    west.SetNeighbors(nullptr, nullptr, middle.get(), nullptr);
    east.SetNeighbors(middle.get(), nullptr, nullptr, nullptr);
    north.SetNeighbors(nullptr, nullptr, nullptr, middle.get());
    middle->SetNeighbors(&west, &north, &east, nullptr);
    EXPECT_EQ(west.GetNeighbor(kPatchSideRight), middle.get());
    middle.reset();
    EXPECT_EQ(west.GetNeighbor(kPatchSideRight), nullptr);
    EXPECT_EQ(east.GetNeighbor(kPatchSideLeft), nullptr);
    EXPECT_EQ(north.GetNeighbor(kPatchSideBottom), nullptr);
    // The others keep nothing of it: relinking them among themselves works.
    west.SetNeighbors(nullptr, nullptr, &east, nullptr);
    EXPECT_EQ(west.GetNeighbor(kPatchSideRight), &east);
}
