// Triangle lists to strips and back: the Part's small cases exactly, and random
// grid meshes that must come back as the same triangles with the same windings.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <random>
#include <vector>
#include "Runtime/Geometry/TriangleStrips.h"

namespace
{
typedef std::vector<uint32_t> Indices;

Indices ToVector(const TriangleIndices32& indices) { return Indices(indices.begin(), indices.end()); }

Indices Strip(const Indices& triangles)
{
    TriangleIndices32 strip;
    EXPECT_TRUE(Stripify(triangles.data(), int(triangles.size()), strip));
    return ToVector(strip);
}

// Each triangle rotated to start at its smallest index (winding kept), then sorted.
std::vector<std::array<uint32_t, 3>> Canonical(const Indices& triangles)
{
    std::vector<std::array<uint32_t, 3>> result;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        std::array<uint32_t, 3> t = {triangles[i], triangles[i + 1], triangles[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        result.push_back(t);
    }
    std::sort(result.begin(), result.end());
    return result;
}

Indices Destrip(const Indices& strip)
{
    TriangleIndices32 triangles;
    StripToTriangles(strip.data(), int(strip.size()), triangles);
    EXPECT_EQ(int(triangles.size()), 3 * CountStripTriangles(strip.data(), int(strip.size())));
    return ToVector(triangles);
}

TEST(TriangleStripTest, SmallCases)
{
    EXPECT_EQ(Strip({0, 1, 2}), (Indices{2, 0, 1}));
    EXPECT_EQ(Strip({0, 1, 2, 2, 1, 3}), (Indices{3, 2, 1, 0}));
    // Two triangles on one edge with the same winding: one strip of four.
    const Indices pair = {0, 1, 2, 0, 2, 3};
    const Indices strip = Strip(pair);
    EXPECT_EQ(strip.size(), 4u);
    EXPECT_EQ(Canonical(Destrip(strip)), Canonical(pair));
    // A remainder of the index count is ignored.
    EXPECT_EQ(Strip({0, 1, 2, 7, 8}), (Indices{2, 0, 1}));
}

TEST(TriangleStripTest, DegenerateAndSparseInput)
{
    // A triangle with a repeated reference (holding the pair 7-8 twice) strips
    // without harm; the strip gives back the real triangles only.
    const Indices withDegenerate = {0, 1, 2, 2, 1, 3, 7, 7, 8, 3, 1, 4};
    const Indices real = {0, 1, 2, 2, 1, 3, 3, 1, 4};
    EXPECT_EQ(Canonical(Destrip(Strip(withDegenerate))), Canonical(real));
    // References spread far wider than the mesh.
    const Indices sparse = {4000000000u, 7, 3000000000u, 3000000000u, 7, 123456789u};
    EXPECT_EQ(Strip(sparse), (Indices{123456789u, 3000000000u, 7, 4000000000u}));
}

TEST(TriangleStripTest, SeparateTrianglesJoinWithDegenerates)
{
    const Indices triangles = {0, 1, 2, 3, 4, 5};
    const Indices strip = Strip(triangles);
    // 2, 0, 1 then the join 1, 5 and a parity vertex 5, then 5, 3, 4.
    EXPECT_EQ(strip, (Indices{2, 0, 1, 1, 5, 5, 5, 3, 4}));
    EXPECT_EQ(Destrip(strip), (Indices{2, 0, 1, 5, 3, 4}));
}

TEST(TriangleStripTest, FailuresLeaveTheOutputEmpty)
{
    TriangleIndices32 strip = {9, 9};
    const uint32_t fan[] = {0, 1, 2, 1, 0, 3, 0, 1, 4}; // three triangles on edge 0-1
    EXPECT_FALSE(Stripify(fan, 9, strip));
    EXPECT_TRUE(strip.empty());
    strip = {9};
    EXPECT_FALSE(Stripify(fan, 0, strip));
    EXPECT_TRUE(strip.empty());
    EXPECT_FALSE(Stripify(fan, 2, strip));
}

TEST(TriangleStripTest, StripToTriangles)
{
    const uint32_t strip32[] = {5, 5, 6, 7};
    EXPECT_EQ(Destrip(Indices(std::begin(strip32), std::end(strip32))), (Indices{6, 5, 7}));
    EXPECT_EQ(CountStripTriangles(strip32, 2), 0);
    EXPECT_EQ(Destrip({1, 2}), Indices{});

    const uint16_t strip16[] = {0, 1, 2, 3, 3, 4, 4, 5, 6};
    TriangleIndices32 appended = {42};
    StripToTriangles(strip16, 9, appended);
    EXPECT_EQ(ToVector(appended), (Indices{42, 0, 1, 2, 2, 1, 3, 4, 5, 6}));
    ASSERT_EQ(CountStripTriangles(strip16, 9), 3);
    uint16_t buffer[9] = {};
    StripToTriangles16(strip16, 9, buffer);
    const uint16_t expected[9] = {0, 1, 2, 2, 1, 3, 4, 5, 6};
    EXPECT_TRUE(std::equal(std::begin(buffer), std::end(buffer), std::begin(expected)));
}

// A w x h grid of quads, each split along a random diagonal, holes punched at
// random and triangles shuffled.
Indices RandomGrid(std::mt19937& random, int w, int h, int maxTriangles)
{
    Indices triangles;
    std::bernoulli_distribution hole(0.08), flip(0.5);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            if (hole(random))
                continue;
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            if (flip(random))
                triangles.insert(triangles.end(), {a, b, d, a, d, c});
            else
                triangles.insert(triangles.end(), {a, b, c, c, b, d});
        }
    }
    std::vector<std::array<uint32_t, 3>> list;
    for (size_t i = 0; i < triangles.size(); i += 3)
        list.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
    std::shuffle(list.begin(), list.end(), random);
    if (int(list.size()) > maxTriangles)
        list.resize(maxTriangles);
    Indices result;
    for (const auto& t : list)
        result.insert(result.end(), t.begin(), t.end());
    return result;
}

TEST(TriangleStripTest, RandomGridsRoundTripWithTheirWindings)
{
    std::mt19937 random(44);
    std::uniform_int_distribution<int> size(1, 80);
    for (int round = 0; round < 40; ++round)
    {
        const Indices triangles = RandomGrid(random, size(random), size(random), 10000);
        if (triangles.empty())
            continue;
        const Indices strip = Strip(triangles);
        EXPECT_EQ(Canonical(Destrip(strip)), Canonical(triangles)) << round;
    }
    // The largest case: 10,000 triangles.
    const Indices big = RandomGrid(random, 100, 60, 10000);
    ASSERT_EQ(big.size(), 30000u);
    EXPECT_EQ(Canonical(Destrip(Strip(big))), Canonical(big));
}
}
