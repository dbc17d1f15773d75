// The managed Camera's internal calls and shader warm-up from scripts.
#include <gtest/gtest.h>
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// Adds nothing to the base fixture but gives the tests their own suite name. Run returns an empty
// string on success, and LogCount and the recording device show what the scripts caused on the
// native side.
class CameraBindings : public RenderBindingsTest
{
};

TEST_F(CameraBindings, SettingsRoundTrip) { EXPECT_EQ(Run("CameraScenarios", "SettingsRoundTrip"), ""); }

TEST_F(CameraBindings, PointsConvertThroughTheView) { EXPECT_EQ(Run("CameraScenarios", "PointsConvertThroughTheView"), ""); }

TEST_F(CameraBindings, CopyFromTakesSettingsAndPlacement)
{
    EXPECT_EQ(Run("CameraScenarios", "CopyFromTakesSettingsAndPlacement"), "");
}

TEST_F(CameraBindings, AllCamerasListsEveryEnabledCamera)
{
    EXPECT_EQ(Run("CameraScenarios", "AllCamerasListsEveryEnabledCamera"), "");
}

TEST_F(CameraBindings, ConversionsMatchTheReferenceTable)
{
    EXPECT_EQ(Run("CameraScenarios", "ConversionsMatchTheReferenceTable"), "");
}

TEST_F(CameraBindings, ObliqueMatricesMatchTheReferenceTable)
{
    EXPECT_EQ(Run("CameraScenarios", "ObliqueMatricesMatchTheReferenceTable"), "");
}

TEST_F(CameraBindings, GetAllCamerasFillsExactAndLongerArrays)
{
    EXPECT_EQ(Run("CameraScenarios", "GetAllCamerasFillsExactAndLongerArrays"), "");
}

TEST_F(CameraBindings, MainIsTheEnabledCameraTaggedMainCamera)
{
    EXPECT_EQ(Run("CameraScenarios", "MainIsTheEnabledCameraTaggedMainCamera"), "");
}

// Each face rendered turns the device's user backface mode on once.
TEST_F(CameraBindings, RenderToCubemapRendersTheMaskedFaces)
{
    // Constructed before the capabilities are edited, so that its scope encloses the change to the
    // global caps.
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    // Reads device.calls afresh at each use and counts just the calls with argument 1; a call that
    // switches the mode back off is not counted.
    const auto faces = [this] {
        int count = 0;
        for (const RecordedCall& call : device.calls)
            count += call.name == "SetUserBackfaceMode" && call.args[0] == 1.0 ? 1 : 0;
        return count;
    };
    device.calls.clear();
    EXPECT_EQ(Run("CameraScenarios", "RenderToCubemapOfAllFaces"), "");
    EXPECT_EQ(faces(), 6);
    EXPECT_EQ(LogCount("Cubemap must not be null"), 2);
    // Without this clear the second count would still include the first scenario's six faces and
    // come to 8 instead of 2.
    device.calls.clear();
    EXPECT_EQ(Run("CameraScenarios", "RenderToCubemapOfTwoFaces"), "");
    EXPECT_EQ(faces(), 2);
}

TEST_F(CameraBindings, TargetBuffersOfTexturesSizeTheCamera)
{
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    EXPECT_EQ(Run("CameraScenarios", "TargetBuffersOfTexturesSizeTheCamera"), "");
    // Exactly one message: the scenario's accepted buffers must not log it as well.
    EXPECT_EQ(LogCount("Camera.SetTargetBuffers can only accept RenderBuffers with same size."), 1);
}

TEST_F(CameraBindings, SmallCallsAnswerAsTheEngineDoes)
{
    EXPECT_EQ(Run("CameraScenarios", "SmallCallsAnswerAsTheEngineDoes"), "");
    EXPECT_EQ(LogCount("Camera to copy from must not be null"), 1);
    EXPECT_EQ(LogCount("Invalid color buffer count for SetTargetBuffers"), 2);
}

TEST_F(CameraBindings, ScreenSizeComesFromTheScreen)
{
    // The screen size has to be in place before the script asks for it. The manager is handed over
    // as a raw pointer and the test keeps no copy.
    InitScreenManager(new ScreenManager());
    GetScreenManager().SetSizeFromFloats(640.0f, 960.0f);
    // Expected, not asserted: a fatal failure would return at once and leave this screen manager
    // installed for the tests that follow.
    EXPECT_EQ(Run("CameraScenarios", "ScreenSizeComesFromTheScreen"), "");
    InitScreenManager(nullptr);
}

TEST_F(CameraBindings, ADestroyedCameraRaisesUnlessAnotherArgumentFailsFirst)
{
    EXPECT_EQ(Run("CameraScenarios", "ADestroyedCameraRaisesUnlessAnotherArgumentFailsFirst"), "");
    // Each of these argument errors is logged once although the camera is already destroyed, which
    // shows that those arguments are checked before the receiver.
    EXPECT_EQ(LogCount("Invalid color buffer count for SetTargetBuffers"), 1);
    EXPECT_EQ(LogCount("Cubemap must not be null"), 1);
    EXPECT_EQ(LogCount("Camera to copy from must not be null"), 1);
}

TEST_F(CameraBindings, WarmupPrintsItsCounts)
{
    ASSERT_EQ(Run("CameraScenarios", "WarmupRuns"), "");
    bool printed = false;
    // rfind with position 0 can match only at the start, so this is a prefix test. The counts
    // printed after the prefix are not compared.
    for (const std::string& print : RenderBindingsLog().Prints())
        printed = printed || print.rfind("Shader warmup: ", 0) == 0;
    EXPECT_TRUE(printed);
}
}
