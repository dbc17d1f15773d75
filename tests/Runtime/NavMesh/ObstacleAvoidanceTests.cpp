// The velocity sampler on its own, the wall boundary on a baked level, and the
// crowd's avoidance sets and profiler hook.
#include <cfloat>
#include <cmath>
#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/LocalBoundary.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/ObstacleAvoidance.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
// Tests avoidance from the inside out: first the sampler with hand-made circles and segments, then
// the boundary that collects walls, then a whole crowd. SampleVelocityAdaptive writes the chosen
// velocity through a pointer and returns how many candidates it evaluated, and the tests check
// both. The crowd tests go through Init, SetNavMesh, AddAgent and RequestMoveTarget before they
// step the simulation, then read the agent's boundary and velocities after each update. Quality
// sets only the size of the sampling pattern and leaves the weights at their defaults.
ObstacleAvoidanceParams Quality(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    ObstacleAvoidanceParams params;
    params.divisions = divisions;
    params.rings = rings;
    params.depth = depth;
    return params;
}

TEST(ObstacleAvoidanceTest, OnePatternLevelSamplesTheCentreAndEveryDivisionOfEveryRing)
{
    struct Case
    {
        uint8_t divisions, rings;
        // One centre plus divisions times rings, after clamping: 5 * 2 + 1 = 11, 7 * 3 + 1 = 22, 1
        // * 1 + 1 = 2 and 32 * 4 + 1 = 129.
        int evaluated;
    };
    // 0 counts as 1; at most 32 divisions and 4 rings.
    const Case cases[] = {{5, 2, 11}, {7, 3, 22}, {0, 0, 2}, {40, 9, 129}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.divisions));
        ObstacleAvoidanceQuery query;
        // Too far away to matter, but with nothing added the sampler would return 0 without
        // evaluating a candidate.
        query.AddCircle(Vector3f(20, 0, 0), 0.5f, 0.5f, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        Vector3f result;
        // Full speed ahead: every candidate of the first level lies within the speed.
        EXPECT_EQ(query.SampleVelocityAdaptive(Vector3f(0, 0, 0), 0.5f, 2.0f, Vector3f(2, 0, 0), Vector3f(2, 0, 0), &result,
                                               Quality(c.divisions, c.rings, 1)),
                  c.evaluated);
    }
}

TEST(ObstacleAvoidanceTest, NothingToAvoidNoSpeedOrNoLevelsNeedNoSampling)
{
    ObstacleAvoidanceQuery query;
    // Starts with values that no case expects, so a result left unwritten would fail the first
    // comparison.
    Vector3f result(9, 9, 9);
    const Vector3f desired(1.25f, 0.5f, -2.0f);
    // With no circle or segment the desired velocity comes back unchanged, its y of 0.5 included.
    EXPECT_EQ(query.SampleVelocityAdaptive(Vector3f(0, 0, 0), 0.5f, 3.0f, Vector3f(0, 0, 0), desired, &result,
                                           ObstacleAvoidanceParams()),
              0);
    EXPECT_EQ(result, desired);

    query.AddCircle(Vector3f(1, 0, 0), 0.5f, 1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // A circle is present from here on, so it is the maximum speed of 0 that ends the call early.
    // The result still holds the desired velocity of the first case, so the zero vector must have
    // been written by this call.
    EXPECT_EQ(query.SampleVelocityAdaptive(Vector3f(0, 0, 0), 0.5f, 0.0f, Vector3f(1, 0, 0), Vector3f(0, 0, 0), &result,
                                           ObstacleAvoidanceParams()),
              0);
    EXPECT_EQ(result, Vector3f(0, 0, 0));

    ObstacleAvoidanceParams flat;
    flat.depth = 0;
    EXPECT_EQ(query.SampleVelocityAdaptive(Vector3f(0, 0, 0), 0.5f, 3.0f, Vector3f(0, 0, 0), Vector3f(2, 0, 1), &result, flat),
              0);
    // With no levels to refine it, the result is the point the search starts from, the desired
    // velocity scaled by 0.7: (2, 0, 1) becomes (1.4, 0, 0.7).
    EXPECT_EQ(result, Vector3f(2.0f * 0.7f, 0.0f, 1.0f * 0.7f));
}

// Time until two circles touch when a moves at va and b at vb (FLT_MAX for never).
float TimeToContact(const Vector3f& a, const Vector3f& va, const Vector3f& b, const Vector3f& vb, float reach)
{
    // Steps through 4 seconds in milliseconds, so a contact later than that counts as never.
    // Distance is measured in the xz plane only, and reach is the sum of both radii. With the
    // head-on values of the next test, 3 m apart and closing at 4 m/s with a reach of 1, the first
    // step that touches is 0.501 s.
    for (int step = 0; step < 4000; ++step)
    {
        const float t = float(step) * 0.001f;
        const Vector3f d = (a + va * t) - (b + vb * t);
        if (std::hypot(d.x, d.z) < reach)
            return t;
    }
    return FLT_MAX;
}

TEST(ObstacleAvoidanceTest, AnAgentHeadingIntoAnotherOrIntoAnObstacleTurnsAsideAndPutsOffTheContact)
{
    // Another agent 3 m ahead coming the other way at the same speed.
    const Vector3f position(0, 0, 0), velocity(2, 0, 0), other(3, 0, 0.05f), otherVelocity(-2, 0, 0);
    // The weight tells how much of the avoiding falls to this agent: half when the other one
    // avoids too, all of it when the other just keeps going. The other's z of 0.05 breaks the
    // symmetry, so that one side is clearly better.
    const float weights[2] = {0.5f, 1.0f};
    for (int i = 0; i < 2; ++i)
    {
        ObstacleAvoidanceQuery query;
        query.AddCircle(other, 0.5f, weights[i], otherVelocity, otherVelocity);
        Vector3f result;
        query.SampleVelocityAdaptive(position, 0.5f, 2.0f, velocity, velocity, &result, ObstacleAvoidanceParams());
        // Away from the side the other is on, and still onward.
        EXPECT_LT(result.z, 0.0f);
        EXPECT_GT(result.x, 0.0f);
        EXPECT_LE(std::hypot(result.x, result.z), 2.001f);
        // Sharing the way with an agent doing the same (weight 0.5), or alone against an obstacle.
        const Vector3f otherChoice = weights[i] == 0.5f ? Vector3f(-result.x, 0.0f, -result.z) : otherVelocity;
        // The new velocity must touch later than running straight on would. For weight 0.5 the
        // other agent is given the mirrored choice, so both of them turn aside.
        EXPECT_GT(TimeToContact(position, result, other, otherChoice, 1.0f),
                  TimeToContact(position, velocity, other, otherVelocity, 1.0f));
    }
}

TEST(ObstacleAvoidanceTest, AWallTheAgentTouchesStopsEveryCandidateButThoseLeavingIt)
{
    // Standing on a wall along x: only velocities toward negative z leave it.
    ObstacleAvoidanceQuery query;
    query.AddSegment(Vector3f(-5, 0, 0), Vector3f(5, 0, 0));
    Vector3f result;
    EXPECT_GT(query.SampleVelocityAdaptive(Vector3f(0, 0, 0), 0.5f, 2.0f, Vector3f(2, 0, 0), Vector3f(2, 0, 0), &result,
                                           ObstacleAvoidanceParams()),
              0);
    EXPECT_LT(result.z, 0.0f);
    // The same wall 3 m away to the side does not bend a run along it.
    ObstacleAvoidanceQuery far;
    far.AddSegment(Vector3f(-5, 0, 3), Vector3f(5, 0, 3));
    far.SampleVelocityAdaptive(Vector3f(0, 0, 0), 0.5f, 2.0f, Vector3f(2, 0, 0), Vector3f(2, 0, 0), &result,
                               ObstacleAvoidanceParams());
    EXPECT_FLOAT_EQ(result.x, 2.0f);
    EXPECT_FLOAT_EQ(result.z, 0.0f);
}

TEST(LocalBoundaryTest, SegmentsStayInDistanceOrderAndTheFarthestFallsOff)
{
    LocalBoundary boundary;
    EXPECT_EQ(boundary.GetCenter(), Vector3f(FLT_MAX, FLT_MAX, FLT_MAX));
    // Ten distances for eight places. The first eight fill the boundary, then 2 pushes out 9 and 6
    // pushes out 8. The two equal 3s both stay, since duplicates are not merged.
    const float distances[] = {5, 1, 9, 3, 3, 7, 0.5f, 8, 2, 6};
    for (float d : distances)
        boundary.AddSegment(d, Vector3f(d, 0, 0), Vector3f(d, 0, 1));
    ASSERT_EQ(boundary.GetSegmentCount(), 8);
    const float kept[] = {0.5f, 1, 2, 3, 3, 5, 6, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(boundary.GetSegment(i).distance, kept[i]) << i;
    // Equal distances keep their arrival order: the later one goes first.
    boundary.Reset();
    boundary.AddSegment(1, Vector3f(1, 0, 0), Vector3f(1, 0, 1));
    boundary.AddSegment(2, Vector3f(2, 0, 0), Vector3f(2, 0, 1));
    // Its points lie at x 7 although its distance is given as 1: the boundary sorts by the
    // distance passed in and does not work it out from the points. It therefore lands in front of
    // the first segment, which has the same distance.
    boundary.AddSegment(1, Vector3f(7, 0, 0), Vector3f(7, 0, 1));
    EXPECT_EQ(boundary.GetSegment(0).start.x, 7.0f);
}

class CrowdAvoidanceTest : public NavMeshTest
{
};

TEST_F(CrowdAvoidanceTest, TheBoundaryHoldsTheWallsInRangeNearestFirst)
{
    NavMesh& navMesh = MakeLevel("street");
    DetourNavMeshQuery& query = *navMesh.GetDetourQuery();
    QueryFilter filter;
    // Beside the wall of the street (the baked floor ends at x 13.4).
    const Vector3f position(13.0f, 0.0f, 8.0f);
    NavMeshPolyRef polygon = 0;
    Vector3f nearest;
    query.FindNearestPoly(position, Vector3f(1, 1, 1), filter, &polygon, &nearest);
    // Ref 0 means no polygon was found, and updating with it would only clear the boundary.
    ASSERT_NE(polygon, 0u);
    LocalBoundary boundary;
    boundary.Update(polygon, nearest, 2.0f, query, filter);
    EXPECT_EQ(boundary.GetCenter(), nearest);
    ASSERT_GT(boundary.GetSegmentCount(), 0);
    for (int i = 1; i < boundary.GetSegmentCount(); ++i)
        EXPECT_LE(boundary.GetSegment(i - 1).distance, boundary.GetSegment(i).distance);
    for (int i = 0; i < boundary.GetSegmentCount(); ++i)
        EXPECT_LE(boundary.GetSegment(i).distance, 4.0f);
    const LocalBoundarySegment& wall = boundary.GetSegment(0);
    EXPECT_FLOAT_EQ(wall.start.x, 13.4f);
    EXPECT_FLOAT_EQ(wall.end.x, 13.4f);
    // The wall is 13.4 - 13.0 = 0.4 m away, which is 0.16 when squared.
    EXPECT_NEAR(wall.distance, 0.16f, 0.0001f);

    // The middle of the open floor is more than 2 m from every wall.
    query.FindNearestPoly(Vector3f(7, 0, 10), Vector3f(1, 1, 1), filter, &polygon, &nearest);
    boundary.Update(polygon, nearest, 2.0f, query, filter);
    EXPECT_EQ(boundary.GetSegmentCount(), 0);
    // Without a polygon the boundary goes back to its reset state, with the centre at FLT_MAX,
    // instead of keeping the position passed in.
    boundary.Update(0, nearest, 2.0f, query, filter);
    EXPECT_EQ(boundary.GetCenter(), Vector3f(FLT_MAX, FLT_MAX, FLT_MAX));
}

TEST_F(CrowdAvoidanceTest, AnAgentWalkingAlongAWallKeepsItInItsBoundary)
{
    NavMesh& navMesh = MakeLevel("street");
    CrowdSimulation crowd;
    ASSERT_TRUE(crowd.Init(4, 100));
    // The crowd stands on its own here, without the manager, so the test has to hand it the Detour
    // mesh and a size derived from the mesh's query extents.
    ASSERT_TRUE(crowd.SetNavMesh(navMesh.GetDetourNavMesh(), 10.0f * navMesh.GetQueryExtents().x));
    CrowdAgentParams params;
    params.updateFlags = 1 | 2 | 4;
    CrowdAgentHandle handle = -1;
    ASSERT_TRUE(crowd.AddAgent(&handle, Vector3f(13.2f, 0, 1), params));
    NavMeshPolyRef polygon = 0;
    Vector3f target;
    crowd.GetNavMeshQuery()->FindNearestPoly(Vector3f(18, 0, 18), crowd.GetSearchExtents(), crowd.GetAgentFilter(handle),
                                             &polygon, &target);
    // Up the wall to the gap at its far end and through it.
    ASSERT_TRUE(crowd.RequestMoveTarget(handle, polygon, target));
    // Counts the updates after which the nearest segment is the wall at x 13.4. The run lasts 8
    // seconds at 30 updates a second, 240 in all, and more than one second's worth must see the
    // wall. The segment count is tested first, as an empty boundary has no segment 0 to read.
    int withWall = 0;
    for (int frame = 0; frame < 30 * 8; ++frame)
    {
        crowd.Update(1.0f / 30.0f);
        const LocalBoundary& boundary = crowd.GetAgent(handle).boundary;
        withWall += boundary.GetSegmentCount() > 0 && boundary.GetSegment(0).start.x == 13.4f ? 1 : 0;
    }
    EXPECT_GT(withWall, 30);
    EXPECT_LT(std::hypot(crowd.GetAgent(handle).position.x - target.x, crowd.GetAgent(handle).position.z - target.z), 0.05f);
}

TEST_F(CrowdAvoidanceTest, AvoidanceOffMeansNoNeighboursNoWallsAndNoPushWhileEveryOtherTypeAvoids)
{
    struct Case
    {
        uint8_t type;
        bool avoids;
    };
    // A number past the last set (a script may store one) samples with the last set.
    const Case cases[] = {{0, false}, {1, true}, {4, true}, {9, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        NavMesh& navMesh = MakeLevel("open");
        CrowdSimulation crowd;
        ASSERT_TRUE(crowd.Init(4, 100));
        ASSERT_TRUE(crowd.SetNavMesh(navMesh.GetDetourNavMesh(), 10.0f * navMesh.GetQueryExtents().x));
        CrowdObstacleHandle obstacle = -1;
        ASSERT_TRUE(crowd.AddObstacle(&obstacle));
        // The centre lies 0.1 m beside the straight line from start to target, so an agent that
        // does not avoid walks through the obstacle, and one that does has a nearer side to pass
        // on.
        crowd.SetObstaclePosition(obstacle, Vector3f(20, 0, 30.1f));
        crowd.SetObstacleSize(obstacle, 1.0f, 2.0f);
        CrowdAgentParams params;
        params.obstacleAvoidanceType = c.type;
        // The lowest flag goes with avoidance and is left out for type 0; the other two stay set
        // in every case.
        params.updateFlags = uint8_t((c.type != 0 ? 1 : 0) | 2 | 4);
        CrowdAgentHandle handle = -1;
        ASSERT_TRUE(crowd.AddAgent(&handle, Vector3f(10, 0, 30), params));
        NavMeshPolyRef polygon = 0;
        Vector3f target;
        crowd.GetNavMeshQuery()->FindNearestPoly(Vector3f(30, 0, 30), crowd.GetSearchExtents(), crowd.GetAgentFilter(handle),
                                                 &polygon, &target);
        ASSERT_TRUE(crowd.RequestMoveTarget(handle, polygon, target));
        float closest = 100.0f;
        // Stays true only if the planned velocity equals the desired one after every update, so a
        // single avoiding step clears it.
        bool plannedAsDesired = true;
        for (int frame = 0; frame < 30 * 8; ++frame)
        {
            crowd.Update(1.0f / 30.0f);
            const CrowdAgent& agent = crowd.GetAgent(handle);
            closest = std::min(closest, std::hypot(agent.position.x - 20.0f, agent.position.z - 30.1f));
            plannedAsDesired = plannedAsDesired && agent.newVelocity == agent.desiredVelocity;
            if (!c.avoids)
            {
                // Checked on every update, since neighbours or walls gathered for only a moment
                // would not show at the end of the run.
                ASSERT_EQ(agent.neighbourCount, 0);
                ASSERT_EQ(agent.boundary.GetSegmentCount(), 0);
            }
        }
        if (c.avoids)
        {
            // Round the obstacle's 1 m and its own 0.5 m.
            EXPECT_GT(closest, 1.45f);
            EXPECT_FALSE(plannedAsDesired);
        }
        else
        {
            // Straight through the obstacle's centre line.
            EXPECT_LT(closest, 0.2f);
            EXPECT_TRUE(plannedAsDesired);
        }
    }
}

TEST_F(CrowdAvoidanceTest, TheManagerGivesTheFourQualitiesTheirSampleCounts)
{
    // Loading a scene is what gives the manager a crowd, so the crowd pointer may be used only
    // after this.
    LoadScene("plane");
    CrowdSimulation& crowd = *GetNavMeshManagerPtr()->GetCrowd();
    struct Case
    {
        int set;
        uint8_t divisions, rings, depth;
    };
    // Set 0 carries the same numbers as set 4. By the count of the first test, one level takes 5 *
    // 2 + 1 = 11 candidates in set 1 and 7 * 3 + 1 = 22 in set 4.
    const Case cases[] = {{0, 7, 3, 3}, {1, 5, 2, 1}, {2, 5, 2, 2}, {3, 7, 2, 3}, {4, 7, 3, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        const ObstacleAvoidanceParams& params = crowd.GetObstacleAvoidanceParams(c.set);
        EXPECT_EQ(params.divisions, c.divisions);
        EXPECT_EQ(params.rings, c.rings);
        EXPECT_EQ(params.depth, c.depth);
        EXPECT_EQ(params.velocityBias, 0.7f);
        EXPECT_EQ(params.desiredVelocityWeight, 0.2f);
        EXPECT_EQ(params.currentVelocityWeight, 0.1f);
        EXPECT_EQ(params.sideWeight, 0.8f);
        EXPECT_EQ(params.impactTimeWeight, 1.0f);
        EXPECT_EQ(params.horizonTime, 2.0f);
    }
}

// Writes starts and stops into one list, a stop as the negated label, so that a single comparison
// checks labels, order and pairing. This works only while no label is 0. The overrides do not call
// the base class, so no time is measured.
class RecordingProfiler : public CrowdProfiler
{
public:
    void StartTimer(int label) override { calls.push_back(label); }
    void StopTimer(int label) override { calls.push_back(-label); }
    std::vector<int> calls;
};

TEST_F(CrowdAvoidanceTest, TheProfilerBracketsTheRequestsAndTheGridOnlyWithItsTimersOnAndAgentsAbout)
{
    NavMesh& navMesh = MakeLevel("plane");
    CrowdSimulation crowd;
    ASSERT_TRUE(crowd.Init(4, 100));
    ASSERT_TRUE(crowd.SetNavMesh(navMesh.GetDetourNavMesh(), 10.0f * navMesh.GetQueryExtents().x));
    RecordingProfiler profiler;
    // The crowd has no agents yet, so even with the timers on nothing is reported.
    crowd.Update(0.1f, &profiler);
    EXPECT_TRUE(profiler.calls.empty());
    CrowdAgentHandle handle = -1;
    ASSERT_TRUE(crowd.AddAgent(&handle, Vector3f(5, 0, 5), CrowdAgentParams()));
    crowd.Update(0.1f, &profiler);
    // The section labelled 6 is closed before 4 opens: the two follow each other and do not nest.
    EXPECT_EQ(profiler.calls, (std::vector<int>{6, -6, 4, -4}));
    // Without this the calls of the update before would still be in the list when it is checked
    // for being empty.
    profiler.calls.clear();
    profiler.m_TimersEnabled = false;
    crowd.Update(0.1f, &profiler);
    EXPECT_TRUE(profiler.calls.empty());
    EXPECT_EQ(profiler.GetAccumulatedTime(6), -1);
}
}
