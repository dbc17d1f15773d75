// GeometryUtility's frustum planes and box tests made from scripts.
#include <gtest/gtest.h>
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// Nothing is passed to these scenarios and neither the device nor the log is read afterwards, so
// the returned string carries the whole verdict: empty for a pass, otherwise the failure.
class GeometryUtilityBindings : public RenderBindingsTest
{
};

TEST_F(GeometryUtilityBindings, FrustumPlanesOfAProjection)
{
    EXPECT_EQ(Run("GeometryUtilityScenarios", "FrustumPlanesOfAProjection"), "");
}

TEST_F(GeometryUtilityBindings, FrustumPlanesOfACamera)
{
    EXPECT_EQ(Run("GeometryUtilityScenarios", "FrustumPlanesOfACamera"), "");
}

TEST_F(GeometryUtilityBindings, FewerThanSixFrustumPlanesAreRefused)
{
    EXPECT_EQ(Run("GeometryUtilityScenarios", "FewerThanSixPlanesAreRefused"), "");
}
}
