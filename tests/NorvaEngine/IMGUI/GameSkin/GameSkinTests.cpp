// The game skin the data writer puts in the builtin resource file, loaded by
// the engine with the real NorvaEngine.dll: its styles' backgrounds resolve to
// the skin's pictures with their texels. The skin's font makes its glyph
// texture as it loads, on a recording device.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
RecordingGfxDevice g_Device;

class GameSkinEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_GAME_SKIN_MANAGED_DIR, "GameSkinScenarios", error)) << error;
        SetGfxDevice(&g_Device);
        GetPersistentManager().SetPathRemap("library/norva default resources", NORVA_BUILTIN_RESOURCES);
        GetBuiltinResourceManager().InitializeResources();
    }
    void TearDown() override
    {
        StopObjectModelHost();
        SetGfxDevice(nullptr);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GameSkinEnvironment);
} // namespace

TEST(GameSkin, StylesDrawOverTheirPictures)
{
    ASSERT_TRUE(GetBuiltinResourceManager().HasResourceFile());
    EXPECT_EQ(RunScenario("GameSkinScenarios", "StylesDrawOverTheirPictures"), "");
}
