// An additive level's renderers move their lightmap indices past the lightmaps
// already loaded, through the real preload manager and data-writer files.
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/DataFolderTest.h"
#include "tests/Support/ManagerContextGuard.h"

namespace
{
// Lightmap settings as field lines: no probes, count lightmaps of two stored textures, single mode.
std::string LightmapSettingsLines(int pathID, int count)
{
    std::string text = "object " + std::to_string(pathID) + " LightmapSettings\npptr null\ncount " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
        text += "pptr null\npptr null\n";
    return text + "int 0\nint 0\nbool 0\nalign\n";
}

std::string EmptyPreloadData() { return "object 1 PreloadData\nstring \"\"\ncount 0\n"; }

std::string LitObject(const std::string& name, int id, int lightmapIndex)
{
    return "gameobject " + name + " id " + std::to_string(id) + "\n  m_IsActive = 1\n" + "component Transform id " +
           std::to_string(id + 1) + "\n" + "component MeshRenderer id " + std::to_string(id + 2) +
           "\n  m_LightmapIndex = " + std::to_string(lightmapIndex) + "\n";
}

class AdditiveLightmapTest : public DataFolderTest
{
protected:
    static void SetUpTestSuite() { StartCameraTestEngine(); }
    void SetUp() override
    {
        DataFolderTest::SetUp();
        m_Managers = std::make_unique<ManagerContextGuard>();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        DataFolderTest::TearDown();
        // The loads made the managers their files lack; later tests must not meet them.
        m_Managers.reset();
    }

    static void Load(const char* level, const char* shared, int index, LevelLoadingMode mode)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, shared, index, mode, true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        operation->Release();
    }

    // The level's renderer: a scene object once its level is loaded, no longer one of the file's.
    static Renderer* LoadedRenderer()
    {
        std::vector<Object*> renderers;
        FindAllDerivedObjects(kClassRenderer, &renderers, false);
        return renderers.size() == 1 ? static_cast<Renderer*>(renderers[0]) : nullptr;
    }

    std::unique_ptr<ManagerContextGuard> m_Managers;
};
}

TEST_F(AdditiveLightmapTest, LoadedRenderersUsingALightmapMovePastTheCurrentOnes)
{
    struct Case
    {
        int currentLightmaps, storedIndex, expectedIndex;
    };
    // 254 is lightmapped without a texture and 255 none: both stay.
    const Case cases[] = {{3, 2, 5}, {3, 0, 3}, {3, 254, 254}, {3, 255, -1}, {0, 2, 2}};
    for (const Case& c : cases)
    {
        Write("file mainData\n" + LightmapSettingsLines(1, c.currentLightmaps) + "file sharedassets0.assets\n" +
              EmptyPreloadData() + "file level0\n" + LightmapSettingsLines(1, 2) + LitObject("Lit", 10, c.storedIndex) +
              "file sharedassets1.assets\n" + EmptyPreloadData());
        Load("mainData", "sharedassets0.assets", 0, kLoadFirstLevel);
        Load("level0", "sharedassets1.assets", 1, kLoadLevelAdditive);
        Renderer* renderer = LoadedRenderer();
        ASSERT_NE(renderer, nullptr) << c.storedIndex;
        EXPECT_EQ(renderer->GetLightmapIndex(), c.expectedIndex) << c.currentLightmaps << " " << c.storedIndex;
        ASSERT_NE(GetLightmapSettingsPtr(), nullptr);
        EXPECT_EQ(GetLightmapSettingsPtr()->GetLightmaps().size(), size_t(c.currentLightmaps + 2));
        DestroyObjectHighLevel(renderer->GetGameObjectPtr(), true);
        UnloadFileObjects();
    }
}
