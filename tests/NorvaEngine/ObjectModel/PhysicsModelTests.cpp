// The managed physics classes from scripts: values in and out, hits naming
// their colliders, refusals, value types crossing whole, materials, and the
// null-reference exception for null and destroyed components.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// Builds game objects natively, hands the managed wrapper of one component to a script scenario,
// and then reads the native component to see what the script changed. Make records the instance ID
// of each object it creates, and TearDown uses those IDs to destroy what is still alive. SetUp
// empties the log, so the tests can search it for refusals without clearing it themselves. Most
// scenarios run under ASSERT because the native checks after them depend on what the script set.
class ManagedPhysics : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelLog().Clear(); }
    void TearDown() override
    {
        // Objects are looked up by ID because a scenario may already have destroyed them; a stored
        // pointer would then dangle, while the lookup gives null and the entry is skipped.
        for (InstanceID id : made)
            if (Object* alive = FindObjectByInstanceID(id))
                DestroyObjectHighLevel(alive, true);
    }
    // Creates the object with its transform alone and places it before adding the other
    // components, so that these start out at the final position. The reference is good until the
    // object is destroyed, at the latest in TearDown.
    GameObject& Make(const char* name, const std::vector<const char*>& components, const Vector3f& position = Vector3f())
    {
        GameObject* gameObject = CreateGameObject(name, {"Transform"});
        static_cast<Transform*>(gameObject->QueryTransform())->SetPosition(position);
        AddComponentsByNames(*gameObject, components);
        made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    // Finds the component by the class ID of T and returns its script-side wrapper, which is what
    // a scenario takes as its argument.
    template<class T>
    static ScriptingObjectPtr Managed(GameObject& gameObject)
    {
        return ObjectToScriptingObject(gameObject.QueryComponentImplementation(T::GetClassIDStatic()));
    }

    std::vector<InstanceID> made;
};

TEST_F(ManagedPhysics, BodyValuesAndZeroSweeps)
{
    GameObject& gameObject = Make("Body", {"Rigidbody", "BoxCollider"});
    ScriptingObjectPtr body = Managed<Rigidbody>(gameObject);
    ASSERT_NE(body, nullptr);
    // The three scenarios share one body, so each starts from the state the one before it left.
    ASSERT_EQ(RunScenario("PhysicsScenarios", "BodyValuesGoThroughTheCalls", body), "");
    Rigidbody* native = static_cast<Rigidbody*>(gameObject.QueryComponentImplementation(kClassRigidbody));
    // Mass 3 and gravity off are values the script wrote, read here from the native body to show
    // that they arrived.
    EXPECT_EQ(native->GetMass(), 3.0f);
    EXPECT_FALSE(native->GetUseGravity());
    ASSERT_EQ(RunScenario("PhysicsScenarios", "AZeroSweepAnswersFalseWithoutACollider", body), "");
    ASSERT_EQ(RunScenario("PhysicsScenarios", "KinematicBodiesIgnoreForces", body), "");
}

TEST_F(ManagedPhysics, NullAndDestroyedBodiesRaise)
{
    GameObject& gameObject = Make("Body", {"Rigidbody"});
    ASSERT_EQ(RunScenario("PhysicsScenarios", "NullAndDestroyedBodiesRaise", Managed<Rigidbody>(gameObject)), "");
}

TEST_F(ManagedPhysics, RayHitsNameTheCollider)
{
    GameObject& gameObject = Make("Box", {"BoxCollider"});
    ScriptingObjectPtr box = Managed<BoxCollider>(gameObject);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(RunScenario("PhysicsScenarios", "ARayHitNamesTheColliderAMissNone", box), "");
}

TEST_F(ManagedPhysics, AControllerRefusesToBeATrigger)
{
    GameObject& gameObject = Make("Walker", {"CharacterController"});
    ScriptingObjectPtr controller = Managed<CharacterController>(gameObject);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(RunScenario("PhysicsScenarios", "AControllerIsNeverATrigger", controller), "");
    // Set if the text turns up at least once; the number of reports does not matter here.
    bool reported = false;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        reported |= entry.message == "A Character Controller cannot be a trigger.";
    EXPECT_TRUE(reported);
}

TEST_F(ManagedPhysics, AJointsConnectedBodyReadsNullOnceGone)
{
    GameObject& anchor = Make("Anchor", {"Rigidbody"});
    GameObject& hanging = Make("Hanging", {"Rigidbody", "FixedJoint"}, Vector3f(0, -1, 0));
    FixedJoint* joint = static_cast<FixedJoint*>(hanging.QueryComponentImplementation(kClassFixedJoint));
    // The joint is connected natively, so the script starts with a connected body it can see
    // disappear.
    joint->SetConnectedBody(PPtr<Rigidbody>(static_cast<Rigidbody*>(anchor.QueryComponentImplementation(kClassRigidbody))));
    ASSERT_EQ(RunScenario("PhysicsScenarios", "AConnectedBodyGoneReadsNull", Managed<FixedJoint>(hanging)), "");
    // Losing the connected body must not take the joint with it: the physics joint still exists
    // after the script has read null.
    EXPECT_NE(joint->GetKitJoint(), nullptr);
}

TEST_F(ManagedPhysics, ConstantForceVectorsAreStored)
{
    GameObject& gameObject = Make("Pushed", {"Rigidbody", "ConstantForce"});
    ASSERT_EQ(RunScenario("PhysicsScenarios", "ConstantForceVectorsAreStored", Managed<ConstantForce>(gameObject)), "");
    ConstantForce* force = static_cast<ConstantForce*>(gameObject.QueryComponentImplementation(kClassConstantForce));
    // The script's vector has to be stored in the native component, not just echoed back by the
    // managed property.
    EXPECT_EQ(force->GetForce(), Vector3f(0, 5, 0));
}

TEST_F(ManagedPhysics, HingeRecordsCrossWhole)
{
    GameObject& gameObject = Make("Door", {"Rigidbody", "HingeJoint"});
    HingeJoint* hinge = static_cast<HingeJoint*>(gameObject.QueryComponentImplementation(kClassHingeJoint));
    // All four limits get distinct values, so a field that is lost or swapped on the way shows up.
    JointLimits limits;
    limits.min = -10.0f;
    limits.max = 40.0f;
    limits.minHardness = 0.25f;
    limits.maxHardness = 0.75f;
    hinge->SetLimits(limits);
    ASSERT_EQ(RunScenario("PhysicsScenarios", "HingeValuesCrossWhole", Managed<HingeJoint>(gameObject)), "");
    EXPECT_EQ(hinge->GetMotor().freeSpin, 1);
    // The script changes min from -10 to -20. The hardness values set above must come back as 0.25
    // and 0.75, which shows that writing the record from a script carries its other fields along.
    EXPECT_EQ(hinge->GetLimits().min, -20.0f);
    EXPECT_EQ(hinge->GetLimits().minHardness, 0.25f);
    EXPECT_EQ(hinge->GetLimits().maxHardness, 0.75f);
}

TEST_F(ManagedPhysics, ConfigurableRecordsCrossWhole)
{
    GameObject& gameObject = Make("Rope", {"Rigidbody", "ConfigurableJoint"});
    ASSERT_EQ(RunScenario("PhysicsScenarios", "ConfigurableValuesCrossWhole", Managed<ConfigurableJoint>(gameObject)), "");
    const ConfigurableJoint* joint =
        static_cast<ConfigurableJoint*>(gameObject.QueryComponentImplementation(kClassConfigurableJoint));
    // Both values sit in records nested inside the joint's settings, so they show that inner
    // records are copied in full too.
    EXPECT_EQ(joint->GetSettings().slerpDrive.mode, 3);
    EXPECT_EQ(joint->GetSettings().linearLimit.bounciness, 0.25f);
}

TEST_F(ManagedPhysics, AWheelInTheAirReportsNoGround)
{
    // The car is placed 100 units up with no ground made beneath it, so the wheel has nothing to
    // touch.
    GameObject& gameObject = Make("Car", {"Rigidbody", "WheelCollider"}, Vector3f(0, 100, 0));
    ASSERT_EQ(RunScenario("PhysicsScenarios", "AWheelInTheAirKeepsTheRecord", Managed<WheelCollider>(gameObject)), "");
    const WheelCollider* wheel = static_cast<WheelCollider*>(gameObject.QueryComponentImplementation(kClassWheelCollider));
    // The friction record written by the script has to reach the native wheel even though it has
    // no contact.
    EXPECT_EQ(wheel->GetForwardFriction().stiffness, 0.5f);
}

TEST_F(ManagedPhysics, RecordPropertiesAreIndependent)
{
    ASSERT_EQ(RunScenario("PhysicsScenarios", "RecordPropertiesAreIndependent"), "");
}

TEST_F(ManagedPhysics, MaterialsCorrectBadValuesAndInstantiateOnce)
{
    GameObject& gameObject = Make("Floor", {"BoxCollider"});
    ASSERT_EQ(RunScenario("PhysicsScenarios", "MaterialsCorrectAndInstantiate", Managed<BoxCollider>(gameObject)), "");
    bool bounceReported = false;
    bool frictionReported = false;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
    {
        // Messages are matched whole, so the number needs its six decimals: 1.5 appears as
        // 1.500000. The scenario also has to name its material Ice.
        bounceReported |= entry.message == "Physics material Ice cannot have bounciness = 1.500000";
        frictionReported |= entry.message == "Physics material Ice cannot have dynamicFriction = -1.000000";
    }
    EXPECT_TRUE(bounceReported);
    EXPECT_TRUE(frictionReported);
}

TEST_F(ManagedPhysics, ScriptsQueryTheSceneAndFilterLayers)
{
    GameObject& box = Make("Box", {"BoxCollider"}, Vector3f(0, 0, 5));
    GameObject& ignored = Make("Ignored", {"BoxCollider"}, Vector3f(5, 0, 0));
    // The second box differs from the first in its layer as well as its position, which gives the
    // script's layer filter something to leave out.
    ignored.SetLayer(2);
    PhysicsManager& manager = GetPhysicsManager();
    // A copy taken before the script runs, since the manager's own matrix is about to change.
    const std::vector<uint32_t> matrix = manager.GetLayerCollisionMatrix();
    ASSERT_EQ(RunScenario("PhysicsScenarios", "SceneQueriesFromScripts", Managed<BoxCollider>(box)), "");
    // The script turns off collisions between layers 3 and 7, which has to clear a bit on both
    // sides. Layer 3 loses bit 7 and reads 0xFFFFFF7F; layer 7 loses bit 3 and reads 0xFFFFFFF7.
    EXPECT_EQ(manager.GetLayerCollisionMask(3), 0xFFFFFFFFu & ~(1u << 7));
    EXPECT_EQ(manager.GetLayerCollisionMask(7), 0xFFFFFFFFu & ~(1u << 3));
    bool reported = false;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        reported |= entry.message == "layer numbers must be between 0 and 31";
    EXPECT_TRUE(reported);
    // The matrix belongs to the manager and outlasts this test, so the pair is turned back on, and
    // the comparison confirms that nothing else was altered.
    manager.IgnoreLayerCollision(3, 7, false);
    EXPECT_EQ(manager.GetLayerCollisionMatrix(), matrix);
}

// Works in three stages that must keep their order: a script builds the scene, native code steps
// the physics, and a script checks which messages came in.
TEST_F(ManagedPhysics, CollisionAndJointBreakMessagesReachScripts)
{
    ASSERT_EQ(RunScenario("PhysicsScenarios", "MessagesSetUp"), "");
    // The messages run scripts and make their Collision objects.
    RunCollectorUnsafe([] {
        // 30 steps of 0.02 make 0.6 seconds of simulated time, within which the collision and the
        // joint break have to happen.
        for (int i = 0; i < 30; ++i)
            GetPhysicsManager().FixedUpdate(0.02f);
    });
    ASSERT_EQ(RunScenario("PhysicsScenarios", "MessagesReachedTheScripts"), "");
}
}
