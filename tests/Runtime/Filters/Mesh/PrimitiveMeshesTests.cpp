// The builtin primitive meshes: their sizes and outward winding as generated,
// and the same meshes read back from the builtin resource file the build wrote,
// shown by CreatePrimitive's mesh filter and renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Scene/Primitives.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Generates each builtin shape by name and tests its geometry, then compares it with the stored
// mesh found through a primitive object or the resource manager. Both routes meet in Mesh:
// vertices and indices are read out and compared exactly, so generated and stored data must stay
// in step. Winding is judged from the cross product of two triangle edges. Resource paths have to
// be set before the resources are initialized, and objects made here have their instance ids noted
// in m_Made.
class PrimitiveMeshTest : public CameraTest
{
protected:
    // Makes and awakes an empty mesh that BuildPrimitiveMesh can fill. The caller gets a reference
    // and does not destroy it; only its id is recorded.
    Mesh& NewMeshObject()
    {
        Mesh& mesh = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(mesh.GetInstanceID());
        return mesh;
    }
};

// Expected half sizes and the direction the faces must look. A zero facing marks a closed shape,
// whose outward direction differs from triangle to triangle.
struct Shape
{
    const char* kind;
    Vector3f extent;
    // Outward: from the centre for closed shapes, else along this normal.
    Vector3f facing;
};
}

TEST_F(PrimitiveMeshTest, ShapesHaveTheirSizeAndFaceOutward)
{
    // Extents are half sizes, so the plane is 10 by 10 units and the capsule 2 units high. The
    // flat shapes have one extent of 0, and no inside from which outward could be measured, so
    // they name a normal.
    const Shape shapes[] = {
        {"cube", {0.5f, 0.5f, 0.5f}, {0, 0, 0}},    {"sphere", {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        {"capsule", {0.5f, 1.0f, 0.5f}, {0, 0, 0}}, {"cylinder", {0.5f, 1.0f, 0.5f}, {0, 0, 0}},
        {"plane", {5.0f, 0.0f, 5.0f}, {0, 1, 0}},   {"quad", {0.5f, 0.5f, 0.0f}, {0, 0, -1}},
    };
    for (const Shape& shape : shapes)
    {
        SCOPED_TRACE(shape.kind);
        Mesh& mesh = NewMeshObject();
        ASSERT_TRUE(BuildPrimitiveMesh(mesh, shape.kind));
        const AABB& bounds = mesh.GetLocalAABB();
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(bounds.m_Center[k], 0.0f, 1e-5f);
            EXPECT_NEAR(bounds.m_Extent[k], shape.extent[k], 1e-5f);
        }
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0) |
                                  (1u << kShaderChannelTangent);
        // Masked first, so a shape may carry further channels without failing.
        EXPECT_EQ(mesh.GetChannelMask() & channels, channels);
        // The getters write through a plain pointer, so the vectors need their full size
        // beforehand.
        std::vector<Vector3f> positions(mesh.GetVertexCount()), normals(mesh.GetVertexCount());
        ASSERT_TRUE(mesh.GetVertices(positions.data()));
        ASSERT_TRUE(mesh.GetNormals(normals.data()));
        for (const Vector3f& n : normals)
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-5f);
        TriangleIndices32 triangles;
        mesh.GetTriangles(triangles);
        ASSERT_FALSE(triangles.empty());
        int inward = 0;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f& a = positions[triangles[t]];
            const Vector3f e1 = positions[triangles[t + 1]] - a;
            const Vector3f e2 = positions[triangles[t + 2]] - a;
            const Vector3f cross(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
            const bool closed = shape.facing == Vector3f(0, 0, 0);
            // The sum of the corners is three times the triangle's centre, and only the sign of
            // the product matters, so there is no division. It points outward because these shapes
            // are convex and centred on the origin, as the bounds check above requires.
            const Vector3f out = closed ? (a + positions[triangles[t + 1]] + positions[triangles[t + 2]]) : shape.facing;
            // Adds 1 for each triangle facing inward. Zero is included, so a triangle without
            // area, whose cross product vanishes, also counts as wrong.
            inward += cross.x * out.x + cross.y * out.y + cross.z * out.z <= 0.0f;
        }
        EXPECT_EQ(inward, 0);
    }
    // An unknown name must be reported by the return value.
    EXPECT_FALSE(BuildPrimitiveMesh(NewMeshObject(), "torus"));
}

TEST_F(PrimitiveMeshTest, CreatedPrimitivesShowTheMeshesOfTheResourceFile)
{
    // The build wrote the meshes into its Data folder through the mesh's writing path.
    InitializeBuiltinResourcePaths(NORVA_BUILD_FOLDER);
    InitializeBuiltinResources();
    // This engine has no physics module: the primitives' colliders are refused.
    LogCapture log;
    // Pairs the number CreatePrimitive takes with the name BuildPrimitiveMesh takes. A wrong pair
    // would show up as differing vertices below.
    const struct
    {
        int kind;
        const char* shape;
    } kinds[] = {{0, "sphere"}, {1, "capsule"}, {2, "cylinder"}, {3, "cube"}, {4, "plane"}, {5, "quad"}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.shape);
        GameObject* primitive = CreatePrimitive(k.kind);
        ASSERT_NE(primitive, nullptr);
        m_Made.push_back(primitive->GetInstanceID());
        MeshFilter& filter = *static_cast<MeshFilter*>(primitive->QueryComponentImplementation(kClassMeshFilter));
        Mesh* loaded = filter.GetSharedMesh().Resolve();
        ASSERT_NE(loaded, nullptr);
        // Tells a mesh that came from the resource file from one generated in memory, which the
        // comparison below could not do.
        EXPECT_TRUE(loaded->IsPersistent());
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(primitive->QueryComponentImplementation(kClassMeshRenderer));
        // The renderer must have picked up the filter's mesh by the time CreatePrimitive returns.
        EXPECT_EQ(renderer.GetCachedMesh(), loaded);
        EXPECT_NE(renderer.GetMaterial(0), 0);

        Mesh& generated = NewMeshObject();
        BuildPrimitiveMesh(generated, k.shape);
        ASSERT_EQ(loaded->GetVertexCount(), generated.GetVertexCount());
        std::vector<Vector3f> a(loaded->GetVertexCount()), b(generated.GetVertexCount());
        ASSERT_TRUE(loaded->GetVertices(a.data()));
        ASSERT_TRUE(generated.GetVertices(b.data()));
        // Compared without a tolerance: writing and reading the file must not change the
        // positions, and the generator must give the same values on every run.
        EXPECT_EQ(a, b);
        EXPECT_EQ(loaded->GetIndexBuffer(), generated.GetIndexBuffer());
    }
}

// The deferred lights' volumes: the icosahedra hold the unit sphere (every face
// plane 1 or more from the centre) without reaching far past it, the pyramid is
// the cone's box from its apex; all faces point outward. The resource file
// carries them under the names the deferred loop asks for.
TEST_F(PrimitiveMeshTest, LightVolumesHoldWhatTheyLight)
{
    // The pyramid's apex is at the origin and lies on its side faces, so outward is measured from
    // (0, 0, 0.5) inside it. Its six triangles are four sides and two for the base.
    const struct
    {
        const char* kind;
        const char* resource;
        size_t faces;
        float farthest; // the largest corner distance allowed from the centre
        Vector3f centre;
    } volumes[] = {
        {"icosahedron", "icosahedron.fbx", 20, 1.26f, {0, 0, 0}},
        {"icosphere", "icosphere.fbx", 320, 1.02f, {0, 0, 0}},
        {"pyramid", "pyramid.fbx", 6, 1.74f, {0, 0, 0.5f}},
    };
    InitializeBuiltinResourcePaths(NORVA_BUILD_FOLDER);
    InitializeBuiltinResources();
    for (const auto& volume : volumes)
    {
        SCOPED_TRACE(volume.kind);
        Mesh& mesh = NewMeshObject();
        ASSERT_TRUE(BuildPrimitiveMesh(mesh, volume.kind));
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        ASSERT_TRUE(mesh.GetVertices(positions.data()));
        TriangleIndices32 triangles;
        mesh.GetTriangles(triangles);
        ASSERT_EQ(triangles.size(), volume.faces * 3);
        // Measured from the origin for every volume. A pyramid corner at (1, 1, 1) is the square
        // root of 3 away, about 1.732, just within 1.74.
        for (const Vector3f& p : positions)
            EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), volume.farthest);
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f& a = positions[triangles[t]];
            const Vector3f e1 = positions[triangles[t + 1]] - a, e2 = positions[triangles[t + 2]] - a;
            Vector3f n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
            // Unit length turns the products below into distances. A triangle without area would
            // give values that are not numbers here, and the comparison then fails.
            n = n * (1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
            const Vector3f out = a - volume.centre;
            EXPECT_GT(n.x * out.x + n.y * out.y + n.z * out.z, 0.0f) << t;
            if (volume.centre == Vector3f(0, 0, 0))
            {
                // For a unit normal this is the distance from the origin to the face's plane, the
                // same for any corner of the face. At 1 or more for each face, the unit sphere
                // fits inside; the small allowance covers rounding.
                EXPECT_GE(n.x * a.x + n.y * a.y + n.z * a.z, 1.0f - 1e-5f) << t;
            }
        }
        if (std::string(volume.kind) == "pyramid")
        {
            const AABB& bounds = mesh.GetLocalAABB();
            EXPECT_EQ(bounds.GetMin(), Vector3f(-1.0f, -1.0f, 0.0f));
            EXPECT_EQ(bounds.GetMax(), Vector3f(1.0f, 1.0f, 1.0f));
        }
        Mesh* loaded = static_cast<Mesh*>(GetBuiltinResourceManager().GetResource(kClassMesh, volume.resource));
        ASSERT_NE(loaded, nullptr);
        std::vector<Vector3f> stored(loaded->GetVertexCount());
        ASSERT_TRUE(loaded->GetVertices(stored.data()));
        EXPECT_EQ(stored, positions);
        EXPECT_EQ(loaded->GetIndexBuffer(), mesh.GetIndexBuffer());
    }
}
