// The manager's settings as the kit and the bodies see them: clamped solver
// iterations, gravity waking sleepers only when it changes, the layer matrix
// read from its upper triangle, triggers left out of ray casts on request,
// and the kit's combine codes of the material's script values.
#include <limits>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
// The manager lives as long as the process, so layer pairs and iteration counts changed by one
// test would otherwise leak into the next.
class SettingsTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        PhysicsManager& manager = GetPhysicsManager();
        manager.SetSolverIterationCount(6);
        // Ignoring a pair works both ways, so starting at layer covers each pair once, a layer
        // paired with itself included.
        for (int layer = 0; layer < PhysicsManager::kLayerCount; ++layer)
            for (int other = layer; other < PhysicsManager::kLayerCount; ++other)
                manager.IgnoreLayerCollision(layer, other, false);
        PhysicsTest::TearDown();
    }
};

TEST_F(SettingsTest, SolverIterationsStayWithinOneToAHundred)
{
    PhysicsManager& manager = GetPhysicsManager();
    // Values below 1 are raised to 1 and those above 100 lowered to 100; the bounds themselves
    // pass unchanged.
    const struct
    {
        int given;
        int stored;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {37, 37}, {100, 100}, {500, 100}};
    for (const auto& c : cases)
    {
        manager.SetSolverIterationCount(c.given);
        EXPECT_EQ(manager.GetSolverIterationCount(), c.stored) << c.given;
    }
}

TEST_F(SettingsTest, NewGravityWakesSleepingBodiesTheSameValueNone)
{
    GameObject& crate = Make("Crate", {"Rigidbody", "BoxCollider"}, Vector3f(0, 10, 0));
    Rigidbody& body = Get<Rigidbody>(crate);
    body.Sleep();
    // Without this the check after the unchanged gravity would prove nothing.
    ASSERT_TRUE(body.IsSleeping());
    PhysicsManager& manager = GetPhysicsManager();
    // The equal value has to come first, while the body still sleeps; the new one then wakes it.
    manager.SetGravity(manager.GetGravity());
    EXPECT_TRUE(body.IsSleeping());
    manager.SetGravity(Vector3f(0, -5, 0));
    EXPECT_FALSE(body.IsSleeping());
    // Read from the kit's scene, to show that the value went beyond the manager's own copy.
    EXPECT_EQ(Scene().getGravity(), Vector3f(0, -5, 0));
}

TEST_F(SettingsTest, OnlyTheMatrixUpperTriangleLoads)
{
    PhysicsManager& manager = GetPhysicsManager();
    // Word 7 loses bit 3 (the lower triangle); word 4 loses bit 9 (the upper one).
    std::vector<uint32_t>& matrix = const_cast<std::vector<uint32_t>&>(manager.GetLayerCollisionMatrix());
    // Writing to the words directly skips the setter, which would change both halves, and leaves
    // them disagreeing as loaded data can.
    matrix[7] &= ~(1u << 3);
    matrix[4] &= ~(1u << 9);
    // Loading takes a pair from the lower layer's word. Pair 3 and 7 is read from word 3, still
    // whole, so it collides; pair 4 and 9 is read from word 4, whose bit 9 is gone, so it is
    // ignored whichever way round it is asked.
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(manager.GetIgnoreLayerCollision(3, 7));
    EXPECT_TRUE(manager.GetIgnoreLayerCollision(4, 9));
    EXPECT_TRUE(manager.GetIgnoreLayerCollision(9, 4));
}

TEST_F(SettingsTest, IgnoringALayerPairClearsBothBitsAndBadLayersChangeNothing)
{
    PhysicsManager& manager = GetPhysicsManager();
    manager.IgnoreLayerCollision(3, 7, true);
    // The whole word is compared, so this also shows that no other pair was touched; it relies on
    // all pairs colliding at the start.
    EXPECT_EQ(manager.GetLayerCollisionMask(3), ~(1u << 7));
    EXPECT_EQ(manager.GetLayerCollisionMask(7), ~(1u << 3));
    EXPECT_TRUE(manager.GetIgnoreLayerCollision(7, 3));
    // A copy, not a reference: a reference would follow the manager's changes and compare equal to
    // itself.
    const std::vector<uint32_t> before = manager.GetLayerCollisionMatrix();
    // 32 is one past the last layer and -1 one before the first. Setter and getter both report
    // each, which makes the four log entries counted below.
    for (int bad : {32, -1})
    {
        manager.IgnoreLayerCollision(bad, 0, true);
        EXPECT_FALSE(manager.GetIgnoreLayerCollision(bad, 0));
    }
    EXPECT_EQ(manager.GetLayerCollisionMatrix(), before);
    size_t reported = 0;
    for (const CapturedLogEntry& entry : m_Log.Entries())
        reported += entry.message == "layer numbers must be between 0 and 31";
    EXPECT_EQ(reported, 4u);
}

TEST_F(SettingsTest, RaysMissTriggersWhenAskedTo)
{
    GameObject& zone = Make("Zone", {"BoxCollider"}, Vector3f(0, 0, 5));
    PhysicsManager& manager = GetPhysicsManager();
    Ray ray;
    ray.m_Origin = Vector3f(0, 0, 0);
    ray.m_Direction = Vector3f(0, 0, 1);
    RaycastHit hit;
    // Set before the box becomes a trigger, since a shape made earlier would keep the old choice.
    manager.SetRaycastsHitTriggers(false);
    Get<BoxCollider>(zone).SetIsTrigger(true);
    EXPECT_FALSE(Raycast(ray, std::numeric_limits<float>::infinity(), hit, 0xFFFFFFFFu));
    // The setting is read when the shape becomes a trigger.
    manager.SetRaycastsHitTriggers(true);
    // The box is a trigger already, but setting it again applies the current setting to its shape.
    Get<BoxCollider>(zone).SetIsTrigger(true);
    EXPECT_TRUE(Raycast(ray, std::numeric_limits<float>::infinity(), hit, 0xFFFFFFFFu));
}

TEST_F(SettingsTest, MaterialCombineValuesBecomeTheKitsCodes)
{
    // Produced without a game object, so the test runs Reset and AwakeFromLoad itself and destroys
    // the material at the end; the fixture cleans up game objects only.
    PhysicMaterial& material =
        *static_cast<PhysicMaterial*>(ProduceObject(kClassPhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    material.Reset();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Script value 1 means multiply and 2 means minimum. The table names the kit's enumerators, so
    // it does not depend on their numbers.
    const struct
    {
        int script;
        NxCombineMode kit;
    } cases[] = {{0, NX_CM_AVERAGE}, {1, NX_CM_MULTIPLY}, {2, NX_CM_MIN}, {3, NX_CM_MAX}};
    for (const auto& c : cases)
    {
        material.SetFrictionCombine(c.script);
        EXPECT_EQ(material.GetFrictionCombine(), c.script);
        NxMaterialDesc desc;
        // The getter only gives back the script's value; reading the kit's material by its index
        // shows the translated code that contacts will use.
        Scene().getMaterialFromIndex(material.GetMaterialIndex())->saveToDesc(desc);
        EXPECT_EQ(desc.frictionCombineMode, c.kit) << c.script;
    }
    // Bounciness is limited to 1, so 1.5 is stored as 1.
    material.SetBounciness(1.5f);
    EXPECT_EQ(material.GetBounciness(), 1.0f);
    DestroyObjectHighLevel(&material, true);
}
}
