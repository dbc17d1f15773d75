// Sprites on the recording device with the real textures and sprites modules:
// construction, bounds, the quad and the tight mesh, UVs at load, the queries on
// the render data, outline paths for colliders and the path list itself.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Sprite/Polygon2D.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Sprite/SpriteMesh.h"
#include "Runtime/Graphics/Sprite/SpriteOutline.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "tests/Runtime/Graphics/Sprite/OutlineTestSupport.h"
#include "tests/Runtime/Graphics/Sprite/SpriteTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Compared for equality with whole log entries, so this text has to match the logged message
// character for character.
const char kUnreadable[] =
    "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?";

// Turns test images into textures, so that a test can run the sprite code on the texture and check
// the result against the very pixels it came from.
class SpriteTest : public SpriteTestBase
{
protected:
    // An RGBA32 texture holding the image's pixels.
    Texture2D* TextureOf(const TestImage& image)
    {
        Texture2D* texture = MakeTexture<Texture2D>();
        made.push_back(texture);
        // A non-fatal check, because the fatal gtest assertions can only be used in functions
        // returning void and this one returns the texture.
        EXPECT_TRUE(texture->InitTexture(image.width, image.height, kTexFormatRGBA32, 0, 1));
        // The image stores four bytes a pixel in R, G, B, A order, so pixel i starts at byte 4 *
        // i.
        std::vector<ColorRGBA32> colors(size_t(image.width) * image.height);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] =
                ColorRGBA32(image.pixels[4 * i], image.pixels[4 * i + 1], image.pixels[4 * i + 2], image.pixels[4 * i + 3]);
        texture->SetPixels32(0, colors.data(), int(colors.size()));
        return texture;
    }

    // A pixel is made opaque when its centre, not its corner, lies strictly inside the circle
    // around the image's middle. With size 64 and radius 20 the middle rows fill columns 12 to 51:
    // column 12 has its centre 19.5 from the middle, column 11 has 20.5.
    static TestImage Disc(int size, float radius)
    {
        TestImage image(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if ((x + 0.5f - size / 2.0f) * (x + 0.5f - size / 2.0f) + (y + 0.5f - size / 2.0f) * (y + 0.5f - size / 2.0f) <
                    radius * radius)
                    image.Alpha(x, y) = 255;
        return image;
    }
};

::testing::AssertionResult Near(const Vector3f& actual, const Vector3f& expected)
{
    // The tolerance applies to each component by itself. A NaN fails as well, since comparing it
    // gives false, and the failure text carries the actual values because EXPECT_TRUE would print
    // only the expression.
    if (std::fabs(actual.x - expected.x) <= 1e-6f && std::fabs(actual.y - expected.y) <= 1e-6f &&
        std::fabs(actual.z - expected.z) <= 1e-6f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST_F(SpriteTest, ANewSprite)
{
    Sprite* sprite = NewSprite();
    EXPECT_EQ(sprite->GetRenderData().uvTransform, Vector4f(1, 0, 1, 0));
    EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f);
    EXPECT_TRUE(sprite->GetRenderData().vertices.empty());
    EXPECT_TRUE(sprite->GetRenderData().indices.empty());
    EXPECT_TRUE(sprite->GetRenderData().uvsDirty);
    // Together the two masks show which bits depend on the request: 0, 2 and 3 are set for both, 1
    // and 5 appear only with the full mask, and 4, 6 and 7 stay clear even then.
    EXPECT_EQ(Sprite::GetAvailableChannels(0xFF), 0x2Fu);
    EXPECT_EQ(Sprite::GetAvailableChannels(0), 0x0Du);
    EXPECT_GE(Sprite::GetMainTexPropertyID(), 0);
}

TEST_F(SpriteTest, BoundsFollowThePivot)
{
    Texture2D* texture = TextureOf(TestImage(256, 128));
    Sprite* centred = NewSprite();
    // 200 by 100 pixels at 100 per unit make 2 by 1 units, hence the half sizes 1 and 0.5. The
    // depth of 0.1 does not come from the rectangle.
    centred->Initialize(texture, Rectf(0, 0, 200, 100), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeFullRect, Vector4f());
    EXPECT_TRUE(Near(centred->GetBounds().m_Center, Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(centred->GetBounds().m_Extent, Vector3f(1, 0.5f, 0.1f)));
    Sprite* corner = NewSprite();
    // With the pivot in the bottom-left corner the size stays the same and the centre moves by
    // half of it, to (1, 0.5).
    corner->Initialize(texture, Rectf(0, 0, 200, 100), Vector2f(0, 0), 100, 0, kSpriteMeshTypeFullRect, Vector4f());
    EXPECT_TRUE(Near(corner->GetBounds().m_Center, Vector3f(1, 0.5f, 0)));
    EXPECT_TRUE(Near(corner->GetBounds().m_Extent, Vector3f(1, 0.5f, 0.1f)));
}

TEST_F(SpriteTest, RectangleQuad)
{
    SpriteRenderData renderData;
    // 64 by 32 pixels at 32 per unit give a quad of 2 by 1 units around the origin. Its vertices
    // run top left, top right, bottom left, bottom right, and both triangles are clockwise and
    // share the diagonal between vertices 1 and 2.
    BuildSpriteRectMesh(renderData, Rectf(10, 20, 64, 32), Vector2f(0, 0), 32);
    ASSERT_EQ(renderData.vertices.size(), 4u);
    EXPECT_EQ(renderData.vertices[0].pos, Vector3f(-1, 0.5f, 0));
    EXPECT_EQ(renderData.vertices[1].pos, Vector3f(1, 0.5f, 0));
    EXPECT_EQ(renderData.vertices[2].pos, Vector3f(-1, -0.5f, 0));
    EXPECT_EQ(renderData.vertices[3].pos, Vector3f(1, -0.5f, 0));
    EXPECT_EQ(std::vector<uint16_t>(renderData.indices.begin(), renderData.indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // Scale and shift for x, then for y. Vertex 0 maps back to 32 * -1 + 42 = 10 and 32 * 0.5 + 36
    // = 52, the left and top edges of the rectangle in texture pixels.
    EXPECT_EQ(renderData.uvTransform, Vector4f(32, 42, 32, 36));

    // A tight request under 32 pixels on a side gets the quad.
    Texture2D* texture = TextureOf(Disc(64, 30));
    Sprite* narrow = NewSprite();
    narrow->Initialize(texture, Rectf(0, 0, 16, 64), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeTight, Vector4f());
    EXPECT_EQ(narrow->GetRenderData().vertices.size(), 4u);
    // Four vertices alone could also come from a tight mesh; the missing kSpriteMeshFromOutline
    // bit is what shows that the quad was built.
    EXPECT_EQ(narrow->GetRenderData().settingsRaw, uint32_t(kSpriteUVsFromTransform));
    EXPECT_EQ(narrow->GetRenderData().textureRect, Rectf(0, 0, 16, 64));
}

TEST_F(SpriteTest, UVsAtLoad)
{
    Texture2D* texture = TextureOf(TestImage(64, 64));
    Sprite* sprite = NewSprite();
    sprite->Initialize(texture, Rectf(16, 0, 32, 64), Vector2f(0.5f, 0.5f), 64, 0, kSpriteMeshTypeFullRect, Vector4f());
    sprite->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_FALSE(rd.uvsDirty);
    // The top-left corner maps back to texture pixel (16, 64).
    EXPECT_EQ(rd.vertices[0].uv, Vector2f(0.25f, 1.0f));
    // The bottom-right corner is texture pixel (48, 0), and 48 / 64 = 0.75.
    EXPECT_EQ(rd.vertices[3].uv, Vector2f(0.75f, 0.0f));

    // Bit 7 clear: the UVs stay as read.
    Sprite* plain = NewSprite();
    plain->GetRenderData().vertices.resize(3);
    plain->GetRenderData().texture = PPtr<Texture2D>(texture);
    // The dirty flag is cleared here even though no UV is computed: it means that the awake has
    // dealt with the UVs, not that it changed them.
    plain->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(plain->GetRenderData().vertices[1].uv, Vector2f(0, 0));
    EXPECT_FALSE(plain->GetRenderData().uvsDirty);

    // No texture yet: still dirty, done at the next awake that finds it.
    Sprite* waiting = NewSprite();
    // Initialize accepts a null texture and still builds the quad, since positions need only the
    // rectangle, pivot and scale. The UVs have to wait, because they are divided by the texture's
    // size.
    waiting->Initialize(nullptr, Rectf(0, 0, 64, 64), Vector2f(0, 0), 64, 0, kSpriteMeshTypeFullRect, Vector4f());
    waiting->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(waiting->GetRenderData().uvsDirty);
    waiting->GetRenderData().texture = PPtr<Texture2D>(texture);
    waiting->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(waiting->GetRenderData().uvsDirty);
    EXPECT_EQ(waiting->GetRenderData().vertices[0].uv, Vector2f(0, 1));

    // A new master texture limit with reload makes every sprite derive them again.
    Texture::SetMasterTextureLimit(1, true);
    // Both sprites had clean UVs just before, so a set flag can only come from the limit call.
    EXPECT_TRUE(sprite->GetRenderData().uvsDirty);
    EXPECT_TRUE(waiting->GetRenderData().uvsDirty);
    // The limit is set through a static call and would otherwise carry over into later tests.
    Texture::SetMasterTextureLimit(0, false);
}

TEST_F(SpriteTest, OuterInnerUVAndPadding)
{
    Texture2D* texture = TextureOf(TestImage(128, 64));
    Sprite* sprite = NewSprite();
    // Before Initialize there is no texture to measure against, and both queries answer with the
    // full 0 to 1 range.
    EXPECT_EQ(sprite->GetOuterUV(), Vector4f(0, 0, 1, 1));
    EXPECT_EQ(sprite->GetInnerUV(), Vector4f(0, 0, 1, 1));
    sprite->Initialize(texture, Rectf(32, 16, 64, 32), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeFullRect, Vector4f());
    // Left, bottom, right, top as fractions of the texture: 32 / 128, 16 / 64, 96 / 128 and 48 /
    // 64.
    EXPECT_EQ(sprite->GetOuterUV(), Vector4f(0.25f, 0.25f, 0.75f, 0.75f));
    EXPECT_EQ(sprite->GetInnerUV(), sprite->GetOuterUV());
    EXPECT_EQ(sprite->GetPadding(), Vector4f(0, 0, 0, 0));
    Sprite* sliced = NewSprite();
    sliced->Initialize(texture, Rectf(32, 16, 64, 32), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeFullRect,
                       Vector4f(8, 4, 16, 8));
    // The border runs left, bottom, right, top and moves each edge inwards: x from 32 + 8 = 40 to
    // 96 - 16 = 80, y from 16 + 4 = 20 to 48 - 8 = 40.
    EXPECT_EQ(sliced->GetInnerUV(), Vector4f(40.0f / 128, 20.0f / 64, 80.0f / 128, 40.0f / 64));
}

// The tight mesh of an image: clockwise triangles in sprite space over every
// visible pixel's centre.
void ExpectTightMesh(const Sprite& sprite, const TestImage& image, const Rectf& rect)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    // A fatal check in a helper leaves only the helper, so the calling test goes on with its next
    // image.
    ASSERT_FALSE(rd.indices.empty());
    EXPECT_EQ(rd.settingsRaw, uint32_t(kSpriteMeshFromOutline | kSpriteUVsFromTransform));
    std::vector<Vector2f> vertices;
    for (const SpriteVertex& v : rd.vertices)
        vertices.push_back(Vector2f(v.pos.x, v.pos.y));
    std::vector<uint32_t> indices(rd.indices.begin(), rd.indices.end());
    // A clockwise triangle has a negative signed area. Zero is let through, so triangles without
    // area do not fail the test.
    for (size_t i = 0; i < indices.size(); i += 3)
        EXPECT_LE(TwiceSignedArea(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]), 0.0f);
    // The mesh back in texture pixels through the UV mapping; centres on an edge
    // may land a rounding error outside it.
    const Vector4f& t = rd.uvTransform;
    std::vector<Vector2f> pixels;
    for (const Vector2f& v : vertices)
        pixels.push_back(Vector2f(t.x * v.x + t.y, t.z * v.y + t.w));
    // Counting the misses gives one failure with a total, where a check for each pixel could print
    // thousands.
    int uncovered = 0;
    for (int y = int(rect.y); y < int(rect.y + rect.height); ++y)
        for (int x = int(rect.x); x < int(rect.x + rect.width); ++x)
            if (image.Alpha(x, y) > 0 && !InMesh(Vector2f(x + 0.5f, y + 0.5f), pixels, indices, 1e-3f))
                ++uncovered;
    EXPECT_EQ(uncovered, 0);
}

TEST_F(SpriteTest, TightMeshOverTheVisiblePixels)
{
    const TestImage image = Disc(64, 20);
    Texture2D* texture = TextureOf(image);
    Sprite* sprite = NewSprite();
    // An off-centre pivot together with a scale other than 1 makes the check depend on both halves
    // of the UV transform; a forgotten shift would leave visible pixels uncovered.
    sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.25f, 0.5f), 32, 0, kSpriteMeshTypeTight, Vector4f());
    ExpectTightMesh(*sprite, image, Rectf(0, 0, 64, 64));
    // The texture rectangle is the outline's bounds: the disc, grown and pushed out.
    const Rectf& textureRect = sprite->GetRenderData().textureRect;
    // The disc fills columns 12 to 51, 40 in all. These limits leave room for the growth and still
    // tell the outline's bounds from the full 64-pixel rectangle.
    EXPECT_GT(textureRect.x, 5.0f);
    EXPECT_LT(textureRect.width, 54.0f);
    // The offset is measured from the sprite rectangle's corner. That corner is (0, 0) here, so
    // offset and position are equal.
    EXPECT_EQ(sprite->GetRenderData().textureRectOffset, Vector2f(textureRect.x, textureRect.y));

    for (const std::string& name : OutlineImageNames())
    {
        SCOPED_TRACE(name);
        const TestImage drawn = LoadOutlineImage(name);
        Sprite* fromImage = NewSprite();
        const Rectf whole(0, 0, float(drawn.width), float(drawn.height));
        fromImage->Initialize(TextureOf(drawn), whole, Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeTight, Vector4f());
        ExpectTightMesh(*fromImage, drawn, whole);
    }
}

TEST_F(SpriteTest, TransparentRegionKeepsItsMesh)
{
    Texture2D* texture = TextureOf(TestImage(64, 64));
    // Recognisable contents to start from: if the call cleared or refilled either array, its size
    // would no longer be 2 or 3.
    SpriteVertices vertices(2);
    SpriteIndices indices(3, 7);
    Rectf bounds;
    Vector4f uv;
    BuildSpriteOutlineMesh(texture, 100, Rectf(0, 0, 64, 64), Vector2f(0, 0), -1, 0, true, 0, nullptr, &vertices, &indices,
                           &bounds, &uv);
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(indices.size(), 3u);
    // The bounds are written even when no mesh is, and fall back to the whole requested rectangle.
    EXPECT_EQ(bounds, Rectf(0, 0, 64, 64));
}

TEST_F(SpriteTest, UnreadableTextureReportsOnce)
{
    Texture2D* texture = MakeTexture<Texture2D>(); // no pixel data
    made.push_back(texture);
    Sprite* sprite = NewSprite();
    // The sprite first gets a valid tight mesh from a readable texture. Only then is the texture
    // swapped, so that GenerateOutline is the call that fails and there is an existing mesh to
    // compare with afterwards.
    sprite->Initialize(TextureOf(Disc(64, 20)), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeTight,
                       Vector4f());
    const size_t vertexCount = sprite->GetRenderData().vertices.size();
    sprite->GetRenderData().texture = PPtr<Texture2D>(texture);
    LogCapture log;
    Polygon2D paths;
    sprite->GenerateOutline(0.5f, 0, true, paths, -1);
    // Only exact matches count, so an unrelated log entry does not disturb the result, while
    // reporting the same failure twice does.
    int reports = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        reports += entry.message == kUnreadable;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(paths.GetPathCount(), 1u); // untouched: still the default square
    EXPECT_EQ(sprite->GetRenderData().vertices.size(), vertexCount);
}

TEST_F(SpriteTest, OutlineParameters)
{
    TestImage dot(128, 128);
    // With a single visible pixel, the width of the bounds comes almost wholly from the growth
    // being measured.
    dot.Alpha(64, 64) = 255;
    Texture2D* texture = TextureOf(dot);
    const Rectf whole(0, 0, 128, 128);
    // Each output of the builder may be null. Only the bounds are asked for here, so no mesh or
    // paths are returned.
    auto boundsFor = [&](uint32_t extrude) {
        Rectf bounds;
        BuildSpriteOutlineMesh(texture, 100, whole, Vector2f(0, 0), 0, 0, true, extrude, nullptr, nullptr, nullptr, &bounds,
                               nullptr);
        return bounds;
    };
    // Extrude 0 grows by one pixel like extrude 1; anything from 32 up grows by 32.
    EXPECT_EQ(boundsFor(0), boundsFor(1));
    EXPECT_LT(boundsFor(1).width, boundsFor(2).width);
    EXPECT_EQ(boundsFor(50), boundsFor(32));
    // One pixel grown by 32 on both sides is about 65 wide, which leaves some slack above 60.
    EXPECT_GT(boundsFor(32).width, 60.0f);

    // The detail maps to the simplification amount: the collider paths match the
    // generator's run with that amount, cleaned and moved to sprite space.
    const TestImage image = Disc(96, 40);
    Texture2D* disc = TextureOf(image);
    struct Case
    {
        float detail, amount;
    };
    // A detail from 0 to 1 turns into 1 minus itself, so 0.25 gives 0.75. A larger one counts as 1
    // and gives 0, and a negative one is handed on unchanged.
    for (const Case& c : {Case{0.25f, 0.75f}, Case{3.0f, 0.0f}, Case{-1.0f, -1.0f}})
    {
        SCOPED_TRACE(c.detail);
        Polygon2D paths;
        BuildSpriteOutlineMesh(disc, 48, Rectf(0, 0, 96, 96), Vector2f(4, -2), c.detail, 0, true, 0, &paths, nullptr, nullptr,
                               nullptr, nullptr);
        OutlineGenerator generator;
        // The generator is given a growth of 1 where the builder above was given 0, because the
        // builder raises 0 to 1. With 0 in both places the outlines would differ.
        GenerateOutline(image.pixels.data(), 96, 96, c.amount, 0, true, 1, 1.0f, generator);
        ASSERT_EQ(paths.GetPathCount(), generator.paths.size());
        const OutlinePath clean = GetCleanOutlinePath(generator.paths, 0);
        // Equal sizes are required before the loop, which uses one index for both lists. Only the
        // first path is compared point by point; the others are just counted.
        ASSERT_EQ(paths.GetPath(0).size(), clean.vertices.size());
        for (size_t i = 0; i < clean.vertices.size(); ++i)
        {
            // Pivot at (4, -2) from the centre: crop pixel (x, y) is ((x - 52) / 48, (y - 46) / 48).
            EXPECT_EQ(paths.GetPath(0)[i], Vector2f((clean.vertices[i].x - 52) / 48, (clean.vertices[i].y - 46) / 48));
        }
    }
}

TEST_F(SpriteTest, FractionalAndOutsideRectangles)
{
    Texture2D* texture = TextureOf(Disc(64, 20));
    // From x = 10.5: the crop starts at column 10 and is 41 wide; the pivot lies
    // half a pixel left of the crop's centre.
    Vector4f uv;
    BuildSpriteOutlineMesh(texture, 10, Rectf(10.5f, 0, 40, 40), Vector2f(0, 0), -1, 0, true, 0, nullptr, nullptr, nullptr,
                           nullptr, &uv);
    // The scale is the 10 pixels per unit, and the sprite's origin maps back to texture pixel
    // (30.5, 20), the middle of the fractional rectangle: 10.5 + 20 and 0 + 20.
    EXPECT_EQ(uv, Vector4f(10, 20.0f + 10.5f, 10, 20.0f));

    int x0, y0, x1, y1;
    // The low edges round down and the high edges round up, so a partly covered pixel is included:
    // 10.5 gives 10, 10.5 + 40 = 50.5 gives 51, and 3 + 20.2 = 23.2 gives 24. The upper values are
    // one past the last pixel.
    ASSERT_TRUE(GetSpritePixelBounds(64, 64, Rectf(10.5f, 3, 40, 20.2f), x0, y0, x1, y1));
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(x1, 51);
    EXPECT_EQ(y1, 24);
    // Reaching outside the texture: clamped to it; non-finite: refused.
    ASSERT_TRUE(GetSpritePixelBounds(64, 64, Rectf(-10, 50, 100, 100), x0, y0, x1, y1));
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 50);
    EXPECT_EQ(x1, 64);
    EXPECT_EQ(y1, 64);
    // Converting a NaN or infinite float to int is undefined in C++, so such rectangles have to be
    // turned down before any rounding to pixels.
    EXPECT_FALSE(GetSpritePixelBounds(64, 64, Rectf(std::nanf(""), 0, 10, 10), x0, y0, x1, y1));
    EXPECT_FALSE(GetSpritePixelBounds(64, 64, Rectf(0, 0, __builtin_huge_valf(), 10), x0, y0, x1, y1));

    // A sprite whose rectangle reaches past its texture (as a damaged file could
    // give) traces only the pixels inside.
    Sprite* sprite = NewSprite();
    // The rectangle spans x from -20 to 180 and y from 30 to 120, of which only columns 0 to 63
    // and rows 30 to 63 exist. The disc reaches up to row 51, so the part inside still has visible
    // pixels.
    sprite->Initialize(texture, Rectf(-20, 30, 200, 90), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeTight, Vector4f());
    Polygon2D paths;
    sprite->GenerateOutline(0.5f, 0, true, paths, -1);
    EXPECT_GE(paths.GetPathCount(), 1u);
}

TEST(Polygon2DTest, PathsAndSetters)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    // A polygon starts out as one square from -1 to 1, not empty. Tests that expect a polygon to
    // be left alone rely on this single path.
    EXPECT_EQ(polygon.GetPath(0), (Polygon2D::Path{Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)}));

    const Vector2f points[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    // SetPoints replaces what was there: the square is gone and the count is still 1.
    polygon.SetPoints(points, 3);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);

    LogCapture log;
    // With one path the only valid index is 0, so index 1 does not append. It logs an error and
    // changes nothing, and so does the negative index below.
    polygon.SetPath(1, points, 2);
    EXPECT_TRUE(log.Contains("Failed setting path. Index is out of bounds."));
    EXPECT_EQ(polygon.GetPathCount(), 1u);
    polygon.SetPath(-1, points, 2);
    EXPECT_EQ(log.Entries().size(), 2u);

    polygon.SetPathCount(0);
    // Index 0 is the exception to the bounds rule: on an empty polygon it creates the first path.
    polygon.SetPath(0, points, 2);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 2u);
    // Growing the count keeps the list usable at once, as the new paths are empty and can be
    // filled by index.
    polygon.SetPathCount(3);
    EXPECT_TRUE(polygon.GetPath(2).empty());
    polygon.SetPath(2, points, 3);
    EXPECT_EQ(polygon.GetPath(2).size(), 3u);
    // A negative count is treated as 0. Reset then brings back the single default path, not an
    // empty polygon.
    polygon.SetPathCount(-4);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
    polygon.Reset();
    EXPECT_EQ(polygon.GetPathCount(), 1u);
}

TEST_F(SpriteTest, PolygonFromSprite)
{
    Texture2D* texture = TextureOf(Disc(64, 24));
    Sprite* sprite = NewSprite();
    sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 64, 2, kSpriteMeshTypeTight, Vector4f());
    Polygon2D still, moved;
    // The same sprite and settings are used twice, so any difference between the two polygons can
    // only come from the offset.
    still.GenerateFromSprite(*sprite, Vector2f(0, 0), 0.5f, 0, true);
    moved.GenerateFromSprite(*sprite, Vector2f(0.5f, 0), 0.5f, 0, true);
    ASSERT_EQ(still.GetPathCount(), 1u);
    ASSERT_EQ(moved.GetPathCount(), 1u);
    ASSERT_EQ(still.GetPath(0).size(), moved.GetPath(0).size());
    // The offset is a plain shift in sprite space: every x moves by 0.5, every y stays, and the
    // points keep their order.
    for (size_t i = 0; i < still.GetPath(0).size(); ++i)
        EXPECT_EQ(moved.GetPath(0)[i], Vector2f(still.GetPath(0)[i].x + 0.5f, still.GetPath(0)[i].y));
    // The sprite's own extrude (2) unless one is given.
    Polygon2D own, given;
    sprite->GenerateOutline(0.5f, 0, true, own, -1);
    sprite->GenerateOutline(0.5f, 0, true, given, 2);
    EXPECT_EQ(own.GetPath(0), given.GetPath(0));
}

// Counts the notices and leaves the sprite argument alone, since the notice in the test below
// arrives while that sprite is being destroyed.
struct CountingUser : SpriteUser
{
    void OnSpriteChanged(Sprite&) override { ++changes; }
    int changes = 0;
};

// Records the fence instead of waiting on it, so the test can check which one was asked for
// without a GPU having to signal it.
struct FenceDevice : RecordingGfxDevice
{
    void WaitOnCPUFence(uint32_t fence) override { waited.push_back(fence); }
    std::vector<uint32_t> waited;
};

TEST_F(SpriteTest, DestructionTellsTheUsersAndWaitsForTheFence)
{
    // This device lives on the test's stack, so it has to be uninstalled before the function ends.
    // The checks below are non-fatal for that reason too: a failing one still lets the last line
    // put the old device back.
    FenceDevice fences;
    SetGfxDevice(&fences);
    Sprite* sprite = NewSprite();
    CountingUser user;
    SpriteUserNode node(&user);
    sprite->AddUser(node);
    sprite->SetRenderFence(42);
    // The test destroys this sprite itself. Left in the list, it would be destroyed a second time
    // in TearDown.
    sprites.clear();
    DestroyObject(sprite);
    EXPECT_EQ(user.changes, 1);
    // The sprite unlinks the node as it goes, so the node, which outlives it here, is not left
    // pointing into freed memory.
    EXPECT_FALSE(node.IsLinked());
    EXPECT_EQ(fences.waited, std::vector<uint32_t>{42});
    // Puts the fixture's own device back before TearDown runs its clean-up.
    SetGfxDevice(device);
}
}
