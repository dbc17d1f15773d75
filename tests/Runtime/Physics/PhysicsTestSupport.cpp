#include "tests/Runtime/Physics/PhysicsTestSupport.h"

#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Support/EngineOnce.h"

void StartPhysicsTestEngine()
{
    ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
    ASSERT_NE(GetDynamicsScene(), nullptr);
}

void PhysicsTest::SetUp()
{
    PhysicsManager& manager = GetPhysicsManager();
    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    manager.SetRaycastsHitTriggers(true);
}

void PhysicsTest::TearDown()
{
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (Object* object = FindObjectByInstanceID(*it))
            DestroyObjectHighLevel(object, true);
    m_Made.clear();
}

GameObject& PhysicsTest::Make(const char* name, const std::vector<const char*>& components, const Vector3f& position)
{
    GameObject* gameObject = CreateGameObject(name, {"Transform"});
    TransformOf(*gameObject).SetPosition(position);
    AddComponentsByNames(*gameObject, components);
    m_Made.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

void PhysicsTest::Step(float dt) { GetPhysicsManager().FixedUpdate(dt); }

void PhysicsTest::Run(float seconds, float dt)
{
    const int steps = int(seconds / dt + 0.5f);
    for (int i = 0; i < steps; ++i)
        Step(dt);
}
