// Lights drawn for real on the OpenGL ES 2.0 device (Mesa llvmpipe, headless):
// a cube with the builtin "Diffuse" shader under a directional light (base
// pass) and a point light (additive pass). Expected colours come from the
// lighting equation at the world point each pixel sees: ambient, N.L of the
// directional light, and N.L times the attenuation curve of the point light.
#include <GLES2/gl2.h>
#include <cmath>
#include <gtest/gtest.h>
#include "tests/Runtime/Camera/CameraGLESSuite.h"
#include "tests/Runtime/Camera/LightGLESScene.h"

namespace
{
class LightGLESTest : public CameraGLESSuite<LightGLESTest, kSize, 2, LightScene>
{
protected:
    void SetUp() override
    {
        CameraGLESSuite::SetUp();
        if (!IsSkipped())
            MakeSceneObjects();
    }
};

// The point light's share at a point: N.L times the attenuation curve.
float PointTerm(const Vector3f& point, const Vector3f& normal, const Vector3f& light, float range)
{
    const Vector3f toLight = light - point;
    const float distance = Magnitude(toLight);
    return std::max(0.0f, Dot(normal, toLight / distance)) * LightAttenuateNormalized(distance * distance / (range * range));
}
}

TEST_F(LightGLESTest, DirectionalAndPointLightOnACube)
{
    MakeCamera();
    ASSERT_EQ(GetRenderSettingsPtr(), renderSettings);
    renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    AddCube(Vector3f(0.0f, 0.0f, 5.0f));

    // Travelling along +z tilted by 60 degrees about x: N.L = cos 60 on the front face.
    Light& sun = MakeLight(kLightTypeDirectional, ColorRGBAf(1.0f, 0.6f, 0.2f, 1.0f), 1.0f);
    TransformOf(sun).SetRotation(EulerToQuaternion(Vector3f(kPi / 3.0f, 0.0f, 0.0f)));
    const Vector3f lamp(0.0f, 0.0f, 3.5f);
    const float range = 2.0f;
    Light& point = MakeLight(kLightTypePoint, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f);
    point.SetRange(range);
    TransformOf(point).SetPosition(lamp);

    const std::vector<uint8_t> pixels = RenderFrame();
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    // The centre and points across the front face (z 4.5), and the clear colour beside the cube.
    for (int x : {128, 118, 138, 146})
    {
        SCOPED_TRACE(x);
        const Vector3f world = Unproject(x, 128, 4.5f);
        const float blue = PointTerm(world, normal, lamp, range);
        const float expected[3] = {0.1f + 1.0f * 0.5f, 0.1f + 0.6f * 0.5f, 0.1f + 0.2f * 0.5f + blue};
        const uint8_t* p = Pixel(pixels, x, 128);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], std::min(expected[c], 1.0f) * 255.0f, 3.0f) << "channel " << c;
    }
    const uint8_t* outside = Pixel(pixels, 4, 128);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LightGLESTest, WithoutLightsTheCubeShowsOnlyTheAmbient)
{
    MakeCamera();
    renderSettings->SetAmbientLight(ColorRGBAf(0.4f, 0.2f, 0.6f, 1.0f));
    AddCube(Vector3f(0.0f, 0.0f, 5.0f));
    const std::vector<uint8_t> pixels = RenderFrame();
    const uint8_t* p = Pixel(pixels, 128, 128);
    EXPECT_NEAR(p[0], 0.2f * 255.0f, 2.0f);
    EXPECT_NEAR(p[1], 0.1f * 255.0f, 2.0f);
    EXPECT_NEAR(p[2], 0.3f * 255.0f, 2.0f);
}

TEST_F(LightGLESTest, ADirectionalLightsHardShadowDarkensTheWallBehindTheCube)
{
    renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    Light& sun = MakeShadowedWallScene();
    ASSERT_NEAR(sun.GetWorldForward().x, std::sqrt(0.5f), 1e-5f);

    const std::vector<uint8_t> pixels = RenderFrame();
    // The wall at (3, 0, 10) is in the shadow: ambient only; at (3, 2, 10) it is lit with N.L = cos 45.
    const auto pixelOf = [](float x, float y, float z) {
        const float t = std::tan(30.0f * kPi / 180.0f);
        return std::pair<int, int>(int(kSize * 0.5f * (1.0f + x / (z * t))), int(kSize * 0.5f * (1.0f + y / (z * t))));
    };
    const auto [sx, sy] = pixelOf(3.0f, 0.0f, 10.0f);
    const auto [lx, ly] = pixelOf(3.0f, 2.0f, 10.0f);
    const float lit = (0.1f + std::sqrt(0.5f)) * 255.0f;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(Pixel(pixels, sx, sy)[c], 0.1f * 255.0f, 3.0f) << "shadowed, channel " << c;
        EXPECT_NEAR(Pixel(pixels, lx, ly)[c], lit, 3.0f) << "lit, channel " << c;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LightGLESTest, AShadowMapDestroyedByThePoolIsNoLongerBoundForLaterDraws)
{
    MakeShadowedWallScene();
    RenderFrame();

    // The frame's map went back to the pool; an old enough one is destroyed.
    GetRenderBufferManager().GarbageCollect(0);
    const Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(GetFastPropertyNameID("_ShadowMapTexture"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetTexture(), nullptr);
    // A receiver drawn now would bind the default texture, not a dead handle.
    EXPECT_EQ(env->GetTextureHandle(), 0);
}

// The lamp of LampScene: a pixel of the wall in the cube's shadow shows the
// ambient only, one above the shadow the ambient plus the lamp's term.
// A hard shadow's edge has nothing between the two.
TEST_F(LightGLESTest, ASpotLightsHardShadowDarkensTheWallBehindTheCube) { EXPECT_EQ(ExpectLampShadow(kLightTypeSpot), 0); }

TEST_F(LightGLESTest, APointLightsHardShadowDarkensTheWallBehindTheCube) { EXPECT_EQ(ExpectLampShadow(kLightTypePoint), 0); }

// Soft shadows are off on OpenGL ES 2: around the corner of the sun's shadow a
// soft light shows the same two values as a hard one, each pixel the one map
// texel at its point (point filtering).
TEST_F(LightGLESTest, ASoftShadowCornerStaysHardOnGLES2)
{
    renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    Light& sun = MakeSteppedShadowScene();
    quality->SetShadows(2);
    // The lowest resolution: wide texels, each spanning several pixels.
    sun.GetShadowSettingsForEdit().m_Resolution = 0;
    EXPECT_FALSE(GetSoftShadowsEnabled());
    for (int shadows : {int(kShadowHard), int(kShadowSoft)})
    {
        SCOPED_TRACE(shadows == kShadowHard ? "hard" : "soft");
        sun.SetShadows(shadows);
        const std::map<int, int> terms = ExpectShadowCornerTerms(ShadowTaps::kOneNearest);
        ASSERT_EQ(terms.size(), 2u);
        EXPECT_GT(terms.count(0), 0u);
        EXPECT_GT(terms.count(100), 0u);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Nor does a soft lamp's shadow edge show anything between.
TEST_F(LightGLESTest, ASoftSpotLightsShadowStaysHardOnGLES2) { EXPECT_EQ(ExpectLampShadow(kLightTypeSpot, kShadowSoft), 0); }

TEST_F(LightGLESTest, ASoftPointLightsShadowStaysHardOnGLES2) { EXPECT_EQ(ExpectLampShadow(kLightTypePoint, kShadowSoft), 0); }
