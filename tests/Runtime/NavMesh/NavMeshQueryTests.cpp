// Paths, corners, ray casts, position samples and edge distances on baked levels,
// with the layer mask and the layer costs applied.
#include <cmath>
#include <cstring>
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
class NavMeshQueryTest : public NavMeshTest
{
};

QueryFilter Without(int layer)
{
    QueryFilter filter;
    filter.m_WalkableMask &= ~(1u << layer);
    return filter;
}

// On "street": the floor has a gap from x 14 to 16 closed below z 16, a "Jump"
// strip from x 20 to 22 and an island at x 34..38, z 0..4.
TEST_F(NavMeshQueryTest, PathTable)
{
    NavMesh& navMesh = MakeLevel("street");
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        Vector3f start, end;
        QueryFilter filter;
        int status;    // -1: no path made (0 returned, record untouched)
        Vector3f near; // where the path must end (within 0.5 m)
    };
    const Case cases[] = {
        {"same side", Vector3f(2, 0, 2), Vector3f(10, 0, 10), QueryFilter(), kPathComplete, Vector3f(10, 0, 10)},
        {"through the gap", Vector3f(2, 0, 2), Vector3f(18, 0, 2), QueryFilter(), kPathComplete, Vector3f(18, 0, 2)},
        {"across the jump strip", Vector3f(18, 0, 10), Vector3f(26, 0, 10), QueryFilter(), kPathComplete, Vector3f(26, 0, 10)},
        {"jump strip masked out", Vector3f(18, 0, 10), Vector3f(26, 0, 10), Without(2), kPathPartial, Vector3f(20, 0, 10)},
        {"to the island", Vector3f(26, 0, 2), Vector3f(36, 0, 2), QueryFilter(), kPathPartial, Vector3f(29.6f, 0, 2)},
        {"target off the mesh", Vector3f(2, 0, 2), Vector3f(2, 0, 25), QueryFilter(), -1, Vector3f()},
        {"NaN target", Vector3f(2, 0, 2), Vector3f(nan, 0, 2), QueryFilter(), -1, Vector3f()},
        {"infinite start", Vector3f(INFINITY, 0, 2), Vector3f(2, 0, 2), QueryFilter(), -1, Vector3f()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NavMeshPath path;
        path.m_MeshVersion = 77;
        const int count = navMesh.CalculatePolygonPath(path, c.start, c.end, c.filter);
        if (c.status < 0)
        {
            EXPECT_EQ(count, 0);
            // No polygon at an end, or no number: nothing is written.
            EXPECT_EQ(path.m_MeshVersion, 77);
            continue;
        }
        EXPECT_GT(count, 0);
        EXPECT_EQ(path.m_Status, c.status);
        EXPECT_EQ(path.m_PolygonCount, count);
        EXPECT_EQ(path.m_MeshVersion, 1);
        EXPECT_LT(Magnitude(path.m_TargetPosition - c.near), 0.5f);
    }
}

TEST_F(NavMeshQueryTest, APartialPathEndsAtTheClosestPointOfItsLastPolygon)
{
    NavMesh& navMesh = MakeLevel("street");
    // The island's polygon is found (its box reaches it) but cannot be reached.
    NavMeshPath path;
    const int count = navMesh.CalculatePolygonPath(path, Vector3f(26, 0, 2), Vector3f(34.6f, 0, 2), QueryFilter());
    ASSERT_GT(count, 0);
    EXPECT_EQ(path.m_Status, kPathPartial);
    // The closest reachable point is on the east edge of the main floor.
    EXPECT_NEAR(path.m_TargetPosition.x, 29.6f, 0.3f);
    EXPECT_NEAR(path.m_TargetPosition.z, 2.0f, 0.3f);
    Vector3f corners[16];
    const int cornerCount = navMesh.CalculatePathCorners(corners, 16, path);
    ASSERT_GE(cornerCount, 2);
    EXPECT_EQ(corners[cornerCount - 1], path.m_TargetPosition);
}

TEST_F(NavMeshQueryTest, CornersGoRoundTheWallThroughTheGap)
{
    NavMesh& navMesh = MakeLevel("street");
    NavMeshPath path;
    ASSERT_GT(navMesh.CalculatePolygonPath(path, Vector3f(2, 0, 2), Vector3f(18, 0, 2), QueryFilter()), 0);
    Vector3f corners[32];
    const int count = navMesh.CalculatePathCorners(corners, 32, path);
    ASSERT_GE(count, 4);
    EXPECT_EQ(corners[0], path.m_SourcePosition);
    EXPECT_EQ(corners[count - 1], path.m_TargetPosition);
    // The corridor bends round the wall's end: some corner lies at the gap.
    bool atGap = false;
    for (int i = 1; i < count - 1; ++i)
        atGap = atGap || (corners[i].z > 15.5f && corners[i].x > 13.0f && corners[i].x < 17.0f);
    EXPECT_TRUE(atGap);
    EXPECT_EQ(navMesh.CalculatePathCorners(corners, 0, path), 0);
}

TEST_F(NavMeshQueryTest, SamplePositionAcceptsExactlyTheMaximumDistance)
{
    NavMesh& navMesh = MakeLevel("plane");
    NavMeshHit hit;
    // The plane's polygons lie at y 0 (within the detail error).
    NavMeshHit probe;
    ASSERT_TRUE(navMesh.SamplePosition(probe, Vector3f(10, 0.5f, 10), QueryFilter(), 1.0f));
    const float distance = probe.distance;
    ASSERT_GT(distance, 0.0f);
    EXPECT_TRUE(navMesh.SamplePosition(hit, Vector3f(10, 0.5f, 10), QueryFilter(), distance));
    EXPECT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.distance, distance);
    EXPECT_EQ(hit.mask, 1u);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, 0));
    EXPECT_FALSE(navMesh.SamplePosition(hit, Vector3f(10, 0.5f, 10), QueryFilter(), std::nextafter(distance, 0.0f)));
    EXPECT_EQ(hit.hit, 0);
    EXPECT_TRUE(std::isinf(hit.distance));
    EXPECT_TRUE(std::isinf(hit.position.x));
}

// Detour visits every tile cell a query box covers: a sample reaching far past
// the level finds what a near one finds, and a mesh of vanishingly small tiles
// refuses its queries instead of walking trillions of cells.
TEST_F(NavMeshQueryTest, QueriesFarWiderThanTheTilesEndAtOnce)
{
    NavMesh& navMesh = MakeLevel("plane");
    NavMeshHit near, far;
    ASSERT_TRUE(navMesh.SamplePosition(near, Vector3f(10, 0.5f, 10), QueryFilter(), 1.0f));
    ASSERT_TRUE(navMesh.SamplePosition(far, Vector3f(10, 0.5f, 10), QueryFilter(), 1.0e8f));
    EXPECT_EQ(far.position, near.position);
    EXPECT_EQ(far.distance, near.distance);
    NavMeshPath path;
    EXPECT_GT(navMesh.CalculatePolygonPath(path, Vector3f(2, 0, 2), Vector3f(10, 0, 10), QueryFilter()), 0);

    std::vector<uint8_t> bytes = BakedLevel("plane");
    const float tiny = 1.0e-30f;
    std::memcpy(bytes.data() + 24, &tiny, sizeof(tiny)); // tile width
    std::memcpy(bytes.data() + 28, &tiny, sizeof(tiny)); // tile height
    NavMesh& shrunk = MakeNavMesh(bytes);
    ASSERT_NE(shrunk.GetDetourQuery(), nullptr);
    NavMeshPath none;
    EXPECT_EQ(shrunk.CalculatePolygonPath(none, Vector3f(2, 0, 2), Vector3f(10, 0, 10), QueryFilter()), 0);
    NavMeshHit hit;
    EXPECT_FALSE(shrunk.SamplePosition(hit, Vector3f(10, 0.5f, 10), QueryFilter(), 1.0f));
}

TEST_F(NavMeshQueryTest, RaycastsStopAtWallsAndReachOpenTargets)
{
    NavMesh& navMesh = MakeLevel("street");
    NavMeshHit hit;
    // Open floor: no hit, the position is the target at the mesh's height.
    EXPECT_FALSE(navMesh.Raycast(hit, Vector3f(2, 0, 2), Vector3f(10, 0.3f, 8), QueryFilter()));
    EXPECT_EQ(hit.hit, 0);
    EXPECT_EQ(hit.position.x, 10.0f);
    EXPECT_EQ(hit.position.z, 8.0f);
    EXPECT_NEAR(hit.position.y, 0.1f, 0.1f);
    EXPECT_EQ(hit.mask, 1u);
    EXPECT_NEAR(hit.distance, Magnitude(hit.position - Vector3f(2, 0, 2)), 1e-5f);

    // Into the wall: stopped at its eroded edge with the normal facing back.
    EXPECT_TRUE(navMesh.Raycast(hit, Vector3f(2, 0, 2), Vector3f(18, 0, 2), QueryFilter()));
    EXPECT_EQ(hit.hit, 1);
    EXPECT_NEAR(hit.position.x, 13.6f, 0.25f);
    EXPECT_NEAR(hit.position.z, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 0.01f);

    // Into the masked "Jump" strip: its edge is a wall for this filter.
    EXPECT_TRUE(navMesh.Raycast(hit, Vector3f(18, 0, 10), Vector3f(26, 0, 10), Without(2)));
    EXPECT_NEAR(hit.position.x, 20.0f, 0.25f);
    EXPECT_FALSE(navMesh.Raycast(hit, Vector3f(18, 0, 10), Vector3f(26, 0, 10), QueryFilter()));
    EXPECT_EQ(hit.mask, 1u);

    // Off the mesh: the no-hit value.
    EXPECT_FALSE(navMesh.Raycast(hit, Vector3f(100, 0, 100), Vector3f(2, 0, 2), QueryFilter()));
    EXPECT_TRUE(std::isinf(hit.distance));
}

TEST_F(NavMeshQueryTest, DistanceToEdgeFindsTheNearestWall)
{
    NavMesh& navMesh = MakeLevel("street");
    NavMeshHit hit;
    ASSERT_TRUE(navMesh.DistanceToEdge(hit, Vector3f(12, 0, 8), QueryFilter()));
    EXPECT_EQ(hit.hit, 1);
    EXPECT_NEAR(hit.position.x, 13.6f, 0.25f);
    EXPECT_NEAR(hit.position.z, 8.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 1.6f, 0.25f);
    EXPECT_EQ(hit.mask, 1u);
    // With "Jump" masked out, the strip's edge is nearer from x 19.
    ASSERT_TRUE(navMesh.DistanceToEdge(hit, Vector3f(19, 0, 8), Without(2)));
    EXPECT_NEAR(hit.position.x, 20.0f, 0.25f);
    EXPECT_FALSE(navMesh.DistanceToEdge(hit, Vector3f(100, 0, 100), QueryFilter()));
}

TEST_F(NavMeshQueryTest, TriangulationCoversEveryPolygonWithItsLayer)
{
    NavMesh& navMesh = MakeLevel("street");
    NavMeshTriangulation triangulation;
    navMesh.Triangulate(triangulation);
    ASSERT_GT(triangulation.layers.size(), 0u);
    EXPECT_EQ(triangulation.indices.size(), triangulation.layers.size() * 3);
    bool jump = false;
    float area = 0.0f;
    for (size_t t = 0; t < triangulation.layers.size(); ++t)
    {
        const Vector3f& a = triangulation.vertices[size_t(triangulation.indices[t * 3])];
        const Vector3f& b = triangulation.vertices[size_t(triangulation.indices[t * 3 + 1])];
        const Vector3f& c = triangulation.vertices[size_t(triangulation.indices[t * 3 + 2])];
        area += std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) * 0.5f;
        jump = jump || triangulation.layers[t] == 2;
    }
    EXPECT_TRUE(jump);
    // The floor less its eroded borders: between 400 and 30 x 20 + 16 + 16 m^2.
    EXPECT_GT(area, 400.0f);
    EXPECT_LT(area, 632.0f);
}
}
