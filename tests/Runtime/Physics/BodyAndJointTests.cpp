// Rigid bodies, constant force, joints, wheels and the character controller
// as components: the values they hand to the kit, then how they behave on
// Bullet stepped by hand.
#include <cmath>
#include <limits>
#include "Platform/PhysicsKit/NxController.h"
#include "Platform/PhysicsKit/NxJoint.h"
#include "Platform/PhysicsKit/NxShape.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/WheelCollider.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

using BodyTest = PhysicsTest;

// The ground box is centred at -0.5 and 1 high, so its top lies at y = 0 and a resting ball's
// centre is at its radius, 0.5.
TEST_F(BodyTest, ABodyFallsHalfGTSquaredAndASphereRestsOnABox)
{
    GameObject& ground = Make("Ground", {"BoxCollider"}, Vector3f(0, -0.5f, 0));
    Get<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
    GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider"}, Vector3f(0, 10, 0));
    Rigidbody& body = Get<Rigidbody>(ball);
    body.SetAngularDrag(0.0f);
    Run(1.0f);
    // Expects 10 - 4.905 = 5.095. The tolerance is tight: plain semi-implicit Euler at 0.02 s per
    // step would be about 0.1 too low.
    EXPECT_NEAR(TransformOf(ball).GetPosition().y, 10.0f - 0.5f * 9.81f, 1e-3f);
    // The ball needs about 1.4 s in all to fall 9.5, so these three seconds also leave it time to
    // settle.
    Run(3.0f);
    EXPECT_NEAR(TransformOf(ball).GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.GetVelocity().y, 0.0f, 0.05f);
}

TEST_F(BodyTest, ConstraintsKeepTheFrozenBitsAndBadInertiaIsRefused)
{
    GameObject& gameObject = Make("Body", {"Rigidbody"});
    Rigidbody& body = Get<Rigidbody>(gameObject);
    // 127 sets bits 0 to 6, and bit 0 is dropped, giving 126. Clearing the rotation freeze then
    // removes 16 + 32 + 64 = 112 and leaves 14, the position bits.
    body.SetConstraints(127);
    EXPECT_EQ(body.GetConstraints(), 126);
    body.SetFreezeRotation(false);
    EXPECT_EQ(body.GetConstraints(), 14);

    body.SetInertiaTensor(Vector3f(2, 3, 4));
    // One zero component is enough to refuse the whole tensor, so the earlier value must survive
    // unchanged.
    body.SetInertiaTensor(Vector3f(1, 0, 1));
    EXPECT_TRUE(m_Log.Contains("Inertia tensor must be larger then zero in all coordinates."));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(2, 3, 4));
}

TEST_F(BodyTest, AKinematicBodyIgnoresAddForceAndAConstantForce)
{
    GameObject& pushed = Make("Pushed", {"Rigidbody", "BoxCollider", "ConstantForce"}, Vector3f(0, 0, 0));
    GameObject& held = Make("Held", {"Rigidbody", "BoxCollider", "ConstantForce"}, Vector3f(5, 0, 0));
    for (GameObject* g : {&pushed, &held})
    {
        Get<Rigidbody>(*g).SetUseGravity(false);
        Get<ConstantForce>(*g).SetForce(Vector3f(10, 0, 0));
    }
    // The body must be kinematic before the impulse arrives, or it would pick up velocity from it.
    Get<Rigidbody>(held).SetIsKinematic(true);
    Get<Rigidbody>(held).AddForce(Vector3f(0, 100, 0), kForceModeImpulse);
    // The constant forces are applied by hand ahead of each step so that they act in that step;
    // ten steps of 0.02 s make the 0.2 s.
    for (int i = 0; i < 10; ++i)
    {
        Get<ConstantForce>(pushed).FixedUpdate();
        Get<ConstantForce>(held).FixedUpdate();
        Step();
    }
    // 10 N on 1 kg for 0.2 s.
    EXPECT_NEAR(Get<Rigidbody>(pushed).GetVelocity().x, 2.0f, 1e-3f);
    EXPECT_EQ(Get<Rigidbody>(held).GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_EQ(TransformOf(held).GetPosition(), Vector3f(5, 0, 0));
}

TEST_F(BodyTest, JointValuesReachTheKitConverted)
{
    GameObject& door = Make("Door", {"Rigidbody", "HingeJoint"});
    HingeJoint& hinge = Get<HingeJoint>(door);
    JointLimits limits;
    // The limits are given in the wrong order on purpose: the kit must receive them sorted and in
    // radians, -90 degrees as low and 90 as high.
    limits.min = 90.0f;
    limits.max = -90.0f;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    NxJointLimitPairDesc pair;
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    ASSERT_TRUE(hinge.GetKitJoint()->isRevoluteJoint()->getLimits(pair));
    EXPECT_FLOAT_EQ(pair.low.value, -1.5707964f);
    EXPECT_FLOAT_EQ(pair.high.value, 1.5707964f);

    hinge.SetBreakForce(std::numeric_limits<float>::infinity());
    float force = 0.0f, torque = 0.0f;
    hinge.GetKitJoint()->getBreakable(force, torque);
    // Infinity reaches the kit as the largest finite float.
    EXPECT_EQ(force, 3.4028235e38f);

    GameObject& bob = Make("Bob", {"Rigidbody", "SpringJoint"});
    SpringJoint& spring = Get<SpringJoint>(bob);
    // The minimum exceeds the maximum here, and the kit joint must hold the two swapped, 0.5 and
    // 1.
    spring.SetMinDistance(1.0f);
    spring.SetMaxDistance(0.5f);
    NxDistanceJointDesc desc;
    ASSERT_NE(spring.GetKitJoint(), nullptr);
    spring.GetKitJoint()->isDistanceJoint()->saveToDesc(desc);
    EXPECT_FLOAT_EQ(desc.minDistance, 0.5f);
    EXPECT_FLOAT_EQ(desc.maxDistance, 1.0f);
}

TEST_F(BodyTest, WheelMassAndAxleSpeedAsTheKitKeepsThem)
{
    GameObject& car = Make("Car", {"Rigidbody", "WheelCollider"});
    WheelCollider& wheel = Get<WheelCollider>(car);
    // A zero mass is raised to 1e-5, which keeps the inverse mass finite at 1e5.
    wheel.SetMass(0.0f);
    EXPECT_EQ(wheel.GetMass(), 1e-5f);
    NxWheelShape* shape = wheel.GetShape()->isWheel();
    ASSERT_NE(shape, nullptr);
    EXPECT_FLOAT_EQ(shape->getInverseWheelMass(), 1e5f);
    // 2 pi radians per second is one turn per second, hence 60 rpm.
    shape->setAxleSpeed(6.2831855f);
    EXPECT_FLOAT_EQ(wheel.GetRpm(), 60.0f);
}

TEST_F(BodyTest, AControllerClimbsALowStepAndStopsAtAWall)
{
    GameObject& ground = Make("Ground", {"BoxCollider"}, Vector3f(0, -0.5f, 0));
    Get<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    // The step spans x from 1.5 to 4.5 and so ends at the wall's face. Its top at 0.25 is below
    // the step offset of 0.3, which lets the controller climb it.
    GameObject& step = Make("Step", {"BoxCollider"}, Vector3f(3, 0.125f, 0));
    Get<BoxCollider>(step).SetSize(Vector3f(3, 0.25f, 4));
    GameObject& wall = Make("Wall", {"BoxCollider"}, Vector3f(5, 2, 0));
    Get<BoxCollider>(wall).SetSize(Vector3f(1, 4, 4));

    GameObject& walker = Make("Walker", {"CharacterController"}, Vector3f(0, 1.1f, 0));
    CharacterController& controller = Get<CharacterController>(walker);
    controller.SetStepOffset(0.3f);
    int flags = 0;
    // Forty moves ask for 4 units in x, so the wall is reached only if radius and skin together
    // take up about 0.5 or more. The small downward part presses the walker to the ground.
    for (int i = 0; i < 40; ++i)
        flags = controller.Move(Vector3f(0.1f, -0.05f, 0));
    // Up on the step (top 0.25), held off the wall's face at x = 4.5 by radius and skin.
    EXPECT_GT(TransformOf(walker).GetPosition().y, 1.25f);
    EXPECT_NEAR(TransformOf(walker).GetPosition().x, 4.5f - controller.GetRadius() - controller.GetSkinWidth(), 0.02f);
    // Only the last move's flags are kept. They are masked because the downward part may add a
    // contact below; the level move that follows must report the sides alone.
    EXPECT_NE(flags & kCollisionFlagsSides, 0);
    flags = controller.Move(Vector3f(0.1f, 0, 0));
    EXPECT_EQ(flags, int(kCollisionFlagsSides));
}

TEST_F(BodyTest, AnglesAndLimitsReachTheKitInRadiansLowBeforeHigh)
{
    constexpr float kPi = 3.1415927f;
    GameObject& car = Make("Car", {"Rigidbody", "WheelCollider"});
    WheelCollider& wheel = Get<WheelCollider>(car);
    wheel.SetSteerAngle(90.0f);
    EXPECT_FLOAT_EQ(wheel.GetShape()->isWheel()->getSteerAngle(), kPi / 2);
    EXPECT_FLOAT_EQ(wheel.GetSteerAngle(), 90.0f);

    GameObject& door = Make("Door", {"Rigidbody", "HingeJoint"});
    HingeJoint& hinge = Get<HingeJoint>(door);
    JointMotor motor;
    // 180 degrees per second must arrive as pi radians per second.
    motor.targetVelocity = 180.0f;
    motor.force = 10.0f;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    NxMotorDesc kitMotor;
    ASSERT_TRUE(hinge.GetKitJoint()->isRevoluteJoint()->getMotor(kitMotor));
    EXPECT_FLOAT_EQ(kitMotor.velTarget, kPi);
    // Only the torque changes: the force stays the largest float.
    hinge.SetBreakForce(std::numeric_limits<float>::infinity());
    hinge.SetBreakTorque(5.0f);
    float force = 0.0f, torque = 0.0f;
    hinge.GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(torque, 5.0f);

    GameObject& arm = Make("Arm", {"Rigidbody", "CharacterJoint"});
    CharacterJoint& shoulder = Get<CharacterJoint>(arm);
    SoftJointLimit low, high;
    // The low limit is above the high one, so the two trade places. The bounciness travels with
    // its limit: 0.25 was set with 30 degrees and ends up on the kit's high side at pi / 6.
    low.limit = 30.0f;
    low.bounciness = 0.25f;
    high.limit = -30.0f;
    shoulder.SetLowTwistLimit(low);
    shoulder.SetHighTwistLimit(high);
    NxD6JointDesc d6;
    ASSERT_NE(shoulder.GetKitJoint(), nullptr);
    shoulder.GetKitJoint()->isD6Joint()->saveToDesc(d6);
    EXPECT_FLOAT_EQ(d6.twistLimit.low.value, -kPi / 6);
    EXPECT_FLOAT_EQ(d6.twistLimit.high.value, kPi / 6);
    EXPECT_FLOAT_EQ(d6.twistLimit.high.restitution, 0.25f);
}

TEST_F(BodyTest, ControllerSlopeLimitIsACosineAndADisabledOneDoesNotMove)
{
    GameObject& walker = Make("Walker", {"CharacterController"}, Vector3f(0, 5, 0));
    CharacterController& controller = Get<CharacterController>(walker);
    // Pairs of slope limit in degrees and the cosine the kit should hold; cos 60 is 0.5.
    const std::pair<float, float> cases[] = {{90.0f, 0.0f}, {0.0f, 1.0f}, {60.0f, 0.5f}};
    for (const auto& [degrees, cosine] : cases)
    {
        controller.SetSlopeLimit(degrees);
        ASSERT_NE(controller.GetKitController(), nullptr);
        EXPECT_NEAR(controller.GetKitController()->getSlopeLimit(), cosine, 1e-6f) << degrees;
    }
    controller.SetEnabled(false);
    // A disabled controller reports no collision flags and leaves the transform exactly where it
    // was.
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0);
    EXPECT_EQ(TransformOf(walker).GetPosition(), Vector3f(0, 5, 0));
}

TEST_F(BodyTest, ExplosionsWithoutRadiusPushFullyAndEndlessSweepsReachFar)
{
    GameObject& far = Make("Far", {"Rigidbody", "BoxCollider"}, Vector3f(10, 0, 0));
    Rigidbody& body = Get<Rigidbody>(far);
    body.SetUseGravity(false);
    // The third argument, the radius, is zero, which means no falloff with distance: the full
    // impulse of 10 on 1 kg gives 10 m/s even 10 units away.
    body.AddExplosionForce(10.0f, Vector3f(0, 0, 0), 0.0f, 0.0f, kForceModeImpulse);
    EXPECT_NEAR(body.GetVelocity().x, 10.0f, 1e-4f);
    EXPECT_NEAR(body.GetVelocity().y, 0.0f, 1e-5f);

    GameObject& wall = Make("Wall", {"BoxCollider"}, Vector3f(10, 0, 5));
    RaycastHit hit;
    // No step has run since the explosion, so the sweep still starts at the origin in z. The box's
    // front face is at 0.5 and the wall's near face at 4.5, which leaves 4.
    ASSERT_TRUE(body.SweepTest(Vector3f(0, 0, 1), std::numeric_limits<float>::infinity(), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
    EXPECT_EQ(hit.collider, &Get<BoxCollider>(wall));
}
