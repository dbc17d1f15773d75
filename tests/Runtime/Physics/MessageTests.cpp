// Trigger, collision and joint-break messages after the step: who is told,
// in which order, what each side sees of the other, the zero-length step
// still reporting, and a broken joint told and then destroyed.
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
class PhysicsMessageTest : public PhysicsTest
{
protected:
    GameObject& Body(const char* name, const Vector3f& position, const Vector3f& velocity)
    {
        GameObject& gameObject = Make(name, {"Rigidbody", "BoxCollider", "PhysicsProbe"}, position);
        Rigidbody& body = Get<Rigidbody>(gameObject);
        body.SetUseGravity(false);
        body.SetVelocity(velocity);
        return gameObject;
    }

    static std::vector<std::string> Sequence(const std::string& receiver)
    {
        std::vector<std::string> messages;
        for (const PhysicsProbeEntry& entry : PhysicsProbe::Log())
            if (entry.receiver == receiver)
                messages.push_back(entry.message);
        return messages;
    }
};

TEST_F(PhysicsMessageTest, EachPartyEntersOnceAndSeesTheOtherMovingTowardsIt)
{
    Body("Left", Vector3f(-1.5f, 0, 0), Vector3f(3, 0, 0));
    Body("Right", Vector3f(1.5f, 0, 0), Vector3f(-3, 0, 0));
    for (int i = 0; i < 50 && Received("OnCollisionEnter").empty(); ++i)
        Step();
    const std::vector<PhysicsProbeEntry> enters = Received("OnCollisionEnter");
    ASSERT_EQ(enters.size(), 2u);
    // The pair's parties in the kit's order: either may be told first.
    EXPECT_NE(enters[0].receiver, enters[1].receiver);
    for (const PhysicsProbeEntry& enter : enters)
    {
        SCOPED_TRACE(enter.receiver);
        const float towards = enter.receiver == "Left" ? -1.0f : 1.0f;
        EXPECT_EQ(enter.other, enter.receiver == "Left" ? "Right" : "Left");
        EXPECT_TRUE(enter.otherHasBody);
        EXPECT_EQ(enter.thisCollider, enter.receiver);
        ASSERT_GT(enter.points, 0);
        EXPECT_NEAR(enter.normal.x, towards, 1e-4f);
        // The other's velocity relative to the receiver's: the other comes towards it.
        EXPECT_LT(enter.relativeVelocity.x * towards, 0.0f);
    }
    EXPECT_EQ(enters[0].relativeVelocity.x, -enters[1].relativeVelocity.x);
    EXPECT_EQ(enters[0].relativeVelocity.y, -enters[1].relativeVelocity.y);
    Step();
    EXPECT_EQ(Received("OnCollisionEnter").size(), 2u);
}

TEST_F(PhysicsMessageTest, AStaticPartyIsToldThroughItsColliderWithoutABody)
{
    Make("Ground", {"BoxCollider", "PhysicsProbe"}, Vector3f(0, -0.5f, 0));
    GameObject& crate = Make("Crate", {"Rigidbody", "BoxCollider", "PhysicsProbe"}, Vector3f(0, 1, 0));
    (void)crate;
    for (int i = 0; i < 100 && Received("OnCollisionEnter").empty(); ++i)
        Step();
    const std::vector<PhysicsProbeEntry> enters = Received("OnCollisionEnter");
    ASSERT_EQ(enters.size(), 2u);
    for (const PhysicsProbeEntry& enter : enters)
    {
        SCOPED_TRACE(enter.receiver);
        // The crate sees the ground (no body); the ground sees the crate's body.
        EXPECT_EQ(enter.otherHasBody, enter.receiver == "Ground");
        EXPECT_EQ(enter.other, enter.receiver == "Ground" ? "Crate" : "Ground");
    }
    // Resting on it: each step tells both of the touch going on.
    PhysicsProbe::Log().clear();
    Step();
    EXPECT_EQ(Received("OnCollisionStay").size(), 2u);
    EXPECT_TRUE(Received("OnCollisionEnter").empty());
}

TEST_F(PhysicsMessageTest, AContactStartingAndEndingInOneStepEntersBeforeItExits)
{
    Make("Wall", {"BoxCollider", "PhysicsProbe"}, Vector3f(1.0f, 0, 0));
    // Touching the wall and drifting away from it.
    GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider", "PhysicsProbe"}, Vector3f(0, 0, 0));
    Rigidbody& body = Get<Rigidbody>(ball);
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(-1, 0, 0));
    // A step longer than the scene's longest sub-step: two sub-steps, the
    // first touching, the second apart.
    Step(1.5f);
    ASSERT_LT(TransformOf(ball).GetPosition().x, -1.0f);
    // Start, end, then the touch it had: each kind to both parties before the next.
    const std::vector<std::string> expected = {"OnCollisionEnter", "OnCollisionExit", "OnCollisionStay"};
    EXPECT_EQ(Sequence("Ball"), expected);
    EXPECT_EQ(Sequence("Wall"), expected);
    ASSERT_EQ(PhysicsProbe::Log().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(PhysicsProbe::Log()[i].message, expected[i / 2]) << i;
}

TEST_F(PhysicsMessageTest, ZeroLengthStepsReportWithoutMoving)
{
    GameObject& zone = Make("Zone", {"BoxCollider", "PhysicsProbe"}, Vector3f(0, 0, 0));
    Get<BoxCollider>(zone).SetIsTrigger(true);
    GameObject& visitor = Body("Visitor", Vector3f(0, 0.2f, 0), Vector3f(0, 0, 0));
    Body("Neighbour", Vector3f(0, 1.1f, 0), Vector3f(0, 0, 0));
    GetPhysicsManager().SimulateZeroTime();
    EXPECT_EQ(Received("OnTriggerEnter").size(), 2u);
    EXPECT_EQ(Received("OnCollisionEnter").size(), 2u);
    GetPhysicsManager().SimulateZeroTime();
    EXPECT_EQ(Received("OnTriggerStay").size(), 2u);
    EXPECT_NEAR(TransformOf(visitor).GetPosition().y, 0.2f, 1e-6f);
}

TEST_F(PhysicsMessageTest, ATriggerOnABodysChildTellsTheBodyToo)
{
    GameObject& carrier = Make("Carrier", {"Rigidbody", "PhysicsProbe"}, Vector3f(0, 0, 0));
    Get<Rigidbody>(carrier).SetIsKinematic(true);
    GameObject& sensor = Make("Sensor", {"BoxCollider", "PhysicsProbe"}, Vector3f(0, 0, 0));
    TransformOf(sensor).SetParent(&TransformOf(carrier));
    Get<BoxCollider>(sensor).SetIsTrigger(true);
    Make("Post", {"BoxCollider", "PhysicsProbe"}, Vector3f(0.5f, 0, 0));
    Step();
    std::vector<std::string> told;
    for (const PhysicsProbeEntry& entry : Received("OnTriggerEnter"))
        told.push_back(entry.receiver + "<-" + entry.other);
    // The trigger, the other party, then the trigger's body on its own game object.
    EXPECT_EQ(told, (std::vector<std::string>{"Sensor<-Post", "Post<-Sensor", "Carrier<-Post"}));
}

// A script destroying the other party at once is refused; the records still
// to come stay valid and both parties hear their enter.
TEST_F(PhysicsMessageTest, ImmediateDestructionWaitsUntilTheMessagesAreDelivered)
{
    Body("Left", Vector3f(-1.5f, 0, 0), Vector3f(3, 0, 0));
    GameObject& right = Body("Right", Vector3f(1.5f, 0, 0), Vector3f(-3, 0, 0));
    const InstanceID rightID = right.GetInstanceID();
    PhysicsProbe::OnMessage() = [&](PhysicsProbe& receiver, const PhysicsProbeEntry& entry) {
        if (entry.message == "OnCollisionEnter" && entry.receiver == "Left")
            DestroyObjectHighLevel(FindObjectByInstanceID(rightID), false);
        (void)receiver;
    };
    for (int i = 0; i < 50 && Received("OnCollisionEnter").empty(); ++i)
        Step();
    EXPECT_EQ(Received("OnCollisionEnter").size(), 2u);
    EXPECT_NE(FindObjectByInstanceID(rightID), nullptr);
    EXPECT_TRUE(m_Log.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact"));
    // Outside the messages it may go.
    PhysicsProbe::OnMessage() = nullptr;
    DestroyObjectHighLevel(FindObjectByInstanceID(rightID), false);
    EXPECT_EQ(FindObjectByInstanceID(rightID), nullptr);
}

TEST_F(PhysicsMessageTest, ABrokenJointIsToldItsForceThenDestroyed)
{
    GameObject& weight = Make("Weight", {"Rigidbody", "BoxCollider", "FixedJoint", "PhysicsProbe"}, Vector3f(0, 5, 0));
    Get<Rigidbody>(weight).SetMass(10.0f);
    Get<FixedJoint>(weight).SetBreakForce(1.0f);
    for (int i = 0; i < 10 && Received("OnJointBreak").empty(); ++i)
        Step();
    const std::vector<PhysicsProbeEntry> breaks = Received("OnJointBreak");
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].receiver, "Weight");
    // Ten kilograms hanging: about 98 newtons, far above the limit.
    EXPECT_GT(breaks[0].force, 1.0f);
    EXPECT_LT(breaks[0].force, 1000.0f);
    EXPECT_EQ(Find<FixedJoint>(weight), nullptr);
    Run(0.2f);
    EXPECT_LT(TransformOf(weight).GetPosition().y, 5.0f);
}
}
