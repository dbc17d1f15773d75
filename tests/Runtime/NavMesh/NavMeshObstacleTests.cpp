// NavMeshObstacle and carving on baked levels: the crowd cylinder, the re-carve
// thresholds, tiles cut around carving obstacles and restored when they leave,
// the hulls and the polygon limit of a carved tile.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <cmath>
#include <cstring>
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
// Everything of a tile except the links Detour allocates while connecting it.
std::vector<uint8_t> TileContent(const dtMeshTile& tile)
{
    // The result is compared byte for byte, so each array is appended in a fixed order with its
    // length taken from the header.
    std::vector<uint8_t> bytes;
    auto append = [&](const void* data, size_t size) {
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    };
    const dtMeshHeader& header = *tile.header;
    append(&header, sizeof(header));
    append(tile.verts, sizeof(float) * 3 * size_t(header.vertCount));
    for (int p = 0; p < header.polyCount; ++p)
    {
        // Works on a copy, so clearing the link index leaves the live tile's connections intact.
        // The index depends on how links were allocated, and would make two tiles with equal
        // geometry compare as different.
        dtPoly poly = tile.polys[p];
        poly.firstLink = 0;
        append(&poly, sizeof(poly));
    }
    append(tile.detailMeshes, sizeof(dtPolyDetail) * size_t(header.detailMeshCount));
    append(tile.detailVerts, sizeof(float) * 3 * size_t(header.detailVertCount));
    append(tile.detailTris, 4 * size_t(header.detailTriCount));
    append(tile.offMeshCons, sizeof(dtOffMeshConnection) * size_t(header.offMeshConCount));
    return bytes;
}

std::vector<std::vector<uint8_t>> MeshContent(const DetourNavMesh& mesh)
{
    std::vector<std::vector<uint8_t>> tiles;
    // Every slot gets an entry, empty when it holds no tile. Positions in the result therefore
    // match tile indices, and a tile that vanishes or moves to another slot shows up as a
    // difference.
    for (int i = 0; i < mesh.GetTileCapacity(); ++i)
    {
        const dtMeshTile* tile = mesh.GetTile(i);
        tiles.push_back(tile != nullptr && tile->header != nullptr ? TileContent(*tile) : std::vector<uint8_t>());
    }
    return tiles;
}

// Adds obstacle helpers to the shared navigation fixture. Tests create obstacles, run the
// manager's update to apply pending carving, and then inspect the mesh, the crowd or the agent.
class NavMeshObstacleTest : public NavMeshTest
{
protected:
    NavMeshObstacle& MakeObstacle(const Vector3f& position, bool carve = false, float radius = 0.5f)
    {
        // The component is created first and then configured, so carving is switched on only after
        // the radius has its final value.
        NavMeshObstacle& obstacle = MakeComponent<NavMeshObstacle>("Obstacle", position, kClassNavMeshObstacle);
        obstacle.SetRadius(radius);
        obstacle.SetCarving(carve);
        return obstacle;
    }
    // Removes the whole game object, not just the component. The carved area is restored by a
    // later manager update, not by this call.
    void Destroy(NavMeshObstacle& obstacle) { DestroyObjectHighLevel(&obstacle.GetGameObject(), true); }
    static NavMeshManager& Manager() { return *GetNavMeshManagerPtr(); }
    static bool HasGroundNear(NavMesh& navMesh, const Vector3f& point, float distance)
    {
        NavMeshHit hit;
        return navMesh.SamplePosition(hit, point, QueryFilter(), distance);
    }
};

TEST_F(NavMeshObstacleTest, SettingsAreClampedAndScaledForTheCrowd)
{
    LoadScene("plane");
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5));
    EXPECT_EQ(obstacle.GetHeight(), 2.0f);
    EXPECT_EQ(obstacle.GetMoveThreshold(), 0.0f);
    obstacle.SetRadius(-1.0f);
    EXPECT_EQ(obstacle.GetRadius(), 1e-5f);

    obstacle.SetRadius(0.5f);
    ASSERT_TRUE(obstacle.IsInCrowd());
    // The radius takes the larger horizontal scale by magnitude: 0.5 * max(2, |-4|) = 2. The
    // height takes the vertical scale: 2 * 3 = 6.
    TransformOf(obstacle).SetLocalScale(Vector3f(2, 3, -4));
    const CrowdSimulation& crowd = *Manager().GetCrowd();
    ASSERT_EQ(crowd.GetObstacleCount(), 1);
    EXPECT_FLOAT_EQ(crowd.GetObstacle(0).radius, 2.0f);
    EXPECT_FLOAT_EQ(crowd.GetObstacle(0).height, 6.0f);
    // No manager update runs in this test, so moving the transform and setting the velocity must
    // each reach the crowd's record directly.
    TransformOf(obstacle).SetPosition(Vector3f(6, 0, 7));
    EXPECT_EQ(crowd.GetObstacle(0).position, Vector3f(6, 0, 7));
    obstacle.SetVelocity(Vector3f(1, 0, 0));
    EXPECT_EQ(crowd.GetObstacle(0).velocity, Vector3f(1, 0, 0));
}

TEST_F(NavMeshObstacleTest, AnAddedObstacleIsSizedToTheDrawnMeshOrGetsTheDefaultCylinder)
{
    // The mesh module answers for the drawn mesh; here a stand-in answers for it.
    static AABB s_Drawn;
    // Static like the bounds above, because the hook lambda captures nothing and can only reach
    // variables of static storage.
    static bool s_HasDrawn = false;
    RendererMeshBoundsHooks hooks;
    hooks.getRendererMeshBounds = [](GameObject&, AABB& bounds) {
        bounds = s_Drawn;
        return s_HasDrawn;
    };
    RendererMeshBoundsHooksSlot().Fill(hooks);
    struct Case
    {
        const char* name;
        bool drawn;
        AABB bounds;
        float radius, height;
    };
    // The centre is added with its sign. For "shifted", x gives 1 + 0.5 = 1.5 and z gives -2 + 3 =
    // 1, so the radius is 1.5; the height is 2 * (0.5 + 1) = 3.
    const Case cases[] = {
        {"cube", true, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), 0.5f, 1.0f},
        // Off-centre: the centre's offset adds to the extents.
        {"shifted", true, AABB(Vector3f(1, 0.5f, -2), Vector3f(0.5f, 1.0f, 3.0f)), 1.5f, 3.0f},
        {"undrawn", false, AABB(), 0.5f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Drawn = c.bounds;
        s_HasDrawn = c.drawn;
        // The size is taken when the component is added, so the hook's answers must be in place
        // before this line.
        const NavMeshObstacle& obstacle = MakeComponent<NavMeshObstacle>(c.name, Vector3f(5, 0, 5), kClassNavMeshObstacle);
        EXPECT_EQ(obstacle.GetRadius(), c.radius);
        EXPECT_EQ(obstacle.GetHeight(), c.height);
    }
    // The slot does not belong to the fixture, so it is emptied here to keep this hook from
    // answering in later tests.
    RendererMeshBoundsHooksSlot().Clear();
}

TEST_F(NavMeshObstacleTest, AMovedCarvingObstacleWaitsForItsThreshold)
{
    LoadScene("plane");
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5));
    obstacle.SetMoveThreshold(0.5f);
    // An obstacle whose state was never recorded needs carving even though it has not moved.
    EXPECT_TRUE(obstacle.NeedsRecarve());
    CarveObstacle record;
    obstacle.RecordCarveState(record);
    EXPECT_FALSE(obstacle.NeedsRecarve());
    // The horizontal extents are the radius, while the vertical one is the full height of 2, not
    // half of it.
    EXPECT_EQ(record.extents, Vector3f(0.5f, 2.0f, 0.5f));

    // Distance is measured from the recorded position at x 5, not from the last move: 5.4 is 0.4
    // away and stays under the threshold, while 5.6 is 0.6 away and passes it.
    TransformOf(obstacle).SetPosition(Vector3f(5.4f, 0, 5));
    EXPECT_FALSE(obstacle.NeedsRecarve());
    TransformOf(obstacle).SetPosition(Vector3f(5.6f, 0, 5));
    EXPECT_TRUE(obstacle.NeedsRecarve());

    // With no threshold any turn counts.
    obstacle.RecordCarveState(record);
    // The state was just recorded at the current position, so only the turn below can ask for a
    // new carve. A quaternion holds half the angle, which makes it a turn of 0.02 radians.
    obstacle.SetMoveThreshold(0.0f);
    TransformOf(obstacle).SetRotation(Quaternionf(0, std::sin(0.01f), 0, std::cos(0.01f)));
    EXPECT_TRUE(obstacle.NeedsRecarve());
}

TEST_F(NavMeshObstacleTest, CarvingLeavesTheCrowdAndComesBack)
{
    LoadScene("plane");
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5));
    ASSERT_TRUE(obstacle.IsInCrowd());
    // The switch takes effect at once: the obstacle leaves the crowd and gets the first carve
    // index before any update runs.
    obstacle.SetCarving(true);
    EXPECT_FALSE(obstacle.IsInCrowd());
    EXPECT_EQ(obstacle.CarveIndex(), 0);
    // Applies the carve, so that switching carving off below leaves an area to restore.
    Manager().Update(0.0f);

    obstacle.SetCarving(false);
    EXPECT_TRUE(obstacle.IsInCrowd());
    EXPECT_EQ(obstacle.CarveIndex(), -1);
    // The area it carved is restored at the next update.
    EXPECT_TRUE(Manager().GetCarving()->Update());
    // The update before this one did the restoring, so a second one finds nothing to change.
    EXPECT_FALSE(Manager().GetCarving()->Update());
}

TEST_F(NavMeshObstacleTest, PathsGoAroundACarvedHoleAndTheTileComesBackWhenItLeaves)
{
    NavMesh& navMesh = LoadScene("plane");
    // Taken before any obstacle exists, as the reference for both the carved and the restored
    // mesh.
    const std::vector<std::vector<uint8_t>> baked = MeshContent(*navMesh.GetDetourNavMesh());
    const Vector3f center(5, 0, 5);
    ASSERT_TRUE(HasGroundNear(navMesh, center, 0.5f));

    NavMeshObstacle& obstacle = MakeObstacle(center, true, 1.0f);
    Manager().Update(0.0f);
    EXPECT_NE(MeshContent(*navMesh.GetDetourNavMesh()), baked);
    // The hole reaches 1.4 m from its centre, so a 1 m search finds nothing. The point at z 7 is 2
    // m away and still on ground.
    EXPECT_FALSE(HasGroundNear(navMesh, center, 1.0f));
    EXPECT_TRUE(HasGroundNear(navMesh, Vector3f(5, 0, 7), 0.5f));

    NavMeshPath path;
    ASSERT_GT(navMesh.CalculatePolygonPath(path, Vector3f(1, 0, 5), Vector3f(9, 0, 5), QueryFilter()), 0);
    EXPECT_EQ(path.m_Status, kPathComplete);
    Vector3f corners[32];
    const int count = navMesh.CalculatePathCorners(corners, 32, path);
    // The straight line from x 1 to x 9 crosses the hole, so a path needs at least one bend
    // between its two ends.
    ASSERT_GE(count, 3);
    // Hole half-size: the obstacle's 1 m plus the agent radius of 0.4 m.
    for (int i = 0; i < count; ++i)
        EXPECT_GE(std::max(std::fabs(corners[i].x - 5.0f), std::fabs(corners[i].z - 5.0f)), 1.39f);

    Destroy(obstacle);
    // The tile comes back in this update, and must match the baked bytes exactly, not merely have
    // ground again.
    Manager().Update(0.0f);
    EXPECT_EQ(MeshContent(*navMesh.GetDetourNavMesh()), baked);
    EXPECT_TRUE(HasGroundNear(navMesh, center, 0.5f));
}

TEST_F(NavMeshObstacleTest, AnAgentWalksAroundAnObstacleCarvedInItsWay)
{
    LoadScene("plane");
    NavMeshAgent& agent = MakeComponent<NavMeshAgent>("Agent", Vector3f(1, 0, 5), kClassNavMeshAgent);
    ASSERT_TRUE(agent.SetDestination(Vector3f(9, 0, 5)));
    NavMeshManager& manager = Manager();
    // Lets the agent plan and start on the uncarved floor before the obstacle appears.
    manager.Update(1.0f / 30.0f);
    // Carved after the agent planned its straight path: it must plan again.
    MakeObstacle(Vector3f(5, 0, 5), true, 1.0f);
    float closest = 100.0f;
    // Ten seconds of simulated time at 30 updates a second.
    for (int frame = 0; frame < 30 * 10; ++frame)
    {
        manager.Update(1.0f / 30.0f);
        const Vector3f p = TransformOf(agent).GetPosition();
        // The larger of the two axis distances fits a square hole: a point at (5, 6.4) counts as
        // 1.4 away, and so does the corner at (6.4, 6.4).
        closest = std::min(closest, std::max(std::fabs(p.x - 5.0f), std::fabs(p.z - 5.0f)));
    }
    const Vector3f position = TransformOf(agent).GetPosition();
    EXPECT_NEAR(position.x, 9.0f, 0.1f);
    EXPECT_NEAR(position.z, 5.0f, 0.1f);
    // The obstacle's 1 m; the hole adds the baked agent radius, which the agent may use.
    EXPECT_GT(closest, 1.0f);
}

TEST_F(NavMeshObstacleTest, RegistrationOrderDoesNotChangeTheCarvedTile)
{
    NavMesh& navMesh = LoadScene("plane");
    const std::vector<std::vector<uint8_t>> baked = MeshContent(*navMesh.GetDetourNavMesh());
    const Vector3f a(4, 0, 5), b(6, 0, 6);
    std::vector<std::vector<uint8_t>> results[2];
    for (int order = 0; order < 2; ++order)
    {
        NavMeshObstacle& first = MakeObstacle(order == 0 ? a : b, true);
        NavMeshObstacle& second = MakeObstacle(order == 0 ? b : a, true);
        Manager().Update(0.0f);
        results[order] = MeshContent(*navMesh.GetDetourNavMesh());
        // Both obstacles go and an update runs, so the second round starts from the baked tile
        // instead of the first round's result.
        Destroy(first);
        Destroy(second);
        Manager().Update(0.0f);
    }
    // Without this check, two rounds that carved nothing would also compare as equal.
    EXPECT_NE(results[0], baked);
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(NavMeshObstacleTest, AnObstacleWithAFlatAxisCarvesNothing)
{
    NavMesh& navMesh = LoadScene("plane");
    const std::vector<std::vector<uint8_t>> baked = MeshContent(*navMesh.GetDetourNavMesh());
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5), true, 1.0f);
    // Flattened before the first update, so the tile is never cut with the obstacle at its full
    // height.
    TransformOf(obstacle).SetLocalScale(Vector3f(1, 0, 1));
    Manager().Update(0.0f);
    EXPECT_EQ(MeshContent(*navMesh.GetDetourNavMesh()), baked);
}

TEST_F(NavMeshObstacleTest, OffMeshLinksOfACarvedTileKeepTheirEnds)
{
    NavMesh& navMesh = LoadScene("street");
    const DetourNavMesh& mesh = *navMesh.GetDetourNavMesh();
    int linkTile = -1;
    for (int i = 0; i < mesh.GetTileCapacity(); ++i)
        if (mesh.GetTile(i) != nullptr && mesh.GetTile(i)->header != nullptr && mesh.GetTile(i)->header->offMeshConCount > 0)
            linkTile = i;
    // Also keeps the index of -1 from reaching the tile lookup below when the level has no link.
    ASSERT_GE(linkTile, 0);
    const dtMeshTile& baked = *mesh.GetTile(linkTile);
    // The connection, the polygon count and the end points are copied by value, because carving
    // replaces the data this tile refers to. The reference to the baked tile must not be read
    // after the update.
    const dtOffMeshConnection before = baked.offMeshCons[0];
    const int bakedPolygons = baked.header->polyCount;
    float ends[6];
    // An off-mesh polygon has two vertices, the start and the end of the link. Each contributes
    // three floats.
    std::memcpy(ends, &baked.verts[3 * baked.polys[before.poly].verts[0]], sizeof(float) * 3);
    std::memcpy(ends + 3, &baked.verts[3 * baked.polys[before.poly].verts[1]], sizeof(float) * 3);

    // Beside the link's start at (26, 0, 12), not over it.
    MakeObstacle(Vector3f(25, 0, 11), true, 0.5f);
    // With the 0.4 m agent radius the hole spans x 24.1 to 25.9 and z 10.1 to 11.9, which leaves
    // the link's start at (26, 12) just outside it.
    Manager().Update(0.0f);
    // Looked up again, since the update put new data in the slot.
    const dtMeshTile& carved = *mesh.GetTile(linkTile);
    ASSERT_EQ(carved.header->offMeshConCount, 1);
    EXPECT_NE(carved.header->polyCount, bakedPolygons);
    const dtOffMeshConnection& after = carved.offMeshCons[0];
    EXPECT_EQ(std::memcmp(after.pos, before.pos, sizeof(before.pos)), 0);
    // Off-mesh polygons follow the ground polygons, beginning at this base. The recut ground has a
    // different polygon count, so the link's stored index has to move with it; with a single link
    // it equals the base.
    EXPECT_EQ(after.poly, carved.header->offMeshBase);
    // In the loop below, k / 3 picks the end and k % 3 the coordinate: k = 4 is the y of the
    // link's second vertex.
    const dtPoly& linkPoly = carved.polys[after.poly];
    // Detour snaps the polygon's ends onto the re-cut (grid-welded) ground when it links the tile.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(carved.verts[3 * linkPoly.verts[k / 3] + k % 3], ends[k], 1e-3f) << k;
    // Agents still plan across it.
    NavMeshPath path;
    ASSERT_GT(navMesh.CalculatePolygonPath(path, Vector3f(24, 0, 12.5f), Vector3f(26, 1.5f, 16), QueryFilter()), 0);
    EXPECT_EQ(path.m_Status, kPathComplete);
}

TEST(NavMeshCarvingHullTest, BevelPlanesOnlyForWorldAxesFarFromTheBoxAxes)
{
    CarveHull hull;
    const MinMaxAABB bounds(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    ASSERT_TRUE(NavMeshCarving::BuildCarveHull(hull, matrix, Vector3f(1, 1, 1), bounds, Vector3f(0, 0, 0), 0.5f, 2.0f));
    // An unrotated box already has its faces on the world axes, so its six planes need no bevels.
    EXPECT_EQ(hull.size(), 6u);
    // Grown by the radius sideways and the height below.
    for (const CarvePlane& plane : hull)
    {
        // The planes have outward unit normals and the box is centred on the origin, so the
        // negated d is the distance from the centre to the face.
        const float reach = -plane.d;
        // The top stays at 1, the bottom moves to 1 + 2 = 3, and the sides move to 1 + 0.5 = 1.5.
        const float expected = plane.normal.y > 0.5f ? 1.0f : plane.normal.y < -0.5f ? 3.0f : 1.5f;
        EXPECT_FLOAT_EQ(reach, expected);
    }

    const float half = 0.3926991f; // 22.5 degrees: a 45-degree turn about the vertical
    matrix.SetTRS(Vector3f(0, 0, 0), Quaternionf(0, std::sin(half), 0, std::cos(half)), Vector3f(1, 1, 1));
    ASSERT_TRUE(NavMeshCarving::BuildCarveHull(hull, matrix, Vector3f(1, 1, 1), bounds, Vector3f(0, 0, 0), 0.5f, 2.0f));
    // World x and z now lie midway between the box's sides, so each adds a plane in both
    // directions: 6 + 4 = 10. The vertical axis still matches the box and adds none.
    EXPECT_EQ(hull.size(), 10u);

    // A vertical scale this close to zero is refused just as an exact zero would be, so the caller
    // gets no hull to cut with.
    matrix.SetTRS(Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1e-5f, 1));
    EXPECT_FALSE(NavMeshCarving::BuildCarveHull(hull, matrix, Vector3f(1, 1, 1), bounds, Vector3f(0, 0, 0), 0.5f, 2.0f));
}

TEST_F(NavMeshObstacleTest, ATileOfTooManyPolygonsIsRefusedWithBothCounts)
{
    NavMesh& navMesh = MakeLevel("plane");
    const dtMeshTile& baked = *navMesh.GetDetourNavMesh()->GetTile(0);
    // The limit itself is accepted; the second count lies above it and must fail.
    for (int count : {4096, 4113})
    {
        m_Log.Clear();
        CarvePolygonMesh mesh(1.0f / 1024.0f);
        // All polygons reuse these three vertices, so only the polygon count grows and no vertex
        // limit can interfere.
        const uint16_t corners[3] = {mesh.AddVertex(Vector3f(0, 0, 0)), mesh.AddVertex(Vector3f(0, 0, 1)),
                                     mesh.AddVertex(Vector3f(1, 0, 0))};
        for (int p = 0; p < count; ++p)
            mesh.AddPolygon(corners, 3, 0);
        int size = 0;
        unsigned char* data = NavMeshCarving::BuildCarvedTileData(mesh, baked, Vector3f(0, 0, 0), &size);
        if (count == 4096)
        {
            ASSERT_NE(data, nullptr);
            EXPECT_GT(size, 0);
            EXPECT_TRUE(Messages().empty());
            // The data was never handed to a mesh, so it still belongs to the caller and goes back
            // through Detour's allocator.
            dtFree(data);
            continue;
        }
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"NavMesh carving failed. Too many polygons created (4113 where maximum is 4096)"});
    }
}

TEST_F(NavMeshObstacleTest, RestoringATileChecksTheSetAndEmptiesTheSlotOnFailure)
{
    NavMesh& navMesh = MakeLevel("plane");
    DetourNavMesh& mesh = *navMesh.GetDetourNavMesh();
    const std::vector<std::vector<uint8_t>> baked = MeshContent(mesh);
    // A copy, so the altered variants below never touch the mesh's own data.
    std::vector<uint8_t> blob = navMesh.GetMeshData();
    // Restoring over an intact tile succeeds and changes nothing, which the content comparison
    // confirms.
    EXPECT_EQ(mesh.RestoreBakedTile(blob.data(), blob.size(), 1), uint32_t(DT_SUCCESS));
    EXPECT_EQ(MeshContent(mesh), baked);

    std::vector<uint8_t> wrongMagic = blob, wrongVersion = blob;
    // The set begins with a four-byte magic number followed by the version, so byte 0 breaks the
    // first and byte 4 the second.
    wrongMagic[0] ^= 1;
    wrongVersion[4] = 2;
    // The top bit is Detour's failure flag, and the low bits give the detail: 1 for a wrong magic
    // number, 2 for a wrong version.
    EXPECT_EQ(mesh.RestoreBakedTile(wrongMagic.data(), wrongMagic.size(), 1), 0x80000001u);
    EXPECT_EQ(mesh.RestoreBakedTile(wrongVersion.data(), wrongVersion.size(), 1), 0x80000002u);
    // Both header checks fail before any tile is removed, so the mesh is unchanged.
    EXPECT_EQ(MeshContent(mesh), baked);

    // The set's tiles are 0 to 3 here, so index 4 is out of range and gets the bare failure flag.
    EXPECT_EQ(mesh.RestoreBakedTile(blob.data(), blob.size(), 4), 0x80000000u);
    // The missing 100 bytes cut into the data of tile 3. By then the old tile has been removed, so
    // the slot ends up empty instead of keeping its former content.
    EXPECT_EQ(mesh.RestoreBakedTile(blob.data(), blob.size() - 100, 3), 0x80000000u);
    EXPECT_EQ(mesh.GetTile(3)->header, nullptr);
    // An empty slot can be filled again from the complete set, which brings the whole mesh back to
    // its baked content.
    EXPECT_EQ(mesh.RestoreBakedTile(blob.data(), blob.size(), 3), uint32_t(DT_SUCCESS));
    EXPECT_EQ(MeshContent(mesh), baked);
}
}
