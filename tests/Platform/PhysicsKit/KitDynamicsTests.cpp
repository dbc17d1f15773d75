// Bodies on Bullet through the kit: falling, resting, forces, joints breaking.
#include <cmath>
#include "tests/Platform/PhysicsKit/KitTestScene.h"

// Each step is compared with the exact parabola. Stepping velocity first and then position would
// add g * t * dt / 2 to the drop, about 0.098 after one second, which is far beyond the tolerance
// of 0.001.
TEST_F(KitScene, AFreeBodyFallsHalfGTSquared)
{
    NxActor* sphere = MakeSphere(Vector3f(0.0f, 100.0f, 0.0f), 0.5f, 1.0f);
    ASSERT_NE(sphere, nullptr);
    const float dt = 0.02f;
    for (int i = 1; i <= 50; ++i)
    {
        Step(dt);
        // Time comes from the step count and is not summed up, so rounding does not build up in
        // the expected value.
        const float t = dt * float(i);
        EXPECT_NEAR(sphere->getGlobalPosition().y, 100.0f - 0.5f * 9.81f * t * t, 1e-3f) << "after " << i << " steps";
    }
}

TEST_F(KitScene, ASphereComesToRestOnABox)
{
    MakeStaticBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(5.0f, 0.5f, 5.0f));
    NxActor* sphere = MakeSphere(Vector3f(0.0f, 3.0f, 0.0f), 0.5f, 1.0f);
    Run(4.0f, 0.02f);
    // The box's top is at 0.5 and the radius is 0.5, so the centre settles at 1.0.
    EXPECT_NEAR(sphere->getGlobalPosition().y, 1.0f, 0.02f);
    EXPECT_NEAR(sphere->getGlobalPosition().x, 0.0f, 1e-3f);
    EXPECT_LT(Magnitude(sphere->getLinearVelocity()), 0.2f);
}

namespace
{
struct BreakRecorder : public NxUserNotify
{
    // The scene calls this during a step. The returned value decides whether the broken joint is
    // released, so a test can set release to false to keep it.
    bool onJointBreak(float force, NxJoint& joint) override
    {
        forces.push_back(force);
        joints.push_back(&joint);
        return release;
    }
    std::vector<float> forces;
    std::vector<NxJoint*> joints;
    bool release = true;
};
}

TEST_F(KitScene, AJointBreaksAboveItsForceAndIsReleased)
{
    BreakRecorder recorder;
    scene->setUserNotify(&recorder);
    // The box has a volume of 1, so its weight is about 10 * 9.81 = 98, far above the limit of 1
    // set below.
    NxActor* body = MakeBox(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), 10.0f);
    NxD6JointDesc desc;
    desc.actor[0] = body;
    // The second actor is left unset, so this anchor is in world space. It is the body's own
    // centre, and the joint starts with no error to correct.
    desc.localAnchor[1] = Vector3f(0.0f, 5.0f, 0.0f);
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.maxForce = 1.0f;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getState(), NX_JS_SIMULATING);
    Step(0.02f);
    // One step is enough to break the joint, and the break is reported once.
    ASSERT_EQ(recorder.forces.size(), 1u);
    EXPECT_GT(recorder.forces[0], 1.0f);
    // Only the address is compared: the joint has been released by now and must not be used.
    EXPECT_EQ(recorder.joints[0], joint);
    EXPECT_EQ(scene->getNbJoints(), 0u);
    Run(0.5f, 0.02f);
    // Half a second of free fall is about 1.2 down from 5, which leaves the body near 3.8.
    EXPECT_LT(body->getGlobalPosition().y, 4.0f);
}

TEST_F(KitScene, AStrongJointHoldsItsBody)
{
    BreakRecorder recorder;
    scene->setUserNotify(&recorder);
    NxActor* body = MakeBox(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), 10.0f);
    NxD6JointDesc desc;
    desc.actor[0] = body;
    desc.localAnchor[1] = Vector3f(0.0f, 5.0f, 0.0f);
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    // The joint has to carry only the weight of about 98, well under this limit, so no break is
    // reported.
    desc.maxForce = 1000.0f;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Run(1.0f, 0.02f);
    EXPECT_TRUE(recorder.forces.empty());
    EXPECT_NEAR(body->getGlobalPosition().y, 5.0f, 0.01f);
}

TEST_F(KitScene, AKinematicBodyIgnoresForces)
{
    NxActor* body = MakeBox(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), 1.0f);
    body->raiseBodyFlag(NX_BF_KINEMATIC);
    body->addForce(Vector3f(100.0f, 0.0f, 0.0f));
    Run(0.5f, 0.02f);
    // The comparison is exact because a kinematic body is not integrated: neither gravity nor the
    // force may move it at all.
    EXPECT_EQ(body->getGlobalPosition(), Vector3f(0.0f, 5.0f, 0.0f));
    // The move only sets a target. The position stays as it was until the next step carries the
    // body there.
    body->moveGlobalPosition(Vector3f(1.0f, 5.0f, 0.0f));
    EXPECT_EQ(body->getGlobalPosition(), Vector3f(0.0f, 5.0f, 0.0f));
    Step(0.02f);
    EXPECT_NEAR(body->getGlobalPosition().x, 1.0f, 1e-5f);
}

TEST_F(KitScene, ARevoluteJointSwingsAboutItsAxis)
{
    NxActor* body = MakeBox(Vector3f(1.0f, 5.0f, 0.0f), Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    NxRevoluteJointDesc desc;
    desc.actor[0] = body;
    // The body's centre is at x = 1, so this point in its own frame falls on (0, 5, 0), the same
    // as the world anchor below. The joint starts closed.
    desc.localAnchor[0] = Vector3f(-1.0f, 0.0f, 0.0f);
    desc.localAnchor[1] = Vector3f(0.0f, 5.0f, 0.0f);
    // Turning about Z keeps the motion in the XY plane, so the offset's z stays near zero.
    desc.localAxis[0] = desc.localAxis[1] = Vector3f(0.0f, 0.0f, 1.0f);
    desc.localNormal[0] = desc.localNormal[1] = Vector3f(1.0f, 0.0f, 0.0f);
    ASSERT_NE(scene->createJoint(desc), nullptr) << (output.errors.empty() ? "" : output.errors.back());
    Run(2.0f, 0.01f);
    // The body stays on its circle about the anchor.
    const Vector3f offset = body->getGlobalPosition() - Vector3f(0.0f, 5.0f, 0.0f);
    EXPECT_NEAR(Magnitude(offset), 1.0f, 0.02f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-3f);
    // Let go level, a pendulum of length 1 needs about 2.4 seconds to come back, so after 2
    // seconds it is still well below the anchor.
    EXPECT_LT(offset.y, -0.1f);
}
