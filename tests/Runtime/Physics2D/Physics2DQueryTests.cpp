// The queries: start-in-collider hits, infinite rays, depth ranges, the order
// of overlaps, casts that start inside, capacities, triggers, a 3D ray through
// the layers, and the contact filter's rules.
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
// Serves both as an endless distance and, with its negative, as a depth range open at both ends.
const float kInfinity = INFINITY;

// Asks the manager directly and checks what comes back and in which order. The layer mask -1 has
// every bit set and so stands for all layers.
class Physics2DQueryTest : public Physics2DTest
{
protected:
    static Physics2DManager& Manager() { return *GetPhysics2DManager(); }

    // Inside the fixture this name hides the global type Ray, which is why the tests further down
    // write ::Ray for the 3D one.
    static std::vector<RaycastHit2D> Ray(const Vector2f& origin, const Vector2f& direction, float distance = kInfinity,
                                         float minDepth = -kInfinity, float maxDepth = kInfinity)
    {
        std::vector<RaycastHit2D> hits;
        Manager().RaycastAll(origin, direction, distance, -1, minDepth, maxDepth, hits);
        return hits;
    }

    // A missing collider gives an empty name, so a wrong hit fails as a comparison instead of a
    // crash.
    static std::string NameOf(const Collider2D* collider)
    {
        return collider != nullptr ? collider->GetGameObjectPtr()->GetName() : "";
    }
};

// Around spans x = -1 to 1 and holds the origin; the near face of Ahead is at 4, so over a
// distance of 10 its fraction is 4 / 10.
TEST_F(Physics2DQueryTest, ARayStartingInAColliderHitsItFirstAtItsOrigin)
{
    MakeBox("Around", Vector3f(0, 0, 0), Vector2f(2, 2), false);
    MakeBox("Ahead", Vector3f(5, 0, 0), Vector2f(2, 2), false);
    std::vector<RaycastHit2D> hits = Ray(Vector2f(0, 0), Vector2f(1, 0), 10.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(NameOf(hits[0].collider), "Around");
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector2f(0, 0));
    // No face is crossed at the start, so the normal is the ray's direction reversed.
    EXPECT_EQ(hits[0].normal, Vector2f(-1, 0));
    EXPECT_EQ(NameOf(hits[1].collider), "Ahead");
    EXPECT_NEAR(hits[1].fraction, 0.4f, 1e-5f);
    EXPECT_NEAR(hits[1].distance, 4.0f, 1e-5f);
    EXPECT_EQ(hits[1].normal, Vector2f(-1, 0));

    // Without the setting Box2D's own cast does not see the collider it starts in.
    GetPhysics2DSettings().SetRaycastsStartInColliders(false);
    hits = Ray(Vector2f(0, 0), Vector2f(1, 0), 10.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(NameOf(hits[0].collider), "Ahead");
    // A line without length finds only what it starts in.
    GetPhysics2DSettings().SetRaycastsStartInColliders(true);
    // The setting is back on, because without it nothing could be found here. A line without
    // length has no direction to reverse, so the normal is zero.
    std::vector<RaycastHit2D> line;
    Manager().LinecastAll(Vector2f(0, 0), Vector2f(0, 0), -1, -kInfinity, kInfinity, line);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].normal, Vector2f(0, 0));
}

// The wall's face is at 3.5 - 0.5 = 3. The direction has length 2 but must count as a plain
// direction: the fraction is 3 and not 1.5. A share of an infinite length would say nothing, so
// the distance takes its place.
TEST_F(Physics2DQueryTest, AnEndlessRayMeasuresItsFractionInDistance)
{
    MakeBox("Wall", Vector3f(3.5f, 0, 0), Vector2f(1, 4), false);
    const std::vector<RaycastHit2D> hits = Ray(Vector2f(0, 0), Vector2f(2, 0));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].fraction, 3.0f, 1e-3f);
    EXPECT_NEAR(hits[0].distance, 3.0f, 1e-5f);
    EXPECT_NEAR(hits[0].point.x, 3.0f, 1e-5f);
}

// The box lies at depth 5. The range 0 to 4 misses it, 6 to 4 is read as 4 to 6 and finds it, and
// 5 to 5 finds it because both ends belong to the range.
TEST_F(Physics2DQueryTest, DepthRangesAreSwappedWhenBackwards)
{
    MakeBox("Deep", Vector3f(3, 0, 5), Vector2f(1, 1), false);
    EXPECT_TRUE(Ray(Vector2f(0, 0), Vector2f(1, 0), kInfinity, 0.0f, 4.0f).empty());
    EXPECT_EQ(Ray(Vector2f(0, 0), Vector2f(1, 0), kInfinity, 6.0f, 4.0f).size(), 1u);
    EXPECT_EQ(Ray(Vector2f(0, 0), Vector2f(1, 0), kInfinity, 5.0f, 5.0f).size(), 1u);
}

// The boxes are made at depths 3, -1 and 2, so neither the order of making nor its reverse would
// pass for the sorted one.
TEST_F(Physics2DQueryTest, OverlapsComeLowestDepthFirst)
{
    MakeBox("Three", Vector3f(0, 0, 3), Vector2f(2, 2), false);
    MakeBox("MinusOne", Vector3f(0, 0, -1), Vector2f(2, 2), false);
    MakeBox("Two", Vector3f(0, 0, 2), Vector2f(2, 2), false);
    std::vector<Collider2D*> found;
    ASSERT_EQ(Manager().OverlapPointAll(Vector2f(0.5f, 0.5f), -1, -kInfinity, kInfinity, found), 3);
    EXPECT_EQ(NameOf(found[0]), "MinusOne");
    EXPECT_EQ(NameOf(found[1]), "Two");
    EXPECT_EQ(NameOf(found[2]), "Three");
    // The single form must agree with the first entry of the list.
    EXPECT_EQ(NameOf(Manager().OverlapPoint(Vector2f(0.5f, 0.5f), -1, -kInfinity, kInfinity)), "MinusOne");
    // The boxes end at x = 1, half a unit from the circle's centre: a radius of 0.6 reaches them
    // and one of 0.4 does not.
    EXPECT_EQ(Manager().OverlapCircleAll(Vector2f(1.5f, 0), 0.6f, -1, -kInfinity, kInfinity, found), 3);
    EXPECT_EQ(Manager().OverlapCircleAll(Vector2f(1.5f, 0), 0.4f, -1, -kInfinity, kInfinity, found), 0);
    // The larger corner is given first and still works. The area overlaps the corner of all three
    // boxes, and the depth range leaves just the one at 2.
    EXPECT_EQ(Manager().OverlapAreaAll(Vector2f(3, 3), Vector2f(0.9f, 0.9f), -1, 1.5f, 2.5f, found), 1);
    EXPECT_EQ(NameOf(found[0]), "Two");
    // A rectangle without area is the line it is, not a unit box.
    EXPECT_EQ(Manager().OverlapAreaAll(Vector2f(-5, 0), Vector2f(5, 0), -1, -kInfinity, kInfinity, found), 3);
    // The point (1.5, 1.5) lies outside the boxes, while a unit box around it would reach their
    // corner at (1, 1).
    EXPECT_EQ(Manager().OverlapAreaAll(Vector2f(1.5f, 1.5f), Vector2f(1.5f, 1.5f), -1, -kInfinity, kInfinity, found), 0);
    // A corner that is not a number finds nothing.
    EXPECT_EQ(Manager().OverlapAreaAll(Vector2f(0, 0), Vector2f(NAN, 1), -1, -kInfinity, kInfinity, found), 0);
}

// A ray reports the collider it starts in; a cast leaves it out. Far is made before Near, so the
// order of the hits has to come from the cast and not from the order of making.
TEST_F(Physics2DQueryTest, CastsSkipWhatTheyStartInAndOrderByTimeOfImpact)
{
    MakeBox("Start", Vector3f(0, 0, 0), Vector2f(2, 2), false);
    MakeBox("Far", Vector3f(8, 0, 0), Vector2f(2, 2), false);
    MakeBox("Near", Vector3f(4, 0, 0), Vector2f(2, 2), false);
    std::vector<RaycastHit2D> hits;
    Manager().CircleCastAll(Vector2f(0, 0), 0.5f, Vector2f(1, 0), 20.0f, -1, -kInfinity, kInfinity, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(NameOf(hits[0].collider), "Near");
    EXPECT_EQ(NameOf(hits[1].collider), "Far");
    // The circle touches the near box's face at x = 3 with its centre at 2.5.
    EXPECT_NEAR(hits[0].centroid.x, 2.5f, 0.02f);
    // The tolerance leaves room for a cast that stops slightly before or after exact touch.
    EXPECT_NEAR(hits[0].point.x, 3.0f, 0.02f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hits[0].fraction, 2.5f / 20.0f, 0.002f);
    EXPECT_LT(hits[0].fraction, hits[1].fraction);
    // Too small to cast.
    EXPECT_EQ(Manager().CircleCastAll(Vector2f(0, 0), 0.0001f, Vector2f(1, 0), 20.0f, -1, -kInfinity, kInfinity, hits), 0);

    // Turned by 90 degrees, a box of 0.5 x 2 passes above the boxes and one of 2 x 0.5 does not.
    Manager().BoxCastAll(Vector2f(0, 1.8f), Vector2f(0.5f, 2), 90.0f, Vector2f(1, 0), kInfinity, -1, -kInfinity, kInfinity, hits);
    // Turned, the box is 2 wide and 0.5 high; its underside is at 1.8 - 0.25 = 1.55, above the
    // other boxes' tops at 1.
    EXPECT_TRUE(hits.empty());
    Manager().BoxCastAll(Vector2f(0, 1.8f), Vector2f(2, 0.5f), 90.0f, Vector2f(1, 0), kInfinity, -1, -kInfinity, kInfinity, hits);
    // Turned, this one is 0.5 wide and 2 high, with its underside at 0.8. It overlaps Start from
    // the outset, which is skipped, and meets Near with its centre at 3 - 0.25 = 2.75.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(NameOf(hits[0].collider), "Near");
    EXPECT_NEAR(hits[0].centroid.x, 2.75f, 0.02f);
    // Endless: the fraction reads as the distance travelled.
    EXPECT_NEAR(hits[0].fraction, 2.75f, 0.02f);
}

TEST_F(Physics2DQueryTest, NonAllocFormsKeepTheNearestHits)
{
    // Made from far to near, at x = 10, 8, 6, 4 and 2. A buffer filled in the order of making
    // would hold Box0 to Box2 instead of the three nearest.
    for (int i = 0; i < 5; ++i)
        MakeBox(("Box" + std::to_string(i)).c_str(), Vector3f(float(10 - 2 * i), 0, 0), Vector2f(1, 1), false);
    RaycastHit2D buffer[3];
    ASSERT_EQ(Manager().RaycastNonAlloc(Vector2f(0, 0), Vector2f(1, 0), 20.0f, -1, -kInfinity, kInfinity, buffer, 3), 3);
    EXPECT_EQ(NameOf(buffer[0].collider), "Box4");
    EXPECT_EQ(NameOf(buffer[1].collider), "Box3");
    EXPECT_EQ(NameOf(buffer[2].collider), "Box2");
    EXPECT_LT(buffer[0].fraction, buffer[1].fraction);
    // No room gives no hits, whatever lies on the ray; the next call has room but passes above the
    // boxes.
    EXPECT_EQ(Manager().RaycastNonAlloc(Vector2f(0, 0), Vector2f(1, 0), 20.0f, -1, -kInfinity, kInfinity, buffer, 0), 0);
    EXPECT_EQ(Manager().RaycastNonAlloc(Vector2f(0, 5), Vector2f(1, 0), 20.0f, -1, -kInfinity, kInfinity, buffer, 3), 0);
}

TEST_F(Physics2DQueryTest, FiltersByTriggerLayerAndOneHitPerCollider)
{
    GameObject& trigger = MakeBox("Trigger", Vector3f(2, 0, 0), Vector2f(1, 1), false);
    Get<BoxCollider2D>(trigger).SetIsTrigger(true);
    GameObject& hidden = MakeBox("Hidden", Vector3f(4, 0, 0), Vector2f(1, 1), false);
    hidden.SetLayer(2);
    // An L: its two pieces on the ray give one hit, the nearer.
    PolygonCollider2D& polygon = Get<PolygonCollider2D>(Make("L", {"PolygonCollider2D"}, Vector3f(6, -0.5f, 0)));
    // The shape is concave, so it has to be split into at least two convex pieces. The ray runs at
    // a height of 0.5 within the L and meets it first at x = 6.
    const Vector2f l[6] = {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 2)};
    polygon.SetPoints(l, 6);
    ASSERT_GE(polygon.GetShapeCount(), 2);

    std::vector<RaycastHit2D> hits;
    // The mask -5 has every bit set but bit 2, so it leaves out the layer Hidden is on.
    Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 20.0f, -5, -kInfinity, kInfinity, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(NameOf(hits[0].collider), "Trigger");
    EXPECT_EQ(NameOf(hits[1].collider), "L");
    EXPECT_NEAR(hits[1].point.x, 6.0f, 1e-5f);
    // The mask is back to all layers, so Hidden returns while Trigger drops out: again two hits,
    // but different ones.
    GetPhysics2DSettings().SetRaycastsHitTriggers(false);
    hits.clear();
    Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 20.0f, -1, -kInfinity, kInfinity, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(NameOf(hits[0].collider), "Hidden");
}

// The ray travels along z and crosses each collider's plane at its depth: from -10 that is 11 to
// Front and 15 to Back. Aside covers x = 5 to 7, and the ray passes at 0.5.
TEST_F(Physics2DQueryTest, ARayThroughTheLayersMeetsEachAtItsDepth)
{
    MakeBox("Back", Vector3f(0, 0, 5), Vector2f(2, 2), false);
    MakeBox("Front", Vector3f(0, 0, 1), Vector2f(2, 2), false);
    MakeBox("Aside", Vector3f(6, 0, 3), Vector2f(2, 2), false);
    std::vector<RaycastHit2D> hits;
    const ::Ray ray = {Vector3f(0.5f, 0.5f, -10), Vector3f(0, 0, 1)};
    ASSERT_EQ(Manager().GetRayIntersectionAll(ray, kInfinity, -1, hits), 2);
    EXPECT_EQ(NameOf(hits[0].collider), "Front");
    EXPECT_NEAR(hits[0].distance, 11.0f, 1e-4f);
    EXPECT_EQ(hits[0].fraction, hits[0].distance);
    EXPECT_EQ(NameOf(hits[1].collider), "Back");
    EXPECT_NEAR(hits[1].distance, 15.0f, 1e-4f);
    // Travelling the other way, the back comes first; a finite ray scales to its length.
    const ::Ray back = {Vector3f(0.5f, 0.5f, 10), Vector3f(0, 0, -1)};
    // From 10 downwards Back is 5 away, a quarter of the ray's length of 20, and Front is 9 away,
    // so both are within reach.
    ASSERT_EQ(Manager().GetRayIntersectionAll(back, 20.0f, -1, hits), 2);
    EXPECT_EQ(NameOf(hits[0].collider), "Back");
    EXPECT_NEAR(hits[0].fraction, 5.0f / 20.0f, 1e-5f);
    // A ray that hardly changes depth finds nothing.
    const ::Ray flat = {Vector3f(0.5f, 0.5f, 1), Vector3f(1, 0, 0)};
    // The ray starts right at Front's depth and inside its outline, and still finds nothing
    // because it does not travel through depth.
    EXPECT_EQ(Manager().GetRayIntersectionAll(flat, kInfinity, -1, hits), 0);
}

// Calls the filter on the fixtures without stepping the world. Each rule is switched on and then
// off again, so the next answer depends on one rule at a time.
TEST_F(Physics2DQueryTest, TheContactFilterFollowsBodiesTriggersLayersAndPairs)
{
    GameObject& ground = MakeBox("Ground", Vector3f(0, 0, 0), Vector2f(1, 1), false);
    GameObject& moved = MakeBox("Moved", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    Get<Rigidbody2D>(moved).SetIsKinematic(true);
    b2Fixture* fixtureA = Get<BoxCollider2D>(ground).GetFixtures()[0];
    b2Fixture* fixtureB = Get<BoxCollider2D>(moved).GetFixtures()[0];
    // One side is static and the other kinematic; with no dynamic body in the pair there is
    // nothing to push.
    EXPECT_FALSE(ShouldCollide2D(fixtureA, fixtureB));
    Get<BoxCollider2D>(moved).SetIsTrigger(true);
    // Fetched again, since changing the trigger flag may replace the fixtures. The kinematic
    // trigger may now meet the static collider.
    fixtureB = Get<BoxCollider2D>(moved).GetFixtures()[0];
    EXPECT_TRUE(ShouldCollide2D(fixtureA, fixtureB));
    ground.SetLayer(3);
    moved.SetLayer(5);
    GetPhysics2DSettings().IgnoreLayerCollision(3, 5, true);
    EXPECT_FALSE(ShouldCollide2D(fixtureA, fixtureB));
    // Allowed again first, so the refusal below can come only from the ignored pair.
    GetPhysics2DSettings().IgnoreLayerCollision(3, 5, false);
    Manager().IgnoreCollision(&Get<Collider2D>(ground), &Get<Collider2D>(moved), true);
    EXPECT_FALSE(ShouldCollide2D(fixtureA, fixtureB));
    Manager().IgnoreCollision(&Get<Collider2D>(ground), &Get<Collider2D>(moved), false);
    EXPECT_TRUE(ShouldCollide2D(fixtureA, fixtureB));
}
}
