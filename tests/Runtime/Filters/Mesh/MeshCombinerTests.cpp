// Combining mesh instances: vertices through their transforms, winding under a
// mirror, skins with raised bone indices, defaults for missing channels, the
// checks that leave the target unchanged and the 65,535-vertex limit.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Every mesh made by Triangle is kept in sources and destroyed in TearDown, so tests can create
// instances inline without holding on to the pointers.
class MeshCombinerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartMeshTestEngine());
        target = NewMesh();
        target->SetName("combined");
    }
    void TearDown() override
    {
        for (Mesh* m : sources)
            DestroyObject(m);
        DestroyObject(target);
    }

    // One triangle (0, 1, 2) over three vertices, with `bones` bind poses and every vertex on bone bones - 1.
    Mesh* Triangle(int bones)
    {
        Mesh* m = NewMesh();
        const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
        m->SetVertices(points, 3);
        const uint32_t indices[] = {0, 1, 2};
        m->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0);
        // With zero bones the mesh gets neither bind poses nor weights, which gives the tests an
        // unskinned source.
        if (bones > 0)
        {
            std::vector<Matrix4x4f> poses(static_cast<size_t>(bones));
            m->SetBindposes(poses.data(), uint32_t(bones));
            // Full weight goes to the last bone rather than bone 0, so an index that was not
            // raised, or raised by the wrong amount, shows up in the result.
            std::vector<BoneInfluence> skin(3, BoneInfluence{{1, 0, 0, 0}, {bones - 1, 0, 0, 0}});
            m->SetBoneWeights(skin.data(), 3);
        }
        sources.push_back(m);
        return m;
    }

    // Leaves the sub-mesh index at its default; a test that needs another one sets it on the
    // returned value.
    MeshCombineInstance Instance(Mesh* m, const Matrix4x4f& transform = Matrix4x4f())
    {
        MeshCombineInstance instance;
        instance.mesh = m;
        instance.transform = transform;
        return instance;
    }

    std::vector<uint32_t> Triangles()
    {
        TriangleIndices32 all;
        target->GetTriangles(all);
        return std::vector<uint32_t>(all.begin(), all.end());
    }

    Mesh* target = nullptr;
    std::vector<Mesh*> sources;
};

TEST_F(MeshCombinerTest, MirroredInstancesKeepTheirWinding)
{
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-1, 1, 1));
    // Scaling x by -1 turns a triangle's winding round. The second instance's indices become 3, 4,
    // 5 after the first one's three vertices and are then written in reverse, 5, 4, 3, to face the
    // same way as before.
    CombineMeshes({Instance(Triangle(0)), Instance(Triangle(0), mirror)}, *target, true, true);
    EXPECT_EQ(target->GetVertexCount(), 6u);
    EXPECT_EQ(Triangles(), (std::vector<uint32_t>{0, 1, 2, 5, 4, 3}));
    std::vector<Vector3f> points(6);
    ASSERT_TRUE(target->GetVertices(points.data()));
    EXPECT_EQ(points[5], Vector3f(-1, 0, 0));
    // The mirrored copy reaches x = -1 and the plain one x = 1, with y from 0 to 1 in both, so the
    // bounds cover both instances and centre on (0, 0.5, 0).
    EXPECT_EQ(target->GetLocalAABB().m_Center, Vector3f(0, 0.5f, 0));
}

TEST_F(MeshCombinerTest, SkinsAppendBindPosesAndRaiseBoneIndices)
{
    // With false as the third argument each instance keeps its own sub-mesh. The bind poses are
    // joined, 3 + 2 = 5, and the second mesh's bone 1 becomes 1 + 3 = 4.
    CombineMeshes({Instance(Triangle(3)), Instance(Triangle(2))}, *target, false, true);
    EXPECT_EQ(target->GetBindposes().size(), 5u);
    ASSERT_EQ(target->GetSkin().size(), 6u);
    EXPECT_EQ(target->GetSkin()[0].boneIndex[0], 2);
    EXPECT_EQ(target->GetSkin()[3].boneIndex[0], 1 + 3);
    EXPECT_EQ(target->GetSubMeshCount(), 2u);
    TriangleIndices32 second;
    target->GetSubMeshTriangles(second, 1);
    // The second mesh's 0, 1, 2 are raised by the three vertices placed before them.
    EXPECT_EQ(std::vector<uint32_t>(second.begin(), second.end()), (std::vector<uint32_t>{3, 4, 5}));
}

TEST_F(MeshCombinerTest, MissingChannelsTakeTheirDefaults)
{
    Mesh* coloured = Triangle(0);
    const ColorRGBA32 red[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)};
    coloured->SetColors32(red, 3);
    const Vector3f back[] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    coloured->SetNormals(back, 3);
    Matrix4x4f stretch;
    // Stretching along y leaves a normal along z as it is, so the first mesh's normals must come
    // back unchanged and with unit length.
    stretch.SetScale(Vector3f(1, 3, 1));
    CombineMeshes({Instance(coloured, stretch), Instance(Triangle(0))}, *target, true, true);
    std::vector<ColorRGBA32> colors(6);
    std::vector<Vector3f> normals(6);
    ASSERT_TRUE(target->GetColors32(colors.data()));
    ASSERT_TRUE(target->GetNormals(normals.data()));
    EXPECT_EQ(colors[0], ColorRGBA32(255, 0, 0, 255));
    // Vertex 4 belongs to the second mesh, which has neither colours nor normals. Since the first
    // mesh has both, the target needs them for every vertex: white and straight up.
    EXPECT_EQ(colors[4], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(normals[0], Vector3f(0, 0, -1));
    EXPECT_EQ(normals[4], Vector3f(0, 1, 0));
}

TEST_F(MeshCombinerTest, RefusalsLeaveTheTargetUnchanged)
{
    Mesh* source = Triangle(0);
    CombineMeshes({Instance(source)}, *target, true, false);
    ASSERT_EQ(target->GetVertexCount(), 3u);
    {
        LogCapture log;
        // The target would be read and overwritten at once, so the whole call is refused, even
        // though the first instance alone would be valid.
        CombineMeshes({Instance(source), Instance(target)}, *target, true, false);
        EXPECT_TRUE(log.Contains("Cannot combine into a mesh that is also in the CombineInstances input: combined"));
    }
    {
        // Null and out-of-range instances warn and are skipped; A, null, B keeps three sub-meshes.
        LogCapture log;
        MeshCombineInstance bad = Instance(source);
        bad.subMeshIndex = 4;
        CombineMeshes({Instance(source), Instance(nullptr), Instance(Triangle(0)), bad}, *target, false, false);
        EXPECT_TRUE(log.Contains("Combine mesh instance 1 is null."));
        EXPECT_TRUE(log.Contains("Submesh index 4 is invalid for mesh ."));
        // Every instance keeps its place when sub-meshes stay separate: the skipped ones leave
        // empty entries, so later sub-mesh numbers do not shift. Only the two valid triangles add
        // vertices, 2 * 3 = 6.
        EXPECT_EQ(target->GetSubMeshCount(), 4u);
        EXPECT_EQ(target->GetSubMeshFast(1).indexCount, 0u);
        EXPECT_EQ(target->GetVertexCount(), 6u);
    }
    {
        // 70,000 vertices cannot be addressed by 16-bit indices.
        Mesh* big = NewMesh();
        sources.push_back(big);
        std::vector<Vector3f> points(35000, Vector3f(1, 1, 1));
        // Each mesh is within the limit by itself; only the sum of 35000 + 35000 goes over it, so
        // the combiner has to check the total before it writes.
        ASSERT_TRUE(big->SetVertices(points.data(), 35000));
        LogCapture log;
        CombineMeshes({Instance(big), Instance(big)}, *target, true, false);
        EXPECT_TRUE(
            log.Contains("Cannot combine meshes into 70000 vertices; a mesh may not have more than 65535 vertices: combined"));
        // Six vertices are what the previous block left, so the refused call has not touched the
        // target.
        EXPECT_EQ(target->GetVertexCount(), 6u);
    }
}
}
