// Cameras rendered outside the render manager's loop: cube map faces, stereo
// eyes, explicit target buffers and the current-camera set-up, over the
// recording device.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Drives single cameras directly or through one RenderCameras call and checks what reached the
// device, what the log holds and what state the camera is left in. Tests set up the camera, clear
// the recorded calls where counts matter, render, then compare. Several also check that temporary
// overrides of matrices, field of view or targets are gone afterwards. Where a test replaces the
// global device or screen manager, it puts the fixture's set-up back before its locals die.
class CameraStandaloneTest : public CameraRenderTest
{
protected:
    Cubemap& MakeCubemap(int format)
    {
        Cubemap& cubemap = *static_cast<Cubemap*>(ProduceObject(kClassCubemap, 0, kMemBaseObject, kCreateObjectDefault));
        cubemap.InitTexture(16, 16, format, 0, 6);
        m_Made.push_back(cubemap.GetInstanceID());
        return cubemap;
    }
};
}

TEST_F(CameraStandaloneTest, CubemapFacesFollowTheMask)
{
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    Camera& camera = MakeCamera("Cube");
    // A cube face spans 90 degrees, so 45 differs from what a face needs, and the checks after
    // each render can tell a restored value from a leftover one. The rendering path is set for the
    // same comparison.
    camera.SetFov(45.0f);
    camera.SetRenderingPath(kRenderPathPrePass);
    // A box around the camera, seen from every face; it asks for "OnWillRenderObject".
    CountingRenderer& around = AddSceneRenderer(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(50.0f, 50.0f, 50.0f)));
    // The flag sits on the scene node, reached through the handle AddRenderer returned, so it can
    // only be set once the renderer is in the scene. Without it the willRender count below would
    // have nothing to rely on.
    GetRendererScene().GetNode(around.sceneHandle).needsWillRenderObject = 1;
    Cubemap& cubemap = MakeCubemap(kTexFormatARGB32);
    const struct
    {
        // Each set bit of the mask selects one face: 63 is binary 111111 and gives six, 5 is 101
        // and gives two, 32 is 100000 and gives only the last. A mask of 0 draws nothing yet still
        // counts as success.
        int mask, faces;
    } rows[] = {{63, 6}, {5, 2}, {0, 0}, {32, 1}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mask);
        // The call log and the counter both accumulate, so they are reset for each row; otherwise
        // the second row would see 6 + 2 faces instead of 2.
        m_Device->calls.clear();
        around.willRender = 0;
        ASSERT_TRUE(camera.StandaloneRenderToCubemap(&cubemap, row.mask));
        int faces = 0;
        // Faces are counted by the calls that switch the user backface mode on, expected once per
        // rendered face. Calls with another argument, such as switching it off, are not counted.
        for (const RecordedCall& call : m_Device->calls)
            faces += call.name == "SetUserBackfaceMode" && call.args[0] == 1.0 ? 1 : 0;
        EXPECT_EQ(faces, row.faces);
        EXPECT_EQ(around.willRender, row.faces);
        // The camera's own values come back, also after a mask of 0.
        EXPECT_EQ(camera.GetFov(), 45.0f);
        EXPECT_EQ(camera.GetRenderingPath(), kRenderPathPrePass);
        EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
        EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    }
}

TEST_F(CameraStandaloneTest, CubemapErrorsAnswerFalse)
{
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    Camera& camera = MakeCamera("Cube");
    LogCapture log;
    // The cast picks the Cubemap overload, since a bare nullptr would fit the RenderTexture one as
    // well.
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(static_cast<Cubemap*>(nullptr), 63));
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(&MakeCubemap(kTexFormatRGBA32), 63));
    // This texture gets a size but is never made a cubemap, so the refusal comes from its kind and
    // not from missing dimensions.
    RenderTexture& flat =
        *static_cast<RenderTexture*>(ProduceObject(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(flat.GetInstanceID());
    flat.SetWidth(16);
    flat.SetHeight(16);
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(&flat, 63));
    const std::vector<CapturedLogEntry> entries = log.Entries();
    // Exactly one message per refused call, in call order. The assertion stops the test before the
    // indexing below could run past the end.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "Cubemap is null");
    EXPECT_EQ(entries[1].message, "Unsupported cubemap format - needs to be ARGB32 or RGB24");
    EXPECT_EQ(entries[2].message, "Render texture must be a cubemap");
}

namespace
{
RenderSurfaceBase Surface(int width, int height, bool color)
{
    RenderSurfaceBase surface;
    surface.width = width;
    surface.height = height;
    surface.colorSurface = color;
    return surface;
}
}

TEST_F(CameraStandaloneTest, TargetBuffersMustAllComeFromOneKindAndSize)
{
    Camera& camera = MakeCamera("Buffers");
    // The camera is given the addresses of these locals and SetupRender later activates the same
    // addresses, so they have to outlive every set-up that uses them. The pairs colorA, colorB and
    // depth share 32 by 16; wide and smallDepth differ in width alone.
    RenderSurfaceBase colorA = Surface(32, 16, true), colorB = Surface(32, 16, true), wide = Surface(64, 16, true);
    RenderSurfaceBase depth = Surface(32, 16, false), smallDepth = Surface(16, 16, false);
    RenderSurfaceHandle screen = m_Device->GetBackBufferColorSurface();
    // A null handle stands for the screen, just like the device's back buffer. The second row has
    // a null depth beside a texture colour too, yet expects the message about mixed colours, so
    // that check has to report first.
    const struct
    {
        const char* what;
        std::vector<RenderSurfaceHandle> colors;
        RenderSurfaceHandle depth;
        const char* error;
    } rows[] = {
        {"a texture and the screen",
         {&colorA, screen},
         &depth,
         "You're trying to mix color buffers from RenderTexture and from screen."},
        {"the screen and a texture",
         {nullptr, &colorA},
         nullptr,
         "You're trying to mix color buffers from RenderTexture and from screen."},
        {"texture colour, screen depth",
         {&colorA},
         nullptr,
         "You're trying to mix color and depth buffers from RenderTexture and from screen."},
        {"colours of two sizes",
         {&colorA, &wide},
         &depth,
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
        {"a depth of another size",
         {&colorA, &colorB},
         &smallDepth,
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        LogCapture log;
        // The row is const, so its data() would only give a pointer to const handles; the copy
        // gives a writable array.
        std::vector<RenderSurfaceHandle> colors = row.colors;
        EXPECT_FALSE(camera.SetTargetBuffers(int(colors.size()), colors.data(), row.depth));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, row.error);
        // A refused call must leave the camera on the window: the width stays 256 rather than
        // becoming the 32 of colorA.
        EXPECT_FALSE(camera.GetTargetBuffersOriginatedFromTexture());
        EXPECT_EQ(camera.GetPixelRect().width, 256.0f);
    }

    // Two texture buffers: the camera measures and activates them, and stays an on-screen camera.
    RenderSurfaceHandle colors[2] = {&colorA, &colorB};
    ASSERT_TRUE(camera.SetTargetBuffers(2, colors, &depth));
    EXPECT_TRUE(camera.GetTargetBuffersOriginatedFromTexture());
    // With no viewport rectangle set, the camera covers the whole buffer, and its aspect follows
    // from it: 32 / 16 = 2.
    EXPECT_EQ(camera.GetPixelRect(), Rectf(0.0f, 0.0f, 32.0f, 16.0f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    const RenderManager::CameraList& onscreen = GetRenderManager().GetOnscreenCameras();
    EXPECT_NE(std::find(onscreen.begin(), onscreen.end(), camera.GetInstanceID()), onscreen.end());
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    m_Device->calls.clear();
    camera.SetupRender(kRenderFlagSetRenderTarget);
    // Besides checking for a single switch of targets, this guarantees that the search below finds
    // a call before its result is dereferenced. The first argument is the number of colour
    // buffers, here 2.
    ASSERT_EQ(m_Device->Count("SetRenderTargets"), 1);
    EXPECT_EQ(std::find_if(m_Device->calls.begin(), m_Device->calls.end(),
                           [](const RecordedCall& call) { return call.name == "SetRenderTargets"; })
                  ->args[0],
              2.0);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), &colorA);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface(), &depth);
    EXPECT_EQ(m_Device->GetViewport(), (GfxRect{0, 0, 32, 16}));
    // The screen's buffers again.
    RenderSurfaceHandle back[1] = {screen};
    ASSERT_TRUE(camera.SetTargetBuffers(1, back, m_Device->GetBackBufferDepthSurface()));
    EXPECT_FALSE(camera.GetTargetBuffersOriginatedFromTexture());
    EXPECT_EQ(camera.GetPixelRect().width, 256.0f);
    camera.SetupRender(kRenderFlagSetRenderTarget);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), screen);
}

namespace
{
class StereoScreen : public ScreenManager
{
public:
    // Reports stereo without any real display; the test confirms through GetStereoEnabled that the
    // camera picks this up before it renders.
    bool IsStereoscopic() const override { return true; }
};

// Notes the view matrix's x translation of every draw set-up, per stereo target.
class StereoDevice : public RecordingGfxDevice
{
public:
    void SetStereoTarget(int eye) override
    {
        // Matrices set from here on are filed under this eye, so the target has to be chosen
        // before them. The value indexes two-element arrays and must be 0 or 1; the initial -1
        // keeps earlier matrices out.
        currentEye = eye;
        targets.push_back(eye);
    }
    void SetViewMatrix(const Matrix4x4f& m) override
    {
        if (currentEye >= 0)
            viewX[currentEye].push_back(m.Get(0, 3));
        RecordingGfxDevice::SetViewMatrix(m);
    }
    void SetProjectionMatrix(const Matrix4x4f& m) override
    {
        // Element (0, 2) is the horizontal skew of an off-centre projection, zero for a symmetric
        // one.
        if (currentEye >= 0)
            projectionZX[currentEye].push_back(m.Get(0, 2));
        RecordingGfxDevice::SetProjectionMatrix(m);
    }
    int currentEye = -1;
    std::vector<int> targets;
    std::vector<float> viewX[2], projectionZX[2];
};
}

TEST_F(CameraStandaloneTest, StereoCamerasRenderOncePerEye)
{
    StereoDevice device;
    SetGfxDevice(&device);
    InitScreenManager(new StereoScreen());
    Camera& camera = MakeCamera("Eyes");
    camera.SetStereoSeparation(0.2f);
    camera.SetStereoConvergence(5.0f);
    TransformOf(camera).SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // Read before rendering, so both eyes are measured against the unshifted view.
    const float baseX = camera.GetWorldToCameraMatrix().Get(0, 3);
    ASSERT_TRUE(camera.GetStereoEnabled());
    GetRenderManager().RenderCameras();
    // Each eye is selected once, and the closing 0 puts the device back on the first eye.
    EXPECT_EQ(device.targets, (std::vector<int>{0, 1, 0}));
    // Eye 0 moves by -separation / 2, eye 1 by +separation / 2; the projections skew
    // by -+(separation / 2 / convergence) / (aspect tan(fov / 2)).
    const float skew = (0.1f / 5.0f) / std::tan(30.0f * 3.14159265f / 180.0f);
    ASSERT_FALSE(device.viewX[0].empty());
    ASSERT_FALSE(device.viewX[1].empty());
    EXPECT_NEAR(device.viewX[0].back(), baseX - 0.1f, 1e-6f);
    EXPECT_NEAR(device.viewX[1].back(), baseX + 0.1f, 1e-6f);
    EXPECT_NEAR(device.projectionZX[0].back(), skew, 1e-6f);
    EXPECT_NEAR(device.projectionZX[1].back(), -skew, 1e-6f);
    // The camera follows its transform and projection again.
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());
    InitScreenManager(nullptr);
    // The stereo device is a local, so the fixture's device must be installed again before it is
    // destroyed and TearDown runs.
    SetGfxDevice(m_Device.get());
}

TEST_F(CameraStandaloneTest, SetupMakesTheCameraCurrentWithItsTarget)
{
    Camera& camera = MakeCamera("Setup");
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    camera.StandaloneSetup();
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &camera);
    // The right half of the 256 wide window starts at 0.5 * 256 = 128 and is 128 wide, at full
    // height.
    EXPECT_EQ(m_Device->GetViewport(), (GfxRect{128, 0, 128, 256}));
}
