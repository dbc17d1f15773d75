// The light component's settings and derived values, light culling's sections
// and fades, and per-object light selection with its tier blends, over the
// recording device.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ForwardLights.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"

namespace
{
// Builds lights in a test scene and checks what the light code derives, culls, selects and
// uploads. MakeLight creates the lights. Cull then runs them through light culling, or a test
// fills an ActiveLightList by hand so that it controls the entries exactly. FindLightsForObject
// and SelectForwardLightsForObject take such a list and refer back to its entries, by index or by
// pointer. SetupForwardBaseLights sends a selected block to the device, where Builtin reads it
// back. The light registry, shader keywords and graphics caps are global, so creation order
// matters and some tests undo their changes by hand.
class LightTest : public CameraRenderTest
{
protected:
    Light& MakeLight(int type, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), float intensity = 1.0f)
    {
        GameObject& gameObject = MakeGameObject("Light", {"Transform", "Light"});
        Light& light = *static_cast<Light*>(gameObject.QueryComponentImplementation(kClassLight));
        light.SetType(type);
        light.SetIntensity(intensity);
        TransformOf(light).SetPosition(position);
        return light;
    }

    // A box frustum: |x| and |y| up to 10, z from 0 to 100.
    static SceneCullingParameters BoxFrustum()
    {
        // The normals point inwards, so a point is inside when normal·p + distance is not
        // negative. For x = 13, plane 1 gives -13 + 10 = -3, which is 3 units outside. The fade
        // test relies on these distances being in world units.
        SceneCullingParameters parameters;
        parameters.culling.planes[0] = Plane(Vector3f(1, 0, 0), 10.0f);
        parameters.culling.planes[1] = Plane(Vector3f(-1, 0, 0), 10.0f);
        parameters.culling.planes[2] = Plane(Vector3f(0, 1, 0), 10.0f);
        parameters.culling.planes[3] = Plane(Vector3f(0, -1, 0), 10.0f);
        parameters.culling.planes[4] = Plane(Vector3f(0, 0, 1), 0.0f);
        parameters.culling.planes[5] = Plane(Vector3f(0, 0, -1), 100.0f);
        parameters.culling.planeCount = 6;
        parameters.culling.cullingMask = 0xFFFFFFFFu;
        return parameters;
    }

    // Camera at (0, 0, -10) looking along +z with a 90 degree view.
    static LightCullContext Context()
    {
        LightCullContext context;
        context.position = Vector3f(0.0f, 0.0f, -10.0f);
        context.viewDirection = Vector3f(0.0f, 0.0f, 1.0f);
        context.nearClip = 0.3f;
        context.farClip = 1000.0f;
        Matrix4x4f projection, view;
        projection.SetPerspective(90.0f, 1.0f, 0.3f, 1000.0f);
        // The projection looks along -z while this camera looks along +z, so the view flips z
        // before it applies the offset. World z 18 becomes -18 - 10 = -28, which projects with a w
        // of 28.
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        view.Get(2, 3) = -10.0f;
        // Projection times view, so a world point goes through the view matrix first. Swapping the
        // operands would break the projected rectangles the tests expect.
        MultiplyMatrices4x4(projection, view, context.worldToClip);
        return context;
    }

    // Tests what is visible against the box, but projects screen rectangles with the perspective
    // camera of Context, so the two shapes need not match. The list points at the scene's lights,
    // and a test has to cull again after changing a light to see the effect.
    ActiveLightList Cull()
    {
        ActiveLightList list;
        const SceneCullingParameters parameters = BoxFrustum();
        ShadowCullData shadows;
        CullLights(parameters, Context(), shadows, list);
        return list;
    }

    // Reads what the device holds at the moment of the call, so the setup function under test has
    // to run first.
    static Vector4f Builtin(const char* name)
    {
        int index = -1;
        FindBuiltinVectorParam(name, index);
        return GetGfxDevice().GetBuiltinParamValues().GetVector(index);
    }
};
}

TEST_F(LightTest, ResetGivesTheDefaultPointLight)
{
    Light& light = MakeLight(kLightTypePoint);
    light.Reset();
    EXPECT_EQ(light.GetType(), kLightTypePoint);
    EXPECT_FLOAT_EQ(light.GetRange(), 10.0f);
    EXPECT_FLOAT_EQ(light.GetSpotAngle(), 30.0f);
    // Both derived values use half the spot angle: cot(15°) is 3.7320507 and 1 / cos(15°) is
    // 1.0352762.
    EXPECT_NEAR(light.GetSpotCotangent(), 3.7320507f, 1e-5f);
    EXPECT_NEAR(light.GetSpotInvCosine(), 1.0352762f, 1e-6f);
    EXPECT_EQ(light.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(light.GetLightmappingMode(), kLightmappingAuto);
    const ShadowSettings& shadows = light.GetShadowSettings();
    EXPECT_EQ(shadows.m_Type, kShadowNone);
    EXPECT_EQ(shadows.m_Resolution, -1);
    EXPECT_FLOAT_EQ(shadows.m_Bias, 0.05f);
    EXPECT_FLOAT_EQ(shadows.m_Softness, 4.0f);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    EXPECT_EQ(light.GetHaloHandle(), 0);
    // A point light without a cookie uses the attenuation texture and "POINT".
    EXPECT_EQ(light.GetTextureMode(), kLightTexturePoint);
    EXPECT_EQ(light.GetLightKeyword(), kKeywordPoint);
}

TEST_F(LightTest, SettersKeepValuesInRange)
{
    Light& light = MakeLight(kLightTypeSpot);
    // Intensity is clamped to 0 to 8. The third row lies inside the range and must come through
    // unchanged.
    const struct
    {
        float in, intensity;
    } intensities[] = {{9.0f, 8.0f}, {-1.0f, 0.0f}, {3.5f, 3.5f}};
    for (const auto& row : intensities)
    {
        light.SetIntensity(row.in);
        EXPECT_FLOAT_EQ(light.GetIntensity(), row.intensity) << row.in;
    }
    // The spot angle is clamped to 1 to 179 degrees. At 0 the cotangent of the half angle would be
    // infinite, and at 180 the inverse cosine would be.
    const struct
    {
        float in, angle;
    } angles[] = {{0.0f, 1.0f}, {200.0f, 179.0f}, {45.0f, 45.0f}};
    for (const auto& row : angles)
    {
        light.SetSpotAngle(row.in);
        EXPECT_FLOAT_EQ(light.GetSpotAngle(), row.angle) << row.in;
    }
    // Unlike the clamped setters, an out-of-range render mode is refused: the call returns false
    // and the mode stays at auto.
    EXPECT_FALSE(light.SetRenderMode(3));
    EXPECT_FALSE(light.SetRenderMode(-1));
    EXPECT_EQ(light.GetRenderMode(), kLightRenderAuto);
    EXPECT_TRUE(light.SetRenderMode(kLightRenderNotImportant));

    Light& point = MakeLight(kLightTypePoint);
    // A negative range becomes 0, and a light with no range does not count as renderable.
    point.SetRange(-5.0f);
    EXPECT_FLOAT_EQ(point.GetRange(), 0.0f);
    EXPECT_FALSE(point.IsValidToRender());
}

TEST_F(LightTest, AttenuationCurveAndApproximation)
{
    EXPECT_FLOAT_EQ(LightAttenuateNormalized(0.0f), 1.0f);
    // The argument is squared distance over squared range. Inside the range the curve is 1 / (1 +
    // 25 x), so 0.64 gives 1 / (1 + 16) = 1/17. At 1 and beyond it is forced to 0, where the
    // formula alone would still leave 1/26.
    EXPECT_NEAR(LightAttenuateNormalized(0.64f), 1.0f / 17.0f, 1e-6f);
    EXPECT_FLOAT_EQ(LightAttenuateNormalized(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(LightAttenuateNormalized(1.5f), 0.0f);
    Light& light = MakeLight(kLightTypePoint);
    light.SetRange(5.0f);
    // 1 / (1 + d^2 25 / r^2): at d = r, 1/26.
    EXPECT_FLOAT_EQ(light.AttenuateApprox(25.0f), 1.0f / 26.0f);
}

TEST_F(LightTest, RegistryListsLightsOfATypeAndLayerInActivationOrder)
{
    Light& a = MakeLight(kLightTypeDirectional);
    Light& b = MakeLight(kLightTypePoint);
    Light& c = MakeLight(kLightTypeDirectional);
    Light& d = MakeLight(kLightTypeDirectional);
    // Layer 8 tests bit 8 of the culling mask. Light a has all bits set from its default, c has
    // bits 8 and 0, and d has only bit 3, so d drops out. Light b drops out by type.
    d.SetCullingMask(1u << 3);
    c.SetCullingMask((1u << 8) | 1u);
    const std::vector<Light*> lights = GetLightManager().GetLightsOfTypeAndLayer(kLightTypeDirectional, 8);
    EXPECT_EQ(lights, (std::vector<Light*>{&a, &c}));
    // Disabling unlinks; enabling again appends at the end.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(GetLightManager().GetLightsOfTypeAndLayer(kLightTypeDirectional, 8), (std::vector<Light*>{&c, &a}));
    (void)b;
}

TEST_F(LightTest, PointLightsJustOutsideTheViewFadeOut)
{
    // Radius 2: centre 3 outside the x = 10 plane is 1.5 radii out, 4 is 2 radii.
    Light& near = MakeLight(kLightTypePoint, Vector3f(13.0f, 0.0f, 50.0f));
    near.SetRange(2.0f);
    Light& far = MakeLight(kLightTypePoint, Vector3f(14.0f, 0.0f, 50.0f));
    far.SetRange(2.0f);
    Light& inside = MakeLight(kLightTypePoint, Vector3f(0.0f, 0.0f, 50.0f));
    inside.SetRange(2.0f);
    const ActiveLightList list = Cull();
    // The fade falls from 1 at one radius outside the plane to 0 at two: 2 - 1.5 = 0.5 for the
    // nearer light. The light at two radii has faded out completely and is not listed at all.
    ASSERT_EQ(list.lights.size(), 2u);
    EXPECT_EQ(list.counts[ActiveLightList::kOnScreenPoint], 1);
    EXPECT_EQ(list.counts[ActiveLightList::kOffScreenPoint], 1);
    // On-screen point lights come before off-screen ones, so the inside light is first although it
    // was created last.
    EXPECT_EQ(list.lights[0].light, &inside);
    EXPECT_FLOAT_EQ(list.lights[0].visibilityFade, 1.0f);
    EXPECT_EQ(list.lights[1].light, &near);
    EXPECT_FLOAT_EQ(list.lights[1].visibilityFade, 0.5f);
    EXPECT_TRUE(list.lights[1].isOffscreenVertexLight);
    // An off-screen light covers no part of the screen, so its rectangle is empty and it is marked
    // for vertex lighting only.
    EXPECT_FLOAT_EQ(list.lights[1].screenRect.width, 0.0f);
    (void)far;
}

TEST_F(LightTest, DimAndTinyLightsAreSkipped)
{
    // The second row sits on the intensity limit: 0.01 is kept while 0.005 is dropped. The spot
    // row fails on its range, and the area light is dropped in spite of its ordinary intensity and
    // range.
    const struct
    {
        int type;
        float intensity, range;
        bool kept;
    } rows[] = {
        {kLightTypePoint, 0.005f, 5.0f, false},
        {kLightTypePoint, 0.01f, 5.0f, true},
        {kLightTypeSpot, 1.0f, 0.0005f, false},
        {kLightTypeArea, 1.0f, 5.0f, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.intensity);
        Light& light = MakeLight(row.type, Vector3f(0.0f, 0.0f, 20.0f), row.intensity);
        light.SetRange(row.range);
        EXPECT_EQ(Cull().lights.size(), row.kept ? 1u : 0u);
        // Takes this row's light out of the registry. Otherwise the kept light of the second row
        // would still be counted in the rows after it.
        light.SetEnabled(false);
    }
}

TEST_F(LightTest, MainLightIsTheMostImportantDirectionalLight)
{
    Light& first = MakeLight(kLightTypeDirectional);
    Light& second = MakeLight(kLightTypeDirectional);
    Light& dim = MakeLight(kLightTypeDirectional, Vector3f(0, 0, 0), 0.5f);
    ActiveLightList list = Cull();
    // The main light is placed at index 0 of the list, so a change of main light shows up as a
    // change of order.
    ASSERT_TRUE(list.hasMainLight);
    EXPECT_EQ(list.counts[ActiveLightList::kDirectional], 3);
    // Equal importance: the first enabled wins.
    EXPECT_EQ(list.lights[0].light, &first);
    EXPECT_EQ(list.lights[1].light, &second);
    EXPECT_EQ(list.lights[2].light, &dim);
    // Not important: never the main light, still listed.
    first.SetRenderMode(kLightRenderNotImportant);
    second.SetRenderMode(kLightRenderNotImportant);
    list = Cull();
    EXPECT_EQ(list.lights[0].light, &dim);
    EXPECT_EQ(list.lights.size(), 3u);
    dim.SetRenderMode(kLightRenderNotImportant);
    // With every directional light marked not important there is no candidate left, and
    // hasMainLight is what tells a caller that index 0 is not a main light.
    EXPECT_FALSE(Cull().hasMainLight);
}

TEST_F(LightTest, OnScreenLightsCoverTheirProjectedCube)
{
    // The cube's nearest face (z 18, 28 in front of the camera) spans x and y of +-2: NDC +-2/28.
    Light& light = MakeLight(kLightTypePoint, Vector3f(0.0f, 0.0f, 20.0f));
    light.SetRange(2.0f);
    const ActiveLightList list = Cull();
    ASSERT_EQ(list.lights.size(), 1u);
    const Rectf& rect = list.lights[0].screenRect;
    // The cube spans -2/28 to 2/28 in NDC. Mapping to 0..1 halves that span, so the viewport width
    // is 2/28, about 0.0714, and the left edge is (1 - 0.0714) / 2, about 0.4643.
    const float half = 2.0f / 28.0f;
    EXPECT_NEAR(rect.x, (1.0f - half) * 0.5f, 1e-5f);
    EXPECT_NEAR(rect.width, half, 1e-5f);
    EXPECT_NEAR(rect.y, (1.0f - half) * 0.5f, 1e-5f);
    EXPECT_NEAR(rect.height, half, 1e-5f);
    EXPECT_FALSE(list.lights[0].isOffscreenVertexLight);
    EXPECT_FALSE(list.lights[0].intersectsNear);
    EXPECT_EQ(list.lights[0].boundingBox.m_Extent, Vector3f(2.0f, 2.0f, 2.0f));
}

TEST_F(LightTest, ObjectsGetTheLightsThatReachThem)
{
    Light& sun = MakeLight(kLightTypeDirectional);
    Light& lamp = MakeLight(kLightTypePoint, Vector3f(5.0f, 0.0f, 20.0f));
    lamp.SetRange(2.0f);
    const ActiveLightList list = Cull();
    ASSERT_EQ(list.lights.size(), 2u);
    const Matrix4x4f identity;
    // The lamp at x = 5 with range 2 reaches from x = 3 to 7. This box spans 5.5 to 6.5 and is
    // lit, while the other spans -5.5 to -4.5 and is not. The matrix is the identity, so one box
    // serves as both bounds arguments.
    const AABB nearLamp(Vector3f(6.0f, 0.0f, 20.0f), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB away(Vector3f(-5.0f, 0.0f, 20.0f), Vector3f(0.5f, 0.5f, 0.5f));
    std::vector<int> found;
    FindLightsForObject(list, nearLamp, nearLamp, identity, 1u, false, false, found);
    // The results are indices into list.lights: 0 is the sun, as the main light, and 1 is the
    // lamp. They are valid only for the list that was searched.
    EXPECT_EQ(found, (std::vector<int>{0, 1}));
    found.clear();
    FindLightsForObject(list, away, away, identity, 1u, false, false, found);
    EXPECT_EQ(found, (std::vector<int>{0}));
    // A lightmapped object with "both" lights: only under dual lightmaps.
    sun.SetActuallyLightmapped(true);
    const ActiveLightList baked = Cull();
    found.clear();
    FindLightsForObject(baked, away, away, identity, 1u, true, false, found);
    EXPECT_TRUE(found.empty());
    FindLightsForObject(baked, away, away, identity, 1u, true, true, found);
    EXPECT_EQ(found, (std::vector<int>{0}));
}

TEST_F(LightTest, TwoPixelLightsBlendIntoTheVertexTier)
{
    // White lights at the object's centre: importance = intensity.
    ActiveLightList list;
    for (float intensity : {3.0f, 2.0f, 1.5f})
    {
        ActiveLight entry;
        entry.light = &MakeLight(kLightTypePoint, Vector3f(0.0f, 0.0f, 0.0f), intensity);
        entry.lightType = kLightTypePoint;
        entry.cullingMask = 0xFFFFFFFFu;
        list.lights.push_back(entry);
    }
    list.counts[ActiveLightList::kOnScreenPoint] = 3;
    // Deliberately out of order, to show that selection sorts by importance and does not rely on
    // the order of the indices it is given.
    const int indices[3] = {2, 0, 1};
    std::vector<uint8_t> buffer;
    ForwardLightsObject object;
    const size_t offset =
        SelectForwardLightsForObject(buffer, indices, 3, list, object, false, false, false, 2, false, ColorRGBAf(0, 0, 0, 0));
    const ForwardLightsBlock& block = GetForwardLightsBlock(buffer, offset);
    EXPECT_EQ(block.mainLight, nullptr);
    ASSERT_EQ(block.addLightCount, 2);
    ASSERT_EQ(block.vertexLightCount, 2);
    // The blend places the last pixel light between the brightest light and the first one left
    // out: 0.5 / 1.501, about 0.333. The 0.001 keeps the division defined when all the intensities
    // are equal.
    EXPECT_FLOAT_EQ(block.lastAddLightBlend, (2.0f - 1.5f) / (3.0f - 1.5f + 0.001f));
    // Pixel lights come first, then vertex lights. Light 1 appears in both tiers, so what it loses
    // as a pixel light it keeps as a vertex light and it does not pop when the order changes. The
    // block points into list.lights, so the list must not be resized or destroyed while the block
    // is in use.
    const ActiveLight* const* lights = block.GetLights();
    EXPECT_EQ(lights[0], &list.lights[0]);
    EXPECT_EQ(lights[1], &list.lights[1]);
    EXPECT_EQ(lights[2], &list.lights[1]);
    EXPECT_EQ(lights[3], &list.lights[2]);

    // The first vertex light carries 1 - fade of its colour x intensity x 2.
    SetupForwardBaseLights(block);
    // With a blend of about 0.333, this is 2 x 2 x 0.667, about 2.67.
    EXPECT_NEAR(Builtin("norva_LightColor0").x, 2.0f * 2.0f * (1.0f - block.lastAddLightBlend), 1e-5f);
    EXPECT_TRUE(GetGlobalShaderKeywords().IsEnabled(kKeywordVertexLightOn));
}

TEST_F(LightTest, SelectionTiers)
{
    ActiveLightList list;
    // Fills only the fields these cases vary, plus a full culling mask. Each light sits at the
    // origin with intensity 1, so the tier is decided by type, mode and cookie rather than by
    // brightness.
    auto add = [&](int type, int mode, bool cookie) {
        ActiveLight entry;
        entry.light = &MakeLight(type);
        entry.lightType = type;
        entry.lightRenderMode = mode;
        entry.hasCookie = cookie;
        entry.cullingMask = 0xFFFFFFFFu;
        list.lights.push_back(entry);
    };
    ForwardLightsObject object;
    std::vector<uint8_t> buffer;
    const ColorRGBAf black(0, 0, 0, 0);

    // Important lights are pixel lights even with no pixel lights allowed.
    add(kLightTypePoint, kLightRenderImportant, false);
    // Stays valid across the cases below because each one clears the list before adding its single
    // light.
    int one[1] = {0};
    EXPECT_EQ(GetForwardLightsBlock(
                  buffer, SelectForwardLightsForObject(buffer, one, 1, list, object, false, false, false, 0, false, black))
                  .addLightCount,
              1);

    // A directional light with a cookie is never the main light: it is a pixel light.
    list.lights.clear();
    add(kLightTypeDirectional, kLightRenderAuto, true);
    size_t offset = SelectForwardLightsForObject(buffer, one, 1, list, object, false, false, false, 4, false, black);
    EXPECT_EQ(GetForwardLightsBlock(buffer, offset).mainLight, nullptr);
    EXPECT_EQ(GetForwardLightsBlock(buffer, offset).addLightCount, 1);

    // Five not-important point lights: four vertex lights, the fifth into the SH.
    list.lights.clear();
    int five[5];
    for (int i = 0; i < 5; ++i)
    {
        add(kLightTypePoint, kLightRenderNotImportant, false);
        five[i] = i;
    }
    // Four pixel lights are allowed here, yet none is used: the not-important mode keeps a light
    // out of the pixel tier whatever the limit.
    offset = SelectForwardLightsForObject(buffer, five, 5, list, object, false, false, false, 4, false, black);
    const ForwardLightsBlock& block = GetForwardLightsBlock(buffer, offset);
    EXPECT_EQ(block.addLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 4);
    // Light at the object's centre: no direction, only the constant term.
    EXPECT_GT(block.sh[0], 0.0f);
    EXPECT_FLOAT_EQ(block.sh[3], 0.0f);

    // No vertex lights: the keyword is off, colours 0 and attenuations 1.
    list.lights.clear();
    // Selecting into the same buffer again can move its storage, so the block is looked up afresh
    // from the new offset and the earlier reference is not used any more.
    offset = SelectForwardLightsForObject(buffer, nullptr, 0, list, object, false, false, false, 4, false, black);
    SetupForwardBaseLights(GetForwardLightsBlock(buffer, offset));
    EXPECT_FALSE(GetGlobalShaderKeywords().IsEnabled(kKeywordVertexLightOn));
    EXPECT_EQ(Builtin("norva_4LightAtten0"), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(Builtin("norva_LightColor3"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(Builtin("_LightColor0"), Vector4f(0, 0, 0, 0));
}

TEST_F(LightTest, SHConstantsOfTheAmbientTerm)
{
    // Ambient only: coefficient 0 is ambient x 2 sqrt(pi); SHA's w (a0 L0) gives the ambient back.
    float sh[27] = {};
    // The constant basis function is 1 / (2 sqrt(pi)), about 0.2821. The coefficient is about
    // 1.7725, and 1.7725 x 0.2821 gives back 0.5.
    sh[0] = 0.5f * 3.5449078f;
    SetSHConstants(sh);
    EXPECT_NEAR(Builtin("norva_SHAr").w, 0.5f, 1e-6f);
    EXPECT_EQ(Builtin("norva_SHC"), Vector4f(0, 0, 0, 1));
}

// ---- Shadows ----

TEST_F(LightTest, ShadowMapSizes)
{
    // The rect sizes are fractions of the view: 0.3 x 0.1 of 1000 x 500 is 300 x 50 pixels, and
    // that point light gets a 512 map. The first two rows differ only in video memory, which moves
    // the directional limit from 2048 to 4096.
    const struct
    {
        int type;
        float viewWidth, viewHeight, rectWidth, rectHeight;
        int shift;
        float memory;
        int size;
    } rows[] = {
        // Resolution 3 directional for 1136 x 640 on 300 MB: 4316, rounded to 8192, limited to 2048.
        {kLightTypeDirectional, 1136, 640, 1, 1, 0, 300, 2048},
        {kLightTypeDirectional, 1136, 640, 1, 1, 0, 512, 4096},
        {kLightTypeDirectional, 20, 10, 1, 1, 3, 300, 32},
        // A tiny spot still gets 16 x 16.
        {kLightTypeSpot, 1136, 640, 0.001f, 0.001f, 0, 300, 16},
        {kLightTypeSpot, 1000, 500, 0.2f, 0.1f, 1, 300, 256},
        {kLightTypePoint, 1000, 500, 0.3f, 0.1f, 0, 300, 512},
        {kLightTypeArea, 1000, 500, 1, 1, 0, 300, 128},
    };
    for (const auto& row : rows)
    {
        ShadowMapSizeInput input;
        input.lightType = row.type;
        input.viewWidth = row.viewWidth;
        input.viewHeight = row.viewHeight;
        input.rectWidth = row.rectWidth;
        input.rectHeight = row.rectHeight;
        input.resolutionShift = row.shift;
        input.videoMemoryMB = row.memory;
        // Neither device limit is below an expected size, so the limits seen in the table come
        // from the light type and the memory.
        input.maxRenderTextureSize = 8192;
        input.maxCubeMapSize = 4096;
        EXPECT_EQ(CalculateShadowMapSize(input), row.size) << row.type << " " << row.viewWidth;
    }
    // Two cascades share a 1024-wide map as two 512 x 512 tiles (the map is 1024 x 512).
    int columns = 0, rows2 = 0;
    // Two cascades give two columns and one row, so 1024 / 2 and 512 / 1 both come to 512.
    GetShadowCascadeTiles(2, columns, rows2);
    EXPECT_EQ(1024 / columns, 512);
    EXPECT_EQ(512 / rows2, 512);
    GetShadowCascadeTiles(4, columns, rows2);
    EXPECT_EQ(columns * rows2, 4);
    // Three is not a supported split, so the whole map becomes one tile.
    GetShadowCascadeTiles(3, columns, rows2);
    EXPECT_EQ(columns * rows2, 1);
}

TEST_F(LightTest, CascadeSplits)
{
    float distances[5] = {}, fractions[5] = {};
    CalculateShadowCascadeSplits(1.0f, 151.0f, 4, distances, fractions);
    // Each cascade is twice as deep as the one before: 1 + 2 + 4 + 8 = 15 parts, summed up to
    // 1/15, 3/15, 7/15 and 1. Over 1 to 151 the boundaries are 1, 11, 31, 71 and 151.
    const float expected[5] = {0.0f, 1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(fractions[i], expected[i], 1e-6f) << i;
        EXPECT_NEAR(distances[i], 1.0f + 150.0f * expected[i], 1e-4f) << i;
    }
    // Two cascades use 1 + 2 = 3 parts, so the first ends at a third. For n cascades n + 1
    // boundaries are filled, which makes distances[2] the far end here.
    CalculateShadowCascadeSplits(1.0f, 31.0f, 2, distances, fractions);
    EXPECT_FLOAT_EQ(fractions[1], 0.33333334f);
    EXPECT_FLOAT_EQ(distances[2], 31.0f);
}

TEST_F(LightTest, ShadowKeywords)
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    keywords.Enable(kKeywordVertexLightOn);
    GetGraphicsCaps().hasNativeShadowMaps = true;
    SetShadowsKeywords(kLightTypePoint, kShadowSoft, false, true);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsCube));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsSoft));
    // The native keyword stays off for a point light's cube map even though the caps report native
    // shadow maps. The spot light below, with a depth map, does turn it on.
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsNative));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsOff));
    SetShadowsKeywords(kLightTypeSpot, kShadowHard, false, true);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsDepth));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsNative));
    // The soft keyword from the point light call must be gone: each call replaces the shadow
    // keywords of the one before and does not add to them.
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsSoft));
    SetNoShadowsKeywords();
    for (int k : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsSoft,
                  kKeywordShadowsSplitSpheres, kKeywordShadowsNative})
        EXPECT_FALSE(keywords.IsEnabled(k)) << k;
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsOff));
    // Other keywords are left alone.
    EXPECT_TRUE(keywords.IsEnabled(kKeywordVertexLightOn));
    // Caps and keywords outlive this test, so both are put back for whichever test runs next.
    GetGraphicsCaps().hasNativeShadowMaps = false;
    keywords.Disable(kKeywordVertexLightOn);
}

TEST_F(LightTest, CasterPlanesStopAtTen)
{
    // A view frustum and a point light off to one side, outside four of its planes.
    Camera& camera = MakeCamera("Cam");
    Plane planes[6];
    camera.CalculateFrustumPlanes(planes);
    Matrix4x4f clipToWorld;
    // A perspective matrix is not affine, so it needs the full inverse. The result takes
    // clip-space points back to world space.
    InvertMatrix4x4_Full(camera.GetWorldToClipMatrix(), clipToWorld);
    const bool skip[6] = {};
    Plane out[10];
    const int inside = CalculateShadowCullPlanes(planes, clipToWorld, camera.GetPosition(), 1.0f, 1.0f, kLightTypePoint,
                                                 Vector3f(0.0f, 0.0f, 10.0f), out, skip);
    // Inside the frustum: the six planes and no edges.
    EXPECT_EQ(inside, 6);
    const int outside = CalculateShadowCullPlanes(planes, clipToWorld, camera.GetPosition(), 1.0f, 1.0f, kLightTypePoint,
                                                  Vector3f(0.0f, 0.0f, -5.0f), out, skip);
    // The output array has ten slots, so a larger count would mean planes written past its end.
    EXPECT_LE(outside, 10);
    // Every plane keeps the light on its inner side.
    for (int i = 0; i < outside; ++i)
        EXPECT_GE(out[i].GetDistanceToPoint(Vector3f(0.0f, 0.0f, -5.0f)), -0.02f) << i;
}

namespace
{
// The script's SystemInfo.supportsShadows, as the module registers it.
bool ScriptSupportsShadows()
{
    // Finds the function by its registered name, as a script call would, then calls it through a
    // cast pointer. The cast must match the real signature, since calling through a wrong type is
    // undefined. A missing module or entry also yields false, so only a true result proves that
    // the lookup worked.
    const ModuleDescription* module = FindRegisteredModule("shadowbindings");
    if (module == nullptr)
        return false;
    for (const InternalCallEntry& entry : module->internalCalls)
        if (std::string(entry.name) == "NorvaEngine.SystemInfo::get_supportsShadows")
            return reinterpret_cast<bool (*)()>(entry.function)();
    return false;
}

TEST(ShadowSupportTest, ScriptsSeeShadowsOnlyWithRenderTexturesAndTheDepthFormat)
{
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    caps->shaderLevel = 30;
    caps->npotSupport = 2;
    // Must hold before the false cases mean anything, because the helper also returns false when
    // it finds no entry.
    EXPECT_TRUE(ScriptSupportsShadows());
    caps->renderTextureFormatSupported[kRTFormatDepth] = false;
    EXPECT_FALSE(ScriptSupportsShadows());
    // Restored before the next cap is cleared, so that each false result has a single cause.
    caps->renderTextureFormatSupported[kRTFormatDepth] = true;
    caps->hasRenderToTexture = false;
    EXPECT_FALSE(ScriptSupportsShadows());
}
}
