// Mesh colliders and cooking: the triangles taken from a mesh, what the kit
// gets for one triangle, mirrored scales and meshes that cannot be cooked.
#include <limits>
#include <memory>
#include "Platform/PhysicsKit/NxShape.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
class MeshColliderTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        PhysicsTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh, true);
        m_Meshes.clear();
    }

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
    GetDynamicsSDK()->releaseTriangleMesh(*cooked);
}

TEST_F(MeshColliderTest, AMirroredColliderFlipsItsHitNormal)
{
    Mesh& square = Square();
    for (float mirror : {1.0f, -1.0f})
    {
        SCOPED_TRACE(mirror);
        GameObject& floor = Make("Floor", {});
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
    const Vector3f bad(std::numeric_limits<float>::infinity(), 0, 0);
    broken.SetVertices(&bad, 1);
    GameObject& gameObject = Make("Broken", {"MeshCollider"});
    MeshCollider& collider = Get<MeshCollider>(gameObject);
    collider.SetSharedMesh(PPtr<Mesh>(&broken));
    EXPECT_EQ(collider.GetShape(), nullptr);
    // A good mesh afterwards makes one.
    collider.SetSharedMesh(PPtr<Mesh>(&Square()));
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
    collider.SetEnabled(true);
    EXPECT_NE(collider.GetShape(), nullptr);
}
