// The managed Texture, Texture2D, Cubemap, Texture3D and SparseTexture calls on
// the recording device: the scenarios' tables, the objects a refused creation
// leaves, the read-back rectangle and the screen-read permission.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// Runs managed texture scenarios against the recording device and checks what they leave behind
// outside the script. The evidence is the number of live texture objects, the arguments of the
// recorded ReadbackImage calls, or their absence. Graphics caps are scoped to the fixture, and the
// test that sets the process-wide screen-read ban lifts it itself.
class TextureBindings : public RenderBindingsTest
{
protected:
    void TearDown() override
    {
        RenderBindingsLog().ReinstallScriptCallback();
        RenderBindingsTest::TearDown();
    }

    // As a member it lives from before SetUp until after TearDown, and googletest builds a new
    // fixture for each test.
    ScopedGraphicsCaps caps;
};

size_t CountObjects(int classID)
{
    std::vector<Object*> objects;
    return FindAllDerivedObjects(classID, &objects, false);
}

TEST_F(TextureBindings, ScenarioTables)
{
    for (const char* scenario : {"CreationDefaultsAndLimits", "SizeSettersThrow", "GetPixels32PerLevel", "GetPixels32AtBadLevels",
                                 "UndecodableLevelReadsAsZeroTexels", "SetPixels32NeedsAWholeLevel", "SetPixelsOfALevel",
                                 "GetPixelsRefusesBlocksOutsideTheLevel", "RawDataMustCoverTheImage", "JPEGQualityIsClamped",
                                 "UndecodableImageLeavesThePlaceholder", "PackTexturesDefaults", "CompressLeavesAReadableTexture",
                                 "UnreadableTextureRefusesTexelAccess", "EngineWideSettings", "CubemapRefusals",
                                 "VolumePixelsPerLevel", "SparseTexturesNeedTheDevice"})
        EXPECT_EQ(Run("TextureBindingScenarios", scenario), "") << scenario;
}

TEST_F(TextureBindings, RefusedCreationLeavesNoObject)
{
    // Compared with a count taken beforehand, not with zero, because other Texture2D objects may
    // already exist.
    const size_t before = CountObjects(kClassTexture2D);
    ASSERT_EQ(Run("TextureBindingScenarios", "RefusedCreation"), "");
    EXPECT_EQ(CountObjects(kClassTexture2D), before);
}

// (1.9, 2.7, 10.5, 10.5) reads the 10 x 10 block at (1, 2).
TEST_F(TextureBindings, ReadPixelsTruncatesTheSourceRectangle)
{
    ASSERT_EQ(Run("TextureBindingScenarios", "ReadPixelsTruncatesTheSource"), "");
    std::vector<double> args;
    // The last ReadbackImage call wins. If none was recorded, args stays empty and the comparison
    // fails.
    for (const RecordedCall& call : device.calls)
        if (call.name == "ReadbackImage")
            args = call.args;
    // Each component is truncated separately. Truncating the far edge instead, 1.9 + 10.5 = 12.4,
    // would have given a width of 11.
    EXPECT_EQ(args, (std::vector<double>{1, 2, 10, 10, 0, 0}));
}

TEST_F(TextureBindings, ReadPixelsRaisesOnceTheScreenIsForbidden)
{
    Texture::ForbidScreenRead();
    const std::string result = Run("TextureBindingScenarios", "ReadPixelsAfterAnUnauthorisedDownload");
    // The ban outlives the test, so it is lifted before the stored result is judged.
    Texture::ResetProcessWideState();
    EXPECT_EQ(result, "");
    EXPECT_EQ(device.Count("ReadbackImage"), 0);
}
}
