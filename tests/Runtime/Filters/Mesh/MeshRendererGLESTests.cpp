// Mesh renderers drawn on the OpenGL ES 2.0 device (Mesa llvmpipe, headless):
// two small quads merged into one dynamic batch land where their transforms put
// them, and a non-uniformly scaled renderer draws its pre-scaled copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/HeadlessGLContext.h"
#include "tests/Runtime/Filters/Mesh/VertexColorGLESTest.h"

namespace
{
// Clip space is two units wide, so one unit is 64 pixels across and 32 pixels up. A square of side
// 0.5 covers 32 by 16 pixels.
const int kWidth = 128;
const int kHeight = 64;

class MeshRendererGLESTest : public VertexColorGLESTest
{
protected:
    MeshRendererGLESTest()
        : VertexColorGLESTest(kWidth, kHeight)
    {
    }

    void SetUp() override
    {
        VertexColorGLESTest::SetUp();
        // Without a ready device the set-up stops here, before the matrices are sent to it.
        if (!Ready())
            return;
        Matrix4x4f identity;
        // The tests give positions in clip space, so the camera matrices have to be in place
        // before anything is drawn.
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
    }

    // A red square of half-size 0.25 around the origin (clip-space units).
    Mesh& MakeSquare()
    {
        Mesh& mesh = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(mesh.GetInstanceID());
        BuildMesh(mesh, {{-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, 0.25f, 0}}, {{0, 1, 2, 0, 2, 3}},
                  1u << kShaderChannelColor);
        // The colours are written straight into the vertex memory, past the mesh's own setters.
        // The mesh can't notice that, so the channel is reported as changed below, before any draw
        // uses it.
        StrideIterator<ColorRGBA32> colors = mesh.GetVertexData().MakeColorChannelIterator(kShaderChannelColor);
        for (int v = 0; v < 4; ++v)
            colors[v] = ColorRGBA32(255, 0, 0, 255);
        mesh.SetChannelsDirty(1u << kShaderChannelColor, false);
        return mesh;
    }
    // Only the filter is given the mesh, and the renderer gets it from there. The transform is set
    // last, so callers must build their batch item after this returns.
    MeshRenderer& MakeDrawing(const char* name, Mesh& mesh, const Vector3f& position, const Vector3f& scale)
    {
        GameObject& gameObject = MakeGameObject(name, {"Transform", "MeshFilter", "MeshRenderer"});
        static_cast<MeshFilter*>(gameObject.QueryComponentImplementation(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(&mesh));
        Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentImplementation(kClassTransform));
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        return *static_cast<MeshRenderer*>(gameObject.QueryComponentImplementation(kClassMeshRenderer));
    }
    static BatchInstanceData Item(MeshRenderer& renderer)
    {
        BatchInstanceData item;
        AABB bounds;
        // The bounds are not used. The call stands before both reads of the transform info, and
        // that order has to stay.
        renderer.GetWorldAABB(bounds);
        item.xform = renderer.GetTransformInfo().worldMatrix;
        item.renderer = &renderer;
        item.subsetIndex = 0;
        item.xformType = renderer.GetTransformInfo().transformType;
        return item;
    }
    std::vector<uint8_t> ReadPixels()
    {
        // Four bytes per pixel make 128 * 64 * 4 = 32768 bytes, which the capture fills without
        // being told the size.
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        device->ApplyRenderTargets();
        device->CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data());
        return pixels;
    }
    // Red at the pixel of clip position (x, y) when covered, black otherwise.
    static int RedAt(const std::vector<uint8_t>& pixels, float x, float y)
    {
        // Clip (-0.5, 0) becomes pixel (32, 32) and byte (32 * 128 + 32) * 4 = 16512. Row 0 is the
        // bottom of the image. Both coordinates must stay below 1, as x = 1 would give column 128,
        // outside the row.
        const int px = int((x + 1.0f) * 0.5f * kWidth);
        const int py = int((y + 1.0f) * 0.5f * kHeight);
        return pixels[(size_t(py) * kWidth + px) * 4];
    }
};
}

TEST_F(MeshRendererGLESTest, TwoQuadsOfOneBatchLandAtTheirTransforms)
{
    Mesh& square = MakeSquare();
    MeshRenderer& left = MakeDrawing("Left", square, Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    MeshRenderer& right = MakeDrawing("Right", square, Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // Both items show the same mesh, so only their matrices can place the two squares apart.
    const BatchInstanceData items[] = {Item(left), Item(right)};
    // The counter is read before the draw because only its growth counts: merged quads add 1, two
    // separate draws would add 2.
    const int batchesBefore = device->GetFrameStats().GetCounter(GfxDeviceStats::kBatches);
    MeshRenderer::RenderMultiple(items, 2, *output.channelBinding);
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kBatches), batchesBefore + 1);

    const std::vector<uint8_t> pixels = ReadPixels();
    // Left covers x -0.75..-0.25, y -0.25..0.25; right x 0.25..0.75, y 0.25..0.75.
    EXPECT_EQ(RedAt(pixels, -0.5f, 0.0f), 255);
    // Close to the lower left corner, 0.05 inside both edges, so a shifted or smaller square would
    // miss it.
    EXPECT_EQ(RedAt(pixels, -0.7f, -0.2f), 255);
    EXPECT_EQ(RedAt(pixels, 0.5f, 0.5f), 255);
    // The black points lie between the squares, left of the left one and below the right one. The
    // last would turn red if the right square lost its y offset of 0.5.
    EXPECT_EQ(RedAt(pixels, 0.0f, 0.0f), 0);
    EXPECT_EQ(RedAt(pixels, -0.85f, 0.0f), 0);
    EXPECT_EQ(RedAt(pixels, 0.5f, 0.0f), 0);
}

TEST_F(MeshRendererGLESTest, NonUniformScaleIsDrawnFromThePreScaledCopy)
{
    Mesh& square = MakeSquare();
    // Scale (3, 1, 1): x -0.75..0.75 around the origin, y -0.25..0.25.
    MeshRenderer& wide = MakeDrawing("Wide", square, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f, 1.0f, 1.0f));
    const BatchInstanceData item = Item(wide);
    // Render takes no matrix of its own, unlike RenderMultiple, which finds one in each item. The
    // object matrix has to be set first.
    SetupObjectMatrix(item.xform, item.xformType);
    wide.Render(0, *output.channelBinding);
    // This shows that the draw went through the copy. The pixels alone could also come from the
    // plain mesh with a scaling matrix.
    ASSERT_NE(wide.GetScaledMesh(), nullptr);
    const std::vector<uint8_t> pixels = ReadPixels();
    // The unscaled square ends at 0.25, so red at 0.7 needs the scale.
    EXPECT_EQ(RedAt(pixels, 0.7f, 0.0f), 255);
    EXPECT_EQ(RedAt(pixels, -0.7f, 0.2f), 255);
    // If the scale were applied in the copy and again in the matrix, the square would reach 0.25 *
    // 9 = 2.25 and cover this point.
    EXPECT_EQ(RedAt(pixels, 0.85f, 0.0f), 0);
    EXPECT_EQ(RedAt(pixels, 0.0f, 0.35f), 0);
}
