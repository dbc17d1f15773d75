// NavMeshAgent: defaults and clamps, the crowd parameters, the guarded operations
// of an agent outside the crowd, and an agent walking in the scene's crowd.
#include <cmath>
#include <functional>
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
// Checks the NavMeshAgent component both outside the crowd, where its settings and neutral answers
// can be read undisturbed, and inside it, where the manager's Update moves the agent's Transform.
// An agent tries to join the crowd while it is being made, so a test that wants it to walk must
// load the scene first; otherwise the agent logs a warning and stays outside. The tests therefore
// clear the log just before the step whose messages they compare. Being in the manager's list and
// being in the crowd are separate states, and both are checked.
class NavMeshAgentTest : public NavMeshTest
{
protected:
    NavMeshAgent& MakeAgent(const Vector3f& position)
    {
        return MakeComponent<NavMeshAgent>("Agent", position, kClassNavMeshAgent);
    }
};

TEST_F(NavMeshAgentTest, ANewAgentHoldsTheDefaults)
{
    // No mesh is loaded here, so the agent stays outside the crowd and nothing but its own
    // defaults can answer.
    NavMeshAgent& agent = MakeAgent(Vector3f(100, 0, 100));
    EXPECT_EQ(agent.GetRadius(), 0.5f);
    EXPECT_EQ(agent.GetHeight(), 2.0f);
    EXPECT_EQ(agent.GetBaseOffset(), 0.0f);
    EXPECT_EQ(agent.GetSpeed(), 3.5f);
    EXPECT_EQ(agent.GetAngularSpeed(), 120.0f);
    EXPECT_EQ(agent.GetAcceleration(), 8.0f);
    EXPECT_EQ(agent.GetStoppingDistance(), 0.0f);
    EXPECT_EQ(agent.GetAvoidancePriority(), 50);
    EXPECT_EQ(agent.GetObstacleAvoidanceType(), 4);
    EXPECT_EQ(agent.GetWalkableMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(agent.GetAutoTraverseOffMeshLink());
    EXPECT_TRUE(agent.GetAutoBraking());
    EXPECT_TRUE(agent.GetAutoRepath());
    EXPECT_TRUE(agent.GetUpdatePosition());
    EXPECT_TRUE(agent.GetUpdateRotation());
    // An infinite destination stands for none having been set.
    EXPECT_TRUE(std::isinf(agent.GetDestination().x));
    EXPECT_FALSE(agent.IsInCrowd());
}

TEST_F(NavMeshAgentTest, SettingsAreClamped)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(100, 0, 100));
    struct Case
    {
        const char* what;
        // Plain function pointers are enough, as the lambdas in the table capture nothing. The
        // getter returns float so that the integer priority fits the same column.
        void (*set)(NavMeshAgent&);
        float (*get)(NavMeshAgent&);
        float expected;
    };
    // The cases share one agent, but each reads back just the setting it has written, so their
    // order does not matter. Radius and height stop at 1e-5 rather than 0, which keeps them
    // positive.
    const Case cases[] = {
        {"priority 150", [](NavMeshAgent& a) { a.SetAvoidancePriority(150); },
         [](NavMeshAgent& a) { return float(a.GetAvoidancePriority()); }, 99},
        {"priority -3", [](NavMeshAgent& a) { a.SetAvoidancePriority(-3); },
         [](NavMeshAgent& a) { return float(a.GetAvoidancePriority()); }, 0},
        {"speed -1", [](NavMeshAgent& a) { a.SetSpeed(-1); }, [](NavMeshAgent& a) { return a.GetSpeed(); }, 0},
        {"speed 2e15", [](NavMeshAgent& a) { a.SetSpeed(2e15f); }, [](NavMeshAgent& a) { return a.GetSpeed(); }, 1e15f},
        {"radius 0", [](NavMeshAgent& a) { a.SetRadius(0); }, [](NavMeshAgent& a) { return a.GetRadius(); }, 1e-5f},
        {"height -2", [](NavMeshAgent& a) { a.SetHeight(-2); }, [](NavMeshAgent& a) { return a.GetHeight(); }, 1e-5f},
        {"angular speed -5", [](NavMeshAgent& a) { a.SetAngularSpeed(-5); }, [](NavMeshAgent& a) { return a.GetAngularSpeed(); },
         0},
        {"acceleration -1", [](NavMeshAgent& a) { a.SetAcceleration(-1); }, [](NavMeshAgent& a) { return a.GetAcceleration(); },
         0},
        {"stopping distance -1 (after a load)",
         [](NavMeshAgent& a) {
             // The value is read after AwakeFromLoad, so this case checks what a loaded agent ends
             // up with.
             a.SetStoppingDistance(-1);
             a.AwakeFromLoad(kDefaultAwakeFromLoad);
         },
         [](NavMeshAgent& a) { return a.GetStoppingDistance(); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.set(agent);
        // Exact equality is right here, since a clamped value is the limit itself and not the
        // result of a calculation.
        EXPECT_EQ(c.get(agent), c.expected);
    }
}

TEST_F(NavMeshAgentTest, CrowdParametersFollowPriorityScaleAndAvoidance)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(100, 0, 100));
    CrowdAgentParams params;
    agent.SetAvoidancePriority(0);
    agent.FillCrowdAgentParams(params);
    // The crowd counts the other way round: its priority is 99 minus the avoidance priority, so 0
    // becomes 99 and, below, 99 becomes 0.
    EXPECT_EQ(params.priority, 99);
    EXPECT_EQ(params.updateFlags, 1 | 2 | 4);
    agent.SetAvoidancePriority(99);
    agent.SetObstacleAvoidanceType(0);
    agent.SetAutoBraking(false);
    agent.FillCrowdAgentParams(params);
    EXPECT_EQ(params.priority, 0);
    // With avoidance type 0 and auto braking off, bits 1 and 4 are gone and 2 remains.
    EXPECT_EQ(params.updateFlags, 2);
    // Three different factors show which axis counts. The radius takes the larger size of x and z
    // without its sign, so 4 and not 2, and the height takes y.
    TransformOf(agent).SetLocalScale(Vector3f(2, 3, -4));
    agent.FillCrowdAgentParams(params);
    EXPECT_FLOAT_EQ(params.radius, 4.0f * 0.5f);
    EXPECT_FLOAT_EQ(params.height, 3.0f * 2.0f);
}

TEST_F(NavMeshAgentTest, GuardedOperationsOutsideTheCrowdLogTheirNames)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(100, 0, 100));
    m_Log.Clear();
    struct Case
    {
        const char* name;
        void (*call)(NavMeshAgent&);
    };
    // Each entry also checks the neutral answer of its call where there is one: false, infinity or
    // 0.
    const Case cases[] = {
        {"SetDestination", [](NavMeshAgent& a) { EXPECT_FALSE(a.SetDestination(Vector3f(1, 0, 1))); }},
        {"GetRemainingDistance", [](NavMeshAgent& a) { EXPECT_TRUE(std::isinf(a.GetRemainingDistance())); }},
        {"ResetPath", [](NavMeshAgent& a) { a.ResetPath(); }},
        {"Stop", [](NavMeshAgent& a) { a.Stop(true); }},
        {"Resume", [](NavMeshAgent& a) { a.Resume(); }},
        {"SetLayerCost", [](NavMeshAgent& a) { a.SetLayerCost(3, 2.0f); }},
        {"GetLayerCost", [](NavMeshAgent& a) { EXPECT_EQ(a.GetLayerCost(3), 0.0f); }},
        {"Move", [](NavMeshAgent& a) { a.Move(Vector3f(1, 0, 0)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        c.call(agent);
        // The whole list is compared, so a call must log its message once and nothing else.
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{std::string("\"") + c.name +
                                           "\" can only be called on an active agent that has been placed on a NavMesh."});
    }
    // The unguarded getters answer their neutral values quietly.
    m_Log.Clear();
    // 2 is the status of an agent without a path; the walking test below sees 0 once its path is
    // complete.
    EXPECT_EQ(agent.GetPathStatus(), 2);
    EXPECT_EQ(agent.GetVelocity(), Vector3f(0, 0, 0));
    // With no path, the agent's own position serves as the path's end and as the steering target.
    EXPECT_EQ(agent.GetPathEndPosition(), Vector3f(100, 0, 100));
    EXPECT_EQ(agent.GetSteeringTarget(), Vector3f(100, 0, 100));
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(NavMeshAgentTest, WithoutAMeshTheAgentStaysOutsideTheCrowdAndWarns)
{
    m_Log.Clear();
    NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 2));
    EXPECT_FALSE(agent.IsInCrowd());
    EXPECT_TRUE(m_Log.Contains("Failed to create agent because there is no valid NavMesh"));
    // Index 0 means that the agent is in the manager's list although the crowd has not taken it.
    EXPECT_EQ(agent.ManagerIndex(), 0);
}

TEST_F(NavMeshAgentTest, TheNoMeshWarningSaysWhatToMend)
{
    const std::string warning = "Failed to create agent because there is no valid NavMesh";
    struct Case
    {
        const char* name;
        // A std::function, because two of the scenes capture the fixture to call its helpers,
        // which a plain function pointer cannot do.
        std::function<void()> scene;
        std::string says;
    } cases[] = {
        {"no settings", [] { SetManagerInContext(kNavMeshSettings, nullptr); }, " (the scene has no NavMeshSettings)"},
        {"no reference",
         [&] {
             NavMeshSettings& settings = MakeSettings();
             settings.AwakeFromLoad(kDefaultAwakeFromLoad);
         },
         " (the scene's NavMeshSettings references no NavMesh)"},
        {"a mesh without tiles",
         [&] {
             // An asset without data wakes without a Detour mesh, so the settings refer to an
             // object that exists but cannot be used.
             NavMesh& empty = MakeNavMesh({});
             empty.SetName("Empty");
             NavMeshSettings& settings = MakeSettings();
             settings.SetNavMesh(PPtr<NavMesh>(&empty));
             settings.AwakeFromLoad(kDefaultAwakeFromLoad);
         },
         " (the NavMesh 'Empty' of the scene's NavMeshSettings failed to load)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The order matters: the scene is set up first, the log is cleared of what that wrote, and
        // then the agent is made, which writes the warning.
        c.scene();
        m_Log.Clear();
        NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 2));
        EXPECT_FALSE(agent.IsInCrowd());
        // One message with the full text, so a second warning or the reason of another case would
        // fail here.
        EXPECT_EQ(Messages(), std::vector<std::string>{warning + c.says});
    }
    // The manager context is global and outlasts the test, so the settings are taken out of it for
    // the tests that follow.
    SetManagerInContext(kNavMeshSettings, nullptr);
}

// A file holding the settings and their mesh wakes the settings first: the
// mesh's own awake rebuilds it, and the manager must walk on the new one.
TEST_F(NavMeshAgentTest, TheMeshReachesTheManagerWhateverTheAwakeOrder)
{
    for (const bool meshAgain : {false, true})
    {
        SCOPED_TRACE(meshAgain ? "the mesh wakes after its settings" : "the settings wake last");
        NavMesh& mesh = LoadScene("plane");
        // Waking the mesh a second time replaces the Detour mesh that the settings have already
        // passed on.
        if (meshAgain)
            mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(mesh.GetDetourNavMesh(), nullptr);
        // Compares the pointers: a manager that still held the earlier mesh would walk on freed
        // memory.
        EXPECT_EQ(GetNavMeshManagerPtr()->GetInternalNavMesh(), mesh.GetDetourNavMesh());
        m_Log.Clear();
        EXPECT_TRUE(MakeAgent(Vector3f(2, 0, 2)).IsInCrowd());
        // The agent must join without any warning; the messages are printed if there are some.
        EXPECT_EQ(m_Log.Count(), 0u) << ::testing::PrintToString(Messages());
    }
    SetManagerInContext(kNavMeshSettings, nullptr);
}

TEST_F(NavMeshAgentTest, AnAgentWalksToItsDestinationInTheScene)
{
    LoadScene("street");
    // Made after the scene has loaded, so it is refused for its distance and not for a missing
    // mesh.
    NavMeshAgent& far = MakeAgent(Vector3f(100, 0, 100));
    EXPECT_TRUE(m_Log.Contains("Failed to create agent because it is not close enough to the NavMesh"));
    NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 2));
    ASSERT_TRUE(agent.IsInCrowd());
    EXPECT_FALSE(far.IsInCrowd());
    // Outside the crowd the same getter answers 0; here it gives the real cost.
    EXPECT_EQ(agent.GetLayerCost(2), 2.0f);

    // Far from the mesh: refused, but remembered.
    EXPECT_FALSE(agent.SetDestination(Vector3f(2, 0, 60)));
    EXPECT_EQ(agent.GetRequestedDestination(), Vector3f(2, 0, 60));
    EXPECT_NE(agent.GetFlags() & NavMeshAgent::kHasRequestedDestination, 0);

    ASSERT_TRUE(agent.SetDestination(Vector3f(18, 0, 2)));
    // The path is not searched within the call: it stays pending until the manager updates.
    EXPECT_TRUE(agent.IsPathPending());
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    // Twenty seconds, as in the crowd's own walk round the wall on this level.
    for (int frame = 0; frame < 30 * 20; ++frame)
        manager.Update(1.0f / 30.0f);
    // Read from the Transform, which shows that the manager's update wrote the crowd's position
    // back to the object.
    const Vector3f position = TransformOf(agent).GetPosition();
    EXPECT_NEAR(position.x, 18.0f, 0.1f);
    EXPECT_NEAR(position.z, 2.0f, 0.1f);
    EXPECT_EQ(agent.GetPathStatus(), 0);
    EXPECT_LT(agent.GetRemainingDistance(), 0.1f);
    // Facing the last leg's direction: yaw about the up axis only.
    const Quaternionf rotation = TransformOf(agent).GetRotation();
    // Exactly 0 and not merely small: the rotation is built without any tilt.
    EXPECT_EQ(rotation.x, 0.0f);
    EXPECT_EQ(rotation.z, 0.0f);

    // Disabled: out of the crowd and off the manager's list.
    agent.SetEnabled(false);
    // Checked right after disabling, with no update between, so leaving the crowd must not wait
    // for the next frame.
    EXPECT_FALSE(agent.IsInCrowd());
    EXPECT_EQ(agent.ManagerIndex(), -1);
}
}
