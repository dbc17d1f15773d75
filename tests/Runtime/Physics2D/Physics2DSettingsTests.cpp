// Settings and material: defaults, ranges, the layer matrix, what the settings
// push into the world, and the serialized forms of the module's classes.
#include <box2d/box2d.h>
#include <cstring>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
// Checks the live physics settings, the 2D material and the serialized layouts of the module's
// classes. Cases on the live settings go through GetPhysics2DSettings(), which the base fixture
// resets before each test, so a value stored by one test does not reach the next. Cases on a
// material or a serialized object make their own instance and must end with DestroyObject, because
// the fixture destroys just the game objects that Make recorded. The serialization cases compare
// type trees and raw bytes, so reordering or resizing a stored field shows up here.
class Physics2DSettingsTest : public Physics2DTest
{
};

// Creates an object outside any scene by its class ID and resets it, so tests start from default
// values. The cast is right because the class ID comes from T itself. The caller owns the result
// and must pass it to DestroyObject.
template<class T>
T* Produce()
{
    T* object = static_cast<T*>(ProduceObject(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// "name:type" of the root's children, then of the named child's children.
std::vector<std::string> FieldsOf(const TypeTree& node)
{
    std::vector<std::string> fields;
    // Takes direct children and does not descend, so a nested struct gives one entry such as
    // "m_Motor:JointMotor2D" and its inner fields are not compared.
    for (const TypeTree& child : node.m_Children)
        fields.push_back(child.m_Name + ":" + child.m_Type);
    return fields;
}

TEST_F(Physics2DSettingsTest, SolverValuesAreClampedToTheirRanges)
{
    Physics2DSettings& settings = GetPhysics2DSettings();
    struct Case
    {
        Physics2DSettings::SolverValue which;
        float value;
        float stored;
    };
    // Each row gives a setting, the input and the value kept. 5 is above the upper bound and
    // becomes 1, 0 is below the lower bound and becomes 0.0001, and 0.5 passes through unchanged.
    // NaN compares false with every bound, so the last row pins that it ends at the lower bound
    // instead of being stored.
    const Case cases[] = {
        {Physics2DSettings::kMinPenetrationForPenalty, 5.0f, 1.0f}, {Physics2DSettings::kMinPenetrationForPenalty, 0.0f, 0.0001f},
        {Physics2DSettings::kVelocityThreshold, 2e6f, 1e6f},        {Physics2DSettings::kTimeToSleep, -3.0f, 0.0001f},
        {Physics2DSettings::kBaumgarteScale, 0.5f, 0.5f},           {Physics2DSettings::kAngularSleepTolerance, NAN, 0.0001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.which);
        settings.SetSolverValue(c.which, c.value);
        // Exact comparison works because the stored value is either the input or the bound itself,
        // with no arithmetic in between.
        EXPECT_EQ(settings.GetSolverValue(c.which), c.stored);
    }
    // The polygon radius and the restitution cut-off reach the shapes and fixtures built next.
    settings.SetSolverValue(Physics2DSettings::kMinPenetrationForPenalty, 0.03f);
    settings.SetSolverValue(Physics2DSettings::kVelocityThreshold, 2.5f);
    // Set in degrees but kept in the tuning as radians: 90 becomes about 1.5708.
    settings.SetSolverValue(Physics2DSettings::kMaxRotationSpeed, 90.0f);
    EXPECT_EQ(GetBox2DTuning().polygonRadius, 0.03f);
    EXPECT_EQ(GetBox2DTuning().maxRotation, 90.0f * 0.017453292f);
    // Built after the setters on purpose: the shape and fixture take the radius and the threshold
    // when they are made.
    GameObject& box = MakeBox("Box", Vector3f(), Vector2f(1, 1), false);
    const b2Fixture* fixture = Get<BoxCollider2D>(box).GetFixtures().at(0);
    EXPECT_EQ(fixture->GetShape()->m_radius, 0.03f);
    EXPECT_EQ(fixture->GetRestitutionThreshold(), 2.5f);
}

// Zero and a negative count both end as 1, while 12 is kept as given, so the clamp works from
// below and does not cut ordinary values.
TEST_F(Physics2DSettingsTest, IterationsAreAtLeastOne)
{
    Physics2DSettings& settings = GetPhysics2DSettings();
    settings.SetVelocityIterations(0);
    settings.SetPositionIterations(-4);
    EXPECT_EQ(settings.GetVelocityIterations(), 1);
    EXPECT_EQ(settings.GetPositionIterations(), 1);
    settings.SetVelocityIterations(12);
    EXPECT_EQ(settings.GetVelocityIterations(), 12);
}

TEST_F(Physics2DSettingsTest, LayerMatrixStaysSymmetric)
{
    Physics2DSettings& settings = GetPhysics2DSettings();
    settings.IgnoreLayerCollision(3, 5, true);
    // Each row is a 32-bit mask in which a set bit means the two layers collide. Ignoring 3 and 5
    // clears bit 5 of row 3 (0xFFFFFFDF) and bit 3 of row 5 (0xFFFFFFF7). The comparison relies on
    // every other bit still being set after the fixture's reset.
    EXPECT_EQ(settings.GetLayerCollisionMatrix()[3], ~(1u << 5));
    EXPECT_EQ(settings.GetLayerCollisionMatrix()[5], ~(1u << 3));
    EXPECT_TRUE(settings.GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(settings.GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 4));
    // The layers are swapped compared with the first call, so this also proves that either order
    // undoes the same pair.
    settings.IgnoreLayerCollision(5, 3, false);
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(Physics2DSettingsTest, LayersOutsideTheRangeLogAndChangeNothing)
{
    Physics2DSettings& settings = GetPhysics2DSettings();
    // Taken as a copy; a reference into the settings would compare the matrix with itself below
    // and could never differ.
    const std::vector<uint32_t> before = settings.GetLayerCollisionMatrix();
    // 32 is the first layer past the end and -1 the last one before the start, and each call puts
    // the bad layer in a different argument.
    settings.IgnoreLayerCollision(32, 1, true);
    settings.IgnoreLayerCollision(1, -1, true);
    // A query out of range answers "not ignored" and logs too, which makes the third entry
    // expected below.
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(0, 32));
    EXPECT_EQ(settings.GetLayerCollisionMatrix(), before);
    const std::vector<CapturedLogEntry> entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "Failed IgnoreLayerCollision : layer numbers must be between 0 and 31");
    EXPECT_EQ(entries[1].message, "Failed IgnoreLayerCollision : layer numbers must be between 0 and 31");
    EXPECT_EQ(entries[2].message, "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31");
    m_Log.Clear();
}

TEST_F(Physics2DSettingsTest, GravityWakesSleepingBodiesThatItMoves)
{
    struct Case
    {
        Vector2f gravity;
        float gravityScale;
        bool wakes;
    };
    // A body wakes when the new gravity is not zero and its own scale lets gravity act on it. The
    // second row fails the first condition and the third row fails the second.
    const Case cases[] = {
        {Vector2f(0, -20), 1.0f, true},
        {Vector2f(0, 0), 1.0f, false},
        {Vector2f(0, -20), 0.0f, false},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = Make("Body", {"Rigidbody2D"});
        Rigidbody2D& body = Get<Rigidbody2D>(gameObject);
        body.SetGravityScale(c.gravityScale);
        body.SetSleeping(true);
        // Without this check a body that never fell asleep would satisfy the waking row and prove
        // nothing.
        ASSERT_TRUE(body.IsSleeping());
        GetPhysics2DSettings().SetGravity(c.gravity);
        EXPECT_EQ(body.IsAwake(), c.wakes);
        // The world takes the new gravity in every row, even where the body is left asleep.
        EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, c.gravity.y);
        // Removes this row's body before the next one. The settings are not reset here, so each
        // row starts from the previous gravity: the second goes from -20 to 0 and the third from 0
        // to -20, and both are real changes. The framework's own later call finds no recorded
        // objects left.
        TearDown();
    }
}

TEST_F(Physics2DSettingsTest, MaterialDefaultsAndRanges)
{
    PhysicsMaterial2D* material = Produce<PhysicsMaterial2D>();
    EXPECT_EQ(material->GetFriction(), 0.4f);
    EXPECT_EQ(material->GetBounciness(), 0.0f);
    // One value below the range and one above it: friction stops at 0 and bounciness at 100000.
    material->SetFriction(-1.0f);
    material->SetBounciness(200000.0f);
    EXPECT_EQ(material->GetFriction(), 0.0f);
    EXPECT_EQ(material->GetBounciness(), 100000.0f);
    DestroyObject(material);
}

TEST_F(Physics2DSettingsTest, ConsistencyCheckRepairsLoadedValues)
{
    Physics2DSettings* settings = Produce<Physics2DSettings>();
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*settings, bytes, 0);
    // Velocity iterations after the gravity (8 bytes) and the material reference (8).
    const int32_t zero = 0;
    // The setter would turn 0 into 1, so the bad value is written straight into the serialized
    // bytes at offset 8 + 8 = 16.
    std::memcpy(bytes.data() + 16, &zero, sizeof(zero));
    DeserializeObjectFromBytes(*settings, bytes, 0);
    // Reading the bytes keeps the zero as it is; the repair belongs to CheckConsistency, which has
    // to run after a load.
    EXPECT_EQ(settings->GetVelocityIterations(), 0);
    settings->CheckConsistency();
    EXPECT_EQ(settings->GetVelocityIterations(), 1);
    DestroyObject(settings);
}

// ---- Serialized forms ----

TEST_F(Physics2DSettingsTest, TypeTreesNameTheFieldsInOrder)
{
    struct Case
    {
        int classID;
        std::vector<std::string> fields;
    };
    // The order matters as much as the names, since the binary form stores the fields one after
    // another without labels.
    const Case cases[] = {
        // The manager family's empty "Base" node comes first, as in every manager.
        {kClassPhysics2DSettings,
         {"Base:GlobalGameManager",
          "m_Gravity:Vector2f",
          "m_DefaultMaterial:PPtr<PhysicsMaterial2D>",
          "m_VelocityIterations:int",
          "m_PositionIterations:int",
          "m_VelocityThreshold:float",
          "m_MaxLinearCorrection:float",
          "m_MaxAngularCorrection:float",
          "m_MaxTranslationSpeed:float",
          "m_MaxRotationSpeed:float",
          "m_MinPenetrationForPenalty:float",
          "m_BaumgarteScale:float",
          "m_BaumgarteTimeOfImpactScale:float",
          "m_TimeToSleep:float",
          "m_LinearSleepTolerance:float",
          "m_AngularSleepTolerance:float",
          "m_RaycastsHitTriggers:bool",
          "m_RaycastsStartInColliders:bool",
          "m_ChangeStopsCallbacks:bool",
          "m_LayerCollisionMatrix:vector"}},
        {kClassPhysicsMaterial2D, {"m_Name:string", "friction:float", "bounciness:float"}},
        {kClassRigidbody2D,
         {"m_GameObject:PPtr<GameObject>", "m_Mass:float", "m_LinearDrag:float", "m_AngularDrag:float", "m_GravityScale:float",
          "m_FixedAngle:bool", "m_IsKinematic:bool", "m_Interpolate:UInt8", "m_SleepingMode:UInt8",
          "m_CollisionDetection:UInt8"}},
        {kClassEdgeCollider2D,
         {"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Material:PPtr<PhysicsMaterial2D>", "m_IsTrigger:bool",
          "m_Points:vector"}},
        {kClassPolygonCollider2D,
         {"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Material:PPtr<PhysicsMaterial2D>", "m_IsTrigger:bool",
          "m_Poly:Polygon2D"}},
        {kClassSliderJoint2D,
         {"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_CollideConnected:bool", "m_ConnectedRigidBody:PPtr<Rigidbody2D>",
          "m_Anchor:Vector2f", "m_ConnectedAnchor:Vector2f", "m_Angle:float", "m_UseMotor:bool", "m_Motor:JointMotor2D",
          "m_UseLimits:bool", "m_TranslationLimits:JointTranslationLimits2D"}},
        {kClassWheelJoint2D,
         {"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_CollideConnected:bool", "m_ConnectedRigidBody:PPtr<Rigidbody2D>",
          "m_Anchor:Vector2f", "m_ConnectedAnchor:Vector2f", "m_Suspension:JointSuspension2D", "m_UseMotor:bool",
          "m_Motor:JointMotor2D"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ClassIDToString(c.classID));
        Object* object = ProduceObject(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        TypeTree tree;
        BuildTypeTreeForObject(*object, tree, 0);
        EXPECT_EQ(tree.m_Type, ClassIDToString(c.classID));
        EXPECT_EQ(FieldsOf(tree), c.fields);
        // The slider joint's layout is at version 2 and the others listed here are at version 1.
        EXPECT_EQ(tree.m_Version, c.classID == kClassSliderJoint2D ? 2 : 1);
        // The lookup gives null for classes without the field, so this block and the ones below
        // apply just to the rows that have it.
        if (const TypeTree* suspension = FindTypeTreeNodeByPath(tree, "m_Suspension"))
        {
            EXPECT_EQ(suspension->m_Version, 2);
        }
        if (const TypeTree* anchor = FindTypeTreeNodeByPath(tree, "m_Anchor"))
        {
            // Masking tests this one flag and leaves the node's other flags free to change.
            EXPECT_EQ(anchor->m_MetaFlag & 0x200000u, 0x200000u);
        }
        // A vector node holds an "Array" node whose "data" child describes one element, hence the
        // longer path.
        if (const TypeTree* points = FindTypeTreeNodeByPath(tree, "m_Points.Array.data"))
        {
            EXPECT_EQ(points->m_Type, "Vector2f");
            EXPECT_EQ(points->m_MetaFlag & 0x200000u, 0x200000u);
        }
        // The paths are a vector of vectors, so "Array.data" appears twice before a single point
        // is reached.
        if (const TypeTree* path = FindTypeTreeNodeByPath(tree, "m_Poly.m_Paths.Array.data.Array.data"))
        {
            EXPECT_EQ(path->m_MetaFlag & 0x200000u, 0x200000u);
        }
        DestroyObject(object);
    }
}

TEST_F(Physics2DSettingsTest, BinaryFormsRoundTrip)
{
    Rigidbody2D* body = Produce<Rigidbody2D>();
    body->SetMass(2.5f);
    body->SetInterpolation(kRigidbodyInterpolationExtrapolate);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*body, bytes, 0);
    // The game object reference (file ID, path ID), four floats, five bytes, then three zero bytes.
    ASSERT_EQ(bytes.size(), 8u + 16u + 5u + 3u);
    float mass = 0.0f;
    // The mass is the first float, right after the 8-byte game object reference.
    std::memcpy(&mass, bytes.data() + 8, sizeof(mass));
    EXPECT_EQ(mass, 2.5f);
    // The five single-byte fields start at offset 24, so m_Interpolate is byte 26 and
    // m_SleepingMode byte 27. They end at byte 28, and the zeros at 29 to 31 fill the size up to
    // 32, a multiple of four.
    EXPECT_EQ(bytes[8 + 16 + 2], 2); // m_Interpolate
    EXPECT_EQ(bytes[8 + 16 + 3], 1); // m_SleepingMode
    EXPECT_EQ(bytes[8 + 16 + 5], 0);
    // The copy starts with default values, so the mass and interpolation checked below can only
    // have come from the bytes.
    Rigidbody2D* copy = Produce<Rigidbody2D>();
    DeserializeObjectFromBytes(*copy, bytes, 0);
    EXPECT_EQ(copy->GetMass(), 2.5f);
    EXPECT_EQ(copy->GetInterpolation(), kRigidbodyInterpolationExtrapolate);
    DestroyObject(body);
    DestroyObject(copy);

    PolygonCollider2D* polygon = Produce<PolygonCollider2D>();
    const Vector2f square[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    polygon->SetPathCount(2);
    polygon->SetPath(1, square, 4);
    SerializeObjectToBytes(*polygon, bytes, 0);
    PolygonCollider2D* polygonCopy = Produce<PolygonCollider2D>();
    DeserializeObjectFromBytes(*polygonCopy, bytes, 0);
    ASSERT_EQ(polygonCopy->GetPolygon().GetPathCount(), 2u);
    // Only path 1 was set, so path 0 is still the five-point default outline that Reset gave.
    EXPECT_EQ(polygonCopy->GetPolygon().GetPath(0).size(), 5u);
    EXPECT_EQ(polygonCopy->GetPolygon().GetPath(1), std::vector<Vector2f>(square, square + 4));
    DestroyObject(polygon);
    DestroyObject(polygonCopy);
}
}
