// Colliders: the dimensions, poses and flags they hand to the kit, where their
// shapes live, and when they are made and released.
#include <cmath>
#include <functional>
#include <limits>
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
// Compares component by component with an absolute tolerance, so a failure names the axis that is
// off.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}

using ColliderTest = PhysicsTest;

// Checks how scale and settings turn into kit dimensions, one game object per case. The shape
// exists before configure runs, so the setters have to update a living shape.
TEST_F(ColliderTest, PrimitiveDimensionsFollowTheLossyScale)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        // Applies the case's settings; read then packs the kit's numbers into a vector, with
        // unused components left at 0.
        std::function<void(GameObject&)> configure;
        std::function<Vector3f(NxShape&)> read;
        Vector3f expected;
    };
    // Boxes give half extents without sign: 2 * -1 / 2 becomes 1. Spheres take the largest scale:
    // 0.5 * 3 = 1.5. A capsule's kit height is the part between its caps, height - 2 * radius, so
    // 3 - 1 = 2 for the tall one. Sizes that come out as zero are raised to 1e-5.
    const std::vector<Case> cases = {
        {"box", Vector3f(2, -1, 0.5f), [](GameObject& g) { Get<BoxCollider>(g).SetSize(Vector3f(1, 2, 3)); },
         [](NxShape& s) { return s.isBox()->getDimensions(); }, Vector3f(1, 1, 0.75f)},
        {"sphere", Vector3f(1, 3, 2), [](GameObject& g) { Get<SphereCollider>(g).SetRadius(0.5f); },
         [](NxShape& s) { return Vector3f(s.isSphere()->getRadius(), 0, 0); }, Vector3f(1.5f, 0, 0)},
        {"sphere zero", Vector3f(1, 1, 1), [](GameObject& g) { Get<SphereCollider>(g).SetRadius(0.0f); },
         [](NxShape& s) { return Vector3f(s.isSphere()->getRadius(), 0, 0); }, Vector3f(1e-5f, 0, 0)},
        {"capsule unit", Vector3f(1, 1, 1), [](GameObject&) {},
         [](NxShape& s) { return Vector3f(s.isCapsule()->getRadius(), s.isCapsule()->getHeight(), 0); },
         Vector3f(0.5f, 1e-5f, 0)},
        {"capsule tall", Vector3f(1, 1, 1), [](GameObject& g) { Get<CapsuleCollider>(g).SetHeight(3.0f); },
         [](NxShape& s) { return Vector3f(s.isCapsule()->getRadius(), s.isCapsule()->getHeight(), 0); }, Vector3f(0.5f, 2.0f, 0)},
        {"capsule x axis", Vector3f(1, 2, 1),
         [](GameObject& g) {
             // With direction 0 the height still takes the Y scale: 3 * 2 - 2 * 0.5 = 5.
             Get<CapsuleCollider>(g).SetDirection(0);
             Get<CapsuleCollider>(g).SetHeight(3.0f);
         },
         [](NxShape& s) { return Vector3f(s.isCapsule()->getRadius(), s.isCapsule()->getHeight(), 0); }, Vector3f(0.5f, 5.0f, 0)},
        {"capsule wider", Vector3f(1, 1, 1),
         [](GameObject& g) {
             // The larger radius eats into the straight part: 3 - 2 * 1 = 1.
             Get<CapsuleCollider>(g).SetHeight(3.0f);
             Get<CapsuleCollider>(g).SetRadius(1.0f);
         },
         [](NxShape& s) { return Vector3f(s.isCapsule()->getRadius(), s.isCapsule()->getHeight(), 0); }, Vector3f(1.0f, 1.0f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first letter of the name picks the component, and whatever is neither b nor s
        // becomes a capsule. A new case has to be named accordingly.
        const char* component = c.name[0] == 'b' ? "BoxCollider" : c.name[0] == 's' ? "SphereCollider" : "CapsuleCollider";
        GameObject& gameObject = Make(c.name, {});
        TransformOf(gameObject).SetLocalScale(c.scale);
        AddComponentsByNames(gameObject, {component});
        c.configure(gameObject);
        // Asking for the base class finds whichever collider the case added.
        Collider* collider = static_cast<Collider*>(gameObject.QueryComponentImplementation(kClassCollider));
        ASSERT_NE(collider->GetShape(), nullptr);
        ExpectNear(c.read(*collider->GetShape()), c.expected);
    }
}

// Without a body, the collider gets a static actor whose userData is null, while the shape's
// userData leads back to the collider.
TEST_F(ColliderTest, AStaticBoxSitsAtItsCentreOnAnActorOfItsOwn)
{
    GameObject& gameObject = Make("Box", {}, Vector3f(1, 2, 3));
    TransformOf(gameObject).SetLocalScale(Vector3f(2, 2, 2));
    AddComponentsByNames(gameObject, {"BoxCollider"});
    BoxCollider& box = Get<BoxCollider>(gameObject);
    box.SetCenter(Vector3f(0, 1, 0));
    NxShape* shape = box.GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getActor().userData, nullptr);
    EXPECT_FALSE(shape->getActor().isDynamic());
    EXPECT_EQ(shape->userData, &box);
    // The centre is scaled with the transform: 2 + 1 * 2 = 4 in y. The unit box at scale 2 has
    // half extents of 1, as the bounds below show.
    ExpectNear(shape->getGlobalPose().t, Vector3f(1, 4, 3));
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    const AABB bounds = box.GetBounds();
    ExpectNear(bounds.m_Center, Vector3f(1, 4, 3), 1e-4f);
    ExpectNear(bounds.m_Extent, Vector3f(1, 1, 1), 1e-4f);
}

// Moves one collider on and off a parent's body and checks that the shape follows at once, without
// the collider being touched.
TEST_F(ColliderTest, AChildColliderJoinsItsParentsBody)
{
    GameObject& parent = Make("Body", {"Rigidbody"}, Vector3f(0, 5, 0));
    GameObject& child = Make("Child", {}, Vector3f(0, 6, 0));
    // Parenting keeps the world position, so the child at y = 6 is 1 above the body at y = 5. That
    // is the local pose expected of its shape.
    TransformOf(child).SetParent(&TransformOf(parent));
    AddComponentsByNames(child, {"SphereCollider"});
    SphereCollider& sphere = Get<SphereCollider>(child);
    Rigidbody& body = Get<Rigidbody>(parent);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &body);
    ExpectNear(sphere.GetShape()->getLocalPose().t, Vector3f(0, 1, 0));
    // The body's mass stays; its centre of mass moves to the shape.
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    ExpectNear(body.GetCenterOfMass(), Vector3f(0, 1, 0));

    // Away from the body: static again; back under it: on the body again.
    TransformOf(child).SetParent(nullptr);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), nullptr);
    TransformOf(child).SetParent(&TransformOf(parent));
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &body);

    // A body on an inactive game object is passed over.
    parent.SetActive(false);
    EXPECT_EQ(sphere.GetShape(), nullptr);
}

// A shape exists just while the component is enabled and its game object active. Both are switched
// off and on in turn.
TEST_F(ColliderTest, EnablingAndActivatingMakeTheShape)
{
    GameObject& gameObject = Make("Box", {"BoxCollider"});
    BoxCollider& box = Get<BoxCollider>(gameObject);
    ASSERT_NE(box.GetShape(), nullptr);
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    // Neither a direct ReCreate nor the message that forces one may give a disabled collider a
    // shape.
    box.ReCreate();
    EXPECT_EQ(box.GetShape(), nullptr);
    MessageArgs args;
    gameObject.SendMessageAny(kForceRecreateCollider, args);
    EXPECT_EQ(box.GetShape(), nullptr);
    box.SetEnabled(true);
    EXPECT_NE(box.GetShape(), nullptr);
    gameObject.SetActive(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    gameObject.SetActive(true);
    EXPECT_NE(box.GetShape(), nullptr);
}

// Being a trigger blocks ray casts to the shape only in combination with the manager's setting, so
// both settings are tried.
TEST_F(ColliderTest, TriggersRefuseRayCastsOnlyWhenRayCastsMissTriggers)
{
    GameObject& gameObject = Make("Zone", {"BoxCollider"});
    BoxCollider& box = Get<BoxCollider>(gameObject);
    box.SetIsTrigger(true);
    EXPECT_TRUE(box.GetShape()->getFlag(NX_TRIGGER_ENABLE));
    EXPECT_FALSE(box.GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
    GetPhysicsManager().SetRaycastsHitTriggers(false);
    // The value is unchanged, but setting it again works out the shape's flags with the manager's
    // new setting.
    box.SetIsTrigger(true);
    EXPECT_TRUE(box.GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
    box.SetIsTrigger(false);
    EXPECT_FALSE(box.GetShape()->getFlag(NX_TRIGGER_ENABLE));
    // The manager still excludes triggers from ray casts, but this is no longer one, so the block
    // has to be lifted.
    EXPECT_FALSE(box.GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
}

TEST_F(ColliderTest, TheLayerIsTheShapeGroup)
{
    GameObject& gameObject = Make("Box", {"BoxCollider"});
    // The layer changes after the shape was made, so the new group has to reach the existing
    // shape.
    gameObject.SetLayer(9);
    EXPECT_EQ(Get<BoxCollider>(gameObject).GetShape()->getGroup(), 9);
}

// The near box stands between the origin and the far one, yet a ray cast on the far collider must
// pass it by. The hit is on the front face at 5 - 0.5 = 4.5.
TEST_F(ColliderTest, RaycastSeesOnlyThisCollider)
{
    GameObject& near = Make("Near", {"BoxCollider"}, Vector3f(0, 0, 2));
    GameObject& far = Make("Far", {"BoxCollider"}, Vector3f(0, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(Get<BoxCollider>(far).Raycast(Vector3f(), Vector3f(0, 0, 1), std::numeric_limits<float>::infinity(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(hit.collider, &Get<BoxCollider>(far));
    // The near box begins at 2 - 0.5 = 1.5, beyond the ray's length of 1.
    EXPECT_FALSE(Get<BoxCollider>(near).Raycast(Vector3f(), Vector3f(0, 0, 1), 1.0f, hit));
}

TEST_F(ColliderTest, ARayColliderIsASweptCapsuleThatAddsNoMass)
{
    GameObject& body = Make("Car", {"Rigidbody"});
    GameObject& rayObject = Make("Ray", {}, Vector3f(0, 0, 0));
    TransformOf(rayObject).SetParent(&TransformOf(body));
    // The negative scale checks two things: the length loses the sign, 2 * 3 = 6, while the
    // positions further down keep it.
    TransformOf(rayObject).SetLocalScale(Vector3f(1, -3, 1));
    AddComponentsByNames(rayObject, {"RaycastCollider"});
    RaycastCollider& ray = Get<RaycastCollider>(rayObject);
    ray.SetLength(2.0f);
    NxCapsuleShape* capsule = ray.GetShape()->isCapsule();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->getHeight(), 6.0f);
    EXPECT_FLOAT_EQ(capsule->getRadius(), 1e-5f);
    EXPECT_EQ(capsule->getCapsuleFlags(), uint32_t(NX_SWEPT_SHAPE));
    // A new length changes the shape alone: the start stays at the old
    // length's local (0, -0.5, 0) until the pose is written again.
    ExpectNear(capsule->getGlobalPose().t, Vector3f(0, 1.5f, 0));
    ray.SetCenter(Vector3f(0, 0, 0));
    ExpectNear(capsule->getGlobalPose().t, Vector3f(0, 3, 0));
    // The shape lies off the body's origin, so any mass it added would move the centre of mass and
    // change the tensor.
    ExpectNear(Get<Rigidbody>(body).GetCenterOfMass(), Vector3f(0, 0, 0));
    ExpectNear(Get<Rigidbody>(body).GetInertiaTensor(), Vector3f(1, 1, 1));

    ray.SetIsTrigger(true);
    // The wider radius of a trigger is checked on a newly made shape. The capsule pointer from
    // before is no longer valid after this, so the shape is asked for again.
    ray.SetEnabled(false);
    ray.SetEnabled(true);
    EXPECT_FLOAT_EQ(ray.GetShape()->isCapsule()->getRadius(), 0.05f);
}

// The mode is set on the body after the box has its shape, so the skeleton has to be added to an
// existing shape.
TEST_F(ColliderTest, CCDSkeletonsFollowTheBodysMode)
{
    GameObject& gameObject = Make("Box", {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(gameObject);
    BoxCollider& box = Get<BoxCollider>(gameObject);
    EXPECT_EQ(box.GetShape()->getCCDSkeleton(), nullptr);
    body.SetCollisionDetectionMode(kCollisionDetectionContinuousDynamic);
    NxCCDSkeleton* skeleton = box.GetShape()->getCCDSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_TRUE(box.GetShape()->getFlag(NX_SF_DYNAMIC_DYNAMIC_CCD));
    // Half the box's half extents, vertex 3 the (+, +, +) corner.
    ASSERT_EQ(skeleton->getVertices().size(), 8u);
    // The unit box has half extents of 0.5, and half of that is 0.25. Keeping the skeleton inside
    // the shape leaves ordinary contacts to the shape itself.
    ExpectNear(skeleton->getVertices()[3], Vector3f(0.25f, 0.25f, 0.25f));
    // Six faces of two triangles with three indices each make 36.
    EXPECT_EQ(skeleton->getTriangles().size(), 36u);
}

// A wheel without a body stays a component with no shape and says so in the log; adding a body
// later is enough to make it work.
TEST_F(ColliderTest, AWheelTakesNoMaterialAndNeedsABody)
{
    GameObject& lonely = Make("Lonely", {"WheelCollider"});
    WheelCollider& wheel = Get<WheelCollider>(lonely);
    EXPECT_EQ(wheel.GetShape(), nullptr);
    EXPECT_TRUE(m_Log.Contains("WheelCollider requires an attached Rigidbody to function."));
    m_Log.Clear();
    // Even an empty material is refused with the message, so the check is on the call and not on
    // its value.
    wheel.SetMaterial(PPtr<PhysicMaterial>());
    EXPECT_TRUE(m_Log.Contains("Setting the Material property is not supported for Colliders of type WheelCollider."));
    // A body added to the game object makes the wheel.
    AddComponentsByNames(lonely, {"Rigidbody"});
    ASSERT_NE(wheel.GetShape(), nullptr);
    // The wheel gets the frictionless material's index instead of one chosen by the user.
    EXPECT_EQ(wheel.GetShape()->getMaterial(), kFrictionlessMaterialIndex);
}
