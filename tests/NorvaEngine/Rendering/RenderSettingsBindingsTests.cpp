// RenderSettings' and LightmapSettings' internal calls from scripts, on scene
// managers made here; fog reaches the global shader values.
#include <gtest/gtest.h>
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class RenderSettingsBindings : public RenderBindingsTest
{
protected:
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        settings = static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault));
        settings->Reset();
        // The manager is reset before it is registered, so the context at no time holds one
        // without its default values.
        SetManagerInContext(kRenderSettings, settings);
        lightmaps = static_cast<LightmapSettings*>(ProduceObject(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
        lightmaps->Reset();
        SetManagerInContext(kLightmapSettings, lightmaps);
    }
    void TearDown() override
    {
        // Both slots are emptied before either object dies, so nothing run during the destruction
        // can find a dead manager in the context.
        SetManagerInContext(kRenderSettings, nullptr);
        SetManagerInContext(kLightmapSettings, nullptr);
        DestroyObject(settings);
        DestroyObject(lightmaps);
        RenderBindingsTest::TearDown();
    }
    static float Global(const char* name)
    {
        // The fog values are read through GetVector, and x carries the number.
        return Tintscript::GetGlobalPropertySheet().GetVector(GetFastPropertyNameID(name)).x;
    }
    RenderSettings* settings = nullptr;
    LightmapSettings* lightmaps = nullptr;
};

TEST_F(RenderSettingsBindings, FogOffGivesTheDeviceNoFogValues)
{
    ASSERT_EQ(Run("RenderSettingsScenarios", "FogOn"), "");
    // The fog-on values are checked first, so that the off values below are proved to be a change
    // and not what the sheet held from the start.
    EXPECT_EQ(Global("norva_FogStart"), 5.0f);
    EXPECT_EQ(Global("norva_FogEnd"), 50.0f);
    EXPECT_EQ(Global("norva_FogDensity"), 0.2f);
    ASSERT_EQ(Run("RenderSettingsScenarios", "FogOff"), "");
    // Fog off shows as values, not as a flag: the start moves from 5 to 10000 and the end from 50
    // to 20000, so linear fog leaves anything nearer than 10000 units clear, and density 0 gives
    // exponential fog nothing to work with.
    EXPECT_EQ(Global("norva_FogStart"), 10000.0f);
    EXPECT_EQ(Global("norva_FogEnd"), 20000.0f);
    EXPECT_EQ(Global("norva_FogDensity"), 0.0f);
}

TEST_F(RenderSettingsBindings, ColoursStrengthsAndSkybox)
{
    ASSERT_EQ(Run("RenderSettingsScenarios", "ColoursStrengthsAndSkybox"), "");
    EXPECT_EQ(settings->GetFlareStrength(), 2.0f);
}

TEST_F(RenderSettingsBindings, LightmapsAreReplacedWholeOrNotAtAll)
{
    ASSERT_EQ(Run("RenderSettingsScenarios", "Lightmaps"), "");
    // The native manager is asked, so the list has to be empty there and not only in an array the
    // script holds.
    EXPECT_TRUE(lightmaps->GetLightmaps().empty());
}

TEST_F(RenderSettingsBindings, LightmapModesAreChecked)
{
    ASSERT_EQ(Run("RenderSettingsScenarios", "LightmapModes"), "");
    EXPECT_EQ(lightmaps->GetLightmapsMode(), 3);
}
}
