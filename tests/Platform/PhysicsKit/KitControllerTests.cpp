// Character controllers: steps, walls, slopes, layers, hit reports.
#include <cmath>
#include "tests/Platform/PhysicsKit/KitTestScene.h"

namespace
{
// Keeps a copy of each shape hit for the test to inspect after the move. Both callbacks answer
// NX_ACTION_NONE.
struct HitRecorder : public NxUserControllerHitReport
{
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        hits.push_back(hit);
        return NX_ACTION_NONE;
    }
    NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }
    std::vector<NxControllerShapeHit> hits;
};

class KitController : public KitScene
{
protected:
    void SetUp() override
    {
        KitScene::SetUp();
        manager = NxCreateControllerManager(nullptr);
    }
    // Reverse of SetUp: the manager goes first, while the scene its controllers were created in
    // still exists. The tests therefore release no controller themselves.
    void TearDown() override
    {
        NxReleaseControllerManager(manager);
        KitScene::TearDown();
    }

    // A capsule of radius 0.3 and total height 2 standing with its bottom at y.
    NxController* MakeController(float x, float bottom, float z, float stepOffset)
    {
        NxCapsuleControllerDesc desc;
        desc.radius = 0.3f;
        // The height leaves out the two round caps: 1.4 + 2 * 0.3 = 2.0.
        desc.height = 1.4f;
        desc.skinWidth = 0.01f;
        desc.stepOffset = stepOffset;
        // The limit is given as a cosine, about 0.707 for 45 degrees, not as an angle.
        desc.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
        desc.callback = &recorder;
        // The position is the capsule's centre, half the total height above its bottom. The skin
        // width is added so that it starts just clear of the ground.
        desc.position = NxExtendedVec3(x, bottom + 1.0f + desc.skinWidth, z);
        return manager->createController(scene, desc);
    }

    // Undoes the offsets of MakeController, so a controller resting on ground at y = 0 gives about
    // 0.
    float Bottom(NxController& controller) const { return float(controller.getPosition().y) - 1.0f - 0.01f; }

    NxControllerManager* manager = nullptr;
    HitRecorder recorder;
};
}

TEST_F(KitController, ClimbsAStepLowerThanItsOffset)
{
    MakeStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 0.5f, 20.0f));
    // The step fills x from 2 to 4 and rises to y = 0.25, just under the step offset of 0.3.
    MakeStaticBox(Vector3f(3.0f, 0.125f, 0.0f), Vector3f(1.0f, 0.125f, 5.0f));
    NxController* controller = MakeController(0.0f, 0.0f, 0.0f, 0.3f);
    ASSERT_NE(controller, nullptr);
    uint32_t flags = 0;
    for (int i = 0; i < 40; ++i)
        controller->move(Vector3f(0.1f, -0.05f, 0.0f), 0xFFFFFFFF, 0.0f, flags);
    EXPECT_GT(controller->getPosition().x, 2.5);
    EXPECT_NEAR(Bottom(*controller), 0.25f, 0.01f);
    EXPECT_NE(flags & NXCC_COLLISION_DOWN, 0u);
}

TEST_F(KitController, StopsAtAStepHigherThanItsOffset)
{
    MakeStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 0.5f, 20.0f));
    // Now the top is at 0.5, above the offset of 0.3, so the step acts as a wall.
    MakeStaticBox(Vector3f(3.0f, 0.25f, 0.0f), Vector3f(1.0f, 0.25f, 5.0f));
    NxController* controller = MakeController(0.0f, 0.0f, 0.0f, 0.3f);
    uint32_t flags = 0;
    for (int i = 0; i < 40; ++i)
        controller->move(Vector3f(0.1f, -0.05f, 0.0f), 0xFFFFFFFF, 0.0f, flags);
    // The step's face is at x = 2; the centre stops short of it by the radius plus the skin, 0.3 +
    // 0.01.
    EXPECT_NEAR(controller->getPosition().x, 2.0 - 0.31, 0.02);
    EXPECT_NEAR(Bottom(*controller), 0.0f, 0.01f);
    EXPECT_EQ(flags, uint32_t(NXCC_COLLISION_SIDES | NXCC_COLLISION_DOWN));
}

TEST_F(KitController, StopsAtAWallWithTheSidesFlag)
{
    // The wall's near face is at x = 1.5. Twenty moves of 0.1 would reach 2.0, so the controller
    // must be stopped. There is no ground and no downward motion, which leaves the sides flag
    // alone.
    MakeStaticBox(Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.5f, 5.0f, 5.0f));
    NxController* controller = MakeController(0.0f, 0.0f, 0.0f, 0.3f);
    uint32_t flags = 0;
    for (int i = 0; i < 20; ++i)
        controller->move(Vector3f(0.1f, 0.0f, 0.0f), 0xFFFFFFFF, 0.0f, flags);
    EXPECT_EQ(flags, uint32_t(NXCC_COLLISION_SIDES));
    EXPECT_NEAR(controller->getPosition().x, 1.5 - 0.31, 0.01);
    ASSERT_FALSE(recorder.hits.empty());
    // The reported normal points from the wall back towards the controller.
    EXPECT_NEAR(recorder.hits.back().worldNormal.x, -1.0f, 1e-3f);
}

TEST_F(KitController, SlidesAlongAWallItMeetsAtAnAngle)
{
    MakeStaticBox(Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.5f, 5.0f, 5.0f));
    NxController* controller = MakeController(0.0f, 0.0f, 0.0f, 0.3f);
    uint32_t flags = 0;
    for (int i = 0; i < 20; ++i)
        controller->move(Vector3f(0.1f, 0.0f, 0.1f), 0xFFFFFFFF, 0.0f, flags);
    EXPECT_NEAR(controller->getPosition().x, 1.5 - 0.31, 0.01);
    // Only the part of the motion into the wall is lost; along it all 20 * 0.1 = 2.0 m remain.
    EXPECT_NEAR(controller->getPosition().z, 2.0, 0.05);
}

TEST_F(KitController, PassesThroughGroupsOutsideTheActiveOnes)
{
    NxActor* wall = MakeStaticBox(Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.5f, 5.0f, 5.0f));
    // The move below passes a mask with bit 9 cleared, so this wall is left out and the full 40 *
    // 0.1 = 4.0 m are covered.
    wall->getShapes()[0]->setGroup(9);
    NxController* controller = MakeController(0.0f, 0.0f, 0.0f, 0.3f);
    uint32_t flags = 0;
    for (int i = 0; i < 40; ++i)
        controller->move(Vector3f(0.1f, 0.0f, 0.0f), ~(1u << 9), 0.0f, flags);
    EXPECT_NEAR(controller->getPosition().x, 4.0, 1e-4);
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(recorder.hits.empty());
}

TEST_F(KitController, FallsOntoTheGroundAndStands)
{
    MakeStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 0.5f, 20.0f));
    NxController* controller = MakeController(0.0f, 2.0f, 0.0f, 0.3f);
    uint32_t flags = 0;
    // Goes from 2 m to 1 m above the ground without touching anything. The next move asks for 5 m
    // but has only 1 m left, so it ends on the ground.
    controller->move(Vector3f(0.0f, -1.0f, 0.0f), 0xFFFFFFFF, 0.0f, flags);
    EXPECT_EQ(flags, 0u);
    controller->move(Vector3f(0.0f, -5.0f, 0.0f), 0xFFFFFFFF, 0.0f, flags);
    EXPECT_EQ(flags, uint32_t(NXCC_COLLISION_DOWN));
    EXPECT_NEAR(Bottom(*controller), 0.0f, 0.01f);
}

TEST_F(KitController, MovesFreelyWithoutCollision)
{
    MakeStaticBox(Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.5f, 5.0f, 5.0f));
    NxController* controller = MakeController(0.0f, 0.0f, 0.0f, 0.3f);
    controller->setCollision(false);
    uint32_t flags = 0;
    // A single 4 m move right through the wall, which spans x from 1.5 to 2.5.
    controller->move(Vector3f(4.0f, 0.0f, 0.0f), 0xFFFFFFFF, 0.0f, flags);
    EXPECT_NEAR(controller->getPosition().x, 4.0, 1e-6);
    EXPECT_EQ(flags, 0u);
}
