// Image filter chains (order, the targets each filter reads and writes) and the
// full-screen blits, over the recording device.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The tests put recording callbacks where real effects would be, so each filter run appends its
// component, source and destination to g_Calls, and the assertions read the chain's wiring from
// that list. The fixture builds one game object whose component order gives the expected filter
// order, and empties the shared list before each test. The blit tests bypass the chain and inspect
// the immediate-mode calls that the recording device collected.
struct FilterCall
{
    Object* component;
    RenderTexture* source;
    RenderTexture* destination;
};
// Global because a filter callback is a plain function that gets no pointer to the test. The
// targets in it are only compared, not dereferenced, so entries may outlive the pooled textures
// they name.
std::vector<FilterCall> g_Calls;

void RecordFilter(Object* component, RenderTexture* source, RenderTexture* destination)
{
    g_Calls.push_back({component, source, destination});
}
// Does the same work under a second address, so two entries on one component can be told apart by
// callback.
void RecordFilterAgain(Object* component, RenderTexture* source, RenderTexture* destination)
{
    RecordFilter(component, source, destination);
}

// Leaves the opaque flag at its default; a test that wants the other chain sets it on the returned
// copy.
ImageFilter Filter(Object& component, ImageFilterCallback callback = &RecordFilter)
{
    ImageFilter filter;
    filter.component = &component;
    filter.callback = callback;
    return filter;
}

// Three passes that each draw a plain colour.
const char* kThreePassShader =
    "Shader \"Test/ThreePasses\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } "
    "SubShader { Pass { Color (1,0,0,1) } Pass { Color (0,1,0,1) } Pass { Color (0,0,1,1) } } }";

class ImageFiltersTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        g_Calls.clear();
        // Components 0 Transform, 1 Camera, 2 Light, 3 Skybox.
        GameObject& gameObject = MakeGameObject("Cam", {"Transform", "Camera", "Light", "Skybox"});
        // The subscript in components equals the component's index on the game object, which is
        // the rank the order test relies on.
        for (int i = 0; i < 4; ++i)
            components.push_back(gameObject.GetComponentAtIndex(i));
        // The cast holds only while Camera stays second in the name list above.
        camera = static_cast<Camera*>(components[1]);
    }

    void TearDown() override
    {
        // Destroys what ThreePassMaterial registered, in order of registration, while the base
        // fixture is still set up.
        for (Object* object : objects)
            DestroyObject(object);
        objects.clear();
        CameraRenderTest::TearDown();
    }

    // The material is created together with a shader from the text, so both are registered for
    // TearDown; a caller must not destroy either.
    Material& ThreePassMaterial()
    {
        Material* material = Material::CreateMaterialFromText(kThreePassShader, 0);
        objects.push_back(material->GetShader());
        objects.push_back(material);
        return *material;
    }

    // The v coordinates of the quad's four corners, in drawing order.
    std::vector<double> QuadVs() const
    {
        std::vector<double> vs;
        for (const RecordedCall& call : m_Device->calls)
            if (call.name == "ImmediateTexCoordAll")
                vs.push_back(call.args[1]);
        return vs;
    }

    std::vector<Component*> components;
    std::vector<Object*> objects;
    Camera* camera = nullptr;
};

// Components go in as 1, 3, 2, 3 and come out as 1, 2, 3, 3. The late entry for component 2 is
// placed before component 3, and the two entries of component 3 keep the order in which they were
// added.
TEST_F(ImageFiltersTest, FiltersRunInTheOrderOfTheirComponents)
{
    ImageFilters filters;
    filters.AddImageFilter(Filter(*components[1]));
    filters.AddImageFilter(Filter(*components[3]));
    filters.AddImageFilter(Filter(*components[2]));
    filters.AddImageFilter(Filter(*components[3], &RecordFilterAgain));
    // Bound by reference, so the checks after RemoveImageFilter see the live chain shrink from
    // four to three.
    const std::vector<ImageFilter>& chain = filters.GetFilters();
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0].component, components[1]);
    EXPECT_EQ(chain[1].component, components[2]);
    EXPECT_EQ(chain[2].component, components[3]);
    EXPECT_EQ(chain[2].callback, &RecordFilter);
    EXPECT_EQ(chain[3].callback, &RecordFilterAgain);
    EXPECT_TRUE(filters.GetOpaqueFilters().empty());

    // Removal takes only the entries of that component and callback.
    filters.RemoveImageFilter(components[3], &RecordFilter);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[2].callback, &RecordFilterAgain);
}

// The flag alone picks the list: the same component without it would land in GetFilters.
TEST_F(ImageFiltersTest, OpaqueFiltersGoToTheirOwnChain)
{
    ImageFilters filters;
    ImageFilter opaque = Filter(*components[2]);
    opaque.opaque = 1;
    filters.AddImageFilter(opaque);
    EXPECT_EQ(filters.GetOpaqueFilters().size(), 1u);
    EXPECT_TRUE(filters.GetFilters().empty());
}

// Two surfaces serve three filters: the first reads the camera target and writes the temporary,
// the second goes back the other way, and the third reads the camera target again and writes to
// the null destination given to DoRender.
TEST_F(ImageFiltersTest, AThreeFilterChainPingPongsThroughOneTemporary)
{
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    // Temporaries of the camera's size, as the rendering loop would answer.
    const bool standIn = !RenderTextureCameraHooksSlot().IsFilled();
    if (standIn)
        RenderTextureCameraHooksSlot().Fill({.getCurrentCameraPixelRect = [](ScreenRect& rect) {
            rect = ScreenRect{0.0f, 0.0f, 64.0f, 64.0f};
            return true;
        }});
    GetRenderManager().SetCurrentCamera(camera);
    ImageFilters& filters = camera->GetRenderLoop().GetImageFilters();
    // Starts at 1 to leave out the Transform, which gives exactly three filters.
    for (int i = 1; i <= 3; ++i)
        filters.AddImageFilter(Filter(*components[size_t(i)]));
    filters.Prepare(false, false, 1);
    // Must be read before DoRender, which releases the target and leaves GetOpaqueTarget null.
    RenderTexture* first = filters.GetOpaqueTarget();
    ASSERT_NE(first, nullptr);

    filters.DoRender(nullptr, true, false, false, false);
    ASSERT_EQ(g_Calls.size(), 3u);
    RenderTexture* temporary = g_Calls[0].destination;
    EXPECT_EQ(g_Calls[0].source, first);
    EXPECT_NE(temporary, nullptr);
    EXPECT_NE(temporary, first);
    EXPECT_EQ(g_Calls[1].source, temporary);
    EXPECT_EQ(g_Calls[1].destination, first);
    EXPECT_EQ(g_Calls[2].source, first);
    EXPECT_EQ(g_Calls[2].destination, nullptr);
    // The chain gave everything back to the pool.
    EXPECT_EQ(filters.GetOpaqueTarget(), nullptr);
    GetRenderManager().SetCurrentCamera(nullptr);
    if (standIn)
        RenderTextureCameraHooksSlot().Clear();
}

// Each drawn pass opens one ImmediateBegin, so counting those calls gives the number of passes:
// three for -1, one for a given pass.
TEST_F(ImageFiltersTest, BlitDrawsEveryPassForMinusOneAndRefusesAPassOutOfRange)
{
    Material& material = ThreePassMaterial();
    ImageFilters::Blit(nullptr, nullptr, &material, -1, true);
    EXPECT_EQ(m_Device->Count("ImmediateBegin"), 3);

    // Emptied between blits, otherwise the next count would include the three passes already
    // drawn.
    m_Device->calls.clear();
    ImageFilters::Blit(nullptr, nullptr, &material, 1, false);
    EXPECT_EQ(m_Device->Count("ImmediateBegin"), 1);

    m_Device->calls.clear();
    LogCapture log;
    // The valid passes are 0 to 2, so 3 is the first index past the end. It draws nothing and logs
    // the error.
    ImageFilters::Blit(nullptr, nullptr, &material, 3, false);
    EXPECT_EQ(m_Device->Count("ImmediateBegin"), 0);
    EXPECT_TRUE(log.Contains("Invalid pass number for Graphics.Blit"));
}

// The sign of the texel height tells Blit which way up the source is.
TEST_F(ImageFiltersTest, AFlippedSourceSwapsTheQuadsVCoordinates)
{
    Material& material = ThreePassMaterial();
    RenderTexture* source =
        GetRenderBufferManager().GetTempBuffer(32, 32, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    ASSERT_NE(source, nullptr);
    // Set explicitly so the first half starts from a positive height, whatever the pooled buffer
    // carried; 1/32 matches its 32 pixels.
    source->SetTexelSize(1.0f / 32.0f, 1.0f / 32.0f);
    ImageFilters::Blit(source, nullptr, &material, 0, false);
    EXPECT_EQ(QuadVs(), (std::vector<double>{0, 1, 1, 0}));

    m_Device->calls.clear();
    // Only the sign of y changes, and each corner's v becomes 1 - v: 0, 1, 1, 0 turns into 1, 0,
    // 0, 1.
    source->SetTexelSize(1.0f / 32.0f, -1.0f / 32.0f);
    ImageFilters::Blit(source, nullptr, &material, 0, false);
    EXPECT_EQ(QuadVs(), (std::vector<double>{1, 0, 0, 1}));
    GetRenderBufferManager().ReleaseTempBuffer(source);
}
}
