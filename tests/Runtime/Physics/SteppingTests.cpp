// The manager's stepping: poses written back after a fixed step, drawn poses
// blended or extrapolated between steps, teleports left alone, true poses
// restored before the fixed steps, and the zero-length step moving nothing.
#include <cmath>
#include "Runtime/Physics/Rigidbody.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
class SteppingTest : public PhysicsTest
{
protected:
    // A gravity-free body gliding along +x at 1 unit per second.
    Rigidbody& Glider(int interpolation)
    {
        GameObject& gameObject = Make("Glider", {"Rigidbody", "SphereCollider"}, Vector3f(0, 10, 0));
        Rigidbody& body = Get<Rigidbody>(gameObject);
        body.SetUseGravity(false);
        body.SetInterpolation(interpolation);
        body.SetVelocity(Vector3f(1, 0, 0));
        return body;
    }
    static Vector3f Drawn(Rigidbody& body) { return TransformOf(body.GetGameObject()).GetPosition(); }
};

TEST_F(SteppingTest, AFixedStepWritesThePoseBack)
{
    Rigidbody& body = Glider(kRigidbodyInterpolateNone);
    Step(0.5f);
    EXPECT_NEAR(Drawn(body).x, 0.5f, 1e-4f);
    EXPECT_NEAR(body.GetPosition().x, Drawn(body).x, 1e-6f);
}

// Elapsed time after the latest step, as a fraction of the step: the blend.
TEST_F(SteppingTest, InterpolationBlendsThePreviousAndCurrentPoses)
{
    Rigidbody& body = Glider(kRigidbodyInterpolate);
    Step(0.5f);
    Step(0.5f); // the previous pose is now x 0.5, the current x 1
    const struct
    {
        float elapsed;
        float x;
    } cases[] = {{0.25f, 0.75f}, {-0.1f, 0.5f}, {2.0f, 1.0f}, {0.0f, 0.5f}};
    for (const auto& c : cases)
    {
        GetPhysicsManager().InterpolateBodies(c.elapsed, 0.5f);
        EXPECT_NEAR(Drawn(body).x, c.x, 1e-4f) << c.elapsed;
    }
    GetPhysicsManager().ResetInterpolatedPoses();
    EXPECT_NEAR(Drawn(body).x, 1.0f, 1e-4f);
}

TEST_F(SteppingTest, ATeleportedBodyIsNotInterpolatedUntilTheNextStep)
{
    Rigidbody& body = Glider(kRigidbodyInterpolate);
    Step(0.5f);
    body.SetPosition(Vector3f(5, 10, 0));
    TransformOf(body.GetGameObject()).SetPosition(Vector3f(5, 10, 0));
    GetPhysicsManager().InterpolateBodies(0.25f, 0.5f);
    EXPECT_NEAR(Drawn(body).x, 5.0f, 1e-4f);
    Step(0.5f);
    GetPhysicsManager().InterpolateBodies(0.25f, 0.5f);
    EXPECT_NEAR(Drawn(body).x, 5.25f, 1e-4f);
}

// A body that stops interpolating and starts again blends neither from its
// old record nor from the origin: it waits for the next step.
TEST_F(SteppingTest, InterpolationSwitchedOffAndOnAgainWaitsForTheNextStep)
{
    Rigidbody& body = Glider(kRigidbodyInterpolate);
    Step(0.5f);
    Step(0.5f); // the previous pose is now x 0.5, the current x 1
    body.SetInterpolation(kRigidbodyInterpolateNone);
    body.SetInterpolation(kRigidbodyInterpolate);
    GetPhysicsManager().InterpolateBodies(0.25f, 0.5f);
    EXPECT_NEAR(Drawn(body).x, 1.0f, 1e-4f);
    Step(0.5f);
    GetPhysicsManager().InterpolateBodies(0.25f, 0.5f);
    EXPECT_NEAR(Drawn(body).x, 1.25f, 1e-4f);
}

TEST_F(SteppingTest, ExtrapolationRunsOnByTheVelocity)
{
    Rigidbody& body = Glider(kRigidbodyExtrapolate);
    Step(0.5f);
    const Quaternionf rotation = TransformOf(body.GetGameObject()).GetRotation();
    GetPhysicsManager().InterpolateBodies(0.25f, 0.5f);
    EXPECT_NEAR(Drawn(body).x, 0.75f, 1e-4f);
    // No angular velocity: the rotation stays.
    const Quaternionf drawn = TransformOf(body.GetGameObject()).GetRotation();
    EXPECT_NEAR(std::fabs(Dot(drawn, rotation)), 1.0f, 1e-6f);

    // A quarter turn a second about y for half a second: an eighth of a turn.
    body.SetAngularVelocity(Vector3f(0, float(M_PI) / 2.0f, 0));
    GetPhysicsManager().InterpolateBodies(0.5f, 0.5f);
    const float half = float(M_PI) / 8.0f;
    const Quaternionf turned = TransformOf(body.GetGameObject()).GetRotation();
    EXPECT_NEAR(std::fabs(Dot(turned, Quaternionf(0, std::sin(half), 0, std::cos(half)) * body.GetRotation())), 1.0f, 1e-5f);
}

TEST_F(SteppingTest, AZeroLengthStepMovesNothing)
{
    Rigidbody& body = Glider(kRigidbodyInterpolateNone);
    GetPhysicsManager().SimulateZeroTime();
    EXPECT_NEAR(body.GetPosition().x, 0.0f, 1e-6f);
    EXPECT_NEAR(Drawn(body).x, 0.0f, 1e-6f);
}

// Parents are written before children, so a child body's world pose holds.
TEST_F(SteppingTest, ParentsAreWrittenBeforeChildren)
{
    GameObject& parent = Make("Parent", {"Rigidbody", "BoxCollider"}, Vector3f(0, 10, 0));
    GameObject& child = Make("Child", {"Rigidbody", "BoxCollider"}, Vector3f(3, 10, 0));
    TransformOf(child).SetParent(&TransformOf(parent));
    for (GameObject* gameObject : {&parent, &child})
    {
        Get<Rigidbody>(*gameObject).SetUseGravity(false);
        Get<Rigidbody>(*gameObject).SetVelocity(Vector3f(0, 1, 0));
    }
    Get<Rigidbody>(parent).SetVelocity(Vector3f(0, 2, 0));
    Step(0.5f);
    EXPECT_NEAR(TransformOf(parent).GetPosition().y, 11.0f, 1e-4f);
    EXPECT_NEAR(TransformOf(child).GetPosition().y, 10.5f, 1e-4f);
}
}
