// The managed Camera's internal calls and shader warm-up from scripts.
#include <gtest/gtest.h>
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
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

TEST_F(CameraBindings, WarmupPrintsItsCounts)
{
    ASSERT_EQ(Run("CameraScenarios", "WarmupRuns"), "");
    bool printed = false;
    for (const std::string& print : RenderBindingsLog().Prints())
        printed = printed || print.rfind("Shader warmup: ", 0) == 0;
    EXPECT_TRUE(printed);
}
}
