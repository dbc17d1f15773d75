// Scene queries: the nearest hit and its record, layer masks, all-hits
// buffers, endless sweeps, and overlaps that test shapes, not bounds.
#include <limits>
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/SphereCollider.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
// An endless length has to work without a special case; the finite lengths used beside it test the
// cut-off.
constexpr float kEndless = std::numeric_limits<float>::infinity();
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// The direction has unit length, so a hit's distance reads as world units from the origin.
Ray AlongZ(const Vector3f& origin = Vector3f())
{
    Ray ray;
    ray.m_Origin = origin;
    ray.m_Direction = Vector3f(0, 0, 1);
    return ray;
}

using QueryTest = PhysicsTest;

// The box is one unit wide by default, so centred at z 5 its near face lies at 4.5; a ray of
// length 4 ends half a unit short.
TEST_F(QueryTest, ARayHitsTheNearFaceOfABox)
{
    GameObject& box = Make("Box", {"BoxCollider"}, Vector3f(0, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(Raycast(AlongZ(), kEndless, hit, kAllLayers));
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(hit.collider, &Get<BoxCollider>(box));
    EXPECT_TRUE(RaycastTest(AlongZ(), kEndless, kAllLayers));
    EXPECT_FALSE(RaycastTest(AlongZ(), 4.0f, kAllLayers));
}

TEST_F(QueryTest, TheLayerMaskPicksTheLayersSeen)
{
    GameObject& box = Make("Box", {"BoxCollider"}, Vector3f(0, 0, 5));
    box.SetLayer(3);
    RaycastHit hit;
    // A mask of 0 sees no layer, and ~(1u << 3) sees each layer but the box's own, so the box
    // turns up only when bit 3 is set.
    EXPECT_FALSE(Raycast(AlongZ(), kEndless, hit, 0));
    EXPECT_FALSE(Raycast(AlongZ(), kEndless, hit, ~(1u << 3)));
    EXPECT_TRUE(Raycast(AlongZ(), kEndless, hit, 1u << 3));
    EXPECT_TRUE(OverlapSphere(Vector3f(0, 0, 5), 1.0f, 0).empty());
}

TEST_F(QueryTest, RaycastAllReportsEveryHitAndReusesItsBuffer)
{
    Make("Near", {"BoxCollider"}, Vector3f(0, 0, 2));
    Make("Far", {"BoxCollider"}, Vector3f(0, 0, 5));
    EXPECT_EQ(RaycastAll(AlongZ(), kEndless, kAllLayers).size(), 2u);
    // From x 10 the ray runs parallel to both boxes, which reach only from x -0.5 to 0.5.
    EXPECT_TRUE(RaycastAll(AlongZ(Vector3f(10, 0, 0)), kEndless, kAllLayers).empty());
}

TEST_F(QueryTest, AnEndlessSphereCastTravelsUntilItTouches)
{
    GameObject& box = Make("Box", {"BoxCollider"}, Vector3f(0, 0, 5));
    RaycastHit hit;
    // Two equal end points reduce the capsule to a sphere. Its front is 0.5 ahead of its centre,
    // so it meets the face at 4.5 after travelling 4.0; with a length of 3 the front stops at 3.5.
    ASSERT_TRUE(CapsuleCast(Vector3f(), Vector3f(), 0.5f, Vector3f(0, 0, 1), hit, kEndless, kAllLayers));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
    EXPECT_EQ(hit.collider, &Get<BoxCollider>(box));
    EXPECT_EQ(hit.uv.x, 0.0f);
    EXPECT_FALSE(CapsuleCast(Vector3f(), Vector3f(), 0.5f, Vector3f(0, 0, 1), hit, 3.0f, kAllLayers));
    EXPECT_EQ(CapsuleCastAll(Vector3f(), Vector3f(0, 1, 0), 0.5f, Vector3f(0, 0, 1), kEndless, kAllLayers).size(), 1u);
}

// The sphere's bounds reach into the collider's bounds, the shapes stay apart.
TEST_F(QueryTest, OverlapsTestTheShapesNotTheirBounds)
{
    GameObject& ball = Make("Ball", {"SphereCollider"});
    // The centres are about 0.99 apart, more than the radii's sum of 0.5 + 0.3 = 0.8, though the
    // bounds overlap from 0.4 to 0.5 on both axes. At x 0.6 the distance falls below 0.8 and the
    // shapes touch.
    EXPECT_TRUE(OverlapSphere(Vector3f(0.7f, 0.7f, 0), 0.3f, kAllLayers).empty());
    EXPECT_FALSE(CheckSphere(Vector3f(0.7f, 0.7f, 0), 0.3f, kAllLayers));
    const std::vector<Collider*>& touching = OverlapSphere(Vector3f(0.6f, 0, 0), 0.3f, kAllLayers);
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_EQ(touching[0], &Get<SphereCollider>(ball));
    EXPECT_TRUE(CheckSphere(Vector3f(0.6f, 0, 0), 0.3f, kAllLayers));
    // The first capsule runs through the ball's centre; the second passes 2 above it, beyond the
    // 0.6 at which they would touch.
    EXPECT_TRUE(CheckCapsule(Vector3f(-2, 0, 0), Vector3f(2, 0, 0), 0.1f, kAllLayers));
    EXPECT_FALSE(CheckCapsule(Vector3f(-2, 2, 0), Vector3f(2, 2, 0), 0.1f, kAllLayers));
}
}
