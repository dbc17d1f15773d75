// Box, circle and edge colliders: shapes in the body's frame with the scale
// baked in, the error state, bounds, point tests, rebuilds and materials.
#include <box2d/box2d.h>
#include <cstring>
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
class Collider2DTest : public Physics2DTest
{
};

// The cast is unchecked, so the fixture must hold a polygon, as a box collider's does. The
// vertices are copied and stay valid when a later rebuild destroys the fixture; they are in the
// frame of the fixture's body.
std::vector<b2Vec2> VerticesOf(const b2Fixture* fixture)
{
    const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    return std::vector<b2Vec2>(polygon->m_vertices, polygon->m_vertices + polygon->m_count);
}

// Looks for the corner anywhere in the list, so tests don't depend on the order in which Box2D
// keeps a polygon's vertices.
bool HasVertex(const std::vector<b2Vec2>& vertices, float x, float y)
{
    for (const b2Vec2& v : vertices)
        if (std::fabs(v.x - x) < 1e-5f && std::fabs(v.y - y) < 1e-5f)
            return true;
    return false;
}

TEST_F(Collider2DTest, ABoxOfNoSizeHasNoShape)
{
    GameObject& gameObject = Make("Flat", {"BoxCollider2D"});
    BoxCollider2D& box = Get<BoxCollider2D>(gameObject);
    // Each side is raised to 0.0001 instead of being refused. That is still too small for a shape,
    // so the stored size is valid while the collider reports a failed creation.
    box.SetSize(Vector2f(0, 0));
    EXPECT_EQ(box.GetSize(), Vector2f(0.0001f, 0.0001f));
    EXPECT_EQ(box.GetShapeCount(), 0);
    EXPECT_EQ(box.GetErrorState(), kColliderShapeCreationFailed);
    // A valid size builds it again and clears the error.
    box.SetSize(Vector2f(1, 1));
    EXPECT_EQ(box.GetShapeCount(), 1);
    EXPECT_EQ(box.GetErrorState(), kNoColliderError);
}

TEST_F(Collider2DTest, TheScaleIsBakedIntoTheShape)
{
    GameObject& boxObject = Make("Box", {"BoxCollider2D"}, Vector3f(10, 20, 0));
    TransformOf(boxObject).SetLocalScale(Vector3f(2, 3, 1));
    const BoxCollider2D& box = Get<BoxCollider2D>(boxObject);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // With no Rigidbody2D above it, the collider hangs on the shared ground body, and its vertices
    // come out as world positions.
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), GetPhysics2DGroundBody());
    const std::vector<b2Vec2> corners = VerticesOf(box.GetFixtures()[0]);
    ASSERT_EQ(corners.size(), 4u);
    // The half size of 0.5 times the scale (2, 3) gives 1 and 1.5 around (10, 20): x from 9 to 11
    // and y from 18.5 to 21.5.
    for (float x : {9.0f, 11.0f})
        for (float y : {18.5f, 21.5f})
            EXPECT_TRUE(HasVertex(corners, x, y)) << x << ", " << y;
    // A polygon's m_radius is the skin around its edges; it stays 0.01 whatever the scale.
    EXPECT_EQ(box.GetFixtures()[0]->GetShape()->m_radius, 0.01f);

    GameObject& circleObject = Make("Circle", {"CircleCollider2D"}, Vector3f(1, 1, 0));
    // A circle cannot be stretched, so its radius takes the larger scale by magnitude: 1 * |-3| =
    // 3. Its centre is scaled per axis with the sign kept: (1, 1) becomes (2, -3), and the
    // position (1, 1) moves it to (3, -2).
    TransformOf(circleObject).SetLocalScale(Vector3f(2, -3, 1));
    CircleCollider2D& circle = Get<CircleCollider2D>(circleObject);
    circle.SetRadius(1.0f);
    circle.SetCenter(Vector2f(1, 1));
    const b2CircleShape* shape = static_cast<const b2CircleShape*>(circle.GetFixtures().at(0)->GetShape());
    EXPECT_EQ(shape->m_radius, 3.0f);
    EXPECT_NEAR(shape->m_p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(shape->m_p.y, -2.0f, 1e-5f);
}

TEST_F(Collider2DTest, ShapesOnABodyAreInTheBodysFrame)
{
    GameObject& parent = Make("Body", {"Rigidbody2D"}, Vector3f(5, 0, 0));
    // A quarter turn in radians. Together with the offset of 5, it makes world positions differ
    // from body positions, so a mix-up of the two frames would show.
    TransformOf(parent).SetRotation(EulerToQuaternion(Vector3f(0, 0, 1.5707964f)));
    GameObject& child = Make("Part", {"BoxCollider2D"});
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(parent), kLocalPositionStays));
    TransformOf(child).SetLocalPosition(Vector3f(2, 0, 0));
    const BoxCollider2D& box = Get<BoxCollider2D>(child);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // The child has no body of its own and joins its parent's.
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), Get<Rigidbody2D>(parent).GetBody());
    // In the body's frame the box sits 2 along its x axis whatever the body's turn.
    const std::vector<b2Vec2> corners = VerticesOf(box.GetFixtures()[0]);
    // The unit box centred at (2, 0) spans x 1.5 to 2.5 and y -0.5 to 0.5; two opposite corners
    // pin it down.
    EXPECT_TRUE(HasVertex(corners, 1.5f, -0.5f));
    EXPECT_TRUE(HasVertex(corners, 2.5f, 0.5f));
    // Moving the child rebuilds it; the body's own motion does not.
    TransformOf(child).SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_TRUE(HasVertex(VerticesOf(box.GetFixtures()[0]), 3.5f, 0.5f));
    // The fixture's address serves as its identity: a fixture kept through the steps shows that
    // body motion alone does not rebuild the shape.
    const b2Fixture* before = box.GetFixtures()[0];
    Get<Rigidbody2D>(parent).SetVelocity(Vector2f(0, 1));
    Step(2);
    EXPECT_EQ(box.GetFixtures()[0], before);
}

TEST_F(Collider2DTest, EdgesNeedTwoUsablePoints)
{
    GameObject& gameObject = Make("Edge", {"EdgeCollider2D"});
    EdgeCollider2D& edge = Get<EdgeCollider2D>(gameObject);
    // A new edge collider already has a usable line of two points.
    EXPECT_EQ(edge.GetPoints().size(), 2u);
    EXPECT_EQ(edge.GetShapeCount(), 1);
    const Vector2f one[1] = {Vector2f(0, 0)};
    // A refused call leaves the earlier points in place.
    EXPECT_FALSE(edge.SetPoints(one, 1));
    EXPECT_EQ(edge.GetPoints().size(), 2u);
    // Points closer than about 0.0071 join: two of them make no line.
    const Vector2f close[2] = {Vector2f(0, 0), Vector2f(0.007f, 0)};
    // SetPoints reports whether the points were accepted, not whether a shape came of them; the
    // failure appears in the shape count and the error state.
    EXPECT_TRUE(edge.SetPoints(close, 2));
    EXPECT_EQ(edge.GetShapeCount(), 0);
    EXPECT_EQ(edge.GetErrorState(), kColliderShapeCreationFailed);
    // The third point is 0.001 from the second and joins it. (0, 0), (1, 0) and (2, 1) remain,
    // which makes two segments.
    const Vector2f line[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1.001f, 0), Vector2f(2, 1)};
    EXPECT_TRUE(edge.SetPoints(line, 4));
    // One shape for scripts, one two-sided segment per kept pair.
    EXPECT_EQ(edge.GetShapeCount(), 1);
    EXPECT_EQ(edge.GetFixtures().size(), 2u);
    EXPECT_EQ(edge.GetErrorState(), kNoColliderError);
    const AABB bounds = edge.GetBounds();
    // The kept points span x 0 to 2 and y 0 to 1, hence a centre of 1 and extents of 1 and 0.5.
    EXPECT_NEAR(bounds.m_Center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.y, 0.5f, 1e-5f);
    // The point lies right on the first segment, but an edge has no inside, so a point test on it
    // finds nothing.
    EXPECT_FALSE(edge.OverlapPoint(Vector2f(0.5f, 0)));
}

TEST_F(Collider2DTest, BoundsAndPointTestsLeaveTheSkinOut)
{
    GameObject& gameObject = Make("Box", {"BoxCollider2D"}, Vector3f(1, 2, 7));
    BoxCollider2D& box = Get<BoxCollider2D>(gameObject);
    box.SetSize(Vector2f(4, 2));
    // A size of 4 by 2 around (1, 2) spans x -1 to 3 and y 1 to 3. Had the 0.01 skin been counted,
    // the extents would miss the 1e-5 tolerance.
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(bounds.m_Center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Center.y, 2.0f, 1e-5f);
    // The depth comes from the transform alone, as a 2D shape has none, and the extent along z is
    // therefore exactly 0.
    EXPECT_EQ(bounds.m_Center.z, 7.0f);
    EXPECT_NEAR(bounds.m_Extent.x, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.y, 1.0f, 1e-5f);
    EXPECT_EQ(bounds.m_Extent.z, 0.0f);
    EXPECT_TRUE(box.OverlapPoint(Vector2f(2.9f, 2.9f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(3.1f, 2.0f)));
    gameObject.Deactivate(0);
    // The centre, surely inside before, is no longer found, because deactivating the object
    // removes its shapes.
    EXPECT_FALSE(box.OverlapPoint(Vector2f(1, 2)));
    EXPECT_EQ(box.GetShapeCount(), 0);
}

TEST_F(Collider2DTest, MaterialsReachTheFixturesWhenTheyAreBuilt)
{
    GameObject& gameObject = Make("Box", {"BoxCollider2D"});
    BoxCollider2D& box = Get<BoxCollider2D>(gameObject);
    // With no material of its own and none in the settings, a collider gets friction 0.4 and no
    // bounce.
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.0f);
    PhysicsMaterial2D* material =
        static_cast<PhysicsMaterial2D*>(ProduceObject(kClassPhysicsMaterial2D, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->SetFriction(0.9f);
    material->SetBounciness(0.5f);
    box.SetMaterial(PPtr<PhysicsMaterial2D>(material));
    // Storing it builds nothing.
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    // Changing the trigger flag rebuilds the fixtures, and only then is the stored material read.
    // The rebuild replaces them, so each check fetches the fixture again.
    box.SetIsTrigger(true);
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.9f);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.5f);
    box.SetMaterial(PPtr<PhysicsMaterial2D>());
    // Without its own material a collider takes the settings' default one.
    GetPhysics2DSettings().SetDefaultMaterial(PPtr<PhysicsMaterial2D>(material));
    // Flipping the flag back forces another rebuild, this time with the settings' material.
    box.SetIsTrigger(false);
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.9f);
    // The settings are shared with other tests, so their reference is cleared before the material
    // it points to is destroyed.
    GetPhysics2DSettings().SetDefaultMaterial(PPtr<PhysicsMaterial2D>());
    DestroyObject(material);
}

TEST_F(Collider2DTest, DisablingDestroysTheShapesEnablingBuildsThem)
{
    GameObject& gameObject = Make("Circle", {"CircleCollider2D"});
    CircleCollider2D& circle = Get<CircleCollider2D>(gameObject);
    circle.SetEnabled(false);
    EXPECT_EQ(circle.GetShapeCount(), 0);
    // While disabled, the new radius is only stored; enabling builds the circle with it, giving 2
    // at scale 1.
    circle.SetRadius(2.0f);
    EXPECT_EQ(circle.GetShapeCount(), 0);
    circle.SetEnabled(true);
    ASSERT_EQ(circle.GetShapeCount(), 1);
    EXPECT_EQ(circle.GetFixtures()[0]->GetShape()->m_radius, 2.0f);
}

TEST_F(Collider2DTest, AConsistencyCheckRepairsLoadedGeometry)
{
    // After the common fields (game object, enabled, material, trigger): 24 bytes.
    const size_t kGeometryOffset = 24;
    // The float written over the first geometry field, and the class that tells which field that
    // is.
    struct Case
    {
        int classID;
        float stored;
    };
    // A NaN is no usable size, so the whole size goes back to (1, 1), not just the damaged side. A
    // radius of 5e6 is a number but too large, and is cut to 1e6.
    for (const Case& c : {Case{kClassBoxCollider2D, NAN}, Case{kClassCircleCollider2D, 5e6f}})
    {
        Object* collider = ProduceObject(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        collider->Reset();
        // The bad value goes in through the serialized bytes because the setters would correct it
        // on the way; only the consistency check is left to repair it.
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(*collider, bytes, 0);
        // Copied byte by byte, since the offset in a byte buffer need not suit a float's
        // alignment.
        std::memcpy(bytes.data() + kGeometryOffset, &c.stored, sizeof(float));
        DeserializeObjectFromBytes(*collider, bytes, 0);
        collider->CheckConsistency();
        if (c.classID == kClassBoxCollider2D)
            EXPECT_EQ(static_cast<BoxCollider2D*>(collider)->GetSize(), Vector2f(1, 1));
        else
            EXPECT_EQ(static_cast<CircleCollider2D*>(collider)->GetRadius(), 1e6f);
        DestroyObject(collider);
    }
}
}
