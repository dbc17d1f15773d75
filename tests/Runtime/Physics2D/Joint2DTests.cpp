// 2D joints: what each hands Box2D (lengths, limits in radians, axes, springs),
// the ranges of their values, scaled anchors, re-creation, the reference angle
// kept across it, the connects-to-itself warning and the reaction queries.
#include <box2d/box2d.h>
#include <cfloat>
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
// Radians per degree, pi / 180. The hinge tests compare with EXPECT_EQ, so this float must give
// the same products as the joint code: 30 degrees become about 0.5236.
const float kDegrees = 0.017453292f;

// Makes jointed bodies without gravity, so they stay where they were made until a test moves them.
// Most checks compare the component's own values with those of the Box2D joint behind GetJoint,
// which has to be fetched again whenever a change may have made a new one.
class Joint2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        GetPhysics2DSettings().SetGravity(Vector2f(0, 0));
    }

    // A body with the joint, and a second body it can connect to.
    template<class T>
    T& MakeJoint(const char* name = "Jointed")
    {
        // The component name comes from the joint class itself, so the component made and the type
        // returned cannot disagree. The joint starts without a connected body.
        return Get<T>(Make(name, {"Rigidbody2D", T::GetClassStringStatic()}));
    }
    Rigidbody2D& MakeBody(const char* name, const Vector3f& position)
    {
        return Get<Rigidbody2D>(Make(name, {"Rigidbody2D"}, position));
    }
};

TEST_F(Joint2DTest, DistanceJointsAreRigidRodsOrRopes)
{
    DistanceJoint2D& joint = MakeJoint<DistanceJoint2D>();
    joint.SetConnectedBody(PPtr<Rigidbody2D>(&MakeBody("Other", Vector3f(3, 0, 0))));
    ASSERT_NE(joint.GetJoint(), nullptr);
    b2DistanceJoint* rod = static_cast<b2DistanceJoint*>(joint.GetJoint());
    // The bodies are 3 apart, yet both lengths are 1: the rod takes its length from the joint's
    // distance and not from where the bodies stand. Equal lengths without stiffness make it rigid.
    EXPECT_EQ(rod->GetMinLength(), 1.0f);
    EXPECT_EQ(rod->GetMaxLength(), 1.0f);
    EXPECT_EQ(rod->GetStiffness(), 0.0f);

    // Too short a distance is raised to 0.005, and the getter returns the raised value.
    joint.SetDistance(0.001f);
    EXPECT_EQ(joint.GetDistance(), 0.005f);
    // Changed in place, without a new joint.
    EXPECT_EQ(joint.GetJoint(), rod);
    EXPECT_EQ(rod->GetMaxLength(), 0.005f);
    joint.SetDistance(4.0f);
    EXPECT_EQ(rod->GetMinLength(), 4.0f);
    EXPECT_EQ(rod->GetMaxLength(), 4.0f);

    joint.SetMaxDistanceOnly(true);
    // Fetched again rather than reusing rod, since a change of mode may replace the joint.
    b2DistanceJoint* rope = static_cast<b2DistanceJoint*>(joint.GetJoint());
    // A rope has no real lower length. Box2D itself keeps the minimum from falling under
    // b2_linearSlop, so the check allows that much instead of asking for 0.
    EXPECT_LE(rope->GetMinLength(), b2_linearSlop);
    EXPECT_EQ(rope->GetMaxLength(), 4.0f);
    const b2Joint* before = joint.GetJoint();
    // Setting the value it already has must leave the Box2D joint alone, hence the same pointer.
    joint.SetMaxDistanceOnly(true);
    EXPECT_EQ(joint.GetJoint(), before);
}

TEST_F(Joint2DTest, SpringsTakeStiffnessFromTheirFrequency)
{
    SpringJoint2D& joint = MakeJoint<SpringJoint2D>();
    // The ratio is cut to 1 and the distance raised to 0.005, so the stiffness expected below is
    // worked out with a ratio of 1 and not 1.5.
    joint.SetDampingRatio(1.5f);
    EXPECT_EQ(joint.GetDampingRatio(), 1.0f);
    joint.SetDistance(0.0f);
    EXPECT_EQ(joint.GetDistance(), 0.005f);
    b2DistanceJoint* spring = static_cast<b2DistanceJoint*>(joint.GetJoint());
    ASSERT_NE(spring, nullptr);
    float stiffness = 0.0f, damping = 0.0f;
    // Stiffness depends on the masses, so the expected values come from the joint's own two bodies
    // at frequency 1 and ratio 1. A mass of 1 against a static body would give a stiffness of
    // about 39.5 and a damping of about 12.6.
    b2LinearStiffness(stiffness, damping, 1.0f, 1.0f, spring->GetBodyA(), spring->GetBodyB());
    EXPECT_EQ(spring->GetStiffness(), stiffness);
    EXPECT_EQ(spring->GetDamping(), damping);
    // The spring has no upper stop: it may stretch as far as the forces take it.
    EXPECT_EQ(spring->GetMaxLength(), FLT_MAX);
    // Frequency 0: a rigid rod.
    joint.SetFrequency(0.0f);
    // Read through the pointer taken before the change, so the new frequency has to reach the live
    // joint.
    EXPECT_EQ(spring->GetStiffness(), 0.0f);
    EXPECT_EQ(spring->GetMinLength(), spring->GetMaxLength());
}

// The anchor (1, 0) under scale (2, 3) reaches Box2D as (2, 0), and under (4, 3) as (4, 0). The
// component's own anchor stays unscaled, which is why a later scale can be applied without
// multiplying up.
TEST_F(Joint2DTest, AnchorsAreScaledByTheTransforms)
{
    GameObject& gameObject = Make("Scaled", {"Rigidbody2D", "HingeJoint2D"});
    TransformOf(gameObject).SetLocalScale(Vector3f(2, 3, 1));
    HingeJoint2D& joint = Get<HingeJoint2D>(gameObject);
    joint.SetAnchor(Vector2f(1, 0));
    joint.SetConnectedAnchor(Vector2f(5, 5));
    const b2RevoluteJoint* hinge = static_cast<const b2RevoluteJoint*>(joint.GetJoint());
    EXPECT_EQ(hinge->GetLocalAnchorA(), b2Vec2(2, 0));
    // Without a connected body the connected anchor is a point of the world (the ground body).
    EXPECT_EQ(hinge->GetLocalAnchorB(), b2Vec2(5, 5));
    // GetBodyB is not a const method in Box2D, hence the cast; nothing is changed through it.
    EXPECT_EQ(const_cast<b2RevoluteJoint*>(hinge)->GetBodyB(), GetPhysics2DGroundBody());
    // A later scale makes the joint again with the new anchor.
    TransformOf(gameObject).SetLocalScale(Vector3f(4, 3, 1));
    EXPECT_EQ(static_cast<const b2RevoluteJoint*>(joint.GetJoint())->GetLocalAnchorA(), b2Vec2(4, 0));
}

// The component keeps the limits as they were set, even backwards, while Box2D gets the smaller
// one as the lower, because its SetLimits asserts that order.
TEST_F(Joint2DTest, HingeLimitsAreOrderedForBox2DOnly)
{
    HingeJoint2D& joint = MakeJoint<HingeJoint2D>();
    EXPECT_EQ(joint.GetLimits().m_LowerAngle, 0.0f);
    EXPECT_EQ(joint.GetLimits().m_UpperAngle, 359.0f);
    JointAngleLimit2D limits;
    limits.m_LowerAngle = 30.0f;
    limits.m_UpperAngle = -30.0f;
    joint.SetLimits(limits);
    EXPECT_EQ(joint.GetLimits().m_LowerAngle, 30.0f);
    EXPECT_EQ(joint.GetLimits().m_UpperAngle, -30.0f);
    // Setting limits also switches them on; no call to SetUseLimits is made here.
    EXPECT_TRUE(joint.GetUseLimits());
    const b2RevoluteJoint* hinge = static_cast<const b2RevoluteJoint*>(joint.GetJoint());
    EXPECT_TRUE(hinge->IsLimitEnabled());
    EXPECT_EQ(hinge->GetLowerLimit(), -30.0f * kDegrees);
    EXPECT_EQ(hinge->GetUpperLimit(), 30.0f * kDegrees);
    // Re-created from the fields, it orders them the same way.
    joint.RecreateJoint(false);
    EXPECT_EQ(static_cast<const b2RevoluteJoint*>(joint.GetJoint())->GetLowerLimit(), -30.0f * kDegrees);

    JointMotor2D motor;
    motor.m_MotorSpeed = 90.0f;
    motor.m_MaximumMotorForce = -5.0f;
    // Switched off first, so that the true below can come only from SetMotor.
    joint.SetUseMotor(false);
    joint.SetMotor(motor);
    EXPECT_TRUE(joint.GetUseMotor());
    // A negative maximum force is raised to 0, while the speed is passed on in radians: 90 degrees
    // a second become about 1.57.
    EXPECT_EQ(joint.GetMotor().m_MaximumMotorForce, 0.0f);
    EXPECT_EQ(static_cast<const b2RevoluteJoint*>(joint.GetJoint())->GetMotorSpeed(), 90.0f * kDegrees);
}

TEST_F(Joint2DTest, LimitStatesFollowTheSolversRules)
{
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>("Hinge");
    // The default limits start at 0, just where the body sits, so an inactive state here means
    // that limits are not in use until they are set.
    EXPECT_EQ(hinge.GetLimitState(), kJointLimitInactive);
    JointAngleLimit2D angles;
    angles.m_LowerAngle = 0.0f;
    angles.m_UpperAngle = 45.0f;
    hinge.SetLimits(angles);
    // The body sits at angle 0, on the lower limit.
    EXPECT_EQ(hinge.GetLimitState(), kJointLimitAtLower);
    // With -45 to 45 the angle 0 lies inside the range and touches neither end.
    angles.m_LowerAngle = -45.0f;
    hinge.SetLimits(angles);
    EXPECT_EQ(hinge.GetLimitState(), kJointLimitInactive);

    SliderJoint2D& slider = MakeJoint<SliderJoint2D>("Slider");
    JointTranslationLimits2D translations;
    // Unlike the hinge, the slider corrects its own values: an upper limit of 2 under a lower one
    // of 5 is raised to 5, and the getter shows it.
    translations.m_LowerTranslation = 5.0f;
    translations.m_UpperTranslation = 2.0f;
    slider.SetLimits(translations);
    EXPECT_EQ(slider.GetLimits().m_LowerTranslation, 5.0f);
    EXPECT_EQ(slider.GetLimits().m_UpperTranslation, 5.0f);
    const b2PrismaticJoint* prismatic = static_cast<const b2PrismaticJoint*>(slider.GetJoint());
    EXPECT_EQ(prismatic->GetLowerLimit(), 5.0f);
    EXPECT_EQ(prismatic->GetUpperLimit(), 5.0f);
    // Equal limits are a state of their own, reported although the body still stands at
    // translation 0; switching the limits off takes precedence over it.
    EXPECT_EQ(slider.GetLimitState(), kJointLimitEqual);
    slider.SetUseLimits(false);
    EXPECT_EQ(slider.GetLimitState(), kJointLimitInactive);
}

// Box2D reads a joint angle as angle B minus angle A minus the reference. The ground is B and
// stays at 0, so the body's turn of 45 against the old reference 0 gives 0 - 45 - 0 = -45.
TEST_F(Joint2DTest, TheReferenceAngleOutlivesReCreation)
{
    HingeJoint2D& joint = MakeJoint<HingeJoint2D>();
    Rigidbody2D& body = Get<Rigidbody2D>(joint.GetGameObject());
    EXPECT_EQ(joint.GetReferenceAngle(), 0.0f);
    // Disabled during the turn, so the joint has to be made again afterwards and must bring its
    // old reference with it.
    joint.SetEnabled(false);
    body.SetRotation(45.0f);
    joint.SetEnabled(true);
    // The old reference: the joint now reads the turn.
    EXPECT_NEAR(joint.GetJointAngle(), -45.0f, 1e-3f);
    // A new connection takes it anew.
    joint.SetConnectedBody(PPtr<Rigidbody2D>());
    EXPECT_NEAR(joint.GetJointAngle(), 0.0f, 1e-3f);
    EXPECT_NEAR(joint.GetReferenceAngle(), -45.0f, 1e-3f);
}

TEST_F(Joint2DTest, SliderAxesAndSpeedsUseTheDegreeUnits)
{
    SliderJoint2D& joint = MakeJoint<SliderJoint2D>();
    // The axis is (cos 90, sin 90). The cosine of a rounded pi / 2 is not exactly 0, so the check
    // needs a tolerance.
    joint.SetAngle(90.0f);
    const b2PrismaticJoint* prismatic = static_cast<const b2PrismaticJoint*>(joint.GetJoint());
    EXPECT_NEAR(prismatic->GetLocalAxisA().x, 0.0f, 1e-6f);
    EXPECT_NEAR(prismatic->GetLocalAxisA().y, 1.0f, 1e-6f);
    JointMotor2D motor;
    // 180 / pi. The slider's speed goes through the same degree factor as a hinge's, although it
    // is linear, so this value becomes 1 unit a second in Box2D. The large force lets the motor
    // reach that speed.
    motor.m_MotorSpeed = 57.29578f;
    motor.m_MaximumMotorForce = 10000.0f;
    joint.SetMotor(motor);
    EXPECT_NEAR(prismatic->GetMotorSpeed(), 1.0f, 1e-6f);
    Step(10);
    // One unit a second along the axis reads as 57.29578.
    EXPECT_NEAR(joint.GetJointSpeed(), 57.29578f, 1e-2f);
    // The slider moves its own body against the ground: down its axis.
    EXPECT_NEAR(Get<Rigidbody2D>(joint.GetGameObject()).GetVelocity().y, -1.0f, 1e-4f);
}

// The other joints in these tests fall back on the ground body when nothing is connected; a wheel
// makes no Box2D joint until it has a second body. Its default axis points up, at 90 degrees.
TEST_F(Joint2DTest, WheelsNeedAConnectedBody)
{
    WheelJoint2D& joint = MakeJoint<WheelJoint2D>();
    EXPECT_EQ(joint.GetJoint(), nullptr);
    EXPECT_EQ(joint.GetSuspension().m_Frequency, 2.0f);
    EXPECT_EQ(joint.GetSuspension().m_DampingRatio, 0.7f);
    joint.SetConnectedBody(PPtr<Rigidbody2D>(&MakeBody("Axle", Vector3f(0, -1, 0))));
    const b2WheelJoint* wheel = static_cast<const b2WheelJoint*>(joint.GetJoint());
    ASSERT_NE(wheel, nullptr);
    EXPECT_NEAR(wheel->GetLocalAxisA().x, 0.0f, 1e-6f);
    EXPECT_NEAR(wheel->GetLocalAxisA().y, 1.0f, 1e-6f);
    EXPECT_GT(wheel->GetStiffness(), 0.0f);
    EXPECT_EQ(joint.GetMotorTorque(0.00005f), 0.0f);
}

TEST_F(Joint2DTest, AJointOnItsOwnBodyWarnsAndMakesNothing)
{
    // The object is named because the warning quotes that name.
    HingeJoint2D& joint = MakeJoint<HingeJoint2D>("Loop");
    joint.SetConnectedBody(PPtr<Rigidbody2D>(&Get<Rigidbody2D>(joint.GetGameObject())));
    EXPECT_EQ(joint.GetJoint(), nullptr);
    // One entry, so the attempt warns once, and its context is the joint's own instance ID rather
    // than the game object's.
    const std::vector<CapturedLogEntry> entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Cannot create 2D joint on 'Loop' as it connects to itself.\n");
    EXPECT_EQ(entries[0].mode, LogMode::ScriptingWarning);
    EXPECT_EQ(entries[0].context, joint.GetInstanceID());
    // The expected warning is taken out, so it is not left for whatever reads the log next.
    m_Log.Clear();
}

TEST_F(Joint2DTest, ReactionsNeedAJointAndATimeStep)
{
    DistanceJoint2D& joint = MakeJoint<DistanceJoint2D>();
    // A rod of 1 to a world point 1 above, the body moving away from it: the rod pulls.
    joint.SetConnectedAnchor(Vector2f(0, 1));
    Get<Rigidbody2D>(joint.GetGameObject()).SetVelocity(Vector2f(0, -3));
    // A reaction is worked out from the impulse of the last solve, so there is nothing to read
    // before a step has run.
    Step();
    // A time step of 0 gives no force instead of a division by zero.
    EXPECT_EQ(GetJointReactionForce(joint.GetJoint(), 0.0f), Vector2f(0, 0));
    const Vector2f force = GetJointReactionForce(joint.GetJoint(), 0.02f);
    // Box2D asks for the inverse of the time step: 1 / 0.02 = 50.
    const b2Vec2 expected = joint.GetJoint()->GetReactionForce(50.0f);
    EXPECT_EQ(force, Vector2f(expected.x, expected.y));
    EXPECT_NE(force, Vector2f(0, 0));
    joint.SetEnabled(false);
    EXPECT_EQ(joint.GetJoint(), nullptr);
    // The joint is null here; the query answers zero for it, so callers need not check first.
    EXPECT_EQ(GetJointReactionForce(joint.GetJoint(), 0.02f), Vector2f(0, 0));
}

// The joint sits on the first body, but it is the connected one that is deactivated. GetJoint must
// turn null, or the component would go on pointing at a joint that is gone.
TEST_F(Joint2DTest, ABodysDeactivationTakesItsJointsAlong)
{
    DistanceJoint2D& joint = MakeJoint<DistanceJoint2D>();
    Rigidbody2D& other = MakeBody("Other", Vector3f(2, 0, 0));
    joint.SetConnectedBody(PPtr<Rigidbody2D>(&other));
    ASSERT_NE(joint.GetJoint(), nullptr);
    other.GetGameObject().Deactivate(0);
    EXPECT_EQ(joint.GetJoint(), nullptr);
    // Back again, the joint waits for its own next creation.
    other.GetGameObject().Activate();
    // Activating the connected body does not bring the joint back; it takes a change or an
    // explicit call on the joint itself.
    EXPECT_EQ(joint.GetJoint(), nullptr);
    joint.RecreateJoint(false);
    EXPECT_NE(joint.GetJoint(), nullptr);
}
}
