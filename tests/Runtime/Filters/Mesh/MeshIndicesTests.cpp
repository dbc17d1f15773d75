// Sub-mesh indices: setting them with their checks and the moving of later
// sub-meshes, reading them back as triangles, and the strip calls of scripts.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshBindings.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
typedef std::vector<uint32_t> Indices;

class MeshIndicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so the bodies use mesh
        // without checking it.
        ASSERT_TRUE(StartMeshTestEngine());
        mesh = NewMesh();
        ASSERT_NE(mesh, nullptr);
        std::vector<Vector3f> positions;
        // The points lie on a parabola, so no three are in line, each triangle has an area, and
        // the bounds of a part of the vertices differ from those of the whole mesh.
        for (int i = 0; i < 6; ++i)
            positions.push_back(Vector3f(float(i), float(i * i), 0));
        BuildMesh(*mesh, positions, {{0, 1, 2}, {3, 4, 5}});
    }
    void TearDown() override { DestroyObject(mesh); }

    // The output array is new on each call, so a refused read comes back as an empty list and not
    // as the triangles of an earlier one.
    Indices Triangles(uint32_t subMesh)
    {
        TriangleIndices32 out;
        mesh->GetSubMeshTriangles(out, subMesh);
        return Indices(out.begin(), out.end());
    }

    Mesh* mesh = nullptr;
};

TEST_F(MeshIndicesTest, SettingMovesTheFollowingSubMeshes)
{
    // Six indices replace three, so sub-mesh 1 has to move up. The input is 32-bit, but the stored
    // indices take two bytes: its first byte goes from 6 to 12.
    const uint32_t indices[] = {5, 4, 3, 3, 4, 1};
    ASSERT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
    EXPECT_EQ(Triangles(0), (Indices{5, 4, 3, 3, 4, 1}));
    EXPECT_EQ(Triangles(1), (Indices{3, 4, 5}));
    EXPECT_EQ(mesh->GetSubMeshFast(1).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMeshFast(0).firstVertex, 1u);
    // The range runs from the lowest to the highest index in use, 5 - 1 + 1, so vertex 2 counts
    // although no triangle uses it.
    EXPECT_EQ(mesh->GetSubMeshFast(0).vertexCount, 5u);
    // x 1..5, y 1..25.
    EXPECT_EQ(mesh->GetSubMeshFast(0).localAABB.m_Center, Vector3f(3, 13, 0));

    // Going back to three indices moves sub-mesh 1 down again, and the total is 3 + 3. This input
    // is 16-bit, which the flag has to say.
    const uint16_t shorter[] = {2, 1, 0};
    ASSERT_TRUE(mesh->SetIndices(shorter, 3, 0, kPrimitiveTriangles, kMeshIndices16Bit));
    EXPECT_EQ(Triangles(0), (Indices{2, 1, 0}));
    EXPECT_EQ(Triangles(1), (Indices{3, 4, 5}));
    EXPECT_EQ(mesh->GetIndexCount(), 6u);
}

TEST_F(MeshIndicesTest, RefusalsChangeNothing)
{
    struct Case
    {
        const uint32_t* indices;
        uint32_t count, subMesh;
        int topology;
        const char* message;
    };
    const uint32_t outside[] = {0, 1, 6};
    const uint32_t four[] = {0, 1, 2, 3};
    // Each row breaks one rule: a null array, sub-mesh 2 of a mesh with two, a count of 4, and
    // index 6 where the last vertex is 5.
    const Case cases[] = {
        {nullptr, 3, 0, kPrimitiveTriangles, "failed setting triangles. triangles is NULL"},
        {four, 3, 2, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {four, 4, 0, kPrimitiveTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {outside, 3, 1, kPrimitiveTriangles, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(mesh->SetIndices(c.indices, c.count, c.subMesh, c.topology, 0));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // All cases share one mesh, so both sub-meshes are read after each refusal to show a
        // partial write at the case that made it.
        EXPECT_EQ(Triangles(0), (Indices{0, 1, 2}));
        EXPECT_EQ(Triangles(1), (Indices{3, 4, 5}));
    }
    // Other topologies take any count.
    EXPECT_TRUE(mesh->SetIndices(four, 4, 1, kPrimitiveLines, 0));
}

TEST_F(MeshIndicesTest, TrianglesOfEachTopology)
{
    // Position 0 gives (0, 1, 2). Position 1 is odd, so its first two corners are swapped to keep
    // the winding: (2, 1, 3). Positions 2 and 3 repeat vertex 3 and are dropped.
    const uint32_t strip[] = {0, 1, 2, 3, 3, 4};
    ASSERT_TRUE(mesh->SetIndices(strip, 6, 0, kPrimitiveTriangleStrip, 0));
    EXPECT_EQ(Triangles(0), (Indices{0, 1, 2, 2, 1, 3}));
    const uint32_t quads[] = {0, 1, 2, 3, 5, 4}; // one complete quad, an incomplete rest
    ASSERT_TRUE(mesh->SetIndices(quads, 6, 1, kPrimitiveQuads, 0));
    EXPECT_EQ(Triangles(1), (Indices{0, 1, 2, 0, 2, 3}));

    LogCapture log;
    // The set succeeds, since points are a valid topology. It is the reading back as triangles
    // that logs and gives nothing.
    ASSERT_TRUE(mesh->SetIndices(quads, 4, 1, kPrimitivePoints, 0));
    EXPECT_EQ(Triangles(1), Indices{});
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh topology is lines or points."));
    EXPECT_EQ(Triangles(7), Indices{});
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh index is out of bounds."));
}

TEST_F(MeshIndicesTest, StripCalls)
{
    const uint32_t strip[] = {0, 1, 2, 3};
    // The strip is expanded when it is set: what is stored is a plain triangle list, as the
    // topology below shows.
    ASSERT_TRUE(SetSubMeshTriangleStrip(*mesh, strip, 4, 1));
    EXPECT_EQ(Triangles(1), (Indices{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(mesh->GetSubMeshFast(1).topology, kPrimitiveTriangles);

    // Only degenerate positions: no triangle is stored.
    const uint32_t degenerate[] = {0, 1, 1, 2};
    // The call still succeeds and replaces the two triangles stored before, so an index count of 0
    // is a result and not a refusal.
    ASSERT_TRUE(SetSubMeshTriangleStrip(*mesh, degenerate, 4, 1));
    EXPECT_EQ(mesh->GetSubMeshFast(1).indexCount, 0u);

    TriangleIndices32 back;
    GetSubMeshTriangleStrip(*mesh, 0, back);
    // The strip starts at another corner than the stored (0, 1, 2), but 2, 0, 1 is the same
    // triangle with the same winding.
    EXPECT_EQ(Indices(back.begin(), back.end()), (Indices{2, 0, 1}));
    // The array still holds the strip of sub-mesh 0 here, so the call has to empty it when there
    // are no triangles.
    GetSubMeshTriangleStrip(*mesh, 1, back);
    EXPECT_TRUE(back.empty());

    // Three triangles on one edge cannot be stripified: an empty strip.
    const uint32_t fan[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    ASSERT_TRUE(mesh->SetIndices(fan, 9, 0, kPrimitiveTriangles, 0));
    GetSubMeshTriangleStrip(*mesh, 0, back);
    EXPECT_TRUE(back.empty());
}
}
