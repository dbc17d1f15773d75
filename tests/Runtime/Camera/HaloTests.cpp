// Halos on the recording device: the entries and their handles, the strip one
// camera draws (how many, which, at what colour), the halo component and the
// halos of lights.
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"

namespace
{
// Draws halos through a real HaloManager on a recording device and checks the vertices that come
// out. The fixture gives each test its own script mapper, halo manager and render settings,
// reached through the manager context. Tests put entries in the manager directly with Add, or
// indirectly through Halo and Light components. Draw then renders them for one camera and reads
// the recorded bytes back as HaloVertex, so this struct has to match the layout the manager
// writes.
struct HaloVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};
// Draw copies raw bytes into this struct, so padding would shift the fields: 12 bytes of position,
// 4 of colour and 8 of uv make 24.
static_assert(sizeof(HaloVertex) == 24, "position, colour, uv0");

// The halo manager is held apart from made and destroyed before the objects in it, which include
// the mapper, shader and settings.
class HaloTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        mapper = static_cast<ScriptMapper*>(ProduceObject(kClassScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kScriptMapper, mapper);
        Material* material = Material::CreateMaterialFromText(
            "Shader \"Hidden/Internal-Halo\" { SubShader { Pass { Blend One One Color (1,1,1,1) } } }", 0);
        // Registered under the name the halo material's shader is looked up by; without this entry
        // the manager has no material and draws nothing.
        mapper->AddShader(material->GetShader(), "Hidden/Internal-Halo");
        // The order matters: the replacement shader test takes the shader from made[1].
        made = {mapper, material->GetShader(), material};
        halos = static_cast<HaloManager*>(ProduceObject(kClassHaloManager, 0, kMemBaseObject, kCreateObjectDefault));
        halos->Reset();
        halos->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerInContext(kHaloManager, halos);
        settings = static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerInContext(kRenderSettings, settings);
        made.push_back(settings);
    }

    // Shaders and materials go while their device is still there.
    void TearDown() override
    {
        // The hidden material is made from this test's shader.
        if (Material* material = GetHaloMaterial())
            DestroyObject(material);
        // The context lets go of the managers before they are destroyed, so it is not left holding
        // pointers to dead objects.
        SetManagerInContext(kHaloManager, nullptr);
        SetManagerInContext(kRenderSettings, nullptr);
        SetManagerInContext(kScriptMapper, nullptr);
        DestroyObject(halos);
        for (Object* object : made)
            DestroyObject(object);
        CameraRenderTest::TearDown();
    }

    // The camera at the origin looking down +z draws the halos; the strip as written.
    std::vector<HaloVertex> Draw(Camera& camera)
    {
        // RenderRenderable receives only the cull results, so the camera has to be set on the
        // render manager first.
        GetRenderManager().SetCurrentCamera(&camera);
        m_Device->calls.clear();
        RecordingDynamicVBO& vbo = m_Device->GetRecordingDynamicVBO();
        // Without this reset, a render that writes nothing would return the strip of the previous
        // one.
        vbo.vertexCount = 0;
        CullResults results;
        halos->RenderRenderable(results);
        std::vector<HaloVertex> vertices(size_t(vbo.vertexCount));
        if (!vertices.empty())
            std::memcpy(vertices.data(), vbo.vertices.data(), vertices.size() * sizeof(HaloVertex));
        return vertices;
    }

    // Adds an entry and fills it in one step; the default layer bit 1 is layer 0.
    int Add(const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerBit = 1)
    {
        const int handle = halos->AddHalo();
        halos->UpdateHalo(handle, position, color, size, layerBit);
        return handle;
    }

    ScriptMapper* mapper = nullptr;
    HaloManager* halos = nullptr;
    RenderSettings* settings = nullptr;
    std::vector<Object*> made;
};
}

TEST_F(HaloTest, HandlesGrowFromTheLastEntryAndDeletionKeepsTheOrder)
{
    EXPECT_EQ(halos->AddHalo(), 1);
    EXPECT_EQ(halos->AddHalo(), 2);
    EXPECT_EQ(halos->AddHalo(), 3);
    // Removes the middle entry, leaving 1 and 3. The next handle is one above the last entry, so
    // it is 4 and the gap at 2 is not filled.
    halos->DeleteHalo(2);
    ASSERT_EQ(halos->GetHalos().size(), 2u);
    EXPECT_EQ(halos->GetHalos()[0].handle, 1);
    EXPECT_EQ(halos->GetHalos()[1].handle, 3);
    EXPECT_EQ(halos->AddHalo(), 4);
    // Unknown handles change nothing.
    halos->UpdateHalo(9, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 7.0f, 2);
    halos->DeleteHalo(9);
    EXPECT_EQ(halos->GetHalos().size(), 3u);
    // A new entry: at the origin, black, size 1, layer bit 1.
    const HaloManager::Entry& fresh = halos->GetHalos().back();
    EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerBit, 1u);
    // The last one gone, its handle comes back.
    halos->DeleteHalo(4);
    EXPECT_EQ(halos->AddHalo(), 4);
}

TEST_F(HaloTest, TheManagerDrawsAtQueue3000)
{
    // The value -1 stays when the manager is not among the renderables, so a missing registration
    // fails the check as well.
    int queue = -1;
    for (const auto& [at, renderable] : GetRenderManager().GetRenderables())
        if (renderable == halos)
            queue = at;
    EXPECT_EQ(queue, 3000);
}

TEST_F(HaloTest, OneHaloIsAFanOfEightTrianglesInCameraSpace)
{
    Camera& camera = MakeCamera("Cam");
    Add(Vector3f(1.0f, 2.0f, 10.0f), ColorRGBA32(200, 100, 50, 255), 2.0f);
    const std::vector<HaloVertex> strip = Draw(camera);
    // Nine rim points, the left one visited twice to close the fan, alternate with the centre. The
    // doubled centre at both ends brings the count to 21 and lets strips follow each other in one
    // chunk with only zero-area triangles between them.
    ASSERT_EQ(strip.size(), 21u);
    EXPECT_EQ(m_Device->Count("DrawChunk"), 1);
    // Camera space looks down -z: the halo lies at z = -10, its centre raised by a third of the radius.
    const float cz = -10.0f + 0.333f * 2.0f;
    struct Expected
    {
        float x, y, z, u, v;
    };
    // The rim is the square of centre plus and minus radius 2: x runs from -1 to 3 and y from 0 to
    // 4, with uv 0 to 1 across it. Only the centre leaves the plane z = -10, at about -9.334.
    const Expected c = {1, 2, cz, 0.5f, 0.5f}, l = {-1, 2, -10, 0, 0.5f}, bl = {-1, 0, -10, 0, 0}, b = {1, 0, -10, 0.5f, 0},
                   br = {3, 0, -10, 1, 0}, r = {3, 2, -10, 1, 0.5f}, tr = {3, 4, -10, 1, 1}, t = {1, 4, -10, 0.5f, 1},
                   tl = {-1, 4, -10, 0, 1};
    const Expected order[21] = {c, c, l, c, bl, c, b, c, br, c, r, c, tr, c, t, c, tl, c, l, c, c};
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_FLOAT_EQ(strip[size_t(i)].x, order[i].x) << i;
        EXPECT_FLOAT_EQ(strip[size_t(i)].y, order[i].y) << i;
        EXPECT_FLOAT_EQ(strip[size_t(i)].z, order[i].z) << i;
        EXPECT_EQ(strip[size_t(i)].u, order[i].u) << i;
        EXPECT_EQ(strip[size_t(i)].v, order[i].v) << i;
        EXPECT_EQ(strip[size_t(i)].r, 200);
        EXPECT_EQ(strip[size_t(i)].a, 255);
    }
}

// Distance is measured in radii. With radius 2 and z = 3, k = int(382.5 - 255 + 0.5) = 128, half
// way through the fade. At exactly one radius the halo is black yet still written, while anything
// nearer is left out.
TEST_F(HaloTest, HalosFadeInFromOneToTwoRadiiAndSkipTheRest)
{
    Camera& camera = MakeCamera("Cam");
    struct Case
    {
        float z;
        uint32_t layerBit;
        int drawn;
        uint8_t red;
    };
    // k = int(255 z / r - 255 + 0.5); each byte c becomes c (k + 1) >> 8.
    const Case cases[] = {
        {2.0f, 1, 1, 0},        // one radius: k = 0, 200 / 256 -> 0
        {3.0f, 1, 1, 100},      // k = 128: 200 * 129 >> 8
        {4.0f, 1, 1, 200},      // two radii: the colour as it is
        {1.9f, 1, 0, 0},        // less than a radius in front
        {-5.0f, 1, 0, 0},       // behind
        {10.0f, 1u << 8, 0, 0}, // a layer the camera does not draw
    };
    // Clears only bit 8, so the cases on layer bit 1 are still drawn.
    camera.SetCullingMask(~(1u << 8));
    for (const Case& c : cases)
    {
        const int handle = Add(Vector3f(0.0f, 0.0f, c.z), ColorRGBA32(200, 200, 200, 255), 2.0f, c.layerBit);
        const std::vector<HaloVertex> strip = Draw(camera);
        // Has to be an ASSERT, because strip[0] is read below and a short strip would put that
        // read out of bounds.
        ASSERT_EQ(strip.size(), size_t(21 * c.drawn)) << c.z;
        if (c.drawn != 0)
        {
            EXPECT_EQ(strip[0].r, c.red) << c.z;
        }
        // Keeps the cases apart: a halo left behind would add its 21 vertices to the next strip.
        halos->DeleteHalo(handle);
    }
}

// The limit gives 3120 * 21 = 65520 vertices, just under 65536; one more halo would make 65541.
// Size 1 at depth 10 is well past two radii, so none of the halos is dropped for its distance.
TEST_F(HaloTest, AtMost3120HalosAreDrawn)
{
    Camera& camera = MakeCamera("Cam");
    for (int i = 0; i < 3121; ++i)
        Add(Vector3f(0.0f, 0.0f, 10.0f), ColorRGBA32(10, 10, 10, 255), 1.0f);
    EXPECT_EQ(Draw(camera).size(), size_t(3120 * 21));
    // Draw clears the recorded calls, so calls[0] is the first call of this render, and its second
    // argument carries the vertex count.
    EXPECT_EQ(m_Device->calls[0].args[1], double(3120 * 21));
    // The 3121st is never looked at: moving the first out of view leaves 3119.
    halos->UpdateHalo(1, Vector3f(0.0f, 0.0f, -10.0f), ColorRGBA32(10, 10, 10, 255), 1.0f, 1);
    // The limit counts the entries looked at, not those drawn. Handle 1 is now behind the camera
    // but still uses up one of the 3120 places.
    EXPECT_EQ(Draw(camera).size(), size_t(3119 * 21));
}

TEST_F(HaloTest, NothingIsDrawnForReplacementRendersOrWithoutTheShader)
{
    Camera& camera = MakeCamera("Cam");
    // A halo in plain view, so an empty list cannot be the reason that nothing is drawn.
    Add(Vector3f(0.0f, 0.0f, 10.0f), ColorRGBA32(10, 10, 10, 255), 1.0f);
    GetRenderManager().SetCurrentCamera(&camera);
    CullResults replaced;
    replaced.replacementShader = static_cast<Shader*>(made[1]);
    m_Device->calls.clear();
    halos->RenderRenderable(replaced);
    // Counts GetChunk instead of DrawChunk: the render must stop before it even asks for vertex
    // memory.
    EXPECT_EQ(m_Device->Count("GetChunk"), 0);
    // Without the hidden shader there is no halo material.
    SetManagerInContext(kScriptMapper, nullptr);
    DestroyObject(GetHaloMaterial());
    // These results carry no replacement shader, which leaves the absent material as the reason to
    // draw nothing.
    CullResults plain;
    halos->RenderRenderable(plain);
    EXPECT_EQ(m_Device->Count("GetChunk"), 0);
}

TEST_F(HaloTest, AHaloComponentOwnsAnEntryWhileEnabled)
{
    GameObject& gameObject = MakeGameObject("Glow", {"Transform", "Halo"});
    Halo& halo = *static_cast<Halo*>(gameObject.QueryComponentImplementation(kClassHalo));
    // Layer and position change after the component has made its entry, so the checks below also
    // show that the entry follows its game object.
    gameObject.SetLayer(3);
    TransformOf(halo).SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    // Handle 0 stands for no entry; the manager's handles start at 1.
    ASSERT_NE(halo.GetHandle(), 0);
    ASSERT_EQ(halos->GetHalos().size(), 1u);
    const HaloManager::Entry& entry = halos->GetHalos()[0];
    EXPECT_EQ(entry.position, Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(entry.color, ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(entry.size, 5.0f);
    EXPECT_EQ(entry.layerBit, 1u << 3);
    halo.SetEnabled(false);
    EXPECT_EQ(halo.GetHandle(), 0);
    EXPECT_TRUE(halos->GetHalos().empty());
}

TEST_F(HaloTest, ALightsHaloFollowsItsColourRangeAndTheHaloStrength)
{
    GameObject& gameObject = MakeGameObject("Lamp", {"Transform", "Light"});
    Light& light = *static_cast<Light*>(gameObject.QueryComponentImplementation(kClassLight));
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light.SetRange(8.0f);
    EXPECT_TRUE(halos->GetHalos().empty());
    light.SetDrawHalo(true);
    const int first = light.GetHaloHandle();
    ASSERT_NE(first, 0);
    ASSERT_EQ(halos->GetHalos().size(), 1u);
    // Strength 0.5 x intensity 1 x alpha 1 on every component; size strength x range.
    EXPECT_EQ(halos->GetHalos()[0].color, ColorRGBA32(128, 64, 32, 128));
    EXPECT_EQ(halos->GetHalos()[0].size, 4.0f);
    // Only the settings are touched here; the setter has to reach the light's entry by itself,
    // doubling its size to 8.
    settings->SetHaloStrength(1.0f);
    EXPECT_EQ(halos->GetHalos()[0].color, ColorRGBA32(255, 128, 64, 255));
    EXPECT_EQ(halos->GetHalos()[0].size, 8.0f);

    // Disabling removes the entry; enabling again makes a new one.
    light.SetEnabled(false);
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_TRUE(halos->GetHalos().empty());
    // Takes the handle the light has just given up. With an empty list the light would get the
    // same number again, and the comparison with first could not tell a new entry from the old
    // one.
    Add(Vector3f(0.0f, 0.0f, 0.0f), ColorRGBA32(), 1.0f);
    light.SetEnabled(true);
    EXPECT_NE(light.GetHaloHandle(), 0);
    EXPECT_NE(light.GetHaloHandle(), first);
    EXPECT_EQ(halos->GetHalos().size(), 2u);
    light.SetDrawHalo(false);
    // What remains is the entry added by hand; the light removes just its own.
    EXPECT_EQ(halos->GetHalos().size(), 1u);
}

// Deserializing writes the strength without going through its setter, so the awake mode alone
// decides whether the light's halo is refreshed. After a load from disk or a threaded load the
// entry keeps size 0.5 * 8 = 4; the other two modes bring it to 1 * 8 = 8.
TEST_F(HaloTest, ALevelLoadOfTheRenderSettingsLeavesTheLightsHalosAsTheyAre)
{
    GameObject& gameObject = MakeGameObject("Lamp", {"Transform", "Light"});
    Light& light = *static_cast<Light*>(gameObject.QueryComponentImplementation(kClassLight));
    light.SetRange(8.0f);
    light.SetDrawHalo(true);
    ASSERT_EQ(halos->GetHalos().size(), 1u);
    // Settings as a file holds them: the full halo strength.
    RenderSettings* stored =
        static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(stored);
    stored->Reset();
    stored->SetHaloStrength(1.0f);
    std::vector<uint8_t> bytes;
    // Serialized once and read back in each case, so the cases differ only in their awake mode.
    SerializeObjectToBytes(*stored, bytes, 0);
    struct Case
    {
        AwakeFromLoadMode mode;
        float size; // strength x range after the awake
    };
    const Case cases[] = {
        {kDidLoadFromDisk, 4.0f},
        {kDidLoadThreaded, 4.0f},
        {kDefaultAwakeFromLoad, 8.0f},
        {kInstantiateOrStateChangeAwake, 8.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        // The setter does update the entry, which returns its size to 4 after a case that left it
        // at 8.
        settings->SetHaloStrength(0.5f);
        ASSERT_EQ(halos->GetHalos()[0].size, 4.0f);
        DeserializeObjectFromBytes(*settings, bytes, 0);
        // Shows that the new strength did arrive, so an unchanged halo size comes from the awake
        // mode and not from a failed read.
        EXPECT_EQ(settings->GetHaloStrength(), 1.0f);
        settings->AwakeFromLoad(c.mode);
        EXPECT_EQ(halos->GetHalos()[0].size, c.size);
    }
}
