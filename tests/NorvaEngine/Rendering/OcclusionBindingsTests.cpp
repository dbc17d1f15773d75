// The managed OcclusionArea's and OcclusionPortal's internal calls.
#include <gtest/gtest.h>
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class OcclusionBindings : public RenderBindingsTest
{
};

TEST_F(OcclusionBindings, AreaBoxesReadBackWhatWasSet)
{
    EXPECT_EQ(Run("OcclusionScenarios", "AreaBoxesReadBackWhatWasSet"), "");
}

TEST_F(OcclusionBindings, PortalsStoreTheirFlag)
{
    EXPECT_EQ(Run("OcclusionScenarios", "PortalsStoreTheirFlag"), "");
    // Without occlusion data the portal has no gate to report to.
    EXPECT_EQ(LogCount("Invalid portal index"), 0);
}

TEST_F(OcclusionBindings, DestroyedComponentsRaise) { EXPECT_EQ(Run("OcclusionScenarios", "DestroyedComponentsRaise"), ""); }
}
