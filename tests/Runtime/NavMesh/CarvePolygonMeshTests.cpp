// CarvePolygonMesh: welding on the grid, hulls cut out of polygons, the re-merge of
// the pieces and the links between them.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/NavMesh/CarvePolygonMesh.h"

namespace
{
// A power of two, so grid positions are exact in floating point.
const float kStep = 1.0f / 1024.0f;

// An axis-aligned box hull from min to max (blocked inside).
CarveHull BoxHull(const Vector3f& min, const Vector3f& max)
{
    // Each plane is an outward normal and a distance, and a point is inside where normal · point +
    // distance is at most zero for all six. For x from 1 to 3, the point x = 2 gives 2 - 3 = -1
    // and -2 + 1 = -1, so it is inside both planes.
    return {
        {Vector3f(1, 0, 0), -max.x}, {Vector3f(-1, 0, 0), min.x}, {Vector3f(0, 1, 0), -max.y},
        {Vector3f(0, -1, 0), min.y}, {Vector3f(0, 0, 1), -max.z}, {Vector3f(0, 0, -1), min.z},
    };
}

// A square in the polygons' winding (+z first) from (x0, z0) to (x1, z1) at y 0.
void AddSquare(CarvePolygonMesh& mesh, float x0, float z0, float x1, float z1, int userData = 7)
{
    const uint16_t corners[4] = {mesh.AddVertex(Vector3f(x0, 0, z0)), mesh.AddVertex(Vector3f(x0, 0, z1)),
                                 mesh.AddVertex(Vector3f(x1, 0, z1)), mesh.AddVertex(Vector3f(x1, 0, z0))};
    mesh.AddPolygon(corners, 4, userData);
}

// Area of a polygon in XZ (positive for the polygons' winding).
float Area(const CarvePolygonMesh& mesh, const CarvePolygon& polygon)
{
    // Shoelace sum over the edges, with signs chosen for this winding. For the unit square the
    // four terms are 0, 1, 1 and 0, and half their sum is 1. A polygon wound the other way comes
    // out negative.
    float area = 0.0f;
    for (int i = 0; i < polygon.vertexCount; ++i)
    {
        const Vector3f& a = mesh.GetVertex(polygon.vertices[i]);
        const Vector3f& b = mesh.GetVertex(polygon.vertices[(i + 1) % polygon.vertexCount]);
        area += a.z * b.x - a.x * b.z;
    }
    return 0.5f * area;
}

float TotalArea(const CarvePolygonMesh& mesh)
{
    // The areas are signed, so a piece with flipped winding lowers the total.
    float area = 0.0f;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        area += Area(mesh, mesh.GetPolygon(p));
    return area;
}
}

TEST(CarvePolygonMeshTest, PointsOnOneGridPositionWeldAndNeighboursDoNot)
{
    CarvePolygonMesh mesh(kStep);
    const uint16_t a = mesh.AddWeldedVertex(Vector3f(1.0f, 2.0f, 3.0f));
    // Offsets of 0.4 steps up in x and down in z both round to the same grid position. Plain
    // truncation would have put the z value one step lower.
    EXPECT_EQ(mesh.AddWeldedVertex(Vector3f(1.0f + 0.4f * kStep, 2.0f, 3.0f - 0.4f * kStep)), a);
    EXPECT_NE(mesh.AddWeldedVertex(Vector3f(1.0f + kStep, 2.0f, 3.0f)), a);
    EXPECT_EQ(mesh.GetVertexCount(), 2);
    EXPECT_EQ(mesh.GetVertex(a), Vector3f(1.0f, 2.0f, 3.0f));
}

TEST(CarvePolygonMeshTest, TheStepIsAWholeFractionOfAUnit)
{
    CarvePolygonMesh mesh(0.3f);
    // 1 / 0.3 is about 3.33, which becomes 3 steps per unit, so the step in use is 1/3 and not the
    // 0.3 asked for.
    EXPECT_EQ(mesh.GetStep(), 1.0f / 3.0f);
}

TEST(CarvePolygonMeshTest, InsideDisappearsAndOutsideStays)
{
    CarvePolygonMesh inside(kStep);
    AddSquare(inside, 0, 0, 1, 1);
    // The hull covers the whole square. The return value says that something was cut, even though
    // no piece is left.
    EXPECT_TRUE(inside.ClipByHulls({BoxHull(Vector3f(-1, -1, -1), Vector3f(2, 1, 2))}));
    EXPECT_EQ(inside.GetPolygonCount(), 0);

    CarvePolygonMesh outside(kStep);
    AddSquare(outside, 0, 0, 1, 1);
    // False means no polygon was touched, and the carved flag stays 0 with it.
    EXPECT_FALSE(outside.ClipByHulls({BoxHull(Vector3f(3, -1, 3), Vector3f(4, 1, 4))}));
    ASSERT_EQ(outside.GetPolygonCount(), 1);
    EXPECT_EQ(outside.GetPolygon(0).carved, 0);
}

TEST(CarvePolygonMeshTest, AHoleLeavesTheRingAroundIt)
{
    CarvePolygonMesh mesh(kStep);
    AddSquare(mesh, 0, 0, 4, 4);
    ASSERT_TRUE(mesh.ClipByHulls({BoxHull(Vector3f(1, -1, 1), Vector3f(3, 1, 3))}));
    // Clipping leaves the pieces as they were cut; the merged polygons and their links are there
    // only after Finalize.
    mesh.Finalize();
    EXPECT_NEAR(TotalArea(mesh), 16.0f - 4.0f, 1e-4f);
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        const CarvePolygon& polygon = mesh.GetPolygon(p);
        EXPECT_EQ(polygon.carved, 1);
        // Pieces inherit the user data of the polygon they were cut from, here AddSquare's default
        // of 7.
        EXPECT_EQ(mesh.GetUserData(p), 7);
        EXPECT_GE(polygon.vertexCount, 3);
        EXPECT_LE(polygon.vertexCount, 6);
        EXPECT_GT(Area(mesh, polygon), 0.0f);
        // No corner of a piece lies inside the hole.
        for (int i = 0; i < polygon.vertexCount; ++i)
        {
            // The margin of 0.001 lets corners on the hole's border pass; it is slightly more than
            // one grid step, about 0.00098.
            const Vector3f& v = mesh.GetVertex(polygon.vertices[i]);
            EXPECT_FALSE(v.x > 1.001f && v.x < 2.999f && v.z > 1.001f && v.z < 2.999f) << v.x << "," << v.z;
        }
    }
}

TEST(CarvePolygonMeshTest, ACornerTouchIsRetriangulatedAndMergedBack)
{
    CarvePolygonMesh mesh(kStep);
    AddSquare(mesh, 0, 0, 1, 1);
    // The box meets the square only at the corner (1, 1). That already counts as a cut, although
    // no area is lost.
    ASSERT_TRUE(mesh.ClipByHulls({BoxHull(Vector3f(1, -1, 1), Vector3f(2, 1, 2))}));
    mesh.Finalize();
    ASSERT_EQ(mesh.GetPolygonCount(), 1);
    EXPECT_EQ(mesh.GetPolygon(0).vertexCount, 4);
    // Merging restores the four corners but not the flag: the polygon still counts as carved.
    EXPECT_EQ(mesh.GetPolygon(0).carved, 1);
    EXPECT_NEAR(TotalArea(mesh), 1.0f, 1e-6f);
}

TEST(CarvePolygonMeshTest, MergesThatBreakConvexityOrSixCornersAreRefused)
{
    typedef CarvePolygonMesh::Piece Piece;
    Piece merged;
    // Two triangles of a unit square merge into it.
    const Piece left = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    // The two triangles share the diagonal and run along it in opposite directions. Merging drops
    // the two doubled corners: 3 + 3 - 2 = 4.
    const Piece right = {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    ASSERT_TRUE(CarvePolygonMesh::TryMergePieces(left, right, merged));
    EXPECT_EQ(merged.size(), 4u);

    // A square beside a pentagon would give seven corners.
    const Piece pentagon = {Vector3f(0, 0, 0), Vector3f(-1, 0, 0.2f), Vector3f(-1.2f, 0, 0.5f), Vector3f(-1, 0, 0.8f),
                            Vector3f(0, 0, 1)};
    const Piece square = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    // 4 + 5 - 2 = 7 corners, one more than a polygon may have.
    EXPECT_FALSE(CarvePolygonMesh::TryMergePieces(square, pentagon, merged));

    // A corner that turns by 0.01 or less counts as straight: at (1, z) the turn is -2z.
    const Piece box = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(2, 0, 1), Vector3f(2, 0, 0)};
    // At z = -0.004 the turn is 0.008, which is under the limit, so the merge is refused.
    const Piece nearlyFlat = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 0, -0.004f)};
    EXPECT_FALSE(CarvePolygonMesh::TryMergePieces(box, nearlyFlat, merged));
    // At z = -0.006 the turn is 0.012, just over the limit, and the merged polygon has 4 + 3 - 2 =
    // 5 corners.
    const Piece bent = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 0, -0.006f)};
    ASSERT_TRUE(CarvePolygonMesh::TryMergePieces(box, bent, merged));
    EXPECT_EQ(merged.size(), 5u);
}

TEST(CarvePolygonMeshTest, FinalizeLinksNeighboursBothWays)
{
    CarvePolygonMesh mesh(kStep);
    AddSquare(mesh, 0, 0, 4, 4);
    ASSERT_TRUE(mesh.ClipByHulls({BoxHull(Vector3f(1, -1, 1), Vector3f(3, 1, 3))}));
    mesh.Finalize();
    int links = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        const CarvePolygon& polygon = mesh.GetPolygon(p);
        for (int e = 0; e < polygon.vertexCount; ++e)
        {
            // Links are stored as polygon index plus one, so 0 is free to mean an edge with no
            // neighbour.
            if (polygon.neighbours[e] == 0)
                continue;
            ++links;
            // Takes the one off again to get the index. The search below then looks for p + 1 for
            // the same reason.
            const CarvePolygon& other = mesh.GetPolygon(polygon.neighbours[e] - 1);
            bool back = false;
            for (int f = 0; f < other.vertexCount; ++f)
                back = back || other.neighbours[f] == p + 1;
            EXPECT_TRUE(back) << p;
        }
    }
    // Without this the loop would also pass on a mesh that had no links at all.
    EXPECT_GT(links, 0);
    // Every vertex is used after compaction.
    std::vector<bool> used(size_t(mesh.GetVertexCount()), false);
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        for (int i = 0; i < mesh.GetPolygon(p).vertexCount; ++i)
            used[mesh.GetPolygon(p).vertices[i]] = true;
    for (bool u : used)
        EXPECT_TRUE(u);
}

TEST(CarvePolygonMeshTest, TheVertexLimitIsReportedInsteadOfWrapping)
{
    CarvePolygonMesh mesh(kStep);
    // Each vertex has its own x, and filling the mesh exactly to the limit must still succeed.
    for (int i = 0; i < CarvePolygonMesh::kMaxVertices; ++i)
        ASSERT_NE(mesh.AddVertex(Vector3f(float(i), 0, 0)), CarvePolygonMesh::kNoVertex);
    EXPECT_FALSE(mesh.HasOverflowed());
    // No stored vertex lies at x = -5, so welding can't reuse one and has to ask for a new index.
    EXPECT_EQ(mesh.AddWeldedVertex(Vector3f(-5, 0, 0)), CarvePolygonMesh::kNoVertex);
    // The flag is raised by the refused vertex and not by the last one that fitted, so callers can
    // tell a full mesh from an incomplete one.
    EXPECT_TRUE(mesh.HasOverflowed());
}
