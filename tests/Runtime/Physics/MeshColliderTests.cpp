// Mesh colliders and cooking: the triangles taken from a mesh, what the kit
// gets for one triangle, mirrored scales and meshes that cannot be cooked; the
// mesh's one kit mesh shared by its unscaled colliders (counted in the SDK),
// private ones for scaled colliders and after the mesh data changed, and the
// kit mesh a mesh loaded with its usage flags brings.
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include "Platform/PhysicsKit/NxShape.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"
#include "tests/Runtime/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
size_t ErrorCount(const LogCapture& log)
{
    size_t errors = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        errors += entry.type == kLogTypeError ? 1 : 0;
    return errors;
}

class MeshColliderTest : public PhysicsTest
{
protected:
    // The base class goes first: it destroys the game objects and takes one more step, so the
    // colliders are gone before the meshes they were built from.
    void TearDown() override
    {
        PhysicsTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh, true);
        m_Meshes.clear();
    }

    // The mesh is listed for TearDown before it is filled, so it is destroyed even when a later
    // check fails. Every mesh has one submesh with 16-bit indices.
    Mesh& NewMesh(const std::vector<Vector3f>& points, const std::vector<uint16_t>& indices, int topology)
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        m_Meshes.push_back(mesh);
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, kMeshIndices16Bit));
        return *mesh;
    }

    // The unit square in the XZ plane, wound to face +Y.
    Mesh& Square()
    {
        return NewMesh({Vector3f(-1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, -1)}, {0, 1, 2, 0, 2, 3},
                       kPrimitiveTriangles);
    }

    // The cube from -1 to 1 on every axis.
    Mesh& Cube()
    {
        // The bits of the corner number choose the signs: 4 for x, 2 for y, 1 for z. Corner 5 is
        // 101 in binary, so it stands at (1, -1, 1). The index list below relies on this
        // numbering.
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f((i & 4) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 1) != 0 ? 1.0f : -1.0f));
        return NewMesh(
            corners, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3},
            kPrimitiveTriangles);
    }

    // The scale is set before the component is added and the convex flag before the mesh, so the
    // first kit mesh made for the collider already has the wanted size and kind.
    MeshCollider& Collider(Mesh& mesh, bool convex, const Vector3f& scale = Vector3f(1, 1, 1), const Vector3f& at = Vector3f())
    {
        GameObject& gameObject = Make("Prop", {}, at);
        TransformOf(gameObject).SetLocalScale(scale);
        AddComponentsByNames(gameObject, {"MeshCollider"});
        MeshCollider& collider = Get<MeshCollider>(gameObject);
        collider.SetConvex(convex);
        collider.SetSharedMesh(PPtr<Mesh>(&mesh));
        return collider;
    }

    // Gives the kit mesh as a plain address, so hulls and triangle meshes can be compared for
    // identity in the same way. Null means that the collider has no shape; a shape has to be one
    // of the two kinds.
    static void* KitMesh(MeshCollider& collider)
    {
        NxShape* shape = collider.GetShape();
        if (shape == nullptr)
            return nullptr;
        if (NxConvexShape* convex = shape->isConvexMesh())
            return &convex->getConvexMesh();
        return &shape->isTriangleMesh()->getTriangleMesh();
    }

    // Kit meshes of the kind alive in the SDK.
    static uint32_t KitMeshCount(bool convex)
    {
        // The count covers the whole SDK, including kit meshes made elsewhere, so tests compare it
        // with a value taken beforehand.
        return convex ? GetDynamicsSDK()->getNbConvexMeshes() : GetDynamicsSDK()->getNbTriangleMeshes();
    }

    // The cast from void* is unchecked: convex has to match the kind of shape that the address
    // came from.
    static uint32_t References(void* kitMesh, bool convex)
    {
        return convex ? static_cast<NxConvexMesh*>(kitMesh)->getReferenceCount()
                      : static_cast<NxTriangleMesh*>(kitMesh)->getReferenceCount();
    }

    // The distance down to the collider from a point high above (x, z); -1 for a miss.
    static float DropDistance(MeshCollider& collider, float x, float z)
    {
        RaycastHit hit;
        if (!collider.Raycast(Vector3f(x, 10, z), Vector3f(0, -1, 0), std::numeric_limits<float>::infinity(), hit))
            return -1.0f;
        // The ray starts at y = 10, so a surface at height h is hit at 10 - h: the top of the cube
        // at 1 gives 9, a flat square at 0 gives 10.
        return hit.distance;
    }

    // For tests that need the mesh gone before TearDown. It is taken off the list first, or
    // TearDown would destroy it a second time. The mesh has to come from NewMesh, since erase
    // needs an element that was found.
    void DestroyMesh(Mesh& mesh)
    {
        m_Meshes.erase(std::find(m_Meshes.begin(), m_Meshes.end(), &mesh));
        DestroyObjectHighLevel(&mesh, true);
    }

    // Meshes that TearDown still has to destroy; each entry must point to a live mesh.
    std::vector<Mesh*> m_Meshes;
};
}

TEST_F(MeshColliderTest, StripsGiveOneTriangleForEachWindowOddOnesTurned)
{
    Mesh& strip = NewMesh({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 0)},
                          {0, 1, 2, 3, 4}, kPrimitiveTriangleStrip);
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices, remap;
    ASSERT_TRUE(ExtractCollisionData(strip, vertices, indices, remap));
    // Five strip indices have three windows: 0 1 2, 1 2 3 and 2 3 4. The middle one is odd and has
    // its first two corners swapped to 2 1 3, which keeps all three facing the same way.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}));
    EXPECT_EQ(vertices.size(), 5u);
}

TEST_F(MeshColliderTest, OneTriangleCooksAsTwo)
{
    Mesh& triangle = NewMesh({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)}, {0, 1, 2}, kPrimitiveTriangles);
    std::unique_ptr<MemoryStream> stream(CookCollisionMeshToStream(triangle, false));
    ASSERT_NE(stream, nullptr);
    NxTriangleMesh* cooked = GetDynamicsSDK()->createTriangleMesh(*stream);
    ASSERT_NE(cooked, nullptr);
    EXPECT_EQ(cooked->getNbTriangles(), 2u);
    // This kit mesh was created straight from the SDK, with no collider or mesh cache to release
    // it, so the test has to.
    GetDynamicsSDK()->releaseTriangleMesh(*cooked);
}

TEST_F(MeshColliderTest, AMirroredColliderFlipsItsHitNormal)
{
    Mesh& square = Square();
    for (float mirror : {1.0f, -1.0f})
    {
        SCOPED_TRACE(mirror);
        GameObject& floor = Make("Floor", {});
        // Scaling x and z by 2 stretches the square to -2..2, so the ray at x = 1.5 only hits if
        // the scale is applied. The square lies at y = 0, so mirroring y leaves it in place and
        // the distance is 3 both times; only the normal changes sign.
        TransformOf(floor).SetLocalScale(Vector3f(2, mirror, 2));
        AddComponentsByNames(floor, {"MeshCollider"});
        MeshCollider& collider = Get<MeshCollider>(floor);
        collider.SetSharedMesh(PPtr<Mesh>(&square));
        ASSERT_NE(collider.GetShape(), nullptr);
        ASSERT_NE(collider.GetShape()->isTriangleMesh(), nullptr);
        RaycastHit hit;
        ASSERT_TRUE(collider.Raycast(Vector3f(1.5f, 3, 0.5f), Vector3f(0, -1, 0), std::numeric_limits<float>::infinity(), hit));
        EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);
        EXPECT_NEAR(hit.normal.y, mirror, 1e-5f);
        collider.SetEnabled(false);
    }
}

TEST_F(MeshColliderTest, AMeshThatCannotBeCookedGivesNoShape)
{
    // Indices past the vertices are refused when set, so the mesh has none.
    Mesh& broken = NewMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)}, {}, kPrimitiveTriangles);
    // One point with an infinite coordinate replaces the three good vertices, which leaves the
    // mesh without triangles and without a usable position.
    const Vector3f bad(std::numeric_limits<float>::infinity(), 0, 0);
    broken.SetVertices(&bad, 1);
    GameObject& gameObject = Make("Broken", {"MeshCollider"});
    MeshCollider& collider = Get<MeshCollider>(gameObject);
    collider.SetSharedMesh(PPtr<Mesh>(&broken));
    EXPECT_EQ(collider.GetShape(), nullptr);
    // A good mesh afterwards makes one.
    collider.SetSharedMesh(PPtr<Mesh>(&Square()));
    // A failed cook must not stick to the collider: the next mesh is built as usual.
    EXPECT_NE(collider.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, RepeatedPositionsWeld)
{
    // Two triangles that repeat two corners: six vertices, four positions.
    Mesh& mesh = NewMesh(
        {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)},
        {0, 1, 2, 3, 4, 5}, kPrimitiveTriangles);
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices, remap;
    ASSERT_TRUE(ExtractCollisionData(mesh, vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 4u);
    // Vertices 3 and 4 repeat the positions of 2 and 1, so the second triangle 3 4 5 turns into 2
    // 1 3. Its last corner is the fourth distinct position and gets index 3.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

TEST_F(MeshColliderTest, ADisabledColliderStoresTheMeshAndBuildsNothing)
{
    GameObject& gameObject = Make("Floor", {"MeshCollider"});
    MeshCollider& collider = Get<MeshCollider>(gameObject);
    collider.SetEnabled(false);
    Mesh& square = Square();
    collider.SetSharedMesh(PPtr<Mesh>(&square));
    EXPECT_EQ(collider.GetSharedMesh(), PPtr<Mesh>(&square));
    EXPECT_EQ(collider.GetShape(), nullptr);
    // Enabling is what builds the shape, from the mesh that was stored while the collider was off.
    collider.SetEnabled(true);
    EXPECT_NE(collider.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, UnitScaleCollidersShareTheMeshsOneKitMesh)
{
    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        // Taken before the cube exists, so whatever is cooked for it shows up in the difference.
        const uint32_t before = KitMeshCount(convex);
        Mesh& cube = Cube();
        std::vector<MeshCollider*> colliders;
        for (int i = 0; i < 100; ++i)
            colliders.push_back(&Collider(cube, convex, Vector3f(1, 1, 1), Vector3f(float(3 * i), 0, 0)));
        // A hundred colliders add a single kit mesh: the first one has it cooked and the others
        // find it in the cache.
        EXPECT_EQ(KitMeshCount(convex), before + 1);
        void* shared = KitMesh(*colliders[0]);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared, convex ? static_cast<void*>(cube.GetCollisionCache().GetConvexMesh(cube))
                                 : static_cast<void*>(cube.GetCollisionCache().GetTriangleMesh(cube)));
        for (MeshCollider* collider : colliders)
            EXPECT_EQ(KitMesh(*collider), shared);
        // The count is the number of shapes using the kit mesh. The cache holds it as well but
        // adds nothing, which is why the count can fall to 0 below while the kit mesh stays alive.
        EXPECT_EQ(References(shared, convex), 100u);
        // Each prop is the cube where it stands: its top face one unit above its origin
        // (a hull is hit its collision margin early).
        const float tolerance = convex ? 0.02f : 1e-4f;
        // Prop 7 stands at x = 21 and spans 20 to 22, so 21.5 lands on it. At 23.5 the ray passes
        // over prop 8 but still misses, because it is tested against the one collider only.
        EXPECT_NEAR(DropDistance(*colliders[7], 21.5f, 0.5f), 9.0f, tolerance);
        EXPECT_EQ(DropDistance(*colliders[7], 23.5f, 0.5f), -1.0f);

        // The colliders go, the mesh keeps its kit mesh; the mesh goes, so does the kit mesh.
        for (MeshCollider* collider : colliders)
            DestroyObjectHighLevel(&collider->GetGameObject(), true);
        EXPECT_EQ(KitMeshCount(convex), before + 1);
        EXPECT_EQ(References(shared, convex), 0u);
        DestroyMesh(cube);
        EXPECT_EQ(KitMeshCount(convex), before);
    }
    EXPECT_EQ(ErrorCount(m_Log), 0u);
}

TEST_F(MeshColliderTest, AScaledColliderCooksAPrivateMeshReleasedWithItsShape)
{
    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        const uint32_t before = KitMeshCount(convex);
        Mesh& cube = Cube();
        MeshCollider& unit = Collider(cube, convex);
        MeshCollider& doubled = Collider(cube, convex, Vector3f(2, 2, 2), Vector3f(10, 0, 0));
        // One kit mesh belongs to the cube's cache and serves the unit collider; the other was
        // cooked for the doubled collider alone.
        EXPECT_EQ(KitMeshCount(convex), before + 2);
        EXPECT_NE(KitMesh(doubled), KitMesh(unit));
        EXPECT_EQ(References(KitMesh(doubled), convex), 1u);
        // The scale is cooked in: the top face stands two units up (a hull is hit its margin early).
        const float tolerance = convex ? 0.02f : 1e-4f;
        // The point lies 1.5 from the centre of the prop in both x and z, outside an unscaled
        // cube, so only a doubled one can be hit here.
        EXPECT_NEAR(DropDistance(doubled, 11.5f, 1.5f), 8.0f, tolerance);
        EXPECT_NEAR(DropDistance(unit, 0.5f, 0.5f), 9.0f, tolerance);
        DestroyObjectHighLevel(&doubled.GetGameObject(), true);
        // The private kit mesh goes with its only shape, while the cached one stays for the unit
        // collider.
        EXPECT_EQ(KitMeshCount(convex), before + 1);
        DestroyMesh(cube);
        // The unit collider lost its shape with the mesh.
        EXPECT_EQ(unit.GetShape(), nullptr);
        EXPECT_EQ(KitMeshCount(convex), before);
    }
    EXPECT_EQ(ErrorCount(m_Log), 0u);
}

TEST_F(MeshColliderTest, AColliderMadeAfterTheMeshChangedHitsTheNewSurface)
{
    // Two squares side by side; the triangles first cover the left one.
    const std::vector<Vector3f> points = {Vector3f(-1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, -1),
                                          Vector3f(2, 0, -1),  Vector3f(2, 0, 1),  Vector3f(4, 0, 1), Vector3f(4, 0, -1)};
    // Points 4 to 7 form the square from x = 2 to 4, while the triangles given at first use points
    // 0 to 3, from x = -1 to 1.
    const std::vector<uint16_t> right = {4, 5, 6, 4, 6, 7};
    std::vector<Vector3f> raised = points;
    for (Vector3f& point : raised)
        point.y += 1.0f;
    struct Case
    {
        const char* change;
        std::function<void(Mesh&)> apply;
        float left;  // drop distance at x = 0 afterwards (-1: a miss)
        float right; // at x = 3
    };
    // Raising all points by 1 keeps the left triangles, so the left drop shortens from 10 to 9 and
    // the right one still misses. Changing the triangles leaves the heights alone but moves the
    // surface: the left drop misses and the right one is 10.
    const Case cases[] = {
        {"new vertices", [&](Mesh& mesh) { mesh.SetVertices(raised.data(), uint32_t(raised.size())); }, 9.0f, -1.0f},
        {"new triangles",
         [&](Mesh& mesh) {
             // ASSERT_TRUE returns from the lambda only, so after a failure the loop body still
             // goes on to its own checks.
             ASSERT_TRUE(mesh.SetIndices(right.data(), uint32_t(right.size()), 0, kPrimitiveTriangles,
                                         kMeshIndices16Bit | kMeshIndicesCollisionStale));
         },
         -1.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        const uint32_t before = KitMeshCount(false);
        Mesh& mesh = NewMesh(points, {0, 1, 2, 0, 2, 3}, kPrimitiveTriangles);
        MeshCollider& early = Collider(mesh, false);
        EXPECT_NEAR(DropDistance(early, 0.5f, 0.5f), 10.0f, 1e-4f);
        c.apply(mesh);
        // Checked before the second collider is made, since that collider is what asks the cache
        // for a kit mesh again.
        EXPECT_TRUE(mesh.GetCollisionCache().IsDirty());
        MeshCollider& late = Collider(mesh, false);
        EXPECT_NE(KitMesh(late), KitMesh(early));
        // The old kit mesh has to outlive the change because the early collider's shape still uses
        // it; the late collider brings the second one.
        EXPECT_EQ(KitMeshCount(false), before + 2);
        EXPECT_NEAR(DropDistance(late, 0.5f, 0.5f), c.left, 1e-4f);
        EXPECT_NEAR(DropDistance(late, 3.0f, 0.5f), c.right, 1e-4f);
        // The earlier shape keeps what it was made from: the data change does not rebuild it.
        EXPECT_NEAR(DropDistance(early, 0.5f, 0.5f), 10.0f, 1e-4f);
        DestroyMesh(mesh);
        // Destroying the mesh releases both kit meshes, the replaced one included, although
        // neither collider has been destroyed yet.
        EXPECT_EQ(KitMeshCount(false), before);
    }
}

namespace
{
// The physics engine with a scratch data folder as the base directory; file
// objects are unloaded afterwards.
class LoadedMeshColliderTest : public MeshColliderTest
{
protected:
    void SetUp() override
    {
        MeshColliderTest::SetUp();
        m_Folder = sftest::MakeScratchFolder();
        // File names such as level0 are looked up from this folder, so it has to be set before a
        // test loads anything.
        SetBaseDirectory(m_Folder);
    }
    void TearDown() override
    {
        // The order matters: first the game objects whose colliders use the loaded meshes, then
        // the loaded objects, which m_Meshes does not hold, and the folder itself only once it is
        // no longer the base directory.
        MeshColliderTest::TearDown();
        UnloadFileObjects();
        ClearBaseDirectory();
        sftest::RemoveScratchFolder(m_Folder);
    }

    std::string m_Folder;
};
}

TEST_F(LoadedMeshColliderTest, AMeshLoadedWithItsUsageFlagsBringsTheKitMeshItsCollidersUse)
{
    // Taken before anything is loaded, so a kit mesh cooked during the load is counted too.
    const uint32_t before = GetDynamicsSDK()->getNbTriangleMeshes();
    std::string error;
    ASSERT_TRUE(
        WriteDataFolder("file level0\n"
                        "mesh Ground primitive plane id 1\n"
                        "  m_MeshUsageFlags = 4\n"
                        "mesh Plain primitive plane id 2\n",
                        m_Folder, error))
        << error;
    // Dereferencing the ID is what loads the mesh from level0; writing the folder created no
    // objects.
    Mesh* ground = dynamic_cast<Mesh*>(DereferencePPtr(GetPersistentManager().GetInstanceIDFromPathAndLocalID("level0", 1)));
    ASSERT_NE(ground, nullptr);
    // Cooked with the load.
    EXPECT_FALSE(ground->GetCollisionCache().IsEmpty());
    std::vector<void*> kitMeshes;
    for (int i = 0; i < 3; ++i)
    {
        GameObject& prop = Make("Prop", {}, Vector3f(float(20 * i), 0, 0));
        AddComponentsByNames(prop, {"MeshCollider"});
        Get<MeshCollider>(prop).SetSharedMesh(PPtr<Mesh>(ground));
        kitMeshes.push_back(KitMesh(Get<MeshCollider>(prop)));
        ASSERT_NE(kitMeshes.back(), nullptr);
    }
    // Three colliders add nothing to the one kit mesh that came with the load. The count is read
    // before the cache is asked for its mesh, so that call cannot affect it.
    EXPECT_EQ(GetDynamicsSDK()->getNbTriangleMeshes(), before + 1);
    EXPECT_EQ(kitMeshes, std::vector<void*>(3, ground->GetCollisionCache().GetTriangleMesh(*ground)));
    // A mesh loaded without the flags cooks at its first collider.
    Mesh* plain = dynamic_cast<Mesh*>(DereferencePPtr(GetPersistentManager().GetInstanceIDFromPathAndLocalID("level0", 2)));
    ASSERT_NE(plain, nullptr);
    // This has to be checked before a collider gets the mesh, because the first one fills the
    // cache.
    EXPECT_TRUE(plain->GetCollisionCache().IsEmpty());
    GameObject& other = Make("Other", {}, Vector3f(0, 0, 50));
    AddComponentsByNames(other, {"MeshCollider"});
    Get<MeshCollider>(other).SetSharedMesh(PPtr<Mesh>(plain));
    EXPECT_EQ(GetDynamicsSDK()->getNbTriangleMeshes(), before + 2);
    EXPECT_EQ(ErrorCount(m_Log), 0u);
}
