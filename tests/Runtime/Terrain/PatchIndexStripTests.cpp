// Patch triangulations: each of the sixteen edge masks covers the patch square
// once, a stitched side uses only the even vertices a coarser neighbour has,
// and the cached strip draws the same triangles.
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Terrain/PatchIndexStrips.h"

namespace
{
// Checks patch triangulations by geometry and counting instead of against stored index lists. A
// vertex index is split into its place on a 17 x 17 grid, from which the helpers derive areas and
// border membership. The first test proves the triangle list for each edge mask, and the second
// uses that list as the reference for the cached strip.
int A(uint16_t vertex) { return vertex / 17; }
int B(uint16_t vertex) { return vertex % 17; }

// Twice the signed area in the (a, b) plane.
int DoubleArea(uint16_t p, uint16_t q, uint16_t r) { return (A(q) - A(p)) * (B(r) - B(p)) - (A(r) - A(p)) * (B(q) - B(p)); }

// A clear bit in the mask marks a stitched side. With the left bit clear, vertex 3 (a = 0, b = 3)
// is odd and vertex 4 is not. Corners lie on two sides, but their coordinates are 0 or 16, both
// even, so the order of the tests does not matter.
bool OnStitchedSideAndOdd(int mask, uint16_t vertex)
{
    const int a = A(vertex), b = B(vertex);
    const bool left = (mask & (1 << kPatchSideLeft)) == 0 && a == 0;
    const bool right = (mask & (1 << kPatchSideRight)) == 0 && a == 16;
    const bool top = (mask & (1 << kPatchSideTop)) == 0 && b == 16;
    const bool bottom = (mask & (1 << kPatchSideBottom)) == 0 && b == 0;
    return (left || right) ? (b % 2) != 0 : (top || bottom) ? (a % 2) != 0 : false;
}

// Gives a key that is the same for any rotation or winding of a triangle, so triangles can be
// compared as sets of corners.
std::array<uint16_t, 3> Sorted(uint16_t p, uint16_t q, uint16_t r)
{
    std::array<uint16_t, 3> t{p, q, r};
    std::sort(t.begin(), t.end());
    return t;
}

// Counts the clear bits among the lowest four: mask 5 has two stitched sides, mask 15 has none.
int StitchedSides(int mask)
{
    int count = 0;
    for (int side = 0; side < 4; ++side)
        count += (mask & (1 << side)) == 0;
    return count;
}

TEST(PatchIndexStrips, EveryMaskCoversThePatchOnceWithOneWindingAndEvenStitchedBorders)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        std::vector<uint16_t> triangles;
        BuildPatchTriangles(mask, triangles);
        ASSERT_EQ(triangles.size() % 3, 0u);
        // Each stitched side trades its 32 triangles for 24.
        EXPECT_EQ(triangles.size() / 3, size_t(512 - 8 * StitchedSides(mask))) << mask;
        // The first triangle sets the winding for its mask and the others must match it, so the
        // test requires one direction without naming which.
        int area = 0, sign = 0;
        std::set<std::array<uint16_t, 3>> seen;
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const int twice = DoubleArea(triangles[i], triangles[i + 1], triangles[i + 2]);
            ASSERT_NE(twice, 0) << mask << " triangle " << i / 3;
            if (sign == 0)
                sign = twice > 0 ? 1 : -1;
            EXPECT_EQ(twice > 0 ? 1 : -1, sign) << mask << " triangle " << i / 3;
            // The patch is 16 x 16 cells, so the doubled areas must add up to 512. A missing
            // triangle lowers the sum and an extra one raises it.
            area += std::abs(twice);
            EXPECT_TRUE(seen.insert(Sorted(triangles[i], triangles[i + 1], triangles[i + 2])).second) << mask;
            for (size_t k = 0; k < 3; ++k)
                EXPECT_FALSE(OnStitchedSideAndOdd(mask, triangles[i + k])) << mask << " vertex " << triangles[i + k];
        }
        EXPECT_EQ(area, 2 * 16 * 16) << mask;
    }
}

TEST(PatchIndexStrips, TheCachedStripDrawsTheMasksTriangles)
{
    // The last mask, 19, has a bit above the four side bits. Both functions receive it unchanged
    // and must treat it alike.
    for (int mask : {0, 5, 10, 15, 16 + 3})
    {
        std::vector<uint16_t> triangles;
        BuildPatchTriangles(mask, triangles);
        std::set<std::array<uint16_t, 3>> expected;
        for (size_t i = 0; i < triangles.size(); i += 3)
            expected.insert(Sorted(triangles[i], triangles[i + 1], triangles[i + 2]));
        int count = 0;
        const uint16_t* strip = GetPatchIndexStrip(mask, &count);
        ASSERT_GT(count, 0);
        TriangleIndices32 drawn;
        StripToTriangles(strip, count, drawn);
        std::set<std::array<uint16_t, 3>> got;
        // Indices end at 17 x 17 - 1 = 288, so narrowing them to 16 bits loses nothing.
        for (size_t i = 0; i < drawn.size(); i += 3)
            got.insert(Sorted(uint16_t(drawn[i]), uint16_t(drawn[i + 1]), uint16_t(drawn[i + 2])));
        // The sets would hide a triangle drawn twice, so the index counts are compared as well.
        EXPECT_EQ(drawn.size(), triangles.size()) << mask;
        EXPECT_EQ(got, expected) << mask;
    }
}
}
