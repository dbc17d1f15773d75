// Lens flares on the recording device: fading and visibility per camera, the
// manager's entries and camera fades, the quads a flare writes, the texture
// cells of its layouts, and the flares of lens-flare components and lights.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/ShaderProperties/TexEnv.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"

namespace
{
struct FlareVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "position, colour, uv0");

// Answers every ray with the hit it is told, remembering the last ray's mask.
class FakeRaycast : public IRaycast
{
public:
    int RaycastBatch(const RaycastSegment*, int, RaycastBatchResult*, uint32_t, bool) override { return 0; }
    bool RaycastSingle(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastServiceHit&) override
    {
        lastRay = ray;
        lastDistance = maxDistance;
        lastMask = layerMask;
        return hits;
    }
    bool hits = false;
    Ray lastRay;
    float lastDistance = 0.0f;
    uint32_t lastMask = 0;
};

class FlareTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        mapper = static_cast<ScriptMapper*>(ProduceObject(kClassScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kScriptMapper, mapper);
        Material* material = Material::CreateMaterialFromText(
            "Shader \"Hidden/Internal-Flare\" { SubShader { Pass { Blend One One Color (1,1,1,1) } } }", 0);
        mapper->AddShader(material->GetShader(), "Hidden/Internal-Flare");
        made = {mapper, material->GetShader(), material};
        settings = static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerInContext(kRenderSettings, settings);
        made.push_back(settings);
    }

    // Shaders, materials and textures go while their device is still there.
    void TearDown() override
    {
        IRaycastSlot().Clear();
        if (Material* material = FlareManager::Get().GetMaterial())
            DestroyObject(material);
        FlareManager::Destroy();
        SetManagerInContext(kRenderSettings, nullptr);
        SetManagerInContext(kScriptMapper, nullptr);
        for (Object* object : made)
            DestroyObject(object);
        CameraRenderTest::TearDown();
    }

    Texture2D& MakeTexture(int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(width, height, kTexFormatRGBA32);
        made.push_back(texture);
        return *texture;
    }

    Flare& MakeFlare(Texture* texture, int elements = 1)
    {
        Flare* flare = static_cast<Flare*>(ProduceObject(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault));
        flare->Reset();
        flare->AwakeFromLoad(kDefaultAwakeFromLoad);
        flare->SetTexture(texture);
        flare->GetElements().resize(size_t(elements));
        made.push_back(flare);
        return *flare;
    }

    // A camera with a flare layer at the origin looking down +z.
    Camera& MakeFlareCamera(const char* name)
    {
        GameObject& gameObject = MakeGameObject(name, {"Transform", "Camera", "FlareLayer"});
        return *static_cast<Camera*>(gameObject.QueryComponentImplementation(kClassCamera));
    }

    // An entry of the flare at a world position (or direction) with fade speed 3.
    int AddEntry(Flare* flare, const Vector3f& position, bool directional = false, uint32_t ignoreMask = 0)
    {
        FlareManager& manager = FlareManager::Get();
        const int handle = manager.AddFlare();
        manager.UpdateFlare(handle, flare != nullptr ? flare->GetInstanceID() : 0, position, directional, 1.0f,
                            ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, ignoreMask);
        return handle;
    }

    static float Fade(Camera& camera, int handle)
    {
        return (*FlareManager::Get().GetFades(camera.GetInstanceID()))[size_t(handle)];
    }

    // The quads one flare writes for a camera-space source.
    std::vector<FlareVertex> Quads(Flare& flare, const Vector3f& position, float brightness, const ColorRGBAf& color)
    {
        RecordingDynamicVBO& vbo = m_Device->GetRecordingDynamicVBO();
        vbo.vertexCount = 0;
        flare.Render(position, brightness, color, ChannelAssigns());
        std::vector<FlareVertex> vertices(size_t(vbo.vertexCount));
        if (!vertices.empty())
            std::memcpy(vertices.data(), vbo.vertices.data(), vertices.size() * sizeof(FlareVertex));
        return vertices;
    }

    ScriptMapper* mapper = nullptr;
    RenderSettings* settings = nullptr;
    std::vector<Object*> made;
};
}

TEST_F(FlareTest, VisibleFlaresFadeInAndHiddenOnesOutAtHalfTheSpeed)
{
    Camera& camera = MakeFlareCamera("Cam");
    const int handle = AddEntry(nullptr, Vector3f(0.0f, 0.0f, 10.0f));
    FlareManager& manager = FlareManager::Get();
    for (float expected : {0.3f, 0.6f, 0.9f, 1.0f, 1.0f})
    {
        manager.Update(camera, 0.1f);
        EXPECT_NEAR(Fade(camera, handle), expected, 1e-6f);
    }
    // Behind the camera it is hidden: down 0.15 an update, 0 on the seventh.
    manager.UpdateFlare(handle, 0, Vector3f(0.0f, 0.0f, -10.0f), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 0u);
    for (int update = 1; update <= 7; ++update)
    {
        manager.Update(camera, 0.1f);
        EXPECT_NEAR(Fade(camera, handle), std::max(0.0f, 1.0f - 0.15f * float(update)), 1e-6f) << update;
    }
    // A whole second moves the fade by the whole speed.
    manager.UpdateFlare(handle, 0, Vector3f(0.0f, 0.0f, 10.0f), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 0.5f, 1u, 0u);
    manager.Update(camera, 1.0f);
    EXPECT_NEAR(Fade(camera, handle), 0.5f, 1e-6f);
}

TEST_F(FlareTest, ViewportBordersFarPlaneAndIgnoredLayersDecideVisibility)
{
    Camera& camera = MakeFlareCamera("Cam");
    camera.SetFar(50.0f);
    // The camera's 60 degree square view: at depth 10 the borders lie at tan(30) * 10.
    const float edge = std::tan(30.0f * 3.14159265f / 180.0f) * 10.0f;
    struct Case
    {
        Vector3f position;
        uint32_t ignoreMask;
        float fade;
    };
    const Case cases[] = {
        {Vector3f(edge * 0.5f, 0.0f, 10.0f), 0u, 0.3f},     // inside
        {Vector3f(edge * 0.99999f, 0.0f, 10.0f), 0u, 0.3f}, // just inside
        {Vector3f(edge * 1.001f, 0.0f, 10.0f), 0u, 0.0f},   // outside
        {Vector3f(0.0f, edge * 1.001f, 10.0f), 0u, 0.0f},   // outside
        {Vector3f(0.0f, 0.0f, 60.0f), 0u, 0.0f},            // beyond the far plane
        {Vector3f(0.0f, 0.0f, 10.0f), 1u, -1.0f},           // its own layer is ignored: left alone
    };
    FlareManager& manager = FlareManager::Get();
    for (const Case& c : cases)
    {
        const int handle = AddEntry(nullptr, c.position, false, c.ignoreMask);
        manager.Update(camera, 0.1f);
        if (c.fade >= 0.0f)
        {
            EXPECT_NEAR(Fade(camera, handle), c.fade, 1e-6f) << c.position.x << " " << c.position.y;
        }
        else
        {
            EXPECT_EQ(Fade(camera, handle), 0.0f);
        }
        manager.DeleteFlare(handle);
    }
}

TEST_F(FlareTest, TheRaycastHidesOccludedFlares)
{
    Camera& camera = MakeFlareCamera("Cam");
    TransformOf(camera).SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    FakeRaycast raycast;
    IRaycastSlot().Fill(&raycast);
    FlareManager& manager = FlareManager::Get();
    const int point = AddEntry(nullptr, Vector3f(0.0f, 1.0f, 8.0f), false, 6u);
    manager.Update(camera, 0.1f);
    EXPECT_NEAR(Fade(camera, point), 0.3f, 1e-6f);
    // From the camera towards the source, as long as the distance, against every layer not ignored.
    EXPECT_EQ(raycast.lastRay.m_Origin, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(raycast.lastRay.m_Direction, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(raycast.lastDistance, 8.0f);
    EXPECT_EQ(raycast.lastMask, ~6u);
    raycast.hits = true;
    manager.Update(camera, 0.1f);
    EXPECT_NEAR(Fade(camera, point), 0.15f, 1e-6f);
    manager.DeleteFlare(point);

    // A directional source: the sun where the forward axis comes from, rays 10000 long.
    raycast.hits = false;
    const int sun = AddEntry(nullptr, Vector3f(0.0f, 0.0f, -1.0f), true);
    manager.Update(camera, 0.1f);
    EXPECT_NEAR(Fade(camera, sun), 0.3f, 1e-6f);
    EXPECT_EQ(raycast.lastRay.m_Direction, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(raycast.lastDistance, 10000.0f);
    // A sun behind the camera is out of view, though its mirror image lies in the viewport.
    manager.UpdateFlare(sun, 0, Vector3f(0.0f, 0.0f, 1.0f), true, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 0u);
    manager.Update(camera, 0.1f);
    EXPECT_NEAR(Fade(camera, sun), 0.15f, 1e-6f);
}

TEST_F(FlareTest, FadesBelongToLiveCamerasAndAReusedEntryStartsInvisible)
{
    Camera& first = MakeFlareCamera("First");
    FlareManager& manager = FlareManager::Get();
    const int a = AddEntry(nullptr, Vector3f(0.0f, 0.0f, 10.0f));
    const int b = AddEntry(nullptr, Vector3f(0.0f, 0.0f, 10.0f));
    manager.Update(first, 0.1f);
    ASSERT_NE(manager.GetFades(first.GetInstanceID()), nullptr);
    EXPECT_EQ(manager.GetFades(first.GetInstanceID())->size(), 2u);

    // A freed entry is given out again, invisible in every camera.
    manager.DeleteFlare(a);
    EXPECT_EQ(AddEntry(nullptr, Vector3f(0.0f, 0.0f, 10.0f)), a);
    EXPECT_EQ(Fade(first, a), 0.0f);
    EXPECT_NEAR(Fade(first, b), 0.3f, 1e-6f);

    // A destroyed camera takes its fades along; the next camera starts from nothing.
    const InstanceID firstID = first.GetInstanceID();
    DestroyObjectHighLevel(first.GetGameObjectPtr(), true);
    EXPECT_EQ(manager.GetFades(firstID), nullptr);
    Camera& second = MakeFlareCamera("Second");
    ASSERT_NE(manager.GetFades(second.GetInstanceID()), nullptr);
    EXPECT_EQ(Fade(second, b), 0.0f);
    // Without an enabled flare layer a camera keeps no fades.
    GameObject& gameObject = second.GetGameObject();
    static_cast<Behaviour*>(gameObject.QueryComponentImplementation(kClassFlareLayer))->SetEnabled(false);
    EXPECT_EQ(manager.GetFades(second.GetInstanceID()), nullptr);
}

TEST_F(FlareTest, ElementsLieOnTheLineThroughTheScreenCentre)
{
    Flare& flare = MakeFlare(&MakeTexture(64, 64), 3);
    std::vector<FlareElement>& elements = flare.GetElements();
    for (FlareElement& element : elements)
        element.m_Zoom = false;
    elements[0].m_Position = 0.0f;
    elements[1].m_Position = 1.0f;
    elements[2].m_Position = 2.0f;
    const Vector3f source(3.0f, 2.0f, -10.0f);
    const std::vector<FlareVertex> quads = Quads(flare, source, 1.0f, ColorRGBAf(1, 1, 1, 1));
    ASSERT_EQ(quads.size(), 12u);
    // s = size 0.5 x depth -10 x 0.01 = -0.05; the centre of each quad is the mean of its corners.
    const Vector3f centres[3] = {Vector3f(3, 2, -10), Vector3f(0, 0, -10), Vector3f(-3, -2, -10)};
    for (int q = 0; q < 3; ++q)
    {
        float x = 0.0f, y = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            x += quads[size_t(4 * q + k)].x / 4.0f;
            y += quads[size_t(4 * q + k)].y / 4.0f;
            EXPECT_EQ(quads[size_t(4 * q + k)].z, -10.0f);
        }
        EXPECT_NEAR(x, centres[q].x, 1e-5f) << q;
        EXPECT_NEAR(y, centres[q].y, 1e-5f) << q;
    }
    // Corner order: (c - B, c - A), (c + A, c - B), (c + B, c + A), (c - A, c + B) with A = B = s.
    EXPECT_NEAR(quads[0].x, 3.0f + 0.05f, 1e-6f);
    EXPECT_NEAR(quads[0].y, 2.0f + 0.05f, 1e-6f);
    EXPECT_NEAR(quads[2].x, 3.0f - 0.05f, 1e-6f);
    EXPECT_NEAR(quads[2].y, 2.0f - 0.05f, 1e-6f);
}

TEST_F(FlareTest, RotationZoomAndColour)
{
    Flare& flare = MakeFlare(&MakeTexture(64, 64), 1);
    FlareElement& element = flare.GetElements()[0];
    element.m_Position = 0.0f;
    element.m_Size = 1.0f;
    element.m_Color = ColorRGBAf(1.0f, 0.5f, 0.5f, 1.0f);
    // Straight to the right of centre: a diamond with corners 1.4 |s| from its centre.
    element.m_Zoom = false;
    element.m_Rotate = true;
    std::vector<FlareVertex> quad = Quads(flare, Vector3f(4.0f, 0.0f, -10.0f), 1.0f, ColorRGBAf(1, 1, 1, 1));
    ASSERT_EQ(quad.size(), 4u);
    const float s = -0.1f;
    EXPECT_NEAR(quad[0].x, 4.0f - 1.4f * s, 1e-6f);
    EXPECT_NEAR(quad[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(quad[1].x, 4.0f, 1e-6f);
    EXPECT_NEAR(quad[1].y, -1.4f * s, 1e-6f);

    // Zoom off: the size does not follow the brightness; on: brightness 0.5 halves it.
    element.m_Rotate = false;
    quad = Quads(flare, Vector3f(4.0f, 0.0f, -10.0f), 0.5f, ColorRGBAf(1, 1, 1, 1));
    EXPECT_NEAR(quad[0].x - 4.0f, 0.1f, 1e-6f);
    element.m_Zoom = true;
    quad = Quads(flare, Vector3f(4.0f, 0.0f, -10.0f), 0.5f, ColorRGBAf(1, 1, 1, 1));
    EXPECT_NEAR(quad[0].x - 4.0f, 0.05f, 1e-6f);

    // Element times source colour (1, 0.25), times the brightness with fading; bytes truncated.
    quad = Quads(flare, Vector3f(4.0f, 0.0f, -10.0f), 0.5f, ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(quad[0].r, 127);
    EXPECT_EQ(quad[0].g, 31);
    element.m_Fade = false;
    quad = Quads(flare, Vector3f(4.0f, 0.0f, -10.0f), 0.5f, ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(quad[0].r, 255);
    EXPECT_EQ(quad[0].g, 63);
    element.m_UseLightColor = false;
    quad = Quads(flare, Vector3f(4.0f, 0.0f, -10.0f), 0.5f, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(quad[0].r, 127);
    EXPECT_EQ(quad[0].g, 63);

    // Fog takes its share: 1 - exp(-(10 x 0.1)^2) of the brightness.
    element.m_UseLightColor = true;
    element.m_Fade = true;
    element.m_Zoom = false;
    element.m_Color = ColorRGBAf(1, 1, 1, 1);
    settings->SetFogDensity(0.1f);
    settings->SetFog(true);
    quad = Quads(flare, Vector3f(4.0f, 0.0f, -10.0f), 1.0f, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(quad[0].r, uint8_t(std::exp(-1.0f) * 255.0f));
}

TEST_F(FlareTest, TextureCellsOfEachLayout)
{
    Flare& flare = MakeFlare(&MakeTexture(64, 32), 1);
    Quads(flare, Vector3f(0.0f, 0.0f, -10.0f), 1.0f, ColorRGBAf(1, 1, 1, 1));
    const float hx = 0.5f / 64.0f, hy = 0.5f / 32.0f;
    struct Case
    {
        int layout;
        uint32_t image;
        float u0, u1, t0, t1;
    };
    const Case cases[] = {
        {0, 0, hx, 1 - hx, hy, 0.5f - hy},
        {0, 1, hx, 0.5f - hx, 0.5f + hy, 0.75f - hy},
        {0, 4, 0.5f + hx, 1 - hx, 0.75f + hy, 1 - hy},
        {1, 0, 0, 1 - hx, 0, 0.5f - hy},
        {1, 2, 0, 0.5f - hx, 0.75f, 1 - hy},
        {1, 3, 0.5f + hx, 0.75f - hx, 0.5f + hy, 0.625f - hy},
        {1, 10, 0.75f + hx, 1 - hx, 0.875f + hy, 1 - hy},
        {2, 0, hx, 1 - hx, hy, 1 - hy},
        {3, 3, 0.5f + hx, 1 - hx, 0.5f + hy, 1 - hy},
        {5, 6, 0.5f + hx, 0.75f - hx, 0.25f + hy, 0.5f - hy},
        // Past the last cell: not clamped.
        {3, 4, hx, 0.5f - hx, 1 + hy, 1.5f - hy},
    };
    for (const Case& c : cases)
    {
        flare.SetTextureLayout(c.layout);
        float u0, u1, t0, t1;
        flare.GetTextureCell(c.image, u0, u1, t0, t1);
        EXPECT_FLOAT_EQ(u0, c.u0) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(u1, c.u1) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(t0, c.t0) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(t1, c.t1) << c.layout << " " << c.image;
    }
    // Drawn with v = 1 - t: the first corner takes (u1, 1 - t0).
    flare.SetTextureLayout(2);
    const std::vector<FlareVertex> quad = Quads(flare, Vector3f(0.0f, 0.0f, -10.0f), 1.0f, ColorRGBAf(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(quad[0].u, 1 - hx);
    EXPECT_FLOAT_EQ(quad[0].v, 1 - hy);
    EXPECT_FLOAT_EQ(quad[2].u, hx);
    EXPECT_FLOAT_EQ(quad[2].v, hy);
}

TEST_F(FlareTest, RenderFlaresAppliesThePassPerTextureAndSkipsWhatDoesNotResolve)
{
    Camera& camera = MakeFlareCamera("Cam");
    Texture2D& shared = MakeTexture(16, 16);
    Texture2D& other = MakeTexture(8, 8);
    Flare &one = MakeFlare(&shared), &two = MakeFlare(&shared), &three = MakeFlare(&other);
    Flare& bare = MakeFlare(nullptr);
    for (Flare* flare : {&one, &two, &bare, &three})
        AddEntry(flare, Vector3f(0.0f, 0.0f, 10.0f));
    AddEntry(nullptr, Vector3f(0.0f, 0.0f, 10.0f));
    FlareManager::Get().Update(camera, 0.1f);
    GetRenderManager().SetCurrentCamera(&camera);
    m_Device->calls.clear();
    FlareManager::Get().RenderFlares();
    // Three flares drawn; the flare without a texture and the entry without a flare are skipped.
    EXPECT_EQ(m_Device->Count("DrawChunk"), 3);
    // The pass is applied when the texture changes: for the shared texture, then for the other.
    EXPECT_EQ(m_Device->Count("SetShadersMainThread"), 2);
    const Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    Tintscript::TexEnv* bound = globals.GetTexEnv(GetFastPropertyNameID("_FlareTexture"));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetTexture(), static_cast<Tintscript::BindableTexture*>(&other));
}

TEST_F(FlareTest, ALensFlareKeepsItsEntryCurrent)
{
    GameObject& gameObject = MakeGameObject("Source", {"Transform", "LensFlare"});
    LensFlare& lens = *static_cast<LensFlare*>(gameObject.QueryComponentImplementation(kClassLensFlare));
    ASSERT_NE(lens.GetHandle(), -1);
    const FlareManager::Entry& entry = FlareManager::Get().GetEntries()[size_t(lens.GetHandle())];
    EXPECT_EQ(entry.ignoreMask, 6u);
    EXPECT_EQ(entry.fadeSpeed, 3.0f);
    Flare& flare = MakeFlare(&MakeTexture(4, 4));
    lens.SetFlare(&flare);
    lens.SetBrightness(0.5f);
    lens.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    TransformOf(lens).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const FlareManager::Entry& now = FlareManager::Get().GetEntries()[size_t(lens.GetHandle())];
    EXPECT_EQ(now.flare, flare.GetInstanceID());
    EXPECT_EQ(now.brightness, 0.5f);
    EXPECT_EQ(now.color.b, 0.75f);
    EXPECT_EQ(now.position, Vector3f(1.0f, 2.0f, 3.0f));
    lens.SetDirectional(true);
    EXPECT_TRUE(FlareManager::Get().GetEntries()[size_t(lens.GetHandle())].directional);
    EXPECT_EQ(FlareManager::Get().GetEntries()[size_t(lens.GetHandle())].position, Vector3f(0.0f, 0.0f, 1.0f));

    // Removed and added again: the freed entry comes back.
    const int handle = lens.GetHandle();
    lens.SetEnabled(false);
    EXPECT_EQ(lens.GetHandle(), -1);
    EXPECT_FALSE(FlareManager::Get().GetEntries()[size_t(handle)].used);
    GameObject& next = MakeGameObject("Next", {"Transform", "LensFlare"});
    EXPECT_EQ(static_cast<LensFlare*>(next.QueryComponentImplementation(kClassLensFlare))->GetHandle(), handle);
}

TEST_F(FlareTest, ALightsFlareTakesTheRenderSettingsAndItsFinalColour)
{
    GameObject& gameObject = MakeGameObject("Sun", {"Transform", "Light"});
    Light& light = *static_cast<Light*>(gameObject.QueryComponentImplementation(kClassLight));
    light.SetType(kLightTypeDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light.SetIntensity(2.0f);
    Flare& flare = MakeFlare(&MakeTexture(4, 4));
    light.SetFlareID(flare.GetInstanceID());
    ASSERT_NE(light.GetFlareHandle(), -1);
    const FlareManager::Entry& entry = FlareManager::Get().GetEntries()[size_t(light.GetFlareHandle())];
    EXPECT_TRUE(entry.directional);
    EXPECT_EQ(entry.position, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(entry.color.r, 2.0f);
    EXPECT_EQ(entry.color.g, 1.0f);
    EXPECT_EQ(entry.ignoreMask, 6u);
    EXPECT_EQ(entry.brightness, 1.0f);
    settings->SetFlareStrength(0.25f);
    settings->SetFlareFadeSpeed(5.0f);
    EXPECT_EQ(FlareManager::Get().GetEntries()[size_t(light.GetFlareHandle())].brightness, 0.25f);
    EXPECT_EQ(FlareManager::Get().GetEntries()[size_t(light.GetFlareHandle())].fadeSpeed, 5.0f);
    const int handle = light.GetFlareHandle();
    light.SetFlareID(0);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    EXPECT_FALSE(FlareManager::Get().GetEntries()[size_t(handle)].used);
}

TEST_F(FlareTest, ACameraDrawsFlaresAfterItsSceneOnlyWithAnEnabledFlareLayer)
{
    Camera& camera = MakeFlareCamera("Cam");
    AddEntry(&MakeFlare(&MakeTexture(4, 4)), Vector3f(0.0f, 0.0f, 10.0f));
    // Faded in already: the render's own update has no frame time here.
    FlareManager::Get().Update(camera, 0.1f);
    for (bool layerOn : {true, false})
    {
        static_cast<Behaviour*>(camera.GetGameObject().QueryComponentImplementation(kClassFlareLayer))->SetEnabled(layerOn);
        CullResults results;
        camera.Cull(results);
        m_Device->calls.clear();
        camera.Render(results, 0);
        GetRendererScene().EndCameraRender();
        EXPECT_EQ(m_Device->Count("DrawChunk"), layerOn ? 1 : 0);
    }
}
