// The contact messages: enter, stay and exit for meeting bodies, seen from each
// side; nothing for contacts that begin and end between two reports, for
// rebuilds that keep touching or for disabled colliders; the receivers of a
// trigger on a body's child.
#include <box2d/box2d.h>
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
// Runs in a world without gravity, so a body moves only as a test's velocity or pose tells it to;
// the tests that need weight switch gravity on themselves. Messages land in the log of
// ContactProbe2D, which the tests read through Received and Count and clear between phases.
class CollisionMessageTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        // Gravity is switched off after the base set-up, so nothing done there can replace the
        // zero.
        Physics2DTest::SetUp();
        GetPhysics2DSettings().SetGravity(Vector2f(0, 0));
    }

    // Adds each comparison as 0 or 1, so the result is the number of entries of this message whose
    // receiver has exactly this name.
    static int Count(const std::string& message, const std::string& receiver)
    {
        int count = 0;
        for (const ProbeEntry& entry : Received(message))
            count += entry.receiver == receiver;
        return count;
    }
};

// The facing sides start at x = -1 and x = 1 and close at 10 units a second, so they meet after
// about 0.2 s. The cap of 50 steps ends the loop when no enter ever comes, and the size check then
// fails.
TEST_F(CollisionMessageTest, MeetingBodiesEnterStayAndExitOnce)
{
    GameObject& left = MakeBox("Left", Vector3f(-1.5f, 0, 0), Vector2f(1, 1), true);
    GameObject& right = MakeBox("Right", Vector3f(1.5f, 0, 0), Vector2f(1, 1), true);
    Get<Rigidbody2D>(left).SetVelocity(Vector2f(5, 0));
    Get<Rigidbody2D>(right).SetVelocity(Vector2f(-5, 0));
    int steps = 0;
    while (Received("OnCollisionEnter2D").empty() && steps < 50)
    {
        Step();
        ++steps;
    }
    // A copy, because the log is cleared further down; the size check also guards the two indices
    // used after the loop.
    const std::vector<ProbeEntry> enters = Received("OnCollisionEnter2D");
    ASSERT_EQ(enters.size(), 2u);
    for (const ProbeEntry& enter : enters)
    {
        SCOPED_TRACE(enter.receiver);
        // Face to face: two points; the normal from the other box towards the receiver.
        EXPECT_EQ(enter.points, 2);
        // For Left the other box lies to the right, so a normal pointing towards the receiver is
        // -1 in x; for Right it is +1.
        const float towards = enter.receiver == "Left" ? -1.0f : 1.0f;
        EXPECT_NEAR(enter.normal.x, towards, 1e-5f);
        EXPECT_NEAR(enter.normal.y, 0.0f, 1e-5f);
        EXPECT_EQ(enter.other, enter.receiver == "Left" ? "Right" : "Left");
    }
    // Each side sees the other's velocity from its own side: opposite.
    EXPECT_EQ(enters[0].relativeVelocity.x, -enters[1].relativeVelocity.x);

    // Dropping the enters first lets the three steps be counted alone: one stay per step and side,
    // and no second enter.
    ContactProbe2D::Log().clear();
    Step(3);
    EXPECT_EQ(Count("OnCollisionStay2D", "Left"), 3);
    EXPECT_EQ(Count("OnCollisionStay2D", "Right"), 3);
    EXPECT_TRUE(Received("OnCollisionEnter2D").empty());

    // Five steps are more than the parting needs, so an exit sent again on a later step would
    // raise the counts above 1.
    Get<Rigidbody2D>(left).SetVelocity(Vector2f(-5, 0));
    Get<Rigidbody2D>(right).SetVelocity(Vector2f(5, 0));
    Step(5);
    EXPECT_EQ(Count("OnCollisionExit2D", "Left"), 1);
    EXPECT_EQ(Count("OnCollisionExit2D", "Right"), 1);
    ContactProbe2D::Log().clear();
    Step(2);
    EXPECT_TRUE(ContactProbe2D::Log().empty());
}

// Steps the Box2D world directly, so the listener gathers records while nothing delivers them. The
// centres are 0.8 apart and the boxes 1 wide, so they overlap by 0.2 and the first step leaves one
// record.
TEST_F(CollisionMessageTest, ATouchThatEndsBeforeTheReportSaysNothing)
{
    GameObject& a = MakeBox("A", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    MakeBox("B", Vector3f(0.8f, 0, 0), Vector2f(1, 1), true);
    // Two raw steps of the world with no report between them: touching, then apart.
    GetPhysics2DWorld()->Step(0.02f, 8, 3);
    CollisionListener2D& listener = GetCollisionListener2D();
    ASSERT_EQ(listener.GetRecordCount(), 1u);
    // Moving the body does not end the contact by itself; Box2D notices it in the next step, and
    // the record has to be gone before the report runs.
    Get<Rigidbody2D>(a).GetBody()->SetTransform(b2Vec2(-10, 0), 0.0f);
    GetPhysics2DWorld()->Step(0.02f, 8, 3);
    EXPECT_EQ(listener.GetRecordCount(), 0u);
    listener.ReportCollisions();
    EXPECT_TRUE(ContactProbe2D::Log().empty());
}

// The floor's top is at y = -0.5 and the crate's underside starts at -0.45, so the crate drops
// 0.05 and has long landed after 30 steps.
TEST_F(CollisionMessageTest, ResizingWhileTouchingKeepsTheContact)
{
    GameObject& floor = MakeBox("Floor", Vector3f(0, -1, 0), Vector2f(10, 1), false);
    GameObject& crate = MakeBox("Crate", Vector3f(0, 0.05f, 0), Vector2f(1, 1), true);
    // Kept awake, so that sleep has no part in the counts below.
    Get<Rigidbody2D>(crate).SetSleepMode(kRigidbodyNeverSleep);
    GetPhysics2DSettings().SetGravity(Vector2f(0, -9.81f));
    Step(30);
    ASSERT_EQ(Count("OnCollisionEnter2D", "Crate"), 1);
    ContactProbe2D::Log().clear();
    // Both widths change before a single step, while the heights stay, so the touching faces
    // remain at the same level. The rebuilt shapes must still count as the same contact.
    Get<BoxCollider2D>(crate).SetSize(Vector2f(1.2f, 1));
    Get<BoxCollider2D>(floor).SetSize(Vector2f(12, 1));
    Step();
    EXPECT_EQ(Count("OnCollisionStay2D", "Crate"), 1);
    EXPECT_EQ(Count("OnCollisionStay2D", "Floor"), 1);
    EXPECT_TRUE(Received("OnCollisionExit2D").empty());
    EXPECT_TRUE(Received("OnCollisionEnter2D").empty());

    // Disabled while touching: the pair ends without an exit.
    ContactProbe2D::Log().clear();
    // Two steps follow, so a message that came one step late would show as well.
    Get<BoxCollider2D>(crate).SetEnabled(false);
    Step(2);
    EXPECT_TRUE(ContactProbe2D::Log().empty());
}

// Body carries a probe but no collider, and Sensor a collider but no body of its own. The messages
// must go to the collider's object and also to the object of the body it is attached to.
TEST_F(CollisionMessageTest, ATriggerOnABodysChildReachesEachGameObjectOnce)
{
    GameObject& body = Make("Body", {"Rigidbody2D", "ContactProbe2D"}, Vector3f(-5, 0, 0));
    GameObject& sensor = MakeBox("Sensor", Vector3f(-5, 0, 0), Vector2f(1, 1), false);
    ASSERT_TRUE(TransformOf(sensor).SetParent(&TransformOf(body)));
    Get<BoxCollider2D>(sensor).SetIsTrigger(true);
    // Without this attachment the sensor would be static like the wall, and Box2D makes no contact
    // between two static bodies.
    ASSERT_EQ(Get<BoxCollider2D>(sensor).GetAttachedRigidbody(), &Get<Rigidbody2D>(body));
    MakeBox("Wall", Vector3f(0, 0, 0), Vector2f(1, 1), false);

    TransformOf(body).SetPosition(Vector3f(0.2f, 0, 0));
    Step();
    const std::vector<ProbeEntry> enters = Received("OnTriggerEnter2D");
    // Three entries in total, with one for each name below, leave no room for a fourth receiver or
    // a repeat. The wall is told of Sensor, the collider's object, and not of Body.
    ASSERT_EQ(enters.size(), 3u);
    EXPECT_EQ(Count("OnTriggerEnter2D", "Body"), 1);
    EXPECT_EQ(Count("OnTriggerEnter2D", "Sensor"), 1);
    EXPECT_EQ(Count("OnTriggerEnter2D", "Wall"), 1);
    for (const ProbeEntry& enter : enters)
        EXPECT_EQ(enter.other, enter.receiver == "Wall" ? "Sensor" : "Wall");
    ContactProbe2D::Log().clear();
    Step();
    EXPECT_EQ(Received("OnTriggerStay2D").size(), 3u);
    ContactProbe2D::Log().clear();
    TransformOf(body).SetPosition(Vector3f(-5, 0, 0));
    Step();
    EXPECT_EQ(Received("OnTriggerExit2D").size(), 3u);
}

TEST_F(CollisionMessageTest, SleepingPairsStopStaying)
{
    MakeBox("Floor", Vector3f(0, -1, 0), Vector2f(10, 1), false);
    GameObject& crate = MakeBox("Crate", Vector3f(0, 0.05f, 0), Vector2f(1, 1), true);
    GameObject& top = MakeBox("Top", Vector3f(0, 1.1f, 0), Vector2f(1, 1), true);
    GetPhysics2DSettings().SetGravity(Vector2f(0, -9.81f));
    Step(150);
    // Both must really sleep, or the missing stay messages would say nothing about sleep. The 150
    // steps give the stack time to land, settle and rest long enough for Box2D to put it to sleep.
    ASSERT_TRUE(Get<Rigidbody2D>(crate).IsSleeping());
    ASSERT_TRUE(Get<Rigidbody2D>(top).IsSleeping());
    ContactProbe2D::Log().clear();
    Step();
    // Crate and top both sleep: their pair is quiet; the floor has no body.
    EXPECT_EQ(Count("OnCollisionStay2D", "Top"), 0);
    EXPECT_EQ(Count("OnCollisionStay2D", "Floor"), 1);
}
}
