// Path corridors and the path request queue on baked levels, and the merges that
// splice walked and shortcut polygons into a path.
#include <vector>
#include "Runtime/NavMesh/PathCorridor.h"
#include "Runtime/NavMesh/PathRequestQueue.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
class PathCorridorTest : public NavMeshTest
{
protected:
    NavMeshPolyRef Nearest(NavMesh& navMesh, const Vector3f& point, Vector3f* nearest = nullptr)
    {
        NavMeshPolyRef ref = 0;
        Vector3f found;
        navMesh.GetDetourQuery()->FindNearestPoly(point, navMesh.GetQueryExtents(), QueryFilter(), &ref, &found);
        if (nearest != nullptr)
            *nearest = found;
        return ref;
    }
};

std::vector<NavMeshPolyRef> Merged(int (*merge)(NavMeshPolyRef*, int, int, const NavMeshPolyRef*, int),
                                   std::vector<NavMeshPolyRef> path, int maxPath, const std::vector<NavMeshPolyRef>& visited)
{
    const int count = int(path.size());
    path.resize(size_t(maxPath));
    const int merged = merge(path.data(), count, maxPath, visited.data(), int(visited.size()));
    path.resize(size_t(merged));
    return path;
}

TEST_F(PathCorridorTest, MergesTable)
{
    using Path = std::vector<NavMeshPolyRef>;
    // Walking from 1 through 2 into 3: the path starts at 3.
    EXPECT_EQ(Merged(&MergePathStartMoved, {1, 2, 3, 4}, 8, {1, 2, 3}), (Path{3, 4}));
    // Walking back from 2 into 9 (behind the start): 9 goes in front.
    EXPECT_EQ(Merged(&MergePathStartMoved, {2, 3, 4}, 8, {2, 9}), (Path{9, 2, 3, 4}));
    // Nothing in common: unchanged.
    EXPECT_EQ(Merged(&MergePathStartMoved, {1, 2}, 8, {7, 8}), (Path{1, 2}));
    // The capacity cuts the old path's end.
    EXPECT_EQ(Merged(&MergePathStartMoved, {2, 3, 4, 5}, 4, {2, 9, 8}), (Path{8, 9, 2, 3}));
    // The target moved on from 4 into 5 and 6.
    EXPECT_EQ(Merged(&MergePathEndMoved, {1, 2, 3, 4}, 8, {4, 5, 6}), (Path{1, 2, 3, 4, 5, 6}));
    // ... and back into 3: the first polygon of the path it meets ends the path.
    EXPECT_EQ(Merged(&MergePathEndMoved, {1, 2, 3, 4}, 8, {4, 3}), (Path{1, 2, 3}));
    EXPECT_EQ(Merged(&MergePathEndMoved, {1, 2, 3}, 4, {3, 7, 8, 9}), (Path{1, 2, 3, 7}));
    // A shortcut from 1 straight into 4 through 9.
    EXPECT_EQ(Merged(&MergePathStartShortcut, {1, 2, 3, 4, 5}, 8, {1, 9, 4}), (Path{1, 9, 4, 5}));
    // A shortcut that meets the path at its first visited polygon changes nothing.
    EXPECT_EQ(Merged(&MergePathStartShortcut, {1, 2, 3}, 8, {1}), (Path{1, 2, 3}));
}

TEST_F(PathCorridorTest, MovingThePositionWalksTheCorridor)
{
    NavMesh& navMesh = MakeLevel("street");
    DetourNavMeshQuery& query = *navMesh.GetDetourQuery();
    NavMeshPath path;
    ASSERT_GT(navMesh.CalculatePolygonPath(path, Vector3f(2, 0, 2), Vector3f(18, 0, 2), QueryFilter()), 1);
    PathCorridor corridor;
    ASSERT_TRUE(corridor.Init(navMesh.GetDetourNavMesh(), 256));
    corridor.Reset(path.m_Polygons[0], path.m_SourcePosition);
    corridor.SetPath(path.m_TargetPosition, path.m_Polygons, path.m_PolygonCount, false, query);
    EXPECT_TRUE(corridor.IsValid());
    EXPECT_FALSE(corridor.IsStale());

    // Same x and z: nothing happens, even with another height.
    const Vector3f start = corridor.GetPosition();
    corridor.MovePosition(Vector3f(start.x, start.y + 5.0f, start.z), query, QueryFilter());
    EXPECT_EQ(corridor.GetPosition(), start);

    // Along the first corners: the corridor keeps its end and starts where the agent is.
    Vector3f corners[4];
    uint8_t flags[4];
    NavMeshPolyRef polygons[4];
    int count = 0;
    ASSERT_TRUE(NavMeshStatusSucceeded(corridor.FindCorners(corners, flags, polygons, &count, 4, query)));
    ASSERT_GE(count, 1);
    // Corners ahead only: the position's own corner was dropped.
    EXPECT_GT(Magnitude(corners[0] - corridor.GetPosition()), 0.01f);
    const int before = corridor.GetPathCount();
    corridor.MovePosition(corners[0], query, QueryFilter());
    EXPECT_LT(Magnitude(corridor.GetPosition() - corners[0]), 0.05f);
    EXPECT_LE(corridor.GetPathCount(), before);
    EXPECT_EQ(corridor.GetLastPolygon(), path.m_Polygons[path.m_PolygonCount - 1]);
    EXPECT_EQ(corridor.GetFirstPolygon(), Nearest(navMesh, corners[0] + Vector3f(0.01f, 0, 0.01f)));

    // Into the wall: the move stops at the wall's edge and stays valid.
    corridor.Reset(Nearest(navMesh, Vector3f(12, 0, 4)), Vector3f(12, 0.1f, 4));
    corridor.MovePosition(Vector3f(17, 0, 4), query, QueryFilter());
    EXPECT_TRUE(corridor.IsValid());
    EXPECT_NEAR(corridor.GetPosition().x, 13.6f, 0.25f);

    corridor.SetStale(true);
    EXPECT_TRUE(corridor.IsStale());
    corridor.SetStale(false);
    EXPECT_FALSE(corridor.IsStale());
}

TEST_F(PathCorridorTest, ASearchOfTwoHundredAndFiftySixPolygonsIsReadyInTheThirdUpdate)
{
    // Every polygon of the grid is reached before the island proves out of reach.
    NavMesh& navMesh = MakeLevel("grid");
    Vector3f start, end;
    const NavMeshPolyRef startRef = Nearest(navMesh, Vector3f(2, 0, 2), &start);
    const NavMeshPolyRef endRef = Nearest(navMesh, Vector3f(70, 0, 2), &end);
    ASSERT_NE(startRef, 0u);
    ASSERT_NE(endRef, 0u);
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(256, 4096, navMesh.GetDetourNavMesh()));

    // The search's own iteration count, with no budget limit.
    int iterations = 0;
    DetourNavMeshQuery& probe = *queue.GetQuery();
    probe.InitSlicedFindPath(startRef, endRef, start, end, QueryFilter());
    probe.UpdateSlicedFindPath(100000, &iterations);
    ASSERT_GT(iterations, 200);
    ASSERT_LE(iterations, 300);

    const PathRequestHandle handle = queue.Request(startRef, endRef, start, end, QueryFilter());
    ASSERT_NE(handle, 0u);
    queue.Update(100);
    EXPECT_TRUE(NavMeshStatusInProgress(queue.GetRequestStatus(handle)));
    queue.Update(100);
    EXPECT_TRUE(NavMeshStatusInProgress(queue.GetRequestStatus(handle)));
    queue.Update(100);
    const uint32_t status = queue.GetRequestStatus(handle);
    ASSERT_TRUE(NavMeshStatusSucceeded(status));
    EXPECT_NE(status & kNavMeshStatusPartialResult, 0u);

    NavMeshPolyRef path[256];
    int count = 0;
    uint32_t stamp = 0;
    ASSERT_TRUE(NavMeshStatusSucceeded(queue.GetPathResult(handle, path, &count, &stamp, 256)));
    EXPECT_GT(count, 1);
    EXPECT_EQ(path[0], startRef);
    EXPECT_EQ(stamp, 1u);
    // Collected: the handle is gone.
    EXPECT_TRUE(NavMeshStatusFailed(queue.GetRequestStatus(handle)));
}

TEST_F(PathCorridorTest, TheQueueHoldsEightRequestsAndDropsUncollectedResults)
{
    NavMesh& navMesh = MakeLevel("plane");
    Vector3f a, b;
    const NavMeshPolyRef from = Nearest(navMesh, Vector3f(2, 0, 2), &a);
    const NavMeshPolyRef to = Nearest(navMesh, Vector3f(18, 0, 18), &b);
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(256, 4096, navMesh.GetDetourNavMesh()));
    std::vector<PathRequestHandle> handles;
    for (int i = 0; i < PathRequestQueue::kSlotCount; ++i)
        handles.push_back(queue.Request(from, to, a, b, QueryFilter()));
    EXPECT_EQ(handles.front(), 1u);
    EXPECT_EQ(handles.back(), 8u);
    EXPECT_EQ(queue.Request(from, to, a, b, QueryFilter()), 0u);

    queue.Update(1000); // every search finishes
    for (PathRequestHandle handle : handles)
        EXPECT_TRUE(NavMeshStatusSucceeded(queue.GetRequestStatus(handle)));
    // A stale mark applies only to searches still running.
    queue.MarkRequestStale(handles[0]);
    NavMeshPolyRef path[4];
    int count = 0;
    uint32_t stamp = 0;
    ASSERT_TRUE(NavMeshStatusSucceeded(queue.GetPathResult(handles[0], path, &count, &stamp, 4)));
    EXPECT_EQ(stamp, 1u);
    EXPECT_LE(count, 4);

    // Two more updates keep the others; the third drops them.
    queue.Update(1000);
    queue.Update(1000);
    EXPECT_TRUE(NavMeshStatusSucceeded(queue.GetRequestStatus(handles[1])));
    queue.Update(1000);
    EXPECT_TRUE(NavMeshStatusFailed(queue.GetRequestStatus(handles[1])));
    EXPECT_EQ(queue.Request(from, to, a, b, QueryFilter()), 9u);
}
}
