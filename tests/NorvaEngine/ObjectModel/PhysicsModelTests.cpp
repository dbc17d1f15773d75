// The physics components' internal calls from scripts: values in and out,
// hits naming their colliders, refusals, and the null-reference exception for
// null and destroyed components.
#include <gtest/gtest.h>
#include <string>
#include <mono/metadata/loader.h>
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// "NorvaEngine.Tests.PhysicsNative::Rigidbody_get_mass" reaches the function
// registered as "NorvaEngine.Rigidbody::get_mass".
void MapTestCallsOnce()
{
    static bool s_Mapped = false;
    if (s_Mapped)
        return;
    s_Mapped = true;
    for (const ModuleDescription* module : GetRegisteredModules())
        for (const InternalCallEntry& call : module->internalCalls)
        {
            const std::string name = call.name;
            const size_t dot = name.rfind('.', name.find("::"));
            if (name.rfind("NorvaEngine.", 0) != 0 || dot == std::string::npos)
                continue;
            const std::string klass = name.substr(dot + 1, name.find("::") - dot - 1);
            const std::string alias = "NorvaEngine.Tests.PhysicsNative::" + klass + "_" + name.substr(name.find("::") + 2);
            mono_dangerous_add_raw_internal_call(alias.c_str(), call.function);
        }
}

class ManagedPhysics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MapTestCallsOnce();
        ObjectModelLog().Clear();
    }
    void TearDown() override
    {
        for (InstanceID id : made)
            if (Object* alive = FindObjectByInstanceID(id))
                DestroyObjectHighLevel(alive, true);
    }
    GameObject& Make(const char* name, const std::vector<const char*>& components, const Vector3f& position = Vector3f())
    {
        GameObject* gameObject = CreateGameObject(name, { "Transform" });
        static_cast<Transform*>(gameObject->QueryTransform())->SetPosition(position);
        AddComponentsByNames(*gameObject, components);
        made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    template<class T>
    static ScriptingObjectPtr Managed(GameObject& gameObject)
    {
        return ObjectToScriptingObject(gameObject.QueryComponentImplementation(T::GetClassIDStatic()));
    }

    std::vector<InstanceID> made;
};

TEST_F(ManagedPhysics, BodyValuesAndZeroSweeps)
{
    GameObject& gameObject = Make("Body", { "Rigidbody", "BoxCollider" });
    ScriptingObjectPtr body = Managed<Rigidbody>(gameObject);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(RunScenario("PhysicsScenarios", "BodyValuesGoThroughTheCalls", body), "");
    Rigidbody* native = static_cast<Rigidbody*>(gameObject.QueryComponentImplementation(kClassRigidbody));
    EXPECT_EQ(native->GetMass(), 3.0f);
    EXPECT_FALSE(native->GetUseGravity());
    ASSERT_EQ(RunScenario("PhysicsScenarios", "AZeroSweepAnswersFalseWithoutACollider", body), "");
}

TEST_F(ManagedPhysics, NullAndDestroyedBodiesRaise)
{
    GameObject& gameObject = Make("Body", { "Rigidbody" });
    ASSERT_EQ(RunScenario("PhysicsScenarios", "NullAndDestroyedBodiesRaise", Managed<Rigidbody>(gameObject)), "");
}

TEST_F(ManagedPhysics, RayHitsNameTheCollider)
{
    GameObject& gameObject = Make("Box", { "BoxCollider" });
    ScriptingObjectPtr box = Managed<BoxCollider>(gameObject);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(RunScenario("PhysicsScenarios", "ARayHitNamesTheColliderAMissNone", box), "");
}

TEST_F(ManagedPhysics, AControllerRefusesToBeATrigger)
{
    GameObject& gameObject = Make("Walker", { "CharacterController" });
    ScriptingObjectPtr controller = Managed<CharacterController>(gameObject);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(RunScenario("PhysicsScenarios", "AControllerIsNeverATrigger", controller), "");
    bool reported = false;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        reported |= entry.message == "A Character Controller cannot be a trigger.";
    EXPECT_TRUE(reported);
}

TEST_F(ManagedPhysics, AJointsConnectedBodyReadsNullOnceGone)
{
    GameObject& anchor = Make("Anchor", { "Rigidbody" });
    GameObject& hanging = Make("Hanging", { "Rigidbody", "FixedJoint" }, Vector3f(0, -1, 0));
    FixedJoint* joint = static_cast<FixedJoint*>(hanging.QueryComponentImplementation(kClassFixedJoint));
    joint->SetConnectedBody(PPtr<Rigidbody>(static_cast<Rigidbody*>(anchor.QueryComponentImplementation(kClassRigidbody))));
    ASSERT_EQ(RunScenario("PhysicsScenarios", "AConnectedBodyGoneReadsNull", Managed<FixedJoint>(hanging)), "");
    EXPECT_NE(joint->GetKitJoint(), nullptr);
}

TEST_F(ManagedPhysics, ConstantForceVectorsAreStored)
{
    GameObject& gameObject = Make("Pushed", { "Rigidbody", "ConstantForce" });
    ASSERT_EQ(RunScenario("PhysicsScenarios", "ConstantForceVectorsAreStored", Managed<ConstantForce>(gameObject)), "");
    ConstantForce* force = static_cast<ConstantForce*>(gameObject.QueryComponentImplementation(kClassConstantForce));
    EXPECT_EQ(force->GetForce(), Vector3f(0, 5, 0));
}
}
