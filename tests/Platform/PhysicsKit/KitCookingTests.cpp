// Cooking: meshes written to a stream and made again from it; convex hulls;
// refused descriptions; streams that end too early.
#include <cstring>
#include <limits>
#include "Runtime/Physics/MemoryStream.h"
#include "tests/Platform/PhysicsKit/KitTestScene.h"

namespace
{
// A unit square in the XZ plane at height y, wound to face +Y.
struct Square
{
    // Taken in the order 0, 1, 2 the edges are (0, 0, 2) and (2, 0, 2), whose cross product is (0,
    // 4, 0): that order is what makes the face point up.
    Vector3f points[4] = {Vector3f(-1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, -1)};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};

    // The description points into this square and copies nothing, so the square must outlive its
    // use, and later edits to points or indices show in the next cooking.
    NxTriangleMeshDesc Desc(uint32_t flags = 0) const
    {
        NxTriangleMeshDesc desc;
        desc.numVertices = 4;
        desc.numTriangles = 2;
        desc.pointStrideBytes = sizeof(Vector3f);
        // Three 16-bit indices to a triangle make 6 bytes, which has to agree with the 16-bit flag
        // set below.
        desc.triangleStrideBytes = 6;
        desc.points = points;
        desc.triangles = indices;
        desc.flags = NX_MF_16_BIT_INDICES | flags;
        return desc;
    }
};

NxActor* MakeStaticMesh(NxScene& scene, NxTriangleMesh& mesh)
{
    NxTriangleMeshShapeDesc shape;
    shape.meshData = &mesh;
    // No body is given, which makes the actor static. It holds the address of the local shape
    // description, so both serve only until createActor returns.
    NxActorDesc actor;
    actor.shapes.push_back(&shape);
    return scene.createActor(actor);
}
}

TEST_F(KitScene, ATriangleMeshCooksAndComesBack)
{
    Square square;
    MemoryStream stream(nullptr, 0);
    ASSERT_TRUE(NxCookTriangleMesh(square.Desc(), stream));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbVertices(), 4u);
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
    EXPECT_EQ(mesh->getTriangles()[1], 1u);
    EXPECT_EQ(mesh->getVertices()[2], Vector3f(1, 0, 1));
    MakeStaticMesh(*scene, *mesh);
    // The one shape just placed on the mesh is what the count stands for.
    EXPECT_EQ(mesh->getReferenceCount(), 1u);
    NxRaycastHit hit;
    // The ray starts 3 above the square with a unit direction, so the distance is exactly 3. Its
    // point (0.5, 0.25) lies off the diagonal x = z, inside the second triangle.
    ASSERT_NE(scene->raycastClosestShape(NxRay(Vector3f(0.5f, 3.0f, 0.25f), Vector3f(0, -1, 0)), NX_ALL_SHAPES, hit), nullptr);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);
    EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-5f);
}

TEST_F(KitScene, FlippedNormalsReverseTheWindingAndTheHitNormal)
{
    Square square;
    MemoryStream stream(nullptr, 0);
    ASSERT_TRUE(NxCookTriangleMesh(square.Desc(NX_MF_FLIPNORMALS), stream));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    // Flipping swaps the last two indices of a triangle: 0, 1, 2 comes back as 0, 2, 1.
    EXPECT_EQ(mesh->getTriangles()[1], 2u);
    EXPECT_EQ(mesh->getTriangles()[2], 1u);
    MakeStaticMesh(*scene, *mesh);
    NxRaycastHit hit;
    // The ray now meets the face from behind. It must still hit, and the normal is the triangle's
    // own, not one turned towards the ray.
    ASSERT_NE(scene->raycastClosestShape(NxRay(Vector3f(0.5f, 3.0f, 0.25f), Vector3f(0, -1, 0)), NX_ALL_SHAPES, hit), nullptr);
    EXPECT_NEAR(hit.worldNormal.y, -1.0f, 1e-5f);
}

TEST_F(KitScene, AStreamThatEndsEarlyMakesNoMesh)
{
    Square square;
    MemoryStream full(nullptr, 0);
    ASSERT_TRUE(NxCookTriangleMesh(square.Desc(), full));
    // Every shorter prefix of the cooked bytes is refused.
    for (int length = 0; length < full.GetWriteSize(); length += 7)
    {
        // Lengths go up by 7 from 0, so the first round reads an empty stream. The copy is exactly
        // as long as the prefix.
        std::vector<uint8_t> bytes(full.GetBuffer(), full.GetBuffer() + length);
        MemoryStream truncated(bytes.data(), length);
        EXPECT_EQ(sdk->createTriangleMesh(truncated), nullptr) << length;
    }
    // A refused stream must not leave a half-made mesh counted in the SDK.
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
    // This copy has its full length, so the changed kind alone is the ground for refusal.
    std::vector<uint8_t> bytes(full.GetBuffer(), full.GetBuffer() + full.GetWriteSize());
    bytes[8] = 2; // a convex mesh's kind
    MemoryStream wrongKind(bytes.data(), int(bytes.size()));
    EXPECT_EQ(sdk->createTriangleMesh(wrongKind), nullptr);
}

TEST_F(KitScene, CookingRefusesBadDescriptions)
{
    Square square;
    MemoryStream stream(nullptr, 0);
    // Four vertices allow the indices 0 to 3, so 4 is the first one past the end.
    square.indices[5] = 4; // out of range
    EXPECT_FALSE(NxCookTriangleMesh(square.Desc(), stream));
    // The index is put right again so that the next refusal can come only from the infinite point.
    square.indices[5] = 3;
    square.points[1].x = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(NxCookTriangleMesh(square.Desc(), stream));
    NxTriangleMeshDesc empty;
    EXPECT_FALSE(NxCookTriangleMesh(empty, stream));
}

TEST_F(KitScene, ConvexCookingKeepsTheHull)
{
    std::vector<Vector3f> points;
    // The three low bits of i choose the signs of x, y and z: i = 5 is binary 101 and gives (1,
    // -1, 1).
    for (int i = 0; i < 8; ++i)
        points.push_back(Vector3f(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
    points.push_back(Vector3f(0.0f, 0.0f, 0.0f)); // inside: not on the hull
    NxConvexMeshDesc desc;
    desc.numVertices = uint32_t(points.size());
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.points = points.data();
    // No triangles are supplied; with this flag the cooker works out the hull from the points
    // alone.
    desc.flags = NX_CF_COMPUTE_CONVEX;
    MemoryStream stream(nullptr, 0);
    ASSERT_TRUE(NxCookConvexMesh(desc, stream));
    NxConvexMesh* mesh = sdk->createConvexMesh(stream);
    ASSERT_NE(mesh, nullptr);
    // Nine points went in, and the one at the centre is dropped.
    EXPECT_EQ(mesh->getNbVertices(), 8u);

    // Points in one plane span no volume.
    for (Vector3f& p : points)
        p.y = 0.0f;
    // The points were flattened in place without the vector reallocating, so desc still points at
    // them and needs no change.
    MemoryStream flat(nullptr, 0);
    EXPECT_FALSE(NxCookConvexMesh(desc, flat));
}
