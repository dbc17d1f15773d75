// Shadows of the builtin "Diffuse" shader drawn for real on the OpenGL ES 3.0
// device (Mesa llvmpipe, headless), where soft shadows are allowed: a soft
// light's receivers average four taps half a texel around the point. Expected
// pixels come from the map texels each tap reads (see LightGLESScene.h).
#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/Runtime/Camera/CameraGLESSuite.h"
#include "tests/Runtime/Camera/LightGLESScene.h"

namespace
{
class LightGLES3Test : public CameraGLESSuite<LightGLES3Test, kSize, 3, LightScene>
{
protected:
    void SetUp() override
    {
        CameraGLESSuite::SetUp();
        if (IsSkipped())
            return;
        saved = GetGraphicsCaps();
        MakeSceneObjects();
    }
    void TearDown() override
    {
        LightScene::TearDown();
        if (device != nullptr)
            GetGraphicsCaps() = saved;
    }

    // The stepped shadow at low resolution (a cube covers a few texels each way,
    // each several pixels wide), with soft shadows allowed.
    Light& MakeSoftSunScene()
    {
        renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        Light& sun = MakeSteppedShadowScene();
        quality->SetShadows(2);
        sun.GetShadowSettingsForEdit().m_Resolution = 1;
        EXPECT_TRUE(GetSoftShadowsEnabled());
        return sun;
    }

    // Maps hold depth, compared by the shader, instead of native comparison.
    static void UseDepthMaps()
    {
        GetGraphicsCaps().hasNativeShadowMap = false;
        GetGraphicsCaps().hasNativeShadowMaps = false;
    }

    GraphicsCaps saved;
};
}

// A depth map is point filtered: around the step a hard light shows two values;
// a soft light's four taps read the 2 x 2 texels around the point, giving 1/2
// along the edges, 3/4 at the outer corner, 1/4 at the inner one, 0 and 1.
TEST_F(LightGLES3Test, ASoftSunShadowAveragesFourDepthTaps)
{
    UseDepthMaps();
    Light& sun = MakeSoftSunScene();
    sun.SetShadows(kShadowHard);
    const std::map<int, int> hard = ExpectShadowCornerTerms(ShadowTaps::kOneNearest);
    EXPECT_EQ(hard.size(), 2u);
    EXPECT_GT(hard.count(0), 0u);
    EXPECT_GT(hard.count(100), 0u);

    sun.SetShadows(kShadowSoft);
    const std::map<int, int> soft = ExpectShadowCornerTerms(ShadowTaps::kFourNearest);
    EXPECT_EQ(soft.size(), 5u);
    for (int term : {0, 25, 50, 75, 100})
        EXPECT_GT(soft.count(term), 0u) << term;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// With native comparison a soft light's map is filtered: each of the four taps
// blends the comparisons of the four texels around it. A hard light's map is
// not, and its corner keeps two values.
TEST_F(LightGLES3Test, ASoftSunShadowAveragesFourFilteredNativeTaps)
{
    ASSERT_TRUE(GetGraphicsCaps().hasNativeShadowMap);
    Light& sun = MakeSoftSunScene();
    sun.SetShadows(kShadowHard);
    const std::map<int, int> hard = ExpectShadowCornerTerms(ShadowTaps::kOneNearest);
    EXPECT_EQ(hard.size(), 2u);

    sun.SetShadows(kShadowSoft);
    const std::map<int, int> soft = ExpectShadowCornerTerms(ShadowTaps::kFourBilinear);
    // A ramp: many terms besides 0 and 1.
    EXPECT_GT(soft.size(), 10u);
    EXPECT_GT(soft.count(0), 0u);
    EXPECT_GT(soft.count(100), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The lamps' soft variants: a spot light's filtered native taps and a point
// light's four taps around the direction into its cube leave pixels between
// shadowed and lit along the shadow's edge; hard ones leave none. (The lamp's
// unshadowed term at the wall's centre row reads a little lower here than on
// OpenGL ES 2, which is not the shadows' doing: it is left out.)
TEST_F(LightGLES3Test, ASoftSpotLightsShadowEdgeIsARamp) { EXPECT_GT(ExpectLampShadow(kLightTypeSpot, kShadowSoft, false), 0); }

TEST_F(LightGLES3Test, ASoftPointLightsShadowEdgeIsARamp) { EXPECT_GT(ExpectLampShadow(kLightTypePoint, kShadowSoft, false), 0); }

TEST_F(LightGLES3Test, ASpotLightsHardShadowEdgeHasNothingBetween)
{
    EXPECT_EQ(ExpectLampShadow(kLightTypeSpot, kShadowHard, false), 0);
}

TEST_F(LightGLES3Test, APointLightsHardShadowEdgeHasNothingBetween)
{
    EXPECT_EQ(ExpectLampShadow(kLightTypePoint, kShadowHard, false), 0);
}
