// The crowd on baked levels: move requests through the path queue, auto braking,
// off-mesh link traversal and exclusive use of a link, and the job slices.
#include <cmath>
#include <cstring>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
// Steps a crowd on baked levels and checks where its agents end up, how fast they move and which
// state they are in. The fixture owns one crowd: MakeCrowd must come first, because it gives the
// crowd its mesh; then Add places agents, Request asks for a move, and the test calls Update in a
// loop. CrowdJobsTest builds on the same helpers and hands the crowd a JobScheduler, so that runs
// with different worker counts can be compared frame by frame. The job slice arithmetic and the
// proximity grid are checked without a mesh.
float Distance2D(const Vector3f& a, const Vector3f& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// GoogleTest builds a new fixture for each test, so no agent, obstacle or scheduler carries over
// from one test to the next.
class CrowdTest : public NavMeshTest
{
protected:
    // A crowd on the level's mesh, as the manager makes it.
    CrowdSimulation& MakeCrowd(const std::string& level)
    {
        NavMesh& navMesh = MakeLevel(level);
        // The helpers use EXPECT because the ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(m_Crowd.Init(4, 100));
        // The plane level is baked with query extents of 0.4 in x, so there the crowd is given 10
        // x 0.4 = 4.
        EXPECT_TRUE(m_Crowd.SetNavMesh(navMesh.GetDetourNavMesh(), 10.0f * navMesh.GetQueryExtents().x));
        return m_Crowd;
    }
    // The default flags include 4, which the braking test relies on, and leave out 1, which the
    // tests that need avoidance add themselves.
    CrowdAgentHandle Add(const Vector3f& position, float maxSpeed = 3.5f, uint8_t flags = 2 | 4)
    {
        CrowdAgentParams params;
        params.maxSpeed = maxSpeed;
        params.updateFlags = flags;
        CrowdAgentHandle handle = -1;
        EXPECT_TRUE(m_Crowd.AddAgent(&handle, position, params));
        return handle;
    }
    // Moves the target onto the nearest polygon within the crowd's search extents, under the
    // agent's own filter. A polygon of 0 means nothing was found, and the crowd is then not asked
    // at all. The corridor's target can therefore differ a little from the one passed in.
    bool Request(CrowdAgentHandle handle, const Vector3f& target)
    {
        NavMeshPolyRef polygon = 0;
        Vector3f nearest;
        m_Crowd.GetNavMeshQuery()->FindNearestPoly(target, m_Crowd.GetSearchExtents(), m_Crowd.GetAgentFilter(handle), &polygon,
                                                   &nearest);
        return polygon != 0 && m_Crowd.RequestMoveTarget(handle, polygon, nearest);
    }

    CrowdSimulation m_Crowd;
};

TEST_F(CrowdTest, JobSlicesFollowTheAgentCount)
{
    struct Case
    {
        int workers, agents, jobs;
        // Agents per job in job order; they add up to the agent count.
        std::vector<int> slices;
    };
    // The table fits one job for every full 50 agents, capped at 4 x (workers + 1) and at 16, and
    // never fewer than one. For 2000 agents, 40 jobs would be allowed by size, but one worker caps
    // them at 8 and four workers at 16. Without workers there is a single job. A remainder goes to
    // the last slice: 101 agents become 50 and 51.
    const Case cases[] = {
        {4, 49, 1, {49}},
        {4, 100, 2, {50, 50}},
        {4, 101, 2, {50, 51}},
        {4, 2000, 16, std::vector<int>(16, 125)},
        {1, 2000, 8, std::vector<int>(8, 250)},
        {0, 2000, 1, {2000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.agents);
        const int jobs = ComputeCrowdJobCount(c.workers, c.agents);
        EXPECT_EQ(jobs, c.jobs);
        EXPECT_EQ(SplitCrowdJobSlices(jobs, c.agents), c.slices);
    }
}

TEST_F(CrowdTest, AnAgentWalksToItsTargetRoundTheWall)
{
    CrowdSimulation& crowd = MakeCrowd("street");
    const CrowdAgentHandle handle = Add(Vector3f(2, 0, 2));
    ASSERT_TRUE(Request(handle, Vector3f(18, 0, 2)));
    // Checked before the first Update: the agent already counts as walking while its path is still
    // to come.
    EXPECT_EQ(crowd.GetAgent(handle).state, kCrowdAgentWalking);
    // The starting 100 would also pass the last check on this value if the agent never entered the
    // band, but the check that it reached x 18 rules that out.
    float closestToWall = 100.0f;
    // Twenty seconds of frames. Going up past z 15.5 and back down is more than 31 m, so the walk
    // takes about 9 s at 3.5 m/s.
    for (int frame = 0; frame < 30 * 20; ++frame)
    {
        crowd.Update(1.0f / 30.0f);
        const CrowdAgent& agent = crowd.GetAgent(handle);
        if (agent.position.x > 13.0f && agent.position.x < 17.0f)
            closestToWall = std::min(closestToWall, agent.position.z);
    }
    const CrowdAgent& agent = crowd.GetAgent(handle);
    // Measured against the corridor's target, since Request may have shifted the point; the next
    // check makes sure that the shift was not in x.
    EXPECT_LT(Magnitude(agent.position - agent.corridor.GetTarget()), 0.05f);
    EXPECT_NEAR(agent.corridor.GetTarget().x, 18.0f, 0.01f);
    // It crossed x 14..16 only through the gap.
    EXPECT_GT(closestToWall, 15.5f);
    EXPECT_EQ(agent.velocity, Vector3f(0, 0, 0));
    // With no corner left between agent and target, the remaining distance is the straight line
    // between them.
    EXPECT_EQ(crowd.GetRemainingDistance(handle), Magnitude(agent.corridor.GetTarget() - agent.position));
}

TEST_F(CrowdTest, AutoBrakingFromSpeedFourHalfAMetreFromTheGoal)
{
    CrowdSimulation& crowd = MakeCrowd("plane");
    const CrowdAgentHandle handle = Add(Vector3f(10, 0, 10), 4.0f);
    ASSERT_TRUE(Request(handle, Vector3f(10.5f, 0, 10)));
    crowd.Update(0.02f); // the path arrives
    CrowdAgent& agent = crowd.GetAgent(handle);
    ASSERT_EQ(agent.state, kCrowdAgentWalking);
    const Vector3f target = agent.corridor.GetTarget();
    // Position and velocity are written straight into the agent, so the next update starts from
    // exactly 0.5 m and 4 m/s, whatever the first update did.
    agent.position = Vector3f(target.x - 0.5f, target.y, target.z);
    agent.velocity = Vector3f(4, 0, 0);
    crowd.Update(0.02f);
    // R = 1, d = 0.5: 4 x 0.5 < 1 x 4, so 4 - 0.02 x 16 / 1.
    EXPECT_FLOAT_EQ(agent.desiredSpeed, 4.0f - 0.02f * 16.0f / 1.0f);
    EXPECT_TRUE(agent.braking);
    // The velocity follows within the same update: 4 - 0.32 = 3.68 m/s.
    EXPECT_FLOAT_EQ(Magnitude(agent.velocity), agent.desiredSpeed);
}

TEST_F(CrowdTest, ALinkOfLengthTenAtSpeedTwoTakesTwoAndAHalfSecondsAndTheSecondAgentWaits)
{
    CrowdSimulation& crowd = MakeCrowd("links");
    const CrowdAgentHandle first = Add(Vector3f(8.8f, 0, 5), 2.0f);
    const CrowdAgentHandle second = Add(Vector3f(8.8f, 0, 6), 2.0f);
    ASSERT_TRUE(Request(first, Vector3f(24, 0, 5)));
    ASSERT_TRUE(Request(second, Vector3f(24, 0, 6)));
    const float dt = 0.05f;
    // Step numbers, -1 until the event is seen; the loop ends as soon as the first agent has left
    // the link, or after 200 steps, which are 10 s.
    int firstOnLink = -1, firstDone = -1;
    bool secondWaited = false;
    for (int step = 0; step < 200 && firstDone < 0; ++step)
    {
        crowd.Update(dt);
        const CrowdAgent& a = crowd.GetAgent(first);
        const CrowdAgent& b = crowd.GetAgent(second);
        if (firstOnLink < 0 && a.state == kCrowdAgentOnOffMeshLink)
            firstOnLink = step;
        if (firstOnLink >= 0 && a.state != kCrowdAgentOnOffMeshLink)
            firstDone = step;
        if (a.state == kCrowdAgentOnOffMeshLink && b.state == kCrowdAgentWaitingForLink)
        {
            secondWaited = true;
            // A waiting agent must want no speed at all, or it would push on towards a link that
            // is taken.
            EXPECT_EQ(b.desiredSpeed, 0.0f);
        }
        if (a.state == kCrowdAgentOnOffMeshLink)
        {
            // On the link the remaining distance is reported as infinite, so code that polls it
            // for arrival does not stop early.
            EXPECT_TRUE(std::isinf(crowd.GetRemainingDistance(first)));
        }
    }
    // Both must have been seen before they are subtracted; a leftover -1 would give a meaningless
    // count.
    ASSERT_GE(firstOnLink, 0);
    ASSERT_GE(firstDone, 0);
    EXPECT_TRUE(secondWaited);
    // 4 m a second over 10 m: done in the update in which the progress first
    // exceeds 10, the 51st on the link when float steps of 0.2 sum to 10 exactly.
    const int updatesOnLink = firstDone - firstOnLink + 1;
    // The 2.5 s of the crossing are 50 steps of 0.05 s; rounding in the summed progress decides
    // whether one more is needed.
    EXPECT_GE(updatesOnLink, 50);
    EXPECT_LE(updatesOnLink, 51);
    const CrowdAgent& a = crowd.GetAgent(first);
    EXPECT_NEAR(a.position.x, 19.2f, 0.3f);
    // The second takes the link once it is free.
    for (int step = 0; step < 20; ++step)
        crowd.Update(dt);
    // Twenty steps are 1 s: long enough to take the freed link, but shorter than the 2.5 s
    // crossing, so the second agent must still be on it.
    EXPECT_EQ(crowd.GetAgent(second).state, kCrowdAgentOnOffMeshLink);
}

TEST_F(CrowdTest, AgentsFarFromTheMeshAreRefusedAndSlotsAreReused)
{
    CrowdSimulation& crowd = MakeCrowd("plane");
    // Starts at 7 so that the -1 below shows that a refused AddAgent writes the handle too.
    CrowdAgentHandle handle = 7;
    EXPECT_FALSE(crowd.AddAgent(&handle, Vector3f(100, 0, 100), CrowdAgentParams()));
    EXPECT_EQ(handle, -1);
    std::vector<CrowdAgentHandle> handles;
    for (int i = 0; i < 6; ++i)
        handles.push_back(Add(Vector3f(2.0f + float(i), 0, 2)));
    EXPECT_EQ(handles, (std::vector<CrowdAgentHandle>{0, 1, 2, 3, 4, 5}));
    // The capacity runs ahead of the six agents, which leaves slots 6 and 7 unused.
    EXPECT_EQ(crowd.GetAgentCapacity(), 8);
    crowd.RemoveAgent(&handles[2]);
    EXPECT_EQ(handles[2], -1);
    // The freed slot 2 is handed out before the unused 6 and 7. A handle is the same number again
    // after reuse, so a kept copy of the old one would now name the new agent.
    EXPECT_EQ(Add(Vector3f(5, 0, 5)), 2);
}
}

namespace
{
TEST(ProximityGridTest, QueriesFindItemsOnceInWalkOrderAndAFullPoolDropsSilently)
{
    ProximityGrid grid;
    // Room for 8 entries, where an item takes one entry for each cell it touches. The first three
    // items use 1 + 4 + 1 = 6.
    ASSERT_TRUE(grid.Init(8));
    grid.Clear(1.0f, 1.0f);
    grid.AddItem(1, 0.1f, 0.1f, 0.9f, 0.9f); // one cell
    grid.AddItem(2, 0.5f, 0.5f, 1.5f, 1.5f); // four cells
    grid.AddItem(3, 3.1f, 3.1f, 3.2f, 3.2f);
    uint16_t ids[8];
    // The range covers cells 0 and 1 on both axes. Item 2 lies in all four of them and is still
    // returned once.
    int count = grid.QueryItems(0.0f, 0.0f, 1.9f, 1.9f, ids, 8, 0);
    ASSERT_EQ(count, 2);
    // Both items share cell (0, 0), and within a cell the item added later comes first.
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 1);
    // From the high corner down, the item of the far cell comes first.
    count = grid.QueryItems(0.0f, 0.0f, 1.9f, 1.9f, ids, 8, 3);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(grid.QueryItems(3.0f, 3.0f, 3.5f, 3.5f, ids, 8, 0), 1);
    // Two items match, but the buffer has room for one, so the count stops there.
    EXPECT_EQ(grid.QueryItems(0.0f, 0.0f, 1.9f, 1.9f, ids, 1, 0), 1);

    grid.AddItem(4, 5.0f, 5.0f, 6.5f, 6.5f); // needs four more entries; two fit
    // An item that ran out of entries stays in the grid with the cells it got: cell (6, 6) does
    // not know item 4, cell (5, 5) does.
    EXPECT_EQ(grid.QueryItems(6.0f, 6.0f, 6.4f, 6.4f, ids, 8, 0), 0);
    EXPECT_EQ(grid.QueryItems(5.0f, 5.0f, 5.4f, 5.4f, ids, 8, 0), 1);
}

TEST_F(CrowdTest, AgentsWalkingHeadOnStepAsideAndPassEachOther)
{
    CrowdSimulation& crowd = MakeCrowd("open");
    // Bit 1 is set for both agents, which start 40 m apart on the same line and head for each
    // other's start.
    const CrowdAgentHandle a = Add(Vector3f(10, 0, 30), 3.5f, 1 | 2 | 4);
    const CrowdAgentHandle b = Add(Vector3f(50, 0, 30), 3.5f, 1 | 2 | 4);
    ASSERT_TRUE(Request(a, Vector3f(50, 0, 30)));
    ASSERT_TRUE(Request(b, Vector3f(10, 0, 30)));
    float closest = 100.0f, aside = 0.0f;
    for (int step = 0; step < 30 * 20; ++step)
    {
        crowd.Update(1.0f / 30.0f);
        const Vector3f d = crowd.GetAgent(a).position - crowd.GetAgent(b).position;
        closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
        aside = std::max(aside, std::fabs(crowd.GetAgent(a).position.z - 30.0f));
    }
    // Each stands on the other's start: they passed, two radii of 0.5 m apart at least.
    EXPECT_LT(Distance2D(crowd.GetAgent(a).position, Vector3f(50, 0, 30)), 0.05f);
    EXPECT_LT(Distance2D(crowd.GetAgent(b).position, Vector3f(10, 0, 30)), 0.05f);
    // The missing centimetre below 1 m allows for a slight overlap while they pass.
    EXPECT_GT(closest, 0.99f);
    // Only the first agent is measured, so this fails if the other one does all the stepping
    // aside.
    EXPECT_GT(aside, 0.25f);
}

TEST_F(CrowdTest, AnAgentIsPushedOutOfACrowdObstacleOnItsWay)
{
    CrowdSimulation& crowd = MakeCrowd("open");
    CrowdObstacleHandle obstacle = -1;
    ASSERT_TRUE(crowd.AddObstacle(&obstacle));
    // Just 0.2 m off the walking line, while the radii need 1.5 m, so the straight way is blocked
    // but one side is shorter to pass.
    crowd.SetObstaclePosition(obstacle, Vector3f(30, 0, 30.2f));
    crowd.SetObstacleSize(obstacle, 1.0f, 2.0f);
    const CrowdAgentHandle a = Add(Vector3f(10, 0, 30), 3.5f, 1 | 2 | 4);
    ASSERT_TRUE(Request(a, Vector3f(50, 0, 30)));
    // Smallest distance between the centres over 30 s; the check at the end accepts 0.15 m less
    // than the sum of the radii.
    float closest = 100.0f;
    for (int step = 0; step < 30 * 30; ++step)
    {
        crowd.Update(1.0f / 30.0f);
        const Vector3f d = crowd.GetAgent(a).position - Vector3f(30, 0, 30.2f);
        closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
    }
    // Agent and obstacle radii of 0.5 m and 1 m.
    EXPECT_GT(closest, 1.35f);
}
}

namespace
{
TEST_F(CrowdTest, ALinkSwitchedOffAheadInvalidatesTheCorridor)
{
    CrowdSimulation& crowd = MakeCrowd("links");
    const CrowdAgentHandle a = Add(Vector3f(5, 0, 5));
    ASSERT_TRUE(Request(a, Vector3f(23, 0, 5)));
    NavMeshPolyRef link = 0;
    // Walks until the next corner is the start of an off-mesh link and keeps that link's polygon,
    // so the link is still ahead when it is switched off.
    for (int step = 0; step < 30 * 5 && link == 0; ++step)
    {
        crowd.Update(1.0f / 30.0f);
        const CrowdAgent& agent = crowd.GetAgent(a);
        if (agent.cornerCount > 0 && (agent.cornerFlags[0] & kCornerOffMesh) != 0)
            link = agent.cornerPolys[0];
    }
    ASSERT_NE(link, 0u);
    // The corridor must be valid here, or the check after the switch would prove nothing.
    ASSERT_TRUE(crowd.GetAgent(a).corridor.IsValid());
    // The change is made on the mesh and the crowd is not told; its next update has to notice.
    crowd.GetNavMeshQuery()->GetMesh()->SetOffMeshPolyActive(link, false);
    crowd.Update(1.0f / 30.0f);
    EXPECT_FALSE(crowd.GetAgent(a).corridor.IsValid());
}
}

namespace
{
// The crowd's phases as job groups of real schedulers.
class CrowdJobsTest : public CrowdTest
{
protected:
    // Two blocks of agents on the open level that walk through each other, their
    // rows between the other block's: the left block 38 m to the right, the right
    // block as far to the left, the leading agents to the farthest targets.
    void AddCrossingBlocks(int count, std::vector<CrowdAgentHandle>& handles, std::vector<Vector3f>& targets)
    {
        for (int i = 0; i < count; ++i)
        {
            // Even numbers go left and odd ones right, ten rows to a column. Agent 23 is on the
            // right in row 1, column 1: it starts at x 50.5, z 21.75 and heads for x 12.5.
            const int side = i % 2, row = (i / 2) % 10, column = i / 20;
            const float x = side == 0 ? 8.0f + 1.5f * float(column) : 52.0f - 1.5f * float(column);
            const float z = 18.0f + 2.5f * float(row) + (side == 0 ? 0.0f : 1.25f);
            handles.push_back(Add(Vector3f(x, 0, z), 3.5f, 1 | 2 | 4));
            targets.emplace_back(side == 0 ? x + 38.0f : x - 38.0f, 0.0f, z);
            EXPECT_TRUE(Request(handles.back(), targets.back()));
        }
    }
    // Keeps the order of the handles, so an index means the same agent in every frame and in both
    // runs.
    std::vector<Vector3f> Positions(CrowdSimulation& crowd, const std::vector<CrowdAgentHandle>& handles)
    {
        std::vector<Vector3f> positions;
        for (CrowdAgentHandle handle : handles)
            positions.push_back(crowd.GetAgent(handle).position);
        return positions;
    }
    // The positions after every one of the frames.
    std::vector<std::vector<Vector3f>> Walk(JobScheduler& scheduler, int agents, int frames, std::vector<Vector3f>* targets,
                                            int* jobs)
    {
        CrowdSimulation& crowd = MakeCrowd("open");
        crowd.SetJobScheduler(&scheduler);
        std::vector<CrowdAgentHandle> handles;
        std::vector<Vector3f> goals;
        AddCrossingBlocks(agents, handles, goals);
        std::vector<std::vector<Vector3f>> track;
        for (int frame = 0; frame < frames; ++frame)
        {
            crowd.Update(1.0f / 30.0f);
            track.push_back(Positions(crowd, handles));
        }
        *jobs = crowd.GetLastJobCount();
        if (targets != nullptr)
            *targets = goals;
        // The fixture's crowd serves the next run as well. The scheduler belongs to the caller and
        // may go first, so the crowd must let go of it, and the purge lets the next run start
        // without these agents.
        crowd.SetJobScheduler(nullptr);
        crowd.Purge();
        return track;
    }
};

bool SameBits(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b)
{
    // Compares bytes, not values: 0 and -0 count as different, which a comparison of floats would
    // miss.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3f)) == 0;
}

TEST_F(CrowdJobsTest, AHundredAgentsReachTheirTargetsWithTheSameBitsOnNoWorkersAndOnFour)
{
    // Twenty-five seconds for 38 m, which take about 11 s at 3.5 m/s, so there is time for the
    // detours in the crossing.
    const int frames = 30 * 25;
    JobScheduler none(0, 16, -1), four(4, 16, -1);
    std::vector<Vector3f> targets;
    int jobsNone = 0, jobsFour = 0;
    const auto alone = Walk(none, 100, frames, &targets, &jobsNone);
    const auto shared = Walk(four, 100, frames, nullptr, &jobsFour);
    // One job against two shows that the runs really split the work differently; otherwise equal
    // bits would say little.
    EXPECT_EQ(jobsNone, 1);
    EXPECT_EQ(jobsFour, 2);
    for (int frame = 0; frame < frames; ++frame)
    {
        ASSERT_TRUE(SameBits(alone[size_t(frame)], shared[size_t(frame)])) << "frame " << frame;
    }
    int arrived = 0;
    for (size_t i = 0; i < targets.size(); ++i)
        arrived += Distance2D(alone.back()[i], targets[i]) < 0.05f ? 1 : 0;
    EXPECT_EQ(arrived, 100);
}

TEST_F(CrowdJobsTest, PhasesWhoseGroupCannotOpenRunOnTheCallingThread)
{
    const int frames = 30 * 3;
    // The second scheduler has four workers but room for no job group, so opening one fails.
    JobScheduler none(0, 16, -1), noGroups(4, 0, -1);
    int jobs = 0;
    const auto alone = Walk(none, 100, frames, nullptr, &jobs);
    // Drops what the first run logged, so that the messages below come from the second.
    m_Log.Clear();
    const auto inline_ = Walk(noGroups, 100, frames, nullptr, &jobs);
    // The job count tells how the work was split, not where it ran: it stays 2 although the
    // calling thread did it all.
    EXPECT_EQ(jobs, 2);
    for (int frame = 0; frame < frames; ++frame)
    {
        ASSERT_TRUE(SameBits(alone[size_t(frame)], inline_[size_t(frame)])) << "frame " << frame;
    }
    const std::vector<std::string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "JobScheduler: too many job groups");
}

TEST_F(CrowdJobsTest, TheUpdateSplitsIntoTheSlicesOfItsWorkers)
{
    struct Case
    {
        int workers, agents, jobs;
    };
    // With 2000 agents the workers set the limit: 4 x (2 + 1) = 12 and 4 x (3 + 1) = 16.
    const Case cases[] = {{4, 49, 1}, {1, 100, 2}, {2, 2000, 12}, {3, 2000, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.agents);
        JobScheduler scheduler(c.workers, 16, -1);
        CrowdSimulation& crowd = MakeCrowd("open");
        crowd.SetJobScheduler(&scheduler);
        // Rows of 45 agents, 1.3 m apart, so that none overlap at a radius of 0.5 m; 2000 agents
        // reach x 58.2.
        for (int i = 0; i < c.agents; ++i)
            Add(Vector3f(1.0f + float(i % 45) * 1.3f, 0, 1.0f + float(i / 45) * 1.3f));
        crowd.Update(1.0f / 30.0f);
        EXPECT_EQ(crowd.GetLastJobCount(), c.jobs);
        // The scheduler ends with this pass of the loop while the crowd lives on, so it must be
        // taken off first.
        crowd.SetJobScheduler(nullptr);
        crowd.Purge();
    }
}
}
