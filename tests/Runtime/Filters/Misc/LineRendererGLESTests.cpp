// A line renderer drawn on the OpenGL ES 2.0 device (Mesa llvmpipe, headless)
// with the current camera's view: the ribbon covers the pixels computed from
// its points and width, coloured along its length from start to end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/VertexColorGLESTest.h"
#include "tests/Support/HeadlessGLContext.h"

namespace
{
const int kWidth = 128;
const int kHeight = 128;

class LineRendererGLESTest : public VertexColorGLESTest
{
protected:
    LineRendererGLESTest()
        : VertexColorGLESTest(kWidth, kHeight)
    {
    }

    std::vector<uint8_t> ReadPixels()
    {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        device->ApplyRenderTargets();
        device->CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data());
        return pixels;
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, float x, float y)
    {
        const int px = int((x + 1.0f) * 0.5f * kWidth);
        const int py = int((y + 1.0f) * 0.5f * kHeight);
        return &pixels[(size_t(py) * kWidth + px) * 4];
    }
};
}

TEST_F(LineRendererGLESTest, TheRibbonCoversItsWidthAroundThePointsInItsColours)
{
    GameObject& cameraObject = MakeGameObject("Cam", {"Transform", "Camera"});
    Camera& camera = *static_cast<Camera*>(cameraObject.QueryComponentImplementation(kClassCamera));
    GetRenderManager().SetCurrentCamera(&camera);
    // Camera space is clip space here, so the expected pixels follow from the
    // camera's view of the points alone.
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    device->SetViewMatrix(view);
    Matrix4x4f identity;
    device->SetProjectionMatrix(identity);

    GameObject& lineObject = MakeGameObject("Line", {"Transform"});
    LineRenderer& line = *static_cast<LineRenderer*>(AddComponentByName(lineObject, "LineRenderer", nullptr));
    const Vector3f from(-0.6f, 0.1f, -0.5f);
    const Vector3f to(0.6f, 0.1f, -0.5f);
    line.SetPosition(0, from);
    line.SetPosition(1, to);
    line.SetWidth(0.4f, 0.4f);
    line.SetColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1));
    line.Render(0, *output.channelBinding);
    const std::vector<uint8_t> pixels = ReadPixels();

    const Vector3f a = view.MultiplyPoint3(from);
    const Vector3f b = view.MultiplyPoint3(to);
    const float halfWidth = 0.2f;
    for (float s : {0.1f, 0.5f, 0.9f})
    {
        SCOPED_TRACE(s);
        const float x = a.x + (b.x - a.x) * s;
        const float y = a.y + (b.y - a.y) * s;
        // Inside the ribbon: the colour at this fraction of the line.
        for (float dy : {-0.7f * halfWidth, 0.0f, 0.7f * halfWidth})
        {
            const uint8_t* p = At(pixels, x, y + dy);
            EXPECT_NEAR(p[0], 255.0f * (1.0f - s), 4.0f);
            EXPECT_NEAR(p[1], 255.0f * s, 4.0f);
            EXPECT_EQ(p[2], 0);
        }
        // Outside its half width: untouched.
        EXPECT_EQ(At(pixels, x, y + 1.3f * halfWidth)[0] + At(pixels, x, y + 1.3f * halfWidth)[1], 0);
        EXPECT_EQ(At(pixels, x, y - 1.3f * halfWidth)[0] + At(pixels, x, y - 1.3f * halfWidth)[1], 0);
    }
    // Past the ends.
    EXPECT_EQ(At(pixels, std::fmin(a.x, b.x) - 0.1f, a.y)[1] + At(pixels, std::fmin(a.x, b.x) - 0.1f, a.y)[0], 0);
    EXPECT_EQ(At(pixels, std::fmax(a.x, b.x) + 0.1f, a.y)[1] + At(pixels, std::fmax(a.x, b.x) + 0.1f, a.y)[0], 0);
}
