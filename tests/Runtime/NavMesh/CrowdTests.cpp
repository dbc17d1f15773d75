// The crowd on baked levels: move requests through the path queue, auto braking,
// off-mesh link traversal and exclusive use of a link, and the job slices.
#include <cmath>
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
class CrowdTest : public NavMeshTest
{
protected:
    // A crowd on the level's mesh, as the manager makes it.
    CrowdSimulation& MakeCrowd(const std::string& level)
    {
        NavMesh& navMesh = MakeLevel(level);
        EXPECT_TRUE(m_Crowd.Init(4, 100));
        EXPECT_TRUE(m_Crowd.SetNavMesh(navMesh.GetDetourNavMesh(), 10.0f * navMesh.GetQueryExtents().x));
        return m_Crowd;
    }
    CrowdAgentHandle Add(const Vector3f& position, float maxSpeed = 3.5f, uint8_t flags = 2 | 4)
    {
        CrowdAgentParams params;
        params.maxSpeed = maxSpeed;
        params.updateFlags = flags;
        CrowdAgentHandle handle = -1;
        EXPECT_TRUE(m_Crowd.AddAgent(&handle, position, params));
        return handle;
    }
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
        std::vector<int> slices;
    };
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
    EXPECT_EQ(crowd.GetAgent(handle).state, kCrowdAgentWalking);
    float closestToWall = 100.0f;
    for (int frame = 0; frame < 30 * 20; ++frame)
    {
        crowd.Update(1.0f / 30.0f);
        const CrowdAgent& agent = crowd.GetAgent(handle);
        if (agent.position.x > 13.0f && agent.position.x < 17.0f)
            closestToWall = std::min(closestToWall, agent.position.z);
    }
    const CrowdAgent& agent = crowd.GetAgent(handle);
    EXPECT_LT(Magnitude(agent.position - agent.corridor.GetTarget()), 0.05f);
    EXPECT_NEAR(agent.corridor.GetTarget().x, 18.0f, 0.01f);
    // It crossed x 14..16 only through the gap.
    EXPECT_GT(closestToWall, 15.5f);
    EXPECT_EQ(agent.velocity, Vector3f(0, 0, 0));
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
    agent.position = Vector3f(target.x - 0.5f, target.y, target.z);
    agent.velocity = Vector3f(4, 0, 0);
    crowd.Update(0.02f);
    // R = 1, d = 0.5: 4 x 0.5 < 1 x 4, so 4 - 0.02 x 16 / 1.
    EXPECT_FLOAT_EQ(agent.desiredSpeed, 4.0f - 0.02f * 16.0f / 1.0f);
    EXPECT_TRUE(agent.braking);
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
            EXPECT_EQ(b.desiredSpeed, 0.0f);
        }
        if (a.state == kCrowdAgentOnOffMeshLink)
        {
            EXPECT_TRUE(std::isinf(crowd.GetRemainingDistance(first)));
        }
    }
    ASSERT_GE(firstOnLink, 0);
    ASSERT_GE(firstDone, 0);
    EXPECT_TRUE(secondWaited);
    // 4 m a second over 10 m: done in the update in which the progress first
    // exceeds 10, the 51st on the link when float steps of 0.2 sum to 10 exactly.
    const int updatesOnLink = firstDone - firstOnLink + 1;
    EXPECT_GE(updatesOnLink, 50);
    EXPECT_LE(updatesOnLink, 51);
    const CrowdAgent& a = crowd.GetAgent(first);
    EXPECT_NEAR(a.position.x, 19.2f, 0.3f);
    // The second takes the link once it is free.
    for (int step = 0; step < 20; ++step)
        crowd.Update(dt);
    EXPECT_EQ(crowd.GetAgent(second).state, kCrowdAgentOnOffMeshLink);
}

TEST_F(CrowdTest, AgentsFarFromTheMeshAreRefusedAndSlotsAreReused)
{
    CrowdSimulation& crowd = MakeCrowd("plane");
    CrowdAgentHandle handle = 7;
    EXPECT_FALSE(crowd.AddAgent(&handle, Vector3f(100, 0, 100), CrowdAgentParams()));
    EXPECT_EQ(handle, -1);
    std::vector<CrowdAgentHandle> handles;
    for (int i = 0; i < 6; ++i)
        handles.push_back(Add(Vector3f(2.0f + float(i), 0, 2)));
    EXPECT_EQ(handles, (std::vector<CrowdAgentHandle>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(crowd.GetAgentCapacity(), 8);
    crowd.RemoveAgent(&handles[2]);
    EXPECT_EQ(handles[2], -1);
    EXPECT_EQ(Add(Vector3f(5, 0, 5)), 2);
}
}
