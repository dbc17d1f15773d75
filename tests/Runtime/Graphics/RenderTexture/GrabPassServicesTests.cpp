// The shaders' grab pass on the render textures' services, with a stand-in for
// the cameras' module, on the recording device: the pooled texture of the
// camera's size, the grab of its render rectangle, the published property.
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"

namespace
{
bool s_Camera = true;

class GrabPassServicesTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        EnableRenderTextureCaps(GetGraphicsCaps());
        s_Camera = true;
        RenderTextureCameraHooks hooks;
        hooks.getCurrentCameraPixelRect = [](ScreenRect& rect) {
            rect = ScreenRect{0.0f, 0.0f, 99.6f, 50.2f};
            return s_Camera;
        };
        hooks.getCurrentCameraRenderRect = [] { return ScreenRect{10.4f, 5.5f, 80.2f, 40.0f}; };
        hooks.getCurrentCameraProjectionMatrix = [] {
            Matrix4x4f m;
            m.SetIdentity();
            return m;
        };
        RenderTextureCameraHooksSlot().Fill(hooks);
    }
    void TearDown() override
    {
        Tintscript::ReleaseGrabTextures();
        RenderTexture::SetActive(nullptr);
        RenderTextureCameraHooksSlot().Clear();
        TextureTest::TearDown();
    }

    ScopedGraphicsCaps caps;
};
}

TEST_F(GrabPassServicesTest, AGrabPassCopiesTheCamerasRectangleIntoAPooledTexture)
{
    ASSERT_TRUE(Tintscript::GrabPassServicesSlot().IsFilled());
    Tintscript::RuntimePass* pass = new Tintscript::RuntimePass(Tintscript::kPassGrab);
    EXPECT_TRUE(pass->IsSupported(nullptr));
    device->calls.clear();
    EXPECT_EQ(pass->ApplyPass(0, nullptr, nullptr), nullptr);

    // The camera's pixel size rounded: 100 x 50; its render rectangle rounded from its edges.
    ASSERT_EQ(device->Count("GrabIntoRenderTexture"), 1);
    std::vector<double> grab;
    for (const RecordedCall& call : device->calls)
        if (call.name == "GrabIntoRenderTexture")
            grab = call.args;
    EXPECT_EQ(grab, (std::vector<double>{10, 6, 91 - 10, 46 - 6}));
    Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(GetFastPropertyNameID("_GrabTexture"));
    ASSERT_NE(env, nullptr);
    RenderTexture* grabbed = static_cast<RenderTexture*>(static_cast<Texture*>(env->GetTexture()));
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->GetWidth(), 100);
    EXPECT_EQ(grabbed->GetHeight(), 50);
    EXPECT_EQ(grabbed->GetDepthFormat(), kDepthFormat24);
    EXPECT_TRUE(grabbed->IsCreated());
    EXPECT_EQ(grabbed->GetFilterMode(), kTexFilterBilinear);
    EXPECT_EQ(env->GetTexGen(), 3);
    // Drawn into upright on this device: no flipped texel height.
    EXPECT_GT(grabbed->GetTexelSizeY(), 0.0f);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1);

    // Released grabs go back to the pool; without a camera nothing is grabbed.
    Tintscript::ReleaseGrabTextures();
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
    s_Camera = false;
    device->calls.clear();
    pass->ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ(device->Count("GrabIntoRenderTexture"), 0);
    // With render textures off grab passes are unsupported.
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(pass->IsSupported(nullptr));
    RenderTexture::SetEnabled(true);
    pass->Release();
    GetRenderBufferManager().Cleanup();
}
