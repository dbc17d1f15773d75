// The manager: the write-back after each step (parents first, tilt kept, deep
// hierarchies, broken poses), interpolation and extrapolation between steps on
// the time manager's clocks, and ignored collider pairs.
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
// Compares the transforms with the Box2D bodies after a step. Gravity is off, so a body's path
// follows from its velocity alone.
class Physics2DManagerTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        GetPhysics2DSettings().SetGravity(Vector2f(0, 0));
    }

    // The object has no collider, so several movers can start at the same place without pushing
    // each other. Staying awake keeps sleep out of the comparisons.
    Rigidbody2D& MakeMover(const char* name, const Vector2f& velocity, int interpolation)
    {
        Rigidbody2D& body = Get<Rigidbody2D>(Make(name, {"Rigidbody2D"}));
        body.SetSleepMode(kRigidbodyNeverSleep);
        body.SetVelocity(velocity);
        body.SetInterpolation(interpolation);
        return body;
    }
};

// A negative dot product means the two lie on opposite halves, so b is flipped before comparing:
// (0, 0, 0, 1) and (0, 0, 0, -1) give -1 and then match in each component.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q are one rotation.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, 1e-5f);
    EXPECT_NEAR(a.y, sign * b.y, 1e-5f);
    EXPECT_NEAR(a.z, sign * b.z, 1e-5f);
    EXPECT_NEAR(a.w, sign * b.w, 1e-5f);
}

// Moving a parent's transform carries its children along. If the child were written first, the
// parent's write would then shift it by the parent's own move, 0.02 in a step of 0.02 s, far
// beyond the tolerance.
TEST_F(Physics2DManagerTest, ParentsAreWrittenBeforeTheirChildren)
{
    Rigidbody2D& parent = MakeMover("Parent", Vector2f(1, 0), kRigidbodyInterpolationNone);
    Rigidbody2D& child = MakeMover("Child", Vector2f(0, 2), kRigidbodyInterpolationNone);
    ASSERT_TRUE(TransformOf(child.GetGameObject()).SetParent(&TransformOf(parent.GetGameObject())));
    // The offset keeps the two objects apart, so a child left at its parent's place would not
    // pass.
    TransformOf(child.GetGameObject()).SetLocalPosition(Vector3f(1, 0, 0));
    Step(3);
    const b2Vec2 childBody = child.GetBody()->GetPosition();
    const Vector3f childWorld = TransformOf(child.GetGameObject()).GetPosition();
    EXPECT_NEAR(childWorld.x, childBody.x, 1e-6f);
    EXPECT_NEAR(childWorld.y, childBody.y, 1e-6f);
    EXPECT_NEAR(TransformOf(parent.GetGameObject()).GetPosition().x, parent.GetBody()->GetPosition().x, 1e-6f);
}

// Builds a chain in which just the last object, with 65 ancestors above it, has a body. It must be
// written back although its depth lies beyond what the manager sorts by level.
TEST_F(Physics2DManagerTest, BodiesDeeperThanTheListsAreWrittenLast)
{
    GameObject* parent = &Make("Level0", {});
    for (int depth = 1; depth <= 65; ++depth)
    {
        GameObject& next = Make(("Level" + std::to_string(depth)).c_str(),
                                depth == 65 ? std::vector<const char*>{"Rigidbody2D"} : std::vector<const char*>{});
        ASSERT_TRUE(TransformOf(next).SetParent(&TransformOf(*parent), kLocalPositionStays));
        parent = &next;
    }
    // After the loop parent points at the last object made, the one with the body.
    Rigidbody2D& deep = Get<Rigidbody2D>(*parent);
    deep.SetVelocity(Vector2f(3, 0));
    Step();
    EXPECT_NEAR(TransformOf(*parent).GetPosition().x, deep.GetBody()->GetPosition().x, 1e-6f);
}

// The turn multiplies from the left, ZRotation(angle) * tilt, which turns the tilted object about
// the world's z axis. The other order would turn it about its own tilted axis.
TEST_F(Physics2DManagerTest, TheWriteBackTurnsAboutTheWorldZAxisOnly)
{
    GameObject& gameObject = Make("Tilted", {"Rigidbody2D"});
    const Quaternionf tilt = EulerToQuaternion(Vector3f(0.5f, 0.0f, 0.0f));
    TransformOf(gameObject).SetRotation(tilt);
    Rigidbody2D& body = Get<Rigidbody2D>(gameObject);
    body.SetAngularVelocity(90.0f);
    Step();
    const float angle = body.GetBody()->GetAngle();
    const Quaternionf written = TransformOf(gameObject).GetRotation();
    ExpectSameRotation(written, ZRotation(angle) * tilt);
    // The angle must also be readable from the tilted rotation, or a pose read back from the
    // transform would differ from the body's.
    EXPECT_NEAR(ZAngleOfRotation(TransformOf(gameObject).GetRotation()), angle, 1e-5f);
}

TEST_F(Physics2DManagerTest, ABrokenPoseIsResetToTheOrigin)
{
    Rigidbody2D& body = MakeMover("Broken", Vector2f(4, 0), kRigidbodyInterpolationNone);
    TransformOf(body.GetGameObject()).SetPosition(Vector3f(3, 3, 2));
    // The position is handed back unchanged, so the angle alone is broken; even so the position,
    // the angle and the velocity are all expected to be reset.
    body.GetBody()->SetTransform(body.GetBody()->GetPosition(), NAN);
    Step();
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(body.GetBody()->GetAngle(), 0.0f);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0, 0));
    // A body knows nothing of z, so the depth of 2 set above survives the reset.
    EXPECT_EQ(TransformOf(body.GetGameObject()).GetPosition(), Vector3f(0, 0, 2));
}

// Frames through the real clocks: the fixed steps the time manager grants, then the blend.
class InterpolationTest : public Physics2DManagerTest
{
protected:
    // The time manager gets its clock and its fixed step before it is put into the context, so
    // nothing can find it there half set up.
    void SetUp() override
    {
        Physics2DManagerTest::SetUp();
        m_Time = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_Time->ResetTime();
        m_Time->SetFixedDeltaTime(0.02f);
        SetManagerInContext(kTimeManager, m_Time);
    }
    // The base fixture is torn down while the time manager is still registered. The slot is then
    // emptied before the object is destroyed, so the context does not keep a pointer to a dead
    // manager.
    void TearDown() override
    {
        Physics2DManagerTest::TearDown();
        SetManagerInContext(kTimeManager, nullptr);
        DestroyObject(m_Time);
    }

    // Plays one frame: sets the clock, runs as many fixed steps as it grants, and blends last,
    // from the poses those steps left. Several steps may run in one call, or none when too little
    // time has passed.
    void Frame(double time)
    {
        m_Time->SetTime(time);
        while (m_Time->StepFixedTime())
            GetPhysics2DManager()->FixedUpdate();
        GetPhysics2DManager()->InterpolatePoses();
    }

    // Made in SetUp and destroyed in TearDown; the context merely borrows it.
    TimeManager* m_Time = nullptr;
};

TEST_F(InterpolationTest, BetweenStepsThePoseIsBlendedOrPredicted)
{
    Rigidbody2D& interpolated = MakeMover("Interpolated", Vector2f(1, 0), kRigidbodyInterpolationInterpolate);
    Rigidbody2D& extrapolated = MakeMover("Extrapolated", Vector2f(1, 0), kRigidbodyInterpolationExtrapolate);
    // Steps at 0, 0.02 and 0.04: the bodies end at x = 0.06, their previous poses at 0.04.
    Frame(0.0);
    Frame(0.02);
    Frame(0.04);
    ASSERT_EQ(GetPhysics2DManager()->GetInterpolationListSize(), 2u);
    ASSERT_NEAR(interpolated.GetCurrentPose().position.x, 0.06f, 1e-6f);
    ASSERT_NEAR(interpolated.GetPreviousPose().position.x, 0.04f, 1e-6f);

    struct Case
    {
        const char* what;
        double time;
        float interpolatedX;
        float extrapolatedX;
    };
    // The last step was at 0.04. Interpolation blends 0.04 to 0.06 by alpha = (time - 0.04) /
    // 0.02, held to 0..1: time 0.05 gives 0.5 and x = 0.05. Extrapolation adds velocity times the
    // time since the step and is not held: 0.07 gives 0.06 + 0.03 = 0.09, and 0.03 gives 0.06 -
    // 0.01 = 0.05.
    const Case cases[] = {
        {"half a step on", 0.05, 0.05f, 0.07f},
        {"before the step (alpha 0)", 0.03, 0.04f, 0.05f},
        {"past a whole step (alpha 1)", 0.07, 0.06f, 0.09f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No fixed step here: only the blend runs.
        m_Time->SetTime(c.time);
        // The times run forwards and backwards, which works because each blend starts from the
        // stored poses and not from what the last blend wrote.
        GetPhysics2DManager()->InterpolatePoses();
        EXPECT_NEAR(TransformOf(interpolated.GetGameObject()).GetPosition().x, c.interpolatedX, 1e-5f);
        EXPECT_NEAR(TransformOf(extrapolated.GetGameObject()).GetPosition().x, c.extrapolatedX, 1e-5f);
        // The blend leaves the body alone.
        EXPECT_NEAR(interpolated.GetBody()->GetPosition().x, 0.06f, 1e-6f);
    }
}

// The body is made after the step, so it has no earlier pose to blend from. Time 0.01 lies halfway
// to the next step, where a blend would show, yet the transform must stay at 5.
TEST_F(InterpolationTest, ANewBodyIsNotBlendedBeforeItHasAPreviousPose)
{
    Frame(0.0);
    Rigidbody2D& body = MakeMover("Late", Vector2f(1, 0), kRigidbodyInterpolationInterpolate);
    TransformOf(body.GetGameObject()).SetPosition(Vector3f(5, 0, 0));
    m_Time->SetTime(0.01);
    GetPhysics2DManager()->InterpolatePoses();
    EXPECT_EQ(TransformOf(body.GetGameObject()).GetPosition().x, 5.0f);
    EXPECT_FALSE(body.IsPreviousPoseValid());
}

TEST_F(Physics2DManagerTest, IgnoredPairsAreSymmetricAndForgottenWithTheirCollider)
{
    GameObject& a = MakeBox("A", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    GameObject& b = MakeBox("B", Vector3f(0, 5, 0), Vector2f(1, 1), false);
    Collider2D& colliderA = Get<Collider2D>(a);
    Collider2D& colliderB = Get<Collider2D>(b);
    Physics2DManager& manager = *GetPhysics2DManager();
    // Set with B first and asked both ways round, so the order of the pair must not matter.
    manager.IgnoreCollision(&colliderB, &colliderA, true);
    EXPECT_TRUE(manager.GetIgnoreCollision(&colliderA, &colliderB));
    EXPECT_TRUE(manager.GetIgnoreCollision(&colliderB, &colliderA));
    EXPECT_FALSE(manager.GetIgnoreCollision(&colliderA, &colliderA));
    EXPECT_FALSE(manager.GetIgnoreCollision(&colliderA, nullptr));
    // A null collider is accepted and changes nothing: the real pair is still ignored in the steps
    // below.
    manager.IgnoreCollision(&colliderA, nullptr, true);
    // An ignored pair passes through each other.
    Get<Rigidbody2D>(a).SetVelocity(Vector2f(0, 10));
    // With steps of 0.02 s, 40 of them at 10 units a second take A to about y = 8, right through B
    // at 5.
    Step(40);
    EXPECT_GT(Get<Rigidbody2D>(a).GetBody()->GetPosition().y, 5.0f);
    EXPECT_TRUE(Received("OnCollisionEnter2D").empty());
    // Deactivating one of the two is enough to forget the pair, so a collider that comes back
    // starts without it.
    a.Deactivate(0);
    EXPECT_FALSE(manager.GetIgnoreCollision(&colliderA, &colliderB));
}
}
