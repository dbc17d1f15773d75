// Outline tracing, simplification and tessellation: the edge cases of each step
// as tables, and the PIL-made images whose visible pixels the mesh must cover.
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "Runtime/Graphics/Sprite/SpriteOutline.h"
#include "tests/Runtime/Graphics/Sprite/OutlineTestSupport.h"

namespace
{
// Dilation 0 and no push, unless a test asks: the traced shape as it is.
void Trace(const TestImage& image, OutlineGenerator& generator, float amount = 0.0f, int threshold = 0, bool keepHoles = true,
           int dilation = 0, float offset = 0.0f)
{
    GenerateOutline(image.pixels.data(), image.width, image.height, amount, threshold, keepHoles, dilation, offset, generator);
}

OutlineVertex V(float x, float y)
{
    OutlineVertex v = {};
    v.x = x;
    v.y = y;
    return v;
}

float PathArea(const std::vector<OutlineVertex>& path)
{
    float twice = 0;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const OutlineVertex& a = path[i];
        const OutlineVertex& b = path[(i + 1) % path.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

TEST(OutlineBitmapTest, BitsAndBounds)
{
    OutlineBitmap bitmap;
    bitmap.Resize(33, 3);
    int x = -1, y = -1;
    EXPECT_FALSE(bitmap.FindFirstSet(x, y));
    bitmap.Set(32, 1); // bit 65: word 2
    bitmap.Set(40, 0); // outside: ignored
    bitmap.Toggle(-1, 0);
    EXPECT_FALSE(bitmap.Get(40, 0));
    EXPECT_FALSE(bitmap.Get(-1, 0));
    ASSERT_TRUE(bitmap.FindFirstSet(x, y));
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 1);
    bitmap.Toggle(1, 0);
    ASSERT_TRUE(bitmap.FindFirstSet(x, y));
    EXPECT_EQ(x, 1);
    bitmap.Clear(1, 0);
    bitmap.Toggle(32, 1);
    EXPECT_FALSE(bitmap.FindFirstSet(x, y));
}

TEST(OutlineTracingTest, TransparentAndTinyShapesGiveNoPath)
{
    OutlineGenerator generator;
    TestImage clear(8, 8);
    Trace(clear, generator);
    EXPECT_TRUE(generator.paths.empty());
    Rectf bounds(1, 2, 3, 4);
    EXPECT_FALSE(GetOutlineBounds(generator, bounds));
    EXPECT_EQ(bounds, Rectf(1, 2, 3, 4));

    // One pixel: a square of area 1, dropped.
    TestImage dot(8, 8);
    dot.Alpha(3, 3) = 255;
    Trace(dot, generator);
    EXPECT_TRUE(generator.paths.empty());
    // Grown by one pixel it is a diamond of area 7 or so: kept.
    Trace(dot, generator, 0.0f, 0, true, 1);
    EXPECT_EQ(generator.paths.size(), 1u);
}

TEST(OutlineTracingTest, AlphaEqualToTheThresholdIsTransparent)
{
    TestImage image(8, 8);
    image.Fill(2, 2, 6, 6, 128);
    OutlineGenerator generator;
    Trace(image, generator, 0.0f, 128);
    EXPECT_TRUE(generator.paths.empty());
    Trace(image, generator, 0.0f, 127);
    EXPECT_EQ(generator.paths.size(), 1u);
}

TEST(OutlineTracingTest, SolidBlockGivesOneOuterPath)
{
    TestImage image(8, 8);
    image.Fill(2, 3, 6, 7); // 4 x 4 pixels
    OutlineGenerator generator;
    Trace(image, generator);
    ASSERT_EQ(generator.paths.size(), 1u);
    const OutlinePath& path = generator.paths[0];
    EXPECT_EQ(path.sign, kOutlineOuter);
    EXPECT_EQ(path.area, 16.0f);
    // Straightened to the block's four corners, counter-clockwise.
    ASSERT_EQ(path.vertices.size(), 4u);
    EXPECT_EQ(PathArea(path.vertices), 16.0f);
    Rectf bounds;
    ASSERT_TRUE(GetOutlineBounds(generator, bounds));
    EXPECT_EQ(bounds, Rectf(2, 3, 4, 4));

    // Pushed out by one pixel: the corners move along their diagonals and round
    // one pixel out; the bounds keep the exact push.
    Trace(image, generator, 0.0f, 0, true, 0, 1.0f);
    ASSERT_EQ(generator.paths.size(), 1u);
    EXPECT_EQ(PathArea(generator.paths[0].vertices), 36.0f);
    ASSERT_TRUE(GetOutlineBounds(generator, bounds));
    EXPECT_NEAR(bounds.x, 2 - std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(bounds.width, 4 + 2 * std::sqrt(0.5f), 1e-5f);
}

TEST(OutlineTracingTest, RingHolesAndTheirFilters)
{
    // A 32 x 32 ring: 24 x 24 hole pixels in the middle.
    TestImage ring(32, 32);
    ring.Fill(0, 0, 32, 32);
    ring.Fill(4, 4, 28, 28, 0);
    OutlineGenerator generator;
    Trace(ring, generator);
    ASSERT_EQ(generator.paths.size(), 2u);
    EXPECT_EQ(generator.paths[0].sign, kOutlineOuter);
    EXPECT_EQ(generator.paths[1].sign, kOutlineHole);
    EXPECT_GT(PathArea(generator.paths[0].vertices), 0.0f);
    EXPECT_LT(PathArea(generator.paths[1].vertices), 0.0f);
    // The hole is traced on the cells its pixels alone touch: 22 x 22.
    EXPECT_EQ(generator.paths[1].area, 22.0f * 22.0f);

    Trace(ring, generator, 0.0f, 0, false);
    ASSERT_EQ(generator.paths.size(), 1u);
    EXPECT_EQ(generator.paths[0].sign, kOutlineOuter);

    // The automatic amount keeps holes of at least a quarter of the image (256)...
    Trace(ring, generator, -1.0f);
    EXPECT_EQ(generator.paths.size(), 2u);
    // ...and drops smaller ones (a 12 x 12 hole is traced as 10 x 10).
    TestImage small(32, 32);
    small.Fill(0, 0, 32, 32);
    small.Fill(10, 10, 22, 22, 0);
    Trace(small, generator, -1.0f);
    ASSERT_EQ(generator.paths.size(), 1u);
    EXPECT_EQ(generator.paths[0].sign, kOutlineOuter);
    Trace(small, generator, 0.0f);
    EXPECT_EQ(generator.paths.size(), 2u);
}

TEST(OutlineTracingTest, SeparateShapesAreSeparatePaths)
{
    TestImage image(20, 10);
    image.Fill(1, 1, 5, 5);
    image.Fill(10, 2, 18, 8);
    OutlineGenerator generator;
    Trace(image, generator);
    ASSERT_EQ(generator.paths.size(), 2u);
    Rectf bounds;
    ASSERT_TRUE(GetOutlineBounds(generator, bounds));
    EXPECT_EQ(bounds, Rectf(1, 1, 17, 7));
}

OutlinePath PathFrom(const std::vector<OutlineVertex>& points, int sign = kOutlineOuter)
{
    OutlinePath path;
    path.straightened = points;
    path.vertices = points;
    path.sign = sign;
    path.width = path.height = 100;
    path.minX = path.minY = -100;
    path.maxX = path.maxY = 100;
    return path;
}

TEST(OutlineSimplificationTest, SmallPathsStayButOuterOnesAreClipped)
{
    const std::vector<OutlineVertex> square = {V(0, 0), V(4, 0), V(4, 4), V(0, 4)};
    OutlinePath path = PathFrom(square);
    SimplifyOutlinePath(path, 1.0f);
    ASSERT_EQ(path.vertices.size(), 4u);
    // Clipped to its bounds: four passes rotate the square back to its start.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(path.vertices[i].x, square[i].x);
        EXPECT_EQ(path.vertices[i].y, square[i].y);
    }
    path.minX = 1;
    path.maxY = 3;
    SimplifyOutlinePath(path, 1.0f);
    for (const OutlineVertex& v : path.vertices)
    {
        EXPECT_GE(v.x, 1.0f);
        EXPECT_LE(v.y, 3.0f);
    }
    EXPECT_EQ(PathArea(path.vertices), 9.0f);
    // Holes are not clipped.
    OutlinePath hole = PathFrom({V(0, 4), V(4, 4), V(4, 0), V(0, 0)}, kOutlineHole);
    hole.minX = 1;
    SimplifyOutlinePath(hole, 1.0f);
    EXPECT_EQ(hole.vertices[0].x, 0.0f);
}

TEST(OutlineSimplificationTest, AmountZeroStillRemovesOneVertex)
{
    // A square with a dent: the dent's corner bends into the shape (+1).
    const std::vector<OutlineVertex> dented = {V(0, 0), V(10, 0), V(10, 10), V(5, 9), V(0, 10)};
    OutlinePath path = PathFrom(dented);
    SimplifyOutlinePath(path, 0.0f);
    ASSERT_EQ(path.vertices.size(), 4u);
    for (const OutlineVertex& v : path.vertices)
        EXPECT_FALSE(v.x == 5 && v.y == 9);
    // The traced shape stays inside: joining its neighbours only added area.
    EXPECT_EQ(PathArea(path.vertices), 100.0f);
}

TEST(OutlineSimplificationTest, RemovalsThatWouldCrossThePathAreRefused)
{
    // A comb: the cheapest joins would cut through a tooth.
    const std::vector<OutlineVertex> comb = {V(0, 0), V(12, 0), V(12, 6), V(10, 6), V(10, 2), V(8, 2), V(8, 6),
                                             V(6, 6), V(6, 2),  V(4, 2),  V(4, 6),  V(2, 6),  V(2, 2), V(0, 2)};
    OutlinePath path = PathFrom(comb);
    SimplifyOutlinePath(path, 1.0f);
    EXPECT_FALSE(PathSelfIntersects(path.vertices));
    EXPECT_GE(path.vertices.size(), 5u);
    // Every point of the comb stays inside the simplified path.
    for (const OutlineVertex& c : comb)
    {
        bool inside = false;
        for (size_t i = 0, j = path.vertices.size() - 1; i < path.vertices.size(); j = i++)
        {
            const OutlineVertex& a = path.vertices[i];
            const OutlineVertex& b = path.vertices[j];
            if ((a.y > c.y) != (b.y > c.y) && c.x < (b.x - a.x) * (c.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        const float onEdge = 1e-4f;
        bool boundary = false;
        for (size_t i = 0; i < path.vertices.size(); ++i)
        {
            const OutlineVertex& a = path.vertices[i];
            const OutlineVertex& b = path.vertices[(i + 1) % path.vertices.size()];
            const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::fabs(cross) <= onEdge && std::min(a.x, b.x) - onEdge <= c.x && c.x <= std::max(a.x, b.x) + onEdge &&
                std::min(a.y, b.y) - onEdge <= c.y && c.y <= std::max(a.y, b.y) + onEdge)
                boundary = true;
        }
        EXPECT_TRUE(inside || boundary) << c.x << ", " << c.y;
    }
}

TEST(OutlineSimplificationTest, SegmentCrossings)
{
    const OutlinePath square = PathFrom({V(0, 0), V(4, 0), V(4, 4), V(0, 4)});
    struct Case
    {
        Vector2f a, b;
        bool crosses;
    };
    const Case cases[] = {
        {{2, -1}, {2, 5}, true},  // through two edges
        {{1, 1}, {3, 3}, false},  // inside
        {{2, 2}, {2, 4}, true},   // ends on an edge
        {{0, 0}, {4, 4}, false},  // the diagonal: every edge it meets shares an endpoint
        {{-1, 0}, {5, 0}, true},  // along an edge: parallel to it, but through the side edges' ends
        {{5, -1}, {5, 5}, false}, // outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentCrossesPath(square, c.a, c.b), c.crosses) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
}

TEST(OutlineSimplificationTest, ClipToBounds)
{
    OutlinePath path = PathFrom({V(-2, -2), V(6, -2), V(6, 6), V(-2, 6)});
    path.minX = 0;
    path.minY = 0;
    path.maxX = 4;
    path.maxY = 3;
    ClipPathToBounds(path);
    EXPECT_EQ(PathArea(path.vertices), 12.0f);
    // A diagonal edge meets the bound along its slope.
    OutlinePath triangle = PathFrom({V(0, 0), V(8, 0), V(0, 8)});
    triangle.minX = triangle.minY = 0;
    triangle.maxX = triangle.maxY = 8;
    triangle.maxY = 4;
    ClipPathToBounds(triangle);
    EXPECT_EQ(PathArea(triangle.vertices), 24.0f);
}

TEST(OutlineTessellationTest, CleanContour)
{
    std::vector<OutlineVertex> line = {V(0, 0), V(1, 1), V(2, 2)};
    CleanOutlineContour(line);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[1].x, 2.0f);

    // Middle points, the first (between last and second) and the last (between
    // second-to-last and first) all go.
    std::vector<OutlineVertex> square = {V(2, 0), V(4, 0), V(4, 2), V(4, 4), V(0, 4), V(0, 2), V(0, 0)};
    CleanOutlineContour(square);
    EXPECT_EQ(square.size(), 4u);
    EXPECT_EQ(PathArea(square), 16.0f);

    OutlineGenerator generator;
    TestImage image(8, 8);
    image.Fill(1, 1, 7, 7);
    Trace(image, generator);
    // A point on the edge from the last corner back to the first.
    const OutlineVertex last = generator.paths[0].vertices.back(), first = generator.paths[0].vertices.front();
    generator.paths[0].vertices.push_back(V((last.x + first.x) / 2, (last.y + first.y) / 2));
    const OutlinePath clean = GetCleanOutlinePath(generator.paths, 0);
    EXPECT_EQ(clean.vertices.size(), 4u);
    EXPECT_EQ(clean.sign, kOutlineOuter);
    EXPECT_EQ(clean.area, generator.paths[0].area);
}

TEST(OutlineTessellationTest, SquareRingAndWelding)
{
    std::vector<Vector2f> vertices = {Vector2f(9, 9)};
    std::vector<uint32_t> indices = {7};
    TessellateOutline({}, vertices, indices);
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 1u);

    OutlineGenerator generator;
    TestImage square(8, 8);
    square.Fill(1, 1, 7, 7);
    Trace(square, generator);
    TessellateOutline(generator.paths, vertices, indices);
    EXPECT_EQ(vertices.size(), 4u);
    ASSERT_EQ(indices.size(), 6u);
    for (size_t i = 0; i < indices.size(); i += 3)
        EXPECT_GT(TwiceSignedArea(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]), 0.0f);

    TestImage ring(32, 32);
    ring.Fill(0, 0, 32, 32);
    ring.Fill(8, 8, 24, 24, 0);
    Trace(ring, generator);
    ASSERT_EQ(generator.paths.size(), 2u);
    TessellateOutline(generator.paths, vertices, indices);
    EXPECT_EQ(vertices.size(), 8u);
    float area = 0;
    for (size_t i = 0; i < indices.size(); i += 3)
    {
        const float twice = TwiceSignedArea(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
        EXPECT_GT(twice, 0.0f);
        area += twice / 2;
    }
    // Outer 32 x 32 less the hole traced as 14 x 14.
    EXPECT_EQ(area, 32.0f * 32.0f - 14.0f * 14.0f);
    EXPECT_FALSE(InMesh(Vector2f(16, 16), vertices, indices));
    EXPECT_TRUE(InMesh(Vector2f(4, 16), vertices, indices));

    // Corners closer than 1e-5 share one vertex.
    std::vector<OutlinePath> paths(1);
    paths[0].vertices = {V(0, 0), V(10, 0), V(10, 10), V(5.000004f, 10), V(5, 10), V(0, 10)};
    TessellateOutline(paths, vertices, indices);
    EXPECT_EQ(vertices.size(), 4u);
}

TEST(OutlineTessellationTest, ImageMeshesCoverEveryVisiblePixel)
{
    const std::vector<std::string> names = OutlineImageNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const TestImage image = LoadOutlineImage(name);
        ASSERT_GT(image.width, 0);
        for (float amount : {-1.0f, 0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(amount);
            // As a sprite asks: threshold 0, holes kept, one pixel of dilation, pushed out by one.
            OutlineGenerator generator;
            GenerateOutline(image.pixels.data(), image.width, image.height, amount, 0, true, 1, 1.0f, generator);
            ASSERT_FALSE(generator.paths.empty());
            for (const OutlinePath& path : generator.paths)
            {
                EXPECT_FALSE(PathSelfIntersects(path.vertices));
                if (path.sign != kOutlineOuter)
                    continue;
                // Inside the bounds, up to the rounding to whole pixels.
                for (const OutlineVertex& v : path.vertices)
                {
                    EXPECT_GE(v.x, std::floor(path.minX + 0.5f));
                    EXPECT_LE(v.x, std::floor(path.maxX + 0.5f));
                    EXPECT_GE(v.y, std::floor(path.minY + 0.5f));
                    EXPECT_LE(v.y, std::floor(path.maxY + 0.5f));
                }
            }
            std::vector<Vector2f> vertices;
            std::vector<uint32_t> indices;
            TessellateOutline(generator.paths, vertices, indices);
            ASSERT_FALSE(indices.empty());
            for (size_t i = 0; i < indices.size(); i += 3)
                EXPECT_GE(TwiceSignedArea(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]), 0.0f);
            EXPECT_EQ(CountUncoveredPixels(image, vertices, indices), 0);
        }
    }
}

TEST(OutlineTessellationTest, RandomShapesStayValid)
{
    std::mt19937 random(44);
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> size(16, 72);
        TestImage image(size(random), size(random));
        // Discs drawn in and cut out.
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int disc = 0; disc < 6; ++disc)
        {
            const float cx = unit(random) * image.width, cy = unit(random) * image.height;
            const float r = 2 + unit(random) * image.width / 3;
            const uint8_t alpha = disc % 3 == 2 ? 0 : uint8_t(1 + unit(random) * 254);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) < r * r)
                        image.Alpha(x, y) = alpha;
        }
        const float amount = round % 4 == 0 ? -1.0f : unit(random);
        const int dilation = round % 3;
        OutlineGenerator generator;
        GenerateOutline(image.pixels.data(), image.width, image.height, amount, 0, round % 2 == 0, dilation, 1.0f, generator);
        for (const OutlinePath& path : generator.paths)
            EXPECT_FALSE(PathSelfIntersects(path.vertices));
        std::vector<Vector2f> vertices;
        std::vector<uint32_t> indices;
        TessellateOutline(generator.paths, vertices, indices);
        EXPECT_EQ(CountUncoveredPixels(image, vertices, indices), 0);
    }
}
}
