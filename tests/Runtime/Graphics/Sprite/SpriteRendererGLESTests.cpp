// Sprite renderers drawn on the OpenGL ES 2.0 device (Mesa llvmpipe, headless):
// a run of sprites merged into one batch, and a single sprite, land where each
// item's matrix puts the sprite's corners, in each renderer's tint.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Graphics/Sprite/SpriteRenderer.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/Runtime/Filters/Mesh/VertexColorGLESTest.h"

namespace
{
// One scale serves both axes of the square target: a clip-space unit is 64 pixels, so the inside
// probe nearest an edge, 0.1 x 0.3 = 0.03 units away, still keeps about two pixels clear of it.
const int kSize = 128;

// The fixture makes sprites with hand-built quads and renderers for them. A test draws through the
// device, reads the target back and compares chosen pixels. The game objects' transforms stay
// untouched, so a quad's place comes from the matrix the test supplies.
class SpriteRendererGLESTest : public VertexColorGLESTest
{
protected:
    SpriteRendererGLESTest()
        : VertexColorGLESTest(kSize, kSize)
    {
    }
    void SetUp() override
    {
        // The base class sets up the device, so it runs before Ready() is asked. Returning early
        // here does not stop the test body, which is why the tests ask Ready() again.
        VertexColorGLESTest::SetUp();
        if (!Ready())
            return;
        // With projection and view both identity, world positions are clip positions; ExpectPixels
        // depends on this to turn a point into a pixel.
        Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
    }
    void TearDown() override
    {
        // The sprites are destroyed after the base class's teardown, because renderers made from
        // them may refer to them until then.
        VertexColorGLESTest::TearDown();
        for (Sprite* sprite : sprites)
            DestroyObject(sprite);
    }

    // A quad of the given corners (counter-clockwise) in the sprite's space.
    Sprite& MakeSprite(const Vector2f& low, const Vector2f& high)
    {
        Sprite* sprite = static_cast<Sprite*>(NewObjectForFactory<Sprite>(kMemBaseObject, kCreateObjectDefault));
        // The sprite needs its instance ID before MakeRenderer wraps it in a PPtr, which finds its
        // object by that ID.
        AllocateAndAssignInstanceID(sprite);
        sprite->Reset();
        sprites.push_back(sprite);
        SpriteRenderData& data = sprite->GetRenderData();
        const Vector2f corners[4] = {low, Vector2f(high.x, low.y), high, Vector2f(low.x, high.y)};
        for (const Vector2f& c : corners)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(c.x, c.y, 0.0f);
            vertex.uv = Vector2f(0.0f, 0.0f);
            data.vertices.push_back(vertex);
        }
        // Both triangles share the diagonal from low to high and keep the counter-clockwise order
        // of the corners.
        for (uint16_t index : {0, 1, 2, 0, 2, 3})
            data.indices.push_back(index);
        return *sprite;
    }

    SpriteRenderer& MakeRenderer(Sprite& sprite, const ColorRGBAf& tint)
    {
        GameObject& gameObject = MakeGameObject("Sprite", {"Transform"});
        SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(AddComponentByName(gameObject, "SpriteRenderer", nullptr));
        renderer.SetSprite(PPtr<Sprite>(&sprite));
        renderer.SetColor(tint);
        return renderer;
    }

    std::vector<uint8_t> ReadPixels()
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        device->ApplyRenderTargets();
        device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
        return pixels;
    }
    std::vector<Sprite*> sprites;
};

// A point in clip space and the colour its pixel must have; the alpha of the expected colour is
// not compared.
struct Probe
{
    Vector3f position;
    ColorRGBA32 expected;
};

void ExpectPixels(const std::vector<uint8_t>& pixels, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes)
    {
        SCOPED_TRACE(testing::Message() << probe.position.x << ", " << probe.position.y);
        // The pixel holding the point (clip space is the view here).
        const int px = int((probe.position.x + 1.0f) * 0.5f * kSize);
        // Row 0 is the bottom of the image: y = 0.3 gives 0.65 x 128 = 83.2, so row 83. Both
        // coordinates must lie in [-1, 1), or the index leaves the buffer.
        const int py = int((probe.position.y + 1.0f) * 0.5f * kSize);
        const uint8_t* p = &pixels[(size_t(py) * kSize + px) * 4];
        EXPECT_EQ(p[0], probe.expected.r);
        EXPECT_EQ(p[1], probe.expected.g);
        EXPECT_EQ(p[2], probe.expected.b);
    }
}
}

TEST_F(SpriteRendererGLESTest, ABatchOfSpritesLandsAtEachMatrixInEachTint)
{
    if (!Ready())
        return;
    Sprite& sprite = MakeSprite(Vector2f(-0.5f, -0.5f), Vector2f(0.5f, 0.5f));
    const ColorRGBAf red(1, 0, 0, 1);
    const ColorRGBAf blue(0, 0, 1, 1);
    // The first quad covers -0.75 to -0.25 on both axes, the second 0.25 to 0.55 across and -0.1
    // to 0.7 up. They do not overlap, so a probe meets one quad or the background.
    BatchInstanceData items[2];
    items[0].xform.SetTRS(Vector3f(-0.5f, -0.5f, 0), Quaternionf(0, 0, 0, 1), Vector3f(0.5f, 0.5f, 1.0f));
    items[0].renderer = &MakeRenderer(sprite, red);
    // Rotated a quarter turn about z and stretched along x: the quad is taller than wide.
    items[1].xform.SetTRS(Vector3f(0.4f, 0.3f, 0), Quaternionf(0, 0, 0.70710678f, 0.70710678f), Vector3f(0.8f, 0.3f, 1.0f));
    items[1].renderer = &MakeRenderer(sprite, blue);
    for (BatchInstanceData& item : items)
    {
        item.subsetIndex = 0;
        item.xformType = 0;
    }
    // Comparing with the count before the draw leaves out earlier batches. A rise of one shows
    // that two sprites with different matrices and tints were merged.
    const int batches = device->GetFrameStats().GetCounter(GfxDeviceStats::kBatches);
    SpriteRenderer::DrawSpriteBatches(items, 2, *output.channelBinding);
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kBatches), batches + 1);
    const std::vector<uint8_t> pixels = ReadPixels();

    // Points just inside and just outside each quad, mapped through its matrix.
    std::vector<Probe> probes;
    const ColorRGBA32 black(0, 0, 0, 255);
    for (int i = 0; i < 2; ++i)
    {
        const ColorRGBA32 tint = i == 0 ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 0, 255, 255);
        const Matrix4x4f& m = items[i].xform;
        // The corner points catch a lost rotation: (0.4, 0.4) in the second item lands at x = 0.4
        // - 0.12 = 0.28, y = 0.3 + 0.32 = 0.62, above where the unturned quad would end (0.45).
        for (const Vector3f& local : {Vector3f(0, 0, 0), Vector3f(0.4f, 0.4f, 0), Vector3f(-0.4f, 0.4f, 0),
                                      Vector3f(0.4f, -0.4f, 0), Vector3f(-0.4f, -0.4f, 0)})
            probes.push_back({m.MultiplyPoint3(local), tint});
        for (const Vector3f& local :
             {Vector3f(0.65f, 0, 0), Vector3f(-0.65f, 0, 0), Vector3f(0, 0.65f, 0), Vector3f(0, -0.65f, 0)})
            probes.push_back({m.MultiplyPoint3(local), black});
    }
    ExpectPixels(pixels, probes);
}

TEST_F(SpriteRendererGLESTest, OneSpriteIsDrawnUnderTheDeviceWorldMatrixInItsTint)
{
    if (!Ready())
        return;
    // An off-centre sprite; the render loop sets the world matrix before the draw.
    Sprite& sprite = MakeSprite(Vector2f(0.0f, -0.25f), Vector2f(0.5f, 0.25f));
    SpriteRenderer& renderer = MakeRenderer(sprite, ColorRGBAf(0.0f, 1.0f, 0.5f, 1.0f));
    Matrix4x4f world;
    world.SetTRS(Vector3f(-0.3f, 0.2f, 0), Quaternionf(0, 0, 0, 1), Vector3f(1.2f, 1.6f, 1.0f));
    // This matrix alone places the quad, at -0.3 to 0.3 across and -0.2 to 0.6 up.
    device->SetWorldMatrix(world);
    renderer.Render(0, *output.channelBinding);
    const std::vector<uint8_t> pixels = ReadPixels();

    // Green 1.0 and blue 0.5 become bytes 255 and 128 (gamma space).
    const ColorRGBA32 tint(0, 255, 128, 255);
    const ColorRGBA32 black(0, 0, 0, 255);
    std::vector<Probe> probes;
    for (const Vector3f& local : {Vector3f(0.25f, 0, 0), Vector3f(0.05f, 0.2f, 0), Vector3f(0.45f, -0.2f, 0)})
        probes.push_back({world.MultiplyPoint3(local), tint});
    // The first point lies left of the sprite's low edge at x = 0; a quad wrongly centred on its
    // origin would cover it.
    for (const Vector3f& local : {Vector3f(-0.1f, 0, 0), Vector3f(0.6f, 0, 0), Vector3f(0.25f, 0.35f, 0)})
        probes.push_back({world.MultiplyPoint3(local), black});
    ExpectPixels(pixels, probes);
}
