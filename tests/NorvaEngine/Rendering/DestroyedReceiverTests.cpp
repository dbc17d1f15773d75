// Receivers whose native object is gone raise NullReferenceException in every
// class of the texture, material, sprite, LOD group and wind zone calls; the
// wind zone's settings are plain stores.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class DestroyedReceivers : public RenderBindingsTest
{
protected:
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        EnableRenderTextureCaps(GetGraphicsCaps());
    }

    ScopedGraphicsCaps caps;
};

TEST_F(DestroyedReceivers, EveryClassRaises) { EXPECT_EQ(Run("DestroyedReceiverScenarios", "DestroyedReceiversRaise"), ""); }

TEST_F(DestroyedReceivers, WindZoneSettingsAreStored) { EXPECT_EQ(Run("DestroyedReceiverScenarios", "WindZoneSettings"), ""); }
}
