// The voxel collision cache's cells, directions and growth, and vertex welding.
#include <gtest/gtest.h>

#include "Runtime/Physics/VertexWelding.h"
#include "Runtime/Core/Utilities/VoxelCollisionCache.h"

namespace
{
// Checks when two hits share a cache key, how the cache grows and overwrites entries, and how
// duplicate vertices are merged. Stored results are four consecutive numbers built from a seed, so
// any one of them tells which entry a lookup returned. The key rules tested first carry the later
// lookups, which probe a cell at a different point from the one inserted.
VoxelCollisionResult Result(uint32_t v) { return VoxelCollisionResult{{v, v + 1, v + 2, v + 3}}; }
}

TEST(VoxelCollisionCache, CellsAndDirections)
{
    struct Case
    {
        Vector3f a;
        Vector3f da;
        Vector3f b;
        Vector3f db;
        bool shared;
    };
    const Vector3f up(0, 1, 0), right(1, 0, 0);
    // A direction counts only by its dominant axis and that axis's sign: (2, 1, 1) shares a key
    // with (1, 0, 0), while (-1, 0, 0) from the same point does not.
    const Case cases[] = {
        {Vector3f(0.2f, 0.1f, 0.3f), right, Vector3f(0.9f, 0.5f, 0.1f), Vector3f(2, 1, 1), true},
        {Vector3f(0.2f, 0.1f, 0.3f), right, Vector3f(0.2f, 0.1f, 0.3f), Vector3f(-1, 0, 0), false},
        {Vector3f(0, 3.9f, 0), up, Vector3f(0, 0.1f, 0), up, true}, // cells are four units tall
        {Vector3f(0, 3.9f, 0), up, Vector3f(0, 4.0f, 0), up, false},
        {Vector3f(-0.5f, 0, 0), up, Vector3f(0.5f, 0, 0), up, false},           // -0.5 is cell -1
        {Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 0), right, true}, // x wins ties
        {Vector3f(0, 0, 0), Vector3f(0, 1, 1), Vector3f(0, 0, 0), up, true},    // y wins ties with z
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoxelCollisionCache::ComputeKey(c.a, c.da, 1.0f) == VoxelCollisionCache::ComputeKey(c.b, c.db, 1.0f), c.shared);
}

TEST(VoxelCollisionCache, InsertFindOverwriteAndGrow)
{
    VoxelCollisionCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    const Vector3f dir(0, 0, 1);
    // Each i has its own cell along x. Sixteen entries fill half of the 32 buckets without growth;
    // the seventeenth doubles them to 64.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(cache.Insert(Vector3f(float(i), 0, 0), dir, Result(i), i, -i, 1.0f));
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    cache.Insert(Vector3f(16, 0, 0), dir, Result(16), 16, -16, 1.0f);
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    EXPECT_EQ(cache.GetCount(), 17u);
    for (int i = 0; i < 17; ++i)
    {
        VoxelCollisionResult result;
        int a = 0, b = 0;
        // The probe is moved inside the cell: (i + 0.5, 0.2, 0.7) still falls in cell (i, 0, 0).
        // Finding all 17 shows that growth kept the earlier entries.
        ASSERT_TRUE(cache.Find(Vector3f(float(i) + 0.5f, 0.2f, 0.7f), dir, result, a, b, 1.0f));
        EXPECT_EQ(result.values[3], uint32_t(i + 3));
        EXPECT_EQ(a, i);
        EXPECT_EQ(b, -i);
    }
    // The same key again overwrites without counting.
    cache.Insert(Vector3f(3, 0, 0), dir, Result(100), 7, 8, 1.0f);
    EXPECT_EQ(cache.GetCount(), 17u);
    VoxelCollisionResult result;
    int a = 0, b = 0;
    ASSERT_TRUE(cache.Find(Vector3f(3, 0, 0), dir, result, a, b, 1.0f));
    EXPECT_EQ(result.values[0], 100u);
    EXPECT_EQ(a, 7);
    // Same cell, opposite direction: a different key, so the lookup misses.
    EXPECT_FALSE(cache.Find(Vector3f(3, 0, 0), Vector3f(0, 0, -1), result, a, b, 1.0f));
    // The cell (0, 0, 0) is an ordinary key.
    EXPECT_TRUE(cache.Find(Vector3f(0, 0, 0), Vector3f(1, 0, 0), result, a, b, 1.0f) == false);
    // Until now this cell was stored only under the +z direction, from i = 0, which is why the +x
    // lookup before this insert misses.
    cache.Insert(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Result(5), 1, 2, 1.0f);
    EXPECT_TRUE(cache.Find(Vector3f(0, 0, 0), Vector3f(1, 0, 0), result, a, b, 1.0f));
}

TEST(VertexWelding, MergesDuplicatesAndRemapsIndices)
{
    const Vector3f A(0, 0, 0), B(1, 0, 0), C(0, 1, 0), D(0, 0, 1);
    // C is repeated at 2 and 3, and B at 1 and 4. The first copy of each is kept in order, so D
    // moves from slot 5 to slot 3.
    std::vector<Vector3f> positions = {A, B, C, C, B, D};
    std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5};
    std::vector<uint16_t> remap;
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_TRUE(positions[3].x == D.x && positions[3].z == D.z);
    // The indices were 0 to 5 in order, so after rewriting they equal the remap table itself.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(remap, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));

    std::vector<Vector3f> distinct = {A, B, C, D, Vector3f(2, 3, 4)};
    std::vector<uint16_t> distinctIndices = {4, 3, 2};
    // False means that nothing was merged; positions and indices keep their contents.
    EXPECT_FALSE(WeldVertices(distinct, distinctIndices, remap));
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(distinctIndices, (std::vector<uint16_t>{4, 3, 2}));

    std::vector<Vector3f> none;
    std::vector<uint16_t> noIndices;
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
}
