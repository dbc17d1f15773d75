// Off-mesh links: dynamic connections made by OffMeshLink components between two
// transforms, the cost and activation of connections, and an agent's path, query
// and link operations, on the level of two floors joined by one baked link.
#include <cmath>
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
// Runs links and agents on a loaded scene whose two floors are joined by one baked connection.
// SetUp finds that connection by asking for a path across the gap, and tests then switch it off,
// outbid it or claim it with a component to see which way PathAcross takes. Dynamic links come
// from MakeLink, which makes the component, its two end points and the connection in turn. Refs
// are read again from the link after a change, because a rebuilt connection may get a new one.
// Agents move only while the manager is updated.
class OffMeshLinkTest : public NavMeshTest
{
protected:
    void SetUp() override
    {
        NavMeshTest::SetUp();
        m_NavMesh = &LoadScene("links");
        m_Mesh = m_NavMesh->GetDetourNavMesh();
        NavMeshPath path;
        // Has to run before a test adds links of its own, so that the only connection the path can
        // use is the baked one. If the path has none, m_BakedLink stays 0.
        m_NavMesh->CalculatePolygonPath(path, Vector3f(5, 0, 5), Vector3f(23, 0, 5), QueryFilter());
        for (int i = 0; i < path.m_PolygonCount; ++i)
            if (m_Mesh->IsOffMeshConnection(path.m_Polygons[i]))
                m_BakedLink = path.m_Polygons[i];
    }
    Transform& MakePoint(const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObject("Point", {"Transform"});
        m_Objects.push_back(gameObject->GetInstanceID());
        Transform& transform = *static_cast<Transform*>(gameObject->QueryTransform());
        transform.SetPosition(position);
        return transform;
    }
    // A dynamic link between two new points, its connection made.
    OffMeshLink& MakeLink(const Vector3f& start, const Vector3f& end, uint32_t layer = 0)
    {
        // The component is created without ends, so no connection can be made until
        // UpdatePositions runs with both ends and the layer set.
        OffMeshLink& link = MakeComponent<OffMeshLink>("Link", Vector3f(0, 0, 0), kClassOffMeshLink);
        link.SetStart(PPtr<Transform>(&MakePoint(start)));
        link.SetEnd(PPtr<Transform>(&MakePoint(end)));
        link.SetNavMeshLayer(layer);
        link.UpdatePositions();
        return link;
    }
    // The route from the left floor to the right one: its status and whether it uses ref.
    int PathAcross(NavMeshPolyRef* linkUsed = nullptr)
    {
        // When the path uses no connection, linkUsed is left as it was, so callers set it
        // beforehand. Of several connections on a path the last one is reported.
        NavMeshPath path;
        m_NavMesh->CalculatePolygonPath(path, Vector3f(5, 0, 2), Vector3f(23, 0, 2), QueryFilter());
        for (int i = 0; linkUsed != nullptr && i < path.m_PolygonCount; ++i)
            if (m_Mesh->IsOffMeshConnection(path.m_Polygons[i]))
                *linkUsed = path.m_Polygons[i];
        return path.m_Status;
    }
    static NavMeshManager& Manager() { return *GetNavMeshManagerPtr(); }
    // Compares addresses, so it tells whether this very component is registered with the manager,
    // not whether a similar one is.
    static bool Listed(OffMeshLink& link)
    {
        const std::vector<OffMeshLink*>& links = Manager().GetOffMeshLinks();
        return std::find(links.begin(), links.end(), &link) != links.end();
    }

    NavMesh* m_NavMesh = nullptr;
    DetourNavMesh* m_Mesh = nullptr;
    NavMeshPolyRef m_BakedLink = 0;
};

TEST_F(OffMeshLinkTest, ADynamicLinkCarriesPathsWhenTheBakedOneIsSwitchedOff)
{
    ASSERT_NE(m_BakedLink, 0u);
    m_Mesh->SetOffMeshPolyActive(m_BakedLink, false);
    // Without a connection the right floor cannot be reached, and the path is partial: it ends on
    // the near side instead of failing.
    EXPECT_EQ(PathAcross(), kPathPartial);

    OffMeshLink& link = MakeLink(Vector3f(9.5f, 0, 2), Vector3f(18.5f, 0, 2));
    ASSERT_NE(link.GetConnectionRef(), 0u);
    EXPECT_TRUE(Listed(link));
    NavMeshPolyRef used = 0;
    EXPECT_EQ(PathAcross(&used), kPathComplete);
    EXPECT_EQ(used, link.GetConnectionRef());

    int32_t owner = 0;
    bool activated = false;
    ASSERT_TRUE(m_Mesh->GetOffMeshLinkInfo(used, &owner, &activated));
    // The mesh knows the component by its instance ID, which is how code that holds only the
    // polygon ref gets back to the link.
    EXPECT_EQ(owner, link.GetInstanceID());
    EXPECT_TRUE(activated);
    Vector3f start, end;
    float radius = 0.0f;
    ASSERT_TRUE(m_Mesh->GetDynamicConnection(used, &start, &end, &radius));
    EXPECT_EQ(start, Vector3f(9.5f, 0, 2));
    EXPECT_EQ(end, Vector3f(18.5f, 0, 2));

    // The baked link stays off through the tile rebuild.
    m_Mesh->GetOffMeshLinkInfo(m_BakedLink, &owner, &activated);
    EXPECT_FALSE(activated);
}

TEST_F(OffMeshLinkTest, ConnectionsNeedGroundAtBothEndsAndAWalkableLayer)
{
    EXPECT_EQ(MakeLink(Vector3f(9.5f, 0, 2), Vector3f(18.5f, 0, 2), 1).GetConnectionRef(), 0u);
    // The end at x 14 falls into the gap between the floors, and the start at x 90 in the next
    // case is off the level. One end without ground is enough to leave the ref at 0.
    EXPECT_EQ(MakeLink(Vector3f(9.5f, 0, 2), Vector3f(14, 0, 2)).GetConnectionRef(), 0u);
    EXPECT_EQ(MakeLink(Vector3f(90, 0, 2), Vector3f(18.5f, 0, 2)).GetConnectionRef(), 0u);
    // The same ends as in the first case but with layer 2, which shows that the layer alone
    // prevented that connection.
    EXPECT_NE(MakeLink(Vector3f(9.5f, 0, 2), Vector3f(18.5f, 0, 2), 2).GetConnectionRef(), 0u);
}

TEST_F(OffMeshLinkTest, MovedEndsRebuildOnlyWithAutoUpdateOrUpdatePositions)
{
    OffMeshLink& link = MakeLink(Vector3f(9.5f, 0, 2), Vector3f(18.5f, 0, 2));
    Transform& start = *link.GetStart().Resolve();
    Vector3f connectionStart, connectionEnd;
    float radius = 0.0f;
    ASSERT_TRUE(m_Mesh->GetDynamicConnection(link.GetConnectionRef(), &connectionStart, &connectionEnd, &radius));

    start.SetPosition(Vector3f(9.5f, 0, 3));
    // No time passes, but the manager still goes through its links. The end has moved by 1 m, yet
    // the connection stays at z 2 because automatic updating is off.
    Manager().Update(0.0f);
    m_Mesh->GetDynamicConnection(link.GetConnectionRef(), &connectionStart, &connectionEnd, &radius);
    EXPECT_EQ(connectionStart, Vector3f(9.5f, 0, 2));
    link.UpdatePositions();
    m_Mesh->GetDynamicConnection(link.GetConnectionRef(), &connectionStart, &connectionEnd, &radius);
    EXPECT_EQ(connectionStart, Vector3f(9.5f, 0, 3));

    // Moved by exactly the connection radius counts as moved.
    link.SetAutoUpdatePositions(true);
    // Uses the radius read from the mesh above, so the distance is exactly the threshold whatever
    // its value. The comparison has to include equality for the connection to move.
    start.SetPosition(Vector3f(9.5f, 0, 3 + radius));
    Manager().Update(0.0f);
    m_Mesh->GetDynamicConnection(link.GetConnectionRef(), &connectionStart, &connectionEnd, &radius);
    EXPECT_EQ(connectionStart, Vector3f(9.5f, 0, 3 + radius));
}

TEST_F(OffMeshLinkTest, DeactivationRemovesTheConnectionAndTheRegistration)
{
    OffMeshLink& link = MakeLink(Vector3f(9.5f, 0, 2), Vector3f(18.5f, 0, 2));
    // Kept from before the switch, as the component's own ref becomes 0 and could no longer show
    // what happened to the old connection.
    const NavMeshPolyRef ref = link.GetConnectionRef();
    link.SetActivated(false);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_FALSE(Listed(link));
    // The dynamic connection is asked for only if the ref still names an off-mesh connection at
    // all. The null outputs mean that only the return value is wanted.
    EXPECT_FALSE(m_Mesh->IsOffMeshConnection(ref) && m_Mesh->GetDynamicConnection(ref, nullptr, nullptr, nullptr));
    link.SetActivated(true);
    EXPECT_NE(link.GetConnectionRef(), 0u);
    EXPECT_TRUE(Listed(link));
}

TEST_F(OffMeshLinkTest, CostsAreStoredWithNegativeMeaningTheLayerCost)
{
    OffMeshLink& link = MakeLink(Vector3f(9.5f, 0, 2), Vector3f(18.5f, 0, 2));
    link.SetCostOverride(-5.0f);
    // Every negative cost is stored as -1, so -5 does not survive as a number. Zero is not
    // negative and counts as a real cost, which the last case below relies on.
    EXPECT_EQ(m_Mesh->GetOffMeshPolyCost(link.GetConnectionRef()), -1.0f);
    link.SetCostOverride(3.0f);
    EXPECT_EQ(m_Mesh->GetOffMeshPolyCost(link.GetConnectionRef()), 3.0f);

    // A costly link loses to the baked one of the layer cost.
    link.SetCostOverride(100.0f);
    NavMeshPolyRef used = 0;
    EXPECT_EQ(PathAcross(&used), kPathComplete);
    EXPECT_EQ(used, m_BakedLink);
    // At no cost the dynamic link beats the baked one. The variable still holds the baked ref from
    // the call before, so a path without a connection would fail the comparison as well.
    link.SetCostOverride(0.0f);
    PathAcross(&used);
    EXPECT_EQ(used, link.GetConnectionRef());
}

TEST_F(OffMeshLinkTest, ChangingDirectionAloneKeepsTheConnection)
{
    OffMeshLink& link = MakeLink(Vector3f(9.5f, 0, 2), Vector3f(18.5f, 0, 2));
    const NavMeshPolyRef ref = link.GetConnectionRef();
    link.SetBiDirectional(false);
    Manager().Update(0.0f);
    // An unchanged ref shows that the update did not rebuild the connection, as it does when an
    // end has moved.
    EXPECT_EQ(link.GetConnectionRef(), ref);
    EXPECT_TRUE(m_Mesh->GetDynamicConnection(ref, nullptr, nullptr, nullptr));
}

TEST_F(OffMeshLinkTest, ABakedLinkIsClaimedAndSwitchedByItsComponent)
{
    OffMeshLink& link = MakeComponent<OffMeshLink>("Baked", Vector3f(0, 0, 0), kClassOffMeshLink);
    // The ref has to be in place when the component awakes, since that is when it claims the baked
    // connection as owner.
    link.SetBakedPolyRef(m_BakedLink);
    link.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The manager's list does not take in a link that stands for a baked connection.
    EXPECT_FALSE(Listed(link));
    int32_t owner = 0;
    bool activated = false;
    ASSERT_TRUE(m_Mesh->GetOffMeshLinkInfo(m_BakedLink, &owner, &activated));
    EXPECT_EQ(owner, link.GetInstanceID());
    link.SetActivated(false);
    // No dynamic link exists here, so switching off the baked one leaves no way across.
    EXPECT_EQ(PathAcross(), kPathPartial);
    link.SetActivated(true);
    EXPECT_EQ(PathAcross(), kPathComplete);
}

class NavMeshAgentPathTest : public OffMeshLinkTest
{
protected:
    NavMeshAgent& MakeAgent(const Vector3f& position)
    {
        return MakeComponent<NavMeshAgent>("Agent", position, kClassNavMeshAgent);
    }
};

TEST_F(NavMeshAgentPathTest, OutsideTheCrowdPathsAreEmptyAndTheGuardedOnesLog)
{
    // There is no mesh at this position, so the agent cannot join the crowd.
    NavMeshAgent& agent = MakeAgent(Vector3f(50, 0, 50));
    ASSERT_FALSE(agent.IsInCrowd());
    // Drops whatever was logged while the agent was being made, so that the check below sees only
    // what CopyPath logs.
    m_Log.Clear();
    NavMeshPath path;
    // Filled with values of a usable path, so that it shows whether CopyPath empties the path or
    // leaves it alone.
    path.m_PolygonCount = 3;
    path.m_Status = kPathComplete;
    agent.CopyPath(path);
    EXPECT_EQ(path.m_PolygonCount, 0);
    EXPECT_EQ(path.m_Status, kPathInvalid);
    EXPECT_TRUE(Messages().empty());

    NavMeshHit hit;
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; agent and hit
        // are passed in. Each call has to log exactly one message, with its own name in it.
        void (*call)(NavMeshAgent&, NavMeshHit&);
    };
    const Case cases[] = {
        {"SetPath", [](NavMeshAgent& a, NavMeshHit&) { a.SetPath(NavMeshPath()); }},
        {"CalculatePolygonPath",
         [](NavMeshAgent& a, NavMeshHit&) {
             NavMeshPath p;
             a.CalculatePolygonPath(Vector3f(1, 0, 1), p);
         }},
        {"DistanceToEdge", [](NavMeshAgent& a, NavMeshHit& h) { a.DistanceToEdge(h); }},
        {"Raycast", [](NavMeshAgent& a, NavMeshHit& h) { a.Raycast(Vector3f(1, 0, 1), h); }},
        {"SamplePathPosition", [](NavMeshAgent& a, NavMeshHit& h) { a.SamplePathPosition(~0u, 1.0f, h); }},
        {"CompleteOffMeshLink", [](NavMeshAgent& a, NavMeshHit&) { a.CompleteOffMeshLink(); }},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        c.call(agent, hit);
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string("\"") + c.name +
                                                       "\" can only be called on an active agent that has been placed "
                                                       "on a NavMesh."});
    }
}

TEST_F(NavMeshAgentPathTest, ASetPathIsWalkedAndItsLinkIsSeenAhead)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    ASSERT_TRUE(agent.IsInCrowd());
    NavMeshPath path;
    // A path without polygons is refused, and the agent then has no link ahead either.
    EXPECT_FALSE(agent.SetPath(path));
    OffMeshLinkData data;
    EXPECT_FALSE(agent.GetNextOffMeshLinkData(data));

    // More than two polygons, because the path needs at least one on each floor and the connection
    // between them.
    ASSERT_GT(agent.CalculatePolygonPath(Vector3f(23, 0, 5), path), 2);
    ASSERT_TRUE(agent.SetPath(path));
    EXPECT_EQ(agent.GetPathStatus(), kPathComplete);
    NavMeshPath copy;
    agent.CopyPath(copy);
    EXPECT_EQ(copy.m_PolygonCount, path.m_PolygonCount);

    ASSERT_TRUE(agent.GetNextOffMeshLinkData(data));
    EXPECT_EQ(data.valid, 1u);
    EXPECT_EQ(data.activated, 1u);
    // No component has claimed the baked link, so there is no instance ID to report.
    EXPECT_EQ(data.instanceID, 0);
    EXPECT_EQ(data.linkType, 2); // the baked jump across
    EXPECT_NEAR(data.startPos.x, 9.2f, 1e-3f);
    EXPECT_NEAR(data.endPos.x, 19.2f, 1e-3f);

    NavMeshHit hit;
    // With a distance of 0 nothing lies ahead to be sampled, so there is no hit.
    EXPECT_FALSE(agent.SamplePathPosition(~0u, 0.0f, hit));
    EXPECT_EQ(hit.hit, 0);
    EXPECT_EQ(hit.distance, 0.0f);
    // Standing on a layer the mask leaves out: a hit where the agent stands.
    EXPECT_TRUE(agent.SamplePathPosition(~1u, 2.0f, hit));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.hit, 1);

    // On the link: its data, then switched off through the mesh and on again.
    bool sawLink = false;
    // Allows 10 seconds of walking but stops at the first update on the link, since the calls
    // below need the agent to be still on it.
    for (int frame = 0; frame < 30 * 10 && !sawLink; ++frame)
    {
        Manager().Update(1.0f / 30.0f);
        sawLink = agent.IsOnOffMeshLink();
    }
    ASSERT_TRUE(sawLink);
    ASSERT_TRUE(agent.GetCurrentOffMeshLinkData(data));
    EXPECT_NEAR(data.startPos.x, 9.2f, 0.5f);
    agent.ActivateCurrentOffMeshLink(false);
    // An unclaimed link has no owner to remember, so the agent switches the polygon on the mesh
    // directly.
    EXPECT_EQ(agent.GetCachedLinkOwner(), 0);
    int32_t owner = 0;
    // Starts as true, so the false expected below must have been written by the call.
    bool activated = true;
    m_Mesh->GetOffMeshLinkInfo(m_BakedLink, &owner, &activated);
    EXPECT_FALSE(activated);
    agent.ActivateCurrentOffMeshLink(true);
    m_Mesh->GetOffMeshLinkInfo(m_BakedLink, &owner, &activated);
    EXPECT_TRUE(activated);
}

TEST_F(NavMeshAgentPathTest, AnAgentOnADynamicLinkKeepsCrossingWhenItIsRemade)
{
    // With the baked link off, the dynamic one is the only way to the destination.
    m_Mesh->SetOffMeshPolyActive(m_BakedLink, false);
    OffMeshLink& link = MakeLink(Vector3f(9.5f, 0, 2), Vector3f(18.5f, 0, 2));
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 2));
    ASSERT_TRUE(agent.SetDestination(Vector3f(23, 0, 2)));
    bool onLink = false;
    for (int frame = 0; frame < 30 * 10 && !onLink; ++frame)
    {
        Manager().Update(1.0f / 30.0f);
        onLink = agent.IsOnOffMeshLink();
    }
    ASSERT_TRUE(onLink);
    OffMeshLinkData data;
    ASSERT_TRUE(agent.GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(data.instanceID, link.GetInstanceID());
    EXPECT_EQ(data.linkType, 0);
    // Switching the link off through the agent goes to the component.
    agent.ActivateCurrentOffMeshLink(false);
    // Switching off removes the connection, so the agent keeps the owner's instance ID to find the
    // component again. Switching on uses that ID and then clears it to 0.
    EXPECT_EQ(agent.GetCachedLinkOwner(), link.GetInstanceID());
    EXPECT_FALSE(link.GetActivated());
    agent.ActivateCurrentOffMeshLink(true);
    EXPECT_TRUE(link.GetActivated());
    EXPECT_EQ(agent.GetCachedLinkOwner(), 0);

    Manager().Update(1.0f / 30.0f);
    ASSERT_TRUE(agent.IsOnOffMeshLink());
    // Remaking the link may give its connection another ref, so the state of the crossing agent
    // has to name the new one. With the old ref it would be on a connection that no longer exists.
    EXPECT_EQ(Manager().GetCrowd()->GetAgentLinkState(agent.GetCrowdHandle()).linkRef, link.GetConnectionRef());
    for (int frame = 0; frame < 30 * 10; ++frame)
        Manager().Update(1.0f / 30.0f);
    // Ten more seconds take the agent off the link and on to its destination, which shows that the
    // crossing was finished and not just kept alive.
    EXPECT_NEAR(TransformOf(agent).GetPosition().x, 23.0f, 0.1f);
}
}
