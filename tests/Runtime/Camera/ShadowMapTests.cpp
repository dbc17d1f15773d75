// Shadow maps over the recording device: map sizes and cascade tiles as the
// device answers for screen-space collection, invalid cascade slices, lights
// without casters, caster parts under replacement shaders, cascade masks, and
// the screen-space blur's fallback.
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowBlur.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
constexpr float kPi = 3.14159265f;

// Notes the viewport each draw lands in; its custom properties have the hash given.
class ViewportRenderer : public CountingRenderer
{
public:
    using CountingRenderer::CountingRenderer;
    void Render(int subset, const ChannelAssigns& channels) override
    {
        CountingRenderer::Render(subset, channels);
        viewports.push_back(GetGfxDevice().GetViewport());
        if (onRender)
            onRender();
    }
    uint32_t GetCustomPropertiesHash() const override { return propertiesHash; }
    std::vector<GfxRect> viewports;
    uint32_t propertiesHash = 0;
    std::function<void()> onRender;
};

class ShadowMapTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        EnableRenderTextureCaps(GetGraphicsCaps(), 8192);
        m_Caps->shaderLevel = 30;
        m_Caps->npotSupport = 2;
        m_Caps->videoMemoryMB = 512.0f;
        m_Caps->maxCubeMapSize = 2048;
        m_Quality = static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_Quality->Reset();
        SetManagerInContext(kQualitySettings, m_Quality);
        m_Quality->SetShadows(1);
        m_Quality->SetShadowDistance(50.0f);
        m_Quality->SetShadowProjection(0);
        m_Quality->SetShadowCascades(1);
        m_Caster =
            MakeShader(MakeRuntimeShader({MakeSubShader({MakePass("FORWARDBASE"), MakePass("SHADOWCASTER")})}), "Test/Caster");
        m_Made.push_back(m_Caster->GetInstanceID());
    }

    void TearDown() override
    {
        for (auto& caster : m_Casters)
            RemoveSceneRenderer(*caster);
        SetManagerInContext(kQualitySettings, nullptr);
        DestroyObject(m_Quality);
        CameraRenderTest::TearDown();
    }

    Material& MakeMaterial(Shader& shader)
    {
        Material* material = Material::CreateMaterial(&shader, 0);
        m_Made.push_back(material->GetInstanceID());
        return *material;
    }

    ViewportRenderer& AddCaster(const AABB& bounds, Shader* shader = nullptr)
    {
        m_Casters.emplace_back(new ViewportRenderer(bounds));
        ViewportRenderer& renderer = *m_Casters.back();
        renderer.materials = {MakeMaterial(shader != nullptr ? *shader : *m_Caster).GetInstanceID()};
        renderer.sceneHandle = GetRendererScene().AddRenderer(renderer);
        return renderer;
    }

    // A hard-shadowed sun looking down and a little along +z, at the highest resolution.
    Light& MakeSun()
    {
        GameObject& gameObject = MakeGameObject("Sun", {"Transform", "Light"});
        Light& light = *static_cast<Light*>(gameObject.QueryComponentImplementation(kClassLight));
        light.SetType(kLightTypeDirectional);
        light.SetShadows(kShadowHard);
        light.GetShadowSettingsForEdit().m_Resolution = 3;
        TransformOf(light).SetRotation(EulerToQuaternion(Vector3f(kPi * 0.4f, 0.0f, 0.0f)));
        return light;
    }

    // Culls the camera and renders the light's map for receivers in the box.
    RenderTexture* Render(Camera& camera, Light& light, const MinMaxAABB& receivers, Matrix4x4f matrices[4], CullResults& results)
    {
        camera.Cull(results);
        m_Data = results.shadowCullData;
        ActiveLight active;
        active.light = &light;
        active.lightType = light.GetType();
        active.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        return RenderShadowMaps(m_Data, active, receivers, matrices);
    }

    // The viewports set after the map was cleared: one per drawn cascade.
    std::vector<GfxRect> TileViewports() const
    {
        std::vector<GfxRect> out;
        for (const RecordedCall& call : m_Device->calls)
        {
            if (call.name == "Clear")
                out.clear();
            else if (call.name == "SetViewport")
                out.push_back(GfxRect{int(call.args[0]), int(call.args[1]), int(call.args[2]), int(call.args[3])});
        }
        return out;
    }

    static MinMaxAABB Receivers() { return MinMaxAABB(Vector3f(-20.0f, -1.0f, 0.0f), Vector3f(20.0f, 0.0f, 60.0f)); }

    ScopedGraphicsCaps m_Caps;
    QualitySettings* m_Quality = nullptr;
    Shader* m_Caster = nullptr;
    ShadowCullData m_Data;
    std::vector<std::unique_ptr<ViewportRenderer>> m_Casters;
};

bool IsIdentity(const Matrix4x4f& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.Get(r, c) != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

bool SameRect(const GfxRect& a, const GfxRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}

// 256 x 256 view: 256 x 3.8 = 972, rounded to 1024; the tiles follow the cascade
// count the device can use.
TEST_F(ShadowMapTest, CascadeTilesFollowTheDevicesScreenSpaceCollection)
{
    const struct
    {
        bool collects;
        int cascades;
        int width, height;
        std::vector<GfxRect> tiles;
    } rows[] = {
        // One cascade keeps a texel free around its tile.
        {false, 2, 1024, 1024, {{1, 1, 1022, 1022}}},
        {true, 1, 1024, 1024, {{1, 1, 1022, 1022}}},
        {true, 2, 1024, 512, {{0, 0, 512, 512}, {512, 0, 512, 512}}},
        {true, 4, 1024, 1024, {{0, 0, 512, 512}, {512, 0, 512, 512}, {0, 512, 512, 512}, {512, 512, 512, 512}}},
    };
    Camera& camera = MakeCamera("Cam");
    Light& sun = MakeSun();
    ViewportRenderer& caster = AddCaster(AABB(Vector3f(0.0f, 1.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "collects " << row.collects << ", cascades " << row.cascades);
        m_Caps->hasShadowCollectorPass = row.collects;
        m_Quality->SetShadowCascades(row.cascades);
        m_Device->calls.clear();
        caster.viewports.clear();
        Matrix4x4f matrices[4];
        CullResults results;
        RenderTexture* map = Render(camera, sun, Receivers(), matrices, results);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetWidth(), row.width);
        EXPECT_EQ(map->GetHeight(), row.height);
        EXPECT_EQ(m_Data.shadowCascadeCount, int(row.tiles.size()));
        const std::vector<GfxRect> viewports = TileViewports();
        ASSERT_EQ(viewports.size(), row.tiles.size());
        for (size_t i = 0; i < row.tiles.size(); ++i)
            EXPECT_TRUE(SameRect(viewports[i], row.tiles[i])) << i << ": " << viewports[i].x << " " << viewports[i].y << " "
                                                              << viewports[i].width << " " << viewports[i].height;
        // Matrices past the cascade count are cleared.
        for (size_t i = row.tiles.size(); i < 4; ++i)
            EXPECT_EQ(matrices[i].Get(3, 3), 0.0f) << i;
        GetRenderBufferManager().ReleaseTempBuffer(map);
        GetRendererScene().EndCameraRender();
    }
}

// The budget is 30% of the graphics memory left beside the textures and render
// textures already made: used memory that leaves room for a 512 but not for the
// 1024 map halves the map once, whichever kind of texture holds it.
TEST_F(ShadowMapTest, TexturesAndRenderTexturesBothCountAgainstTheMemoryBudget)
{
    const struct
    {
        bool used;
        double textureShare; // of the used memory, the rest in render textures
        int size;
    } rows[] = {
        {false, 0.0, 1024},
        {true, 1.0, 512},
        {true, 0.0, 512},
        {true, 0.5, 512},
    };
    Camera& camera = MakeCamera("Cam");
    Light& sun = MakeSun();
    AddCaster(AABB(Vector3f(0.0f, 1.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    m_Caps->hasShadowCollectorPass = false;
    const int format = m_Caps->hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth;
    const double kib1024 = double(EstimateRenderTextureMemorySize(1024, 1024, kDepthFormat16, format, false, kTexDim2D)) / 1024.0;
    const double kib512 = double(EstimateRenderTextureMemorySize(512, 512, kDepthFormat16, format, false, kTexDim2D)) / 1024.0;
    // Budget halfway between the two sizes.
    const int64_t used = int64_t((512.0 * 1024.0 - (kib1024 + kib512) / 2.0 / 0.3) * 1024.0);
    GfxDeviceStats& stats = m_Device->GetFrameStats();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "used " << row.used << ", texture share " << row.textureShare);
        const int64_t extra = row.used ? used - stats.GetRenderTextureBytes() : 0;
        const int64_t textures = int64_t(double(extra) * row.textureShare);
        m_Device->textureMemoryBytes = textures;
        stats.ChangeRenderTextureBytes(extra - textures);
        Matrix4x4f matrices[4];
        CullResults results;
        RenderTexture* map = Render(camera, sun, Receivers(), matrices, results);
        stats.ChangeRenderTextureBytes(textures - extra);
        m_Device->textureMemoryBytes = 0;
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetWidth(), row.size);
        EXPECT_EQ(map->GetHeight(), row.size);
        GetRenderBufferManager().ReleaseTempBuffer(map);
        GetRendererScene().EndCameraRender();
    }
}

// The covered fraction s of the camera depth is (range - near) / (far - near)
// under close fit: near 0.3 and far 1000 give 5.0e-6 for a range 0.005 past
// the near plane (an identity matrix, nothing drawn) and 3.0e-5 for 0.03.
TEST_F(ShadowMapTest, ACascadeSliceOfAtMostOneHundredThousandthStaysInvalid)
{
    Camera& camera = MakeCamera("Cam");
    Light& sun = MakeSun();
    ViewportRenderer& caster = AddCaster(AABB(Vector3f(0.0f, 0.0f, 0.302f), Vector3f(0.001f, 0.001f, 0.001f)));
    for (const float past : {0.005f, 0.03f})
    {
        SCOPED_TRACE(past);
        m_Quality->SetShadowDistance(0.3f + past);
        caster.renders = 0;
        Matrix4x4f matrices[4];
        CullResults results;
        RenderTexture* map = Render(camera, sun, MinMaxAABB(Vector3f(-1, -1, 0), Vector3f(1, 1, 1)), matrices, results);
        ASSERT_NE(map, nullptr);
        const bool invalid = past < 0.01f;
        EXPECT_EQ(IsIdentity(matrices[0]), invalid);
        EXPECT_EQ(caster.renders, invalid ? 0 : 1);
        GetRenderBufferManager().ReleaseTempBuffer(map);
        GetRendererScene().EndCameraRender();
    }
}

TEST_F(ShadowMapTest, ALightWithoutCastersMakesNoMapAndLeavesWireframeAlone)
{
    Camera& camera = MakeCamera("Cam");
    Light& sun = MakeSun();
    // Far behind the camera and out of the shadow range's reach.
    AddCaster(AABB(Vector3f(0.0f, 0.0f, -500.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    m_Device->SetWireframe(true);
    m_Device->calls.clear();
    const int taken = GetRenderBufferManager().GetTakenCount();
    Matrix4x4f matrices[4];
    CullResults results;
    EXPECT_EQ(Render(camera, sun, Receivers(), matrices, results), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
    EXPECT_TRUE(m_Device->GetWireframe());
    for (const RecordedCall& call : m_Device->calls)
        EXPECT_NE(call.name, "SetWireframe");
    // Empty receiver bounds make no map either.
    EXPECT_EQ(Render(camera, sun, MinMaxAABB(), matrices, results), nullptr);
    GetRendererScene().EndCameraRender();
}

TEST_F(ShadowMapTest, CasterPartsUseTheCamerasReplacementShader)
{
    Tintscript::RuntimeSubShader* opaqueSub = MakeSubShader({MakePass("FORWARDBASE"), MakePass("SHADOWCASTER")});
    SetTag(opaqueSub->tags, "RenderType", "Opaque");
    Shader& tagged = *MakeShader(MakeRuntimeShader({opaqueSub}), "Test/Tagged");
    m_Made.push_back(tagged.GetInstanceID());
    // Replacement: sub-shader 0 for "Cutout", 1 for "Opaque" (with a caster pass), 2 without one.
    Tintscript::RuntimeSubShader* cutout = MakeSubShader({MakePass("SHADOWCASTER")});
    SetTag(cutout->tags, "RenderType", "Cutout");
    Tintscript::RuntimeSubShader* opaque = MakeSubShader({MakePass("SHADOWCASTER")});
    SetTag(opaque->tags, "RenderType", "Opaque");
    Tintscript::RuntimeSubShader* transparent = MakeSubShader({MakePass("FORWARDBASE")});
    SetTag(transparent->tags, "RenderType", "Transparent");
    Shader& replacement = *MakeShader(MakeRuntimeShader({cutout, opaque, transparent}), "Test/Replacement");
    m_Made.push_back(replacement.GetInstanceID());

    Camera& camera = MakeCamera("Cam");
    Light& sun = MakeSun();
    AddCaster(AABB(Vector3f(0.0f, 1.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f)), &tagged);
    AddCaster(AABB(Vector3f(1.0f, 1.0f, 6.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    CullResults results;
    camera.Cull(results);
    const struct
    {
        Shader* shader;
        const char* tag;
        std::vector<std::pair<Shader*, int>> parts;
    } rows[] = {
        {nullptr, nullptr, {{&tagged, 0}, {m_Caster, 0}}},
        // Without a tag every caster takes the replacement's first sub-shader.
        {&replacement, nullptr, {{&replacement, 0}, {&replacement, 0}}},
        // By tag: the tagged material's "Opaque" finds sub-shader 1; the untagged one casts nothing.
        {&replacement, "RenderType", {{&replacement, 1}}},
        // A tag the replacement has no caster pass for.
        {&replacement, "Other", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.tag != nullptr ? row.tag : "no tag");
        ShadowCullData data = results.shadowCullData;
        data.replacementShader = row.shader;
        data.replacementTagSet = row.tag != nullptr;
        data.replacementTagID = row.tag != nullptr ? Tintscript::GetShaderTagID(row.tag) : 0;
        std::vector<int> visible[kShadowCullingListCount];
        CullShadowCasters(sun, data, visible);
        MinMaxAABB bounds;
        std::vector<ShadowCaster> casters;
        std::vector<ShadowCasterPart> parts;
        CollectShadowCasters(sun, data, visible, bounds, casters, parts);
        ASSERT_EQ(parts.size(), row.parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
        {
            EXPECT_EQ(parts[i].shader, row.parts[i].first) << i;
            EXPECT_EQ(parts[i].subShaderIndex, row.parts[i].second) << i;
        }
        EXPECT_EQ(casters.size(), row.parts.size());
    }
    GetRendererScene().EndCameraRender();
}

// Stable fit with two cascades: a caster near the camera draws into the first
// tile only, one far away into the second only.
TEST_F(ShadowMapTest, CascadeMasksKeepCastersToTheCascadesTheyReach)
{
    m_Caps->hasShadowCollectorPass = true;
    m_Quality->SetShadowProjection(1);
    m_Quality->SetShadowCascades(2);
    Camera& camera = MakeCamera("Cam");
    Light& sun = MakeSun();
    ViewportRenderer& near = AddCaster(AABB(Vector3f(0.0f, 0.0f, 2.0f), Vector3f(0.2f, 0.2f, 0.2f)));
    ViewportRenderer& far = AddCaster(AABB(Vector3f(0.0f, 0.0f, 45.0f), Vector3f(0.2f, 0.2f, 0.2f)));
    Matrix4x4f matrices[4];
    CullResults results;
    RenderTexture* map = Render(camera, sun, Receivers(), matrices, results);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(near.viewports.size(), 1u);
    EXPECT_EQ(near.viewports[0].x, 0);
    ASSERT_EQ(far.viewports.size(), 1u);
    EXPECT_EQ(far.viewports[0].x, 512);
    // The split spheres and distances reach the receivers' constants.
    EXPECT_GT(m_Data.shadowCascadeSpheres[0].w, 0.0f);
    EXPECT_GT(m_Data.shadowCascadeSpheres[1].w, m_Data.shadowCascadeSpheres[0].w);
    GetRenderBufferManager().ReleaseTempBuffer(map);
    GetRendererScene().EndCameraRender();
}

// Three casters of one material, front to back from the camera: the frame's
// count of caster draws grows by three each time; the pass is applied again
// wherever a caster's custom properties differ from the one drawn before it.
TEST_F(ShadowMapTest, CasterDrawsAreCountedAndOtherCustomPropertiesApplyThePassAgain)
{
    const struct
    {
        uint32_t hashes[3];
        std::vector<int> applied; // passes applied when each caster draws
    } rows[] = {
        {{0, 0, 0}, {1, 1, 1}},
        {{0, 7, 0}, {1, 2, 3}},
        {{7, 7, 0}, {1, 1, 2}},
        {{7, 9, 9}, {1, 2, 2}},
    };
    Camera& camera = MakeCamera("Cam");
    Light& sun = MakeSun();
    const Material& shared = MakeMaterial(*m_Caster);
    ViewportRenderer* casters[3];
    for (int i = 0; i < 3; ++i)
    {
        casters[i] = &AddCaster(AABB(Vector3f(0.0f, 1.0f, 3.0f + 2.0f * float(i)), Vector3f(0.5f, 0.5f, 0.5f)));
        casters[i]->materials = {shared.GetInstanceID()};
    }
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hashes[0] << " " << row.hashes[1] << " " << row.hashes[2]);
        std::vector<int> applied;
        for (int i = 0; i < 3; ++i)
        {
            casters[i]->propertiesHash = row.hashes[i];
            casters[i]->onRender = [&applied, this] { applied.push_back(m_Device->Count("SetShadersMainThread")); };
        }
        m_Device->calls.clear();
        const int counted = m_Device->GetFrameStats().GetCounter(GfxDeviceStats::kShadowCasters);
        Matrix4x4f matrices[4];
        CullResults results;
        RenderTexture* map = Render(camera, sun, Receivers(), matrices, results);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(applied, row.applied);
        EXPECT_EQ(m_Device->GetFrameStats().GetCounter(GfxDeviceStats::kShadowCasters), counted + 3);
        GetRenderBufferManager().ReleaseTempBuffer(map);
        GetRendererScene().EndCameraRender();
    }
}

TEST(ShadowBlurTest, ScreenScaleStaysWithinOneAndTwo)
{
    const struct
    {
        int width, height;
        float scale;
    } rows[] = {
        {1136, 640, 2.0f}, // 2.3666...
        {320, 480, 1.0f},  // 0.5
        {800, 600, 1.5625f},
        {640, 480, 1.0f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(GetShadowBlurScreenScale(row.width, row.height), row.scale) << row.width << " x " << row.height;
}

// Without either blur shader (no builtin resources, no shader of that name) the
// collected shadows come back as they are, with one error however often it happens.
TEST_F(ShadowMapTest, WithoutBlurShadersTheSourceComesBackWithOneError)
{
    MakeCamera("Cam");
    LogCapture log;
    RenderTexture* source =
        GetRenderBufferManager().GetTempBuffer(64, 64, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    ASSERT_NE(source, nullptr);
    const int taken = GetRenderBufferManager().GetTakenCount();
    EXPECT_EQ(BlurScreenShadowMap(source, 100.0f, 4.0f, 1.0f), source);
    EXPECT_EQ(BlurScreenShadowMap(source, 100.0f, 4.0f, 1.0f), source);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("shadow blur"));
    GetRenderBufferManager().ReleaseTempBuffer(source);
}

// Stable-fit cascades of the 256 x 256 camera (field of view 60, near 0.3, far
// 1000) with shadow distance 50: split distances and each slice's world-space
// bounding sphere (centre, squared radius) as Reference/cascade_splits.py
// computes them with numpy.
TEST_F(ShadowMapTest, StableFitCascadesMatchTheReference)
{
    const struct
    {
        int cascades;
        std::vector<float> distances;
        std::vector<Vector4f> spheres;
    } rows[] = {
        {2, {0.3f, 16.86667f, 50.0f}, {{0.0f, 0.0f, 10.31682f, 100.3967f}, {0.0f, 0.0f, 35.64055f, 846.8325f}}},
        {4,
         {0.3f, 3.613333f, 10.24f, 23.49333f, 50.0f},
         {{0.0f, 0.0f, 2.463364f, 4.740143f},
          {0.0f, 0.0f, 7.36811f, 36.1927f},
          {0.0f, 0.0f, 16.79226f, 187.9866f},
          {0.0f, 0.0f, 35.64055f, 846.8325f}}},
    };
    m_Caps->hasShadowCollectorPass = true;
    m_Quality->SetShadowProjection(1);
    Camera& camera = MakeCamera("Cam");
    Light& sun = MakeSun();
    AddCaster(AABB(Vector3f(0.0f, 1.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.cascades);
        m_Quality->SetShadowCascades(row.cascades);
        Matrix4x4f matrices[4];
        CullResults results;
        RenderTexture* map = Render(camera, sun, Receivers(), matrices, results);
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(m_Data.shadowCascadeCount, row.cascades);
        for (int i = 0; i <= row.cascades; ++i)
            EXPECT_NEAR(m_Data.shadowCascadeDistances[i], row.distances[size_t(i)], 1e-4f * row.distances[size_t(i)]) << i;
        // Entries past the count continue by a factor of 1.1.
        for (int i = row.cascades + 1; i <= 4; ++i)
            EXPECT_FLOAT_EQ(m_Data.shadowCascadeDistances[i], m_Data.shadowCascadeDistances[i - 1] * 1.1f) << i;
        for (int i = 0; i < row.cascades; ++i)
        {
            const Vector4f& got = m_Data.shadowCascadeSpheres[i];
            const Vector4f& want = row.spheres[size_t(i)];
            EXPECT_NEAR(got.x, want.x, 1e-4f) << i;
            EXPECT_NEAR(got.y, want.y, 1e-4f) << i;
            EXPECT_NEAR(got.z, want.z, 1e-4f * want.z) << i;
            EXPECT_NEAR(got.w, want.w, 2e-4f * want.w) << i;
            EXPECT_FALSE(IsIdentity(matrices[i])) << i;
        }
        GetRenderBufferManager().ReleaseTempBuffer(map);
        GetRendererScene().EndCameraRender();
    }
}

// A projection whose far corners leave the rays from the eye through the near
// ones (an orthographic one on a perspective camera here) gives way to the
// camera's own perspective for the shadow code; the camera's matrix is kept as
// given beside it.
TEST_F(ShadowMapTest, ACustomProjectionGivesWayToTheCamerasOwnPerspective)
{
    Camera& camera = MakeCamera("Cam");
    Matrix4x4f implicit;
    camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), implicit);
    Matrix4x4f expected;
    MultiplyMatrices4x4(implicit, camera.GetWorldToCameraMatrix(), expected);
    Matrix4x4f parallel;
    parallel.SetOrtho(-5.0f, 5.0f, -5.0f, 5.0f, camera.GetNear(), camera.GetFar());
    for (const bool custom : {false, true})
    {
        SCOPED_TRACE(custom);
        if (custom)
            camera.SetProjectionMatrix(parallel);
        CullResults results;
        camera.Cull(results);
        const ShadowCullData& data = results.shadowCullData;
        const Matrix4x4f given = camera.GetWorldToClipMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                EXPECT_FLOAT_EQ(data.cameraWorldToClip.Get(r, c), given.Get(r, c));
                EXPECT_NEAR(data.worldToClip.Get(r, c), expected.Get(r, c), 1e-5f) << r << ", " << c;
            }
        // The orthographic matrix differs from the perspective one.
        if (custom)
        {
            EXPECT_NE(given.Get(3, 3), expected.Get(3, 3));
        }
        GetRendererScene().EndCameraRender();
    }
}
