// The quad-tree level of detail: a maximum level keeps finer patches out, and
// the consistency pass splits coarse patches until drawn neighbours differ by
// one level at most, covering the terrain once.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>
#include <random>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "tests/Support/EngineOnce.h"

namespace
{
// Checks which quad-tree patches a terrain renderer picks for a camera, before and after
// neighbouring levels are evened out. CalculateLod makes the selection and
// EnforceNeighbourConsistency then changes it in place, so the order of the two calls matters.
// DrawnLevels flattens the patches' states into a grid with one cell per finest patch, which shows
// gaps and overlaps as negative values, and LargestJump measures the steps between adjoining cells
// of that grid.
constexpr int kResolution = 257; // four levels above the finest: 16 x 16 patches

class TerrainLodTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }
    void SetUp() override
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        Heightmap& map = m_Data->GetHeightmap();
        map.SetResolution(kResolution);
        // Samples are 4 units apart, so a finest patch of 16 cells is 64 units wide.
        map.SetSize(Vector3f(1024.0f, 200.0f, 1024.0f));
        std::mt19937 random(7);
        std::uniform_real_distribution<float> height(0.0f, 1.0f);
        std::vector<float> heights(size_t(kResolution) * kResolution);
        for (float& h : heights)
            h = height(random);
        ASSERT_TRUE(map.SetHeights(0, 0, kResolution, kResolution, heights.data(), false));
        m_CameraObject = CreateGameObject("Camera", {"Transform", "Camera"});
        m_Renderer = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), -1);
    }
    void TearDown() override
    {
        // The renderer was built on the asset and goes before it.
        m_Renderer.reset();
        DestroyObjectHighLevel(m_CameraObject, true);
        DestroyObjectHighLevel(m_Data, true);
    }
    Camera& CameraAt(const Vector3f& position)
    {
        // There is one camera per test: a later call moves the camera an earlier call returned.
        static_cast<Transform*>(m_CameraObject->QueryComponentImplementation(kClassTransform))->SetPosition(position);
        return *static_cast<Camera*>(m_CameraObject->QueryComponentImplementation(kClassCamera));
    }
    // The level drawn over each finest patch cell (-1: none; -2: drawn twice).
    std::vector<int> DrawnLevels() const
    {
        const int side = 1 << m_Renderer->GetLevels();
        std::vector<int> levels(size_t(side) * side, -1);
        for (const TerrainPatch& patch : m_Renderer->GetPatches())
        {
            if (patch.state != kPatchDrawn)
                continue;
            // A patch's x and y count in patches of its own level, so shifting by the level gives
            // finest cells: x = 1 at level 2 covers cells 4 to 7.
            for (int y = patch.y << patch.level; y < (patch.y + 1) << patch.level; ++y)
                for (int x = patch.x << patch.level; x < (patch.x + 1) << patch.level; ++x)
                {
                    int& cell = levels[size_t(x) + size_t(y) * side];
                    // Once a cell is -2 it stays so, however many more patches cover it.
                    cell = cell == -1 ? patch.level : -2;
                }
        }
        return levels;
    }
    int LargestJump(const std::vector<int>& levels) const
    {
        // Looking only right and to the next row meets each adjoining pair once. The marks -1 and
        // -2 would be counted as levels, so the result means something only for a grid without
        // them.
        const int side = 1 << m_Renderer->GetLevels();
        int jump = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const int here = levels[size_t(x) + size_t(y) * side];
                if (x + 1 < side)
                    jump = std::max(jump, std::abs(here - levels[size_t(x + 1) + size_t(y) * side]));
                if (y + 1 < side)
                    jump = std::max(jump, std::abs(here - levels[size_t(x) + size_t(y + 1) * side]));
            }
        return jump;
    }

    TerrainData* m_Data = nullptr;
    GameObject* m_CameraObject = nullptr;
    std::unique_ptr<TerrainRenderer> m_Renderer;
};

TEST_F(TerrainLodTest, AMaximumLevelNeverDrawsFinerPatches)
{
    ASSERT_EQ(m_Renderer->GetLevels(), 4);
    // At 4 a single patch covers all 16 x 16 cells; at 0 there is no limit on refinement.
    for (int maxLevel : {0, 2, 4})
    {
        m_Renderer->CalculateLod(CameraAt(Vector3f(10.0f, 250.0f, 10.0f)), maxLevel, 1.0f, 1000.0f);
        m_Renderer->EnforceNeighbourConsistency();
        const std::vector<int> levels = DrawnLevels();
        // Above any level there is, so the first cell replaces it.
        int finest = 99;
        for (int level : levels)
        {
            ASSERT_GE(level, 0) << "every cell drawn once, maximum level " << maxLevel;
            // Taken after the consistency pass, so the splits it makes are held to the limit too.
            finest = std::min(finest, level);
        }
        // The rough terrain close by wants the finest patches the limit allows.
        EXPECT_EQ(finest, maxLevel);
    }
}

TEST_F(TerrainLodTest, ATwoLevelJumpBetweenNeighboursIsSplit)
{
    // Close over one corner: fine patches there, the far corner coarse. The
    // first pixel error whose selection alone jumps two levels somewhere.
    std::vector<int> selected;
    // On leaving the loop, the renderer still holds the very selection copied into selected, which
    // is what the consistency pass below works on. If no pixel error gives a jump, the last one's
    // selection remains and the check on LargestJump fails the test.
    for (float pixelError : {50.0f, 100.0f, 150.0f, 200.0f, 300.0f, 400.0f, 600.0f})
    {
        m_Renderer->CalculateLod(CameraAt(Vector3f(1.0f, 210.0f, 1.0f)), 0, pixelError, 1000.0f);
        selected = DrawnLevels();
        if (LargestJump(selected) >= 2)
            break;
    }
    // Gaps and overlaps are ruled out first, as their negative marks could pass for a jump.
    for (int level : selected)
        ASSERT_GE(level, 0);
    ASSERT_GE(LargestJump(selected), 2) << "the selection alone must show the jump this test is about";
    m_Renderer->EnforceNeighbourConsistency();
    const std::vector<int> consistent = DrawnLevels();
    for (int level : consistent)
        ASSERT_GE(level, 0);
    EXPECT_LE(LargestJump(consistent), 1);
    // Splitting only refines: no cell got coarser.
    for (size_t i = 0; i < consistent.size(); ++i)
        EXPECT_LE(consistent[i], selected[i]) << i;
}
}
