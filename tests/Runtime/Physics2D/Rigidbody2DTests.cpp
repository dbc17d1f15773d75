// Rigidbody2D: the mass rule, one-step moves, settings that reach the body,
// teleports through the transform, forces, the animator's root motion and the
// body's removal.
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
const float kPi = 3.14159265f;

class Rigidbody2DTest : public Physics2DTest
{
protected:
    // Rigidbody2D goes in front of the caller's components, so the list given to Make names the
    // body before the colliders that are to attach to it.
    Rigidbody2D& MakeBody(const char* name, const std::vector<const char*>& components = {})
    {
        std::vector<const char*> all = {"Rigidbody2D"};
        all.insert(all.end(), components.begin(), components.end());
        return Get<Rigidbody2D>(Make(name, all));
    }
};

// Each case sets up a body, sets mass, fixed angle and inertia in that order, then compares what
// the rigidbody answers with what Box2D holds. The two differ under a fixed angle: the rigidbody
// still answers 3 while Box2D holds 0, which is how Box2D keeps a body from turning.
TEST_F(Rigidbody2DTest, MassRule)
{
    struct Case
    {
        const char* what;
        bool circle;
        bool trigger;
        bool fixedAngle;
        float explicitInertia; // 0: none
        float mass;
        float inertia;      // what GetInertia answers
        float box2DInertia; // what Box2D holds about the centre
    };
    const Case cases[] = {
        {"no collider", false, false, false, 0.0f, 2.0f, 1.0f, 1.0f},
        // pi of fixture mass with pi/2 of inertia, scaled to mass 2: inertia 1.
        {"unit circle", true, false, false, 0.0f, 2.0f, 1.0f, 1.0f},
        {"trigger circle", true, true, false, 0.0f, 2.0f, 1.0f, 1.0f},
        {"explicit inertia", true, false, false, 3.0f, 2.0f, 3.0f, 3.0f},
        {"fixed angle", true, false, true, 3.0f, 2.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& body =
            MakeBody("Body", c.circle ? std::vector<const char*>{"CircleCollider2D"} : std::vector<const char*>{});
        if (c.circle)
        {
            CircleCollider2D& circle = Get<CircleCollider2D>(body.GetGameObject());
            circle.SetRadius(1.0f);
            circle.SetIsTrigger(c.trigger);
        }
        body.SetMass(c.mass);
        body.SetFixedAngle(c.fixedAngle);
        // A case value of 0 means that SetInertia isn't called, so the inertia has to come from
        // the mass rule alone.
        if (c.explicitInertia > 0.0f)
            body.SetInertia(c.explicitInertia);
        const b2Body* b2 = body.GetBody();
        EXPECT_EQ(b2->GetMass(), c.mass);
        EXPECT_NEAR(body.GetInertia(), c.inertia, 1e-6f);
        // Box2D's GetInertia is taken about the body's origin, so the mass times the squared
        // distance to the centre is subtracted to get the inertia about the centre.
        EXPECT_NEAR(b2->GetInertia() - b2->GetMass() * b2->GetLocalCenter().LengthSquared(), c.box2DInertia, 1e-6f);
        EXPECT_EQ(body.GetCenterOfMass(), Vector2f(0, 0));
        // The loop calls TearDown itself so that the next case starts without this body.
        // Googletest calls it once more at the end, so TearDown has to bear repeated calls, and
        // MakeBody has to work after it without a new SetUp.
        TearDown();
    }
}

// The box has an area of 4 and its centre at x = 1. The body takes that centre but keeps the mass
// of 5 it was given. The expected inertia is 5 x 8/12 = 3.33 about the centre; about the body's
// origin it would be 5 more.
TEST_F(Rigidbody2DTest, CollidersGiveTheCentreOfMassButNotTheMass)
{
    Rigidbody2D& body = MakeBody("Body", {"BoxCollider2D"});
    BoxCollider2D& box = Get<BoxCollider2D>(body.GetGameObject());
    box.SetSize(Vector2f(2, 2));
    box.SetCenter(Vector2f(1, 0));
    body.SetMass(5.0f);
    EXPECT_EQ(body.GetBody()->GetMass(), 5.0f);
    EXPECT_NEAR(body.GetCenterOfMass().x, 1.0f, 1e-6f);
    // A square of side 2 holds inertia 4 x 2/3 about its centre for its mass 4: 2/3 per unit of mass.
    EXPECT_NEAR(body.GetInertia(), 5.0f * 8.0f / 12.0f, 1e-4f);
    // A centre set by hand replaces the one from the box. The body stands unrotated at the origin,
    // so the local and the world centre agree.
    body.SetCenterOfMass(Vector2f(0, 3));
    EXPECT_NEAR(body.GetCenterOfMass().y, 3.0f, 1e-6f);
    EXPECT_NEAR(body.GetWorldCenterOfMass().y, 3.0f, 1e-6f);
}

TEST_F(Rigidbody2DTest, MovePositionReachesTheTargetAndWritesItWithoutTheStepsGravity)
{
    Rigidbody2D& body = MakeBody("Mover");
    body.SetMass(2.0f);
    body.SetVelocity(Vector2f(3, 0));
    // This target is about 7.07 units away and is replaced by the next call before any step runs,
    // so the body must end at the second target, about 1.12 units away.
    body.MovePosition(Vector2f(5, 5));
    // Within Box2D's fixed reach of 2 units a step.
    body.MovePosition(Vector2f(0.5f, 1));
    // While the move runs, the velocity reads as the one from before it.
    EXPECT_EQ(body.GetVelocity(), Vector2f(3, 0));
    Step();
    const b2Vec2 reached = body.GetBody()->GetPosition();
    EXPECT_NEAR(reached.x, 0.5f, 1e-5f);
    EXPECT_NEAR(reached.y, 1.0f, 1e-5f);
    const Vector3f written = TransformOf(body.GetGameObject()).GetPosition();
    EXPECT_EQ(written.x, reached.x);
    // The transform's y differs from the body's by -9.81 x 0.02 x 1 / 2 = -0.0981, so a body at
    // 1.0 is written as 0.9019, while x is written unchanged. The comparison is exact, and
    // grouping the factors in another way could change the last bit and fail it.
    EXPECT_EQ(written.y, reached.y + -9.81f * (0.02f * 1.0f / 2.0f));
    EXPECT_NEAR(written.y, 1.0f - 0.0981f, 1e-5f);
    // The velocity from before the move is back, gravity and drag with it.
    EXPECT_EQ(body.GetVelocity(), Vector2f(3, 0));
    EXPECT_EQ(body.GetBody()->GetGravityScale(), 1.0f);
    EXPECT_FALSE(body.IsMovePositionPending());
}

TEST_F(Rigidbody2DTest, VelocitiesSetDuringAMoveAreKeptForAfterIt)
{
    Rigidbody2D& body = MakeBody("Mover");
    // Without gravity the step adds nothing to the velocity, so the -4 can be compared exactly
    // afterwards.
    body.SetGravityScale(0.0f);
    body.MovePosition(Vector2f(0, 1));
    body.SetVelocity(Vector2f(0, -4));
    body.MoveRotation(45.0f);
    body.SetAngularVelocity(90.0f);
    EXPECT_NEAR(body.GetAngularVelocity(), 90.0f, 1e-3f);
    Step();
    EXPECT_EQ(body.GetVelocity(), Vector2f(0, -4));
    EXPECT_NEAR(body.GetAngularVelocity(), 90.0f, 1e-3f);
    // The rigidbody speaks in degrees and Box2D in radians: 90 degrees a second is pi/2. Reading
    // the Box2D body as well shows that the kept value went back into it after the step.
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity(), kPi / 2.0f, 1e-5f);
}

// From 10 to 350 the plain difference is 340 degrees, but the body must turn by -20. Over 0.02 s
// that is -1000 degrees a second, or about -17.45 radians a second in Box2D.
TEST_F(Rigidbody2DTest, MoveRotationTakesTheShorterTurn)
{
    Rigidbody2D& body = MakeBody("Turner");
    body.SetRotation(10.0f);
    body.MoveRotation(350.0f);
    // -20 degrees over one step of 0.02 s.
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity() * 0.02f * 57.29578f, -20.0f, 1e-3f);
    // Rotations are limited to one million degrees: 2000000 goes in, and the body holds 1000000 /
    // 57.29578 = 17453.29 radians. The tolerances are wide because a float is coarse at this size.
    body.SetRotation(2000000.0f);
    EXPECT_NEAR(body.GetBody()->GetAngle(), 17453.29f, 0.01f);
    EXPECT_NEAR(body.GetRotation(), 1000000.0f, 1.0f);
}

TEST_F(Rigidbody2DTest, BecomingKinematicStopsTheBody)
{
    Rigidbody2D& body = MakeBody("Body");
    body.SetVelocity(Vector2f(2, 1));
    body.SetAngularVelocity(30.0f);
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0, 0));
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    // Box2D gives mass to dynamic bodies only, so a kinematic body reads 0 here whatever mass the
    // rigidbody was given.
    EXPECT_EQ(body.GetBody()->GetMass(), 0.0f);
    // Forces move dynamic bodies only.
    body.AddForce(Vector2f(10, 0), kForceMode2DImpulse);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0, 0));
}

// The impulse of 4 on mass 2 gives a velocity of 2 before any step. The force of 100 leaves the
// velocity alone until the step, which then adds 100 / 2 x 0.02 = 1 to y. Gravity is off so that y
// holds the force's share alone.
TEST_F(Rigidbody2DTest, ImpulsesChangeTheVelocityAtOnceForcesOverTheStep)
{
    Rigidbody2D& body = MakeBody("Body");
    body.SetMass(2.0f);
    body.SetGravityScale(0.0f);
    body.AddForce(Vector2f(4, 0), kForceMode2DImpulse);
    EXPECT_EQ(body.GetVelocity(), Vector2f(2, 0));
    body.AddForce(Vector2f(0, 100), kForceMode2DForce);
    EXPECT_EQ(body.GetVelocity(), Vector2f(2, 0));
    Step();
    EXPECT_NEAR(body.GetVelocity().y, 100.0f / 2.0f * 0.02f, 1e-5f);
}

TEST_F(Rigidbody2DTest, PointConversionsRoundTrip)
{
    Rigidbody2D& body = MakeBody("Body");
    body.SetPosition(Vector2f(3, -1));
    body.SetRotation(30.0f);
    const Vector2f point(7.5f, 2.25f);
    // GetPoint turns a world point into a local one and GetRelativePoint turns it back. The round
    // trip alone would also pass if both did nothing, so the axis check below fixes the direction:
    // local (1, 0) at 30 degrees becomes (0.866, 0.5). The position plays no part in it, as a
    // vector has no place.
    const Vector2f back = body.GetRelativePoint(body.GetPoint(point));
    EXPECT_NEAR(back.x, point.x, 1e-5f);
    EXPECT_NEAR(back.y, point.y, 1e-5f);
    const Vector2f axis = body.GetRelativeVector(Vector2f(1, 0));
    EXPECT_NEAR(axis.x, std::cos(kPi / 6.0f), 1e-5f);
    EXPECT_NEAR(axis.y, std::sin(kPi / 6.0f), 1e-5f);
}

TEST_F(Rigidbody2DTest, SleepModesDecideHowTheBodyStarts)
{
    Rigidbody2D& body = MakeBody("Sleeper");
    body.SetSleepMode(kRigidbodyStartAsleep);
    // The starting mode acts when a body is created, so the test drops the present body and builds
    // a new one. The never-sleep mode further down reaches the existing body at once.
    body.Deactivate(0);
    ASSERT_EQ(body.GetBody(), nullptr);
    body.CreateBody();
    EXPECT_TRUE(body.IsSleeping());
    // The property pass of an awake from code wakes it again.
    body.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(body.IsAwake());
    body.SetSleepMode(kRigidbodyNeverSleep);
    EXPECT_FALSE(body.GetBody()->IsSleepingAllowed());
}

// Without a Box2D body the position comes from the transform, and the other getters answer fixed
// values. The inertia and centre set in that state are dropped, so after activation the inertia is
// 1 and not 7.
TEST_F(Rigidbody2DTest, WithoutABodyTheRigidbodyAnswersDefaults)
{
    GameObject& gameObject = Make("Inactive", {"Rigidbody2D"}, Vector3f(4, 5, 0));
    gameObject.Deactivate(0);
    Rigidbody2D& body = Get<Rigidbody2D>(gameObject);
    ASSERT_EQ(body.GetBody(), nullptr);
    EXPECT_TRUE(body.IsAwake());
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_FALSE(body.IsSimulated());
    EXPECT_EQ(body.GetPosition(), Vector2f(4, 5));
    EXPECT_EQ(body.GetInertia(), 0.0f);
    body.SetInertia(7.0f);
    body.SetCenterOfMass(Vector2f(1, 1));
    gameObject.Activate();
    ASSERT_NE(body.GetBody(), nullptr);
    // Set while inactive: ignored, also later.
    EXPECT_EQ(body.GetInertia(), 1.0f);
    EXPECT_EQ(body.GetCenterOfMass(), Vector2f(0, 0));
}

TEST_F(Rigidbody2DTest, MovingTheTransformTeleportsTheBody)
{
    Rigidbody2D& body = MakeBody("Body");
    Transform& transform = TransformOf(body.GetGameObject());
    // No step is needed: the body follows the transform within the call. Box2D has no z, so the 1
    // is left out.
    transform.SetPosition(Vector3f(2, 3, 1));
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(2, 3));
    transform.SetRotation(ZRotation(0.5f));
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.5f, 1e-6f);

    // An interpolated body put back within 0.0001 of where it was last written stays put.
    body.SetInterpolation(kRigidbodyInterpolationInterpolate);
    // Two steps give the interpolated body a valid previous pose, which the small and the large
    // move below are then judged by.
    Step(2);
    ASSERT_TRUE(body.IsPreviousPoseValid());
    const b2Vec2 before = body.GetBody()->GetPosition();
    const Vector3f written = body.GetLastWrittenPose().position;
    // A shift of 0.00005 lies within the tolerance, so the body keeps its own position, which may
    // differ from the interpolated one that was written. A shift of 1 is a teleport: the body goes
    // there and the previous pose becomes invalid, so nothing is interpolated across the jump.
    transform.SetPosition(Vector3f(written.x + 0.00005f, written.y, written.z));
    EXPECT_EQ(body.GetBody()->GetPosition(), before);
    EXPECT_TRUE(body.IsPreviousPoseValid());
    transform.SetPosition(Vector3f(written.x + 1.0f, written.y, written.z));
    EXPECT_NEAR(body.GetBody()->GetPosition().x, written.x + 1.0f, 1e-5f);
    EXPECT_FALSE(body.IsPreviousPoseValid());
}

// The box moves from the child's body to the parent's, and to the ground body once no rigidbody is
// left above it. The fixture count must stay at 1 each time, so a move that left the old fixture
// behind would show up.
TEST_F(Rigidbody2DTest, RemovingTheBodyMovesItsCollidersDownToTheNextBody)
{
    GameObject& parent = Make("Parent", {"Rigidbody2D"});
    GameObject& child = Make("Child", {"Rigidbody2D", "BoxCollider2D"});
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(parent)));
    BoxCollider2D& box = Get<BoxCollider2D>(child);
    ASSERT_EQ(box.GetFixtures().at(0)->GetBody(), Get<Rigidbody2D>(child).GetBody());

    DestroyObjectHighLevel(&Get<Rigidbody2D>(child), true);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), Get<Rigidbody2D>(parent).GetBody());
    EXPECT_EQ(box.GetAttachedRigidbody(), &Get<Rigidbody2D>(parent));

    DestroyObjectHighLevel(&Get<Rigidbody2D>(parent), true);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), GetPhysics2DGroundBody());
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
}

TEST_F(Rigidbody2DTest, ANewBodyTakesTheCollidersAlreadyThere)
{
    GameObject& gameObject = Make("Thing", {"CircleCollider2D"});
    CircleCollider2D& circle = Get<CircleCollider2D>(gameObject);
    // A collider with no rigidbody sits on the shared ground body, and adding the component later
    // has to take its fixture over from there.
    ASSERT_EQ(circle.GetFixtures().at(0)->GetBody(), GetPhysics2DGroundBody());
    std::string error;
    Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(gameObject, kClassRigidbody2D, nullptr, &error));
    ASSERT_NE(body, nullptr) << error;
    EXPECT_EQ(circle.GetFixtures().at(0)->GetBody(), body->GetBody());
}
}

namespace
{
// The message carries only a pointer to the caller's motion, so the receiver writes didApply into
// that same object and the flag can be read as soon as the send returns. If the caller set it
// beforehand, the answer is true whether or not this body moved.
bool SendRootMotion(Rigidbody2D& body, RootMotionData& motion)
{
    MessageArgs args = MessageArgs::Pointer(kMessageParamRootMotion, &motion);
    body.GetGameObject().SendMessageAny(kOnAnimatorMoveBuiltin, args);
    return motion.didApply;
}
}

TEST_F(Rigidbody2DTest, RootMotionMovesAKinematicBodyAndIsTakenOnlyOnce)
{
    Rigidbody2D& body = MakeBody("Walker");
    body.SetIsKinematic(true);
    RootMotionData motion;
    motion.deltaPosition = Vector3f(1, 2, 5);
    // A quaternion holds the half angle, so the sine and cosine of pi/4 make a turn of pi/2 about
    // z.
    motion.targetRotation = Quaternionf(0, 0, std::sin(kPi / 4.0f), std::cos(kPi / 4.0f));
    motion.didApply = true; // another component took it
    EXPECT_TRUE(SendRootMotion(body, motion));
    // The returned true proves nothing here because the flag was already set; the unmoved position
    // shows that the body left the motion alone.
    EXPECT_EQ(body.GetBody()->GetPosition().x, 0.0f);

    motion.didApply = false;
    EXPECT_TRUE(SendRootMotion(body, motion));
    EXPECT_NEAR(body.GetBody()->GetPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(body.GetBody()->GetPosition().y, 2.0f, 1e-6f);
    EXPECT_NEAR(body.GetBody()->GetAngle(), kPi / 2.0f, 1e-5f);
}

TEST_F(Rigidbody2DTest, RootMotionGivesADynamicBodyItsVelocityKeepingTheGravityWeightsShare)
{
    // The step the motion covers: 1/50 s, as the time manager's fixed step.
    TimeManager& time = *static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    time.Reset();
    time.ResetTime();
    time.SetFixedDeltaTime(0.02f);
    time.SetTime(0.0);
    time.StepFixedTime();
    // The manager has to be in the context before the message is sent, since GetTimeManager is
    // where the time step is read from.
    SetManagerInContext(kTimeManager, &time);
    Rigidbody2D& body = MakeBody("Walker");
    body.SetVelocity(Vector2f(3, -4));
    RootMotionData motion;
    motion.deltaPosition = Vector3f(0.1f, 0.2f, 0);
    motion.targetRotation = Quaternionf::identity();
    motion.gravityWeight = 0.25f;
    EXPECT_TRUE(SendRootMotion(body, motion));
    const float k = SafeInverse(GetTimeManager().GetDeltaTime());
    // With k = 0 the expected values would no longer depend on the animation. With the step of
    // 0.02 s k is 50, so x is 0.1 x 50 = 5 and y is 0.75 x 0.2 x 50 - 0.25 x 4 = 6.5.
    ASSERT_GT(k, 0.0f);
    // x follows the animation; y keeps a quarter of the body's own -4.
    EXPECT_NEAR(body.GetVelocity().x, 0.1f * k, 1e-4f);
    EXPECT_NEAR(body.GetVelocity().y, 0.75f * 0.2f * k + 0.25f * -4.0f, 1e-4f);
    // The context is emptied before the manager is destroyed, so that it never points at a dead
    // object.
    SetManagerInContext(kTimeManager, nullptr);
    DestroyObject(&time);
}
