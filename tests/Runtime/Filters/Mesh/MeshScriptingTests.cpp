// The operations scripts reach: channel setters and getters with their limits,
// clearing, sub-mesh counts, normals, skin checks and the transformed copy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class MeshScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartMeshTestEngine());
        mesh = NewMesh();
        ASSERT_NE(mesh, nullptr);
    }
    void TearDown() override { DestroyObject(mesh); }

    // A unit quad in the xy plane made of two triangles sharing an edge.
    void MakeQuad()
    {
        // The vertices go in first, because indices are checked against the vertex count when they
        // are set. The order of the corners makes both triangles face down the z axis.
        const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
        ASSERT_TRUE(mesh->SetVertices(points, 4));
        const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, kMeshIndicesCollisionStale));
    }

    Mesh* mesh = nullptr;
};

TEST_F(MeshScriptingTest, VertexCountLimitIs65535)
{
    // One array serves both calls, which differ only in the count passed. All its points are
    // equal, so the center of the bounds is that point.
    std::vector<Vector3f> points(65536, Vector3f(1, 2, 3));
    ASSERT_TRUE(mesh->SetVertices(points.data(), 65535));
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(1, 2, 3));

    LogCapture log;
    EXPECT_FALSE(mesh->SetVertices(points.data(), 65536));
    EXPECT_TRUE(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    // The refused call left the earlier vertices in place.
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
}

TEST_F(MeshScriptingTest, ShrinkingBelowAnIndexInUseIsRefusedUntilTheTrianglesGo)
{
    // The second triangle uses index 3, which would point past the end of an array of three
    // vertices.
    MakeQuad();
    const Vector3f three[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    {
        LogCapture log;
        EXPECT_FALSE(mesh->SetVertices(three, 3));
        EXPECT_TRUE(
            log.Contains("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
                         "triangles array."));
        EXPECT_EQ(mesh->GetVertexCount(), 4u);
    }
    // Without sub-meshes no index refers to a vertex, so the very call refused above goes through.
    mesh->SetSubMeshCount(0, false);
    EXPECT_TRUE(mesh->SetVertices(three, 3));
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
}

TEST_F(MeshScriptingTest, SameCountKeepsTheBoundsAndGrowingFillsDefaults)
{
    MakeQuad();
    const ColorRGBA32 red[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                               ColorRGBA32(255, 0, 0, 255)};
    mesh->SetColors32(red, 4);
    const Vector3f up[] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    mesh->SetNormals(up, 4);

    // The quad moves by 5 in x with the same vertex count. The bounds keep their old center until
    // they are asked to be recomputed.
    const Vector3f moved[] = {Vector3f(5, 0, 0), Vector3f(5, 1, 0), Vector3f(6, 1, 0), Vector3f(6, 0, 0)};
    ASSERT_TRUE(mesh->SetVertices(moved, 4));
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(0.5f, 0.5f, 0));
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(5.5f, 0.5f, 0));

    // A changed count does recompute the bounds: x 5..7 gives the center 6.
    const Vector3f six[] = {moved[0], moved[1], moved[2], moved[3], Vector3f(7, 0, 0), Vector3f(7, 1, 0)};
    ASSERT_TRUE(mesh->SetVertices(six, 6));
    std::vector<ColorRGBA32> colors(6);
    std::vector<Vector3f> normals(6);
    ASSERT_TRUE(mesh->GetColors32(colors.data()));
    ASSERT_TRUE(mesh->GetNormals(normals.data()));
    EXPECT_EQ(colors[0].GetPacked(), ColorRGBA32(255, 0, 0, 255).GetPacked());
    // The old vertices keep their values, while the new ones get white as colour and a zero vector
    // as normal.
    EXPECT_EQ(colors[4].GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(colors[5].GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(normals[3], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[4], Vector3f(0, 0, 0));
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(6, 0.5f, 0));
}

TEST_F(MeshScriptingTest, ColoursConvertPerComponent)
{
    MakeQuad();
    // Values are clamped and then rounded to bytes: 1.5 gives 255, -0.2 gives 0, 0.5 * 255 = 127.5
    // gives 128 and 0.25 * 255 = 63.75 gives 64. NaN gives 0.
    const ColorRGBAf in[] = {ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f), ColorRGBAf(NAN, 0.0f, 1.0f, 0.25f), ColorRGBAf(0, 0, 0, 0),
                             ColorRGBAf(1, 1, 1, 1)};
    mesh->SetColors(in, 4);
    std::vector<ColorRGBA32> out(4);
    ASSERT_TRUE(mesh->GetColors32(out.data()));
    EXPECT_EQ(out[0].r, 255);
    EXPECT_EQ(out[0].g, 0);
    EXPECT_EQ(out[0].b, 128);
    EXPECT_EQ(out[0].a, 255);
    EXPECT_EQ(out[1].r, 0);
    EXPECT_EQ(out[1].a, 64);
    std::vector<ColorRGBAf> back(4);
    ASSERT_TRUE(mesh->GetColors(back.data()));
    // The colour was stored in bytes, so 0.5 comes back as 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ(back[0].b, 128.0f / 255.0f);
}

TEST_F(MeshScriptingTest, ChannelSettersCheckTheCountAndRemoveOnNull)
{
    MakeQuad();
    const Vector2f uv[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    mesh->SetUv(0, uv, 4);
    mesh->SetUv(1, uv, 4);
    const Vector3f up[] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    mesh->SetNormals(up, 4);
    {
        LogCapture log;
        // The setter returns nothing, so a refusal shows only in the log and in the values read
        // back below.
        mesh->SetNormals(up, 3);
        EXPECT_TRUE(log.Contains(
            "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."));
        // Channel 1 is called uv2 in the message, since the names scripts see count from one.
        mesh->SetUv(1, uv, 2);
        EXPECT_TRUE(
            log.Contains("Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."));
    }
    std::vector<Vector3f> normals(4);
    ASSERT_TRUE(mesh->GetNormals(normals.data()));
    EXPECT_EQ(normals[2], Vector3f(0, 0, 1));
    std::vector<Vector2f> read(4);
    ASSERT_TRUE(mesh->GetUV(1, read.data()));
    EXPECT_EQ(read[2], Vector2f(1, 1));

    // A null array removes the channel instead of failing the count check. Reading it afterwards
    // returns false, and the second set of coordinates is not touched.
    mesh->SetUv(0, nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord0));
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord1));
    EXPECT_FALSE(mesh->GetUV(0, read.data()));
}

TEST_F(MeshScriptingTest, CompressedStreamsRefuseWritesWithAnError)
{
    MakeQuad();
    // The quad is stored before the compression is switched on, as afterwards its vertices could
    // not be set.
    mesh->SetStreamCompression(kStreamCompressionFloat16);
    const Vector3f points[] = {Vector3f(9, 9, 9), Vector3f(9, 9, 9), Vector3f(9, 9, 9), Vector3f(9, 9, 9)};
    LogCapture log;
    EXPECT_FALSE(mesh->SetVertices(points, 4));
    // The mesh had no normals, so the missing channel at the end proves that the refused call
    // didn't add one either.
    mesh->SetNormals(points, 4);
    EXPECT_TRUE(log.Contains("Mesh.vertices can't be set: the mesh's vertex channels are stored compressed."));
    EXPECT_TRUE(log.Contains("Mesh.normals can't be set: the mesh's vertex channels are stored compressed."));
    std::vector<Vector3f> read(4);
    ASSERT_TRUE(mesh->GetVertices(read.data()));
    // Reading still works on compressed data. The corner values 0 and 1 are exact in 16-bit
    // floats, so they can be compared without a tolerance.
    EXPECT_EQ(read[2], Vector3f(1, 1, 0));
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
}

TEST_F(MeshScriptingTest, RecalculatedNormalsWeighByAreaAndKeepSplitVerticesApart)
{
    MakeQuad();
    mesh->RecalculateNormals();
    std::vector<Vector3f> normals(4);
    ASSERT_TRUE(mesh->GetNormals(normals.data()));
    // (0,1,0) x (1,1,0) points down z for this winding.
    for (const Vector3f& n : normals)
        EXPECT_EQ(n, Vector3f(0, 0, -1));

    // Two faces of a cube that share positions but no vertices keep their own normals.
    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0),
                               Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)};
    // Six vertices may replace four while the quad's indices are still set, because none of them
    // is above 3.
    ASSERT_TRUE(mesh->SetVertices(points, 6));
    const uint32_t triangles[] = {0, 1, 2, 3, 4, 5};
    mesh->SetSubMeshCount(1, false);
    ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0));
    mesh->RecalculateNormals();
    normals.resize(6);
    ASSERT_TRUE(mesh->GetNormals(normals.data()));
    EXPECT_EQ(normals[0], Vector3f(0, 0, -1));
    // The edges (0,0,1) x (0,1,0) give (-1,0,0). Vertices 0 and 3 share a position, and merging
    // them would tilt both normals between the two faces.
    EXPECT_EQ(normals[3], Vector3f(-1, 0, 0));
}

TEST_F(MeshScriptingTest, ClearKeepsBindPosesAndBoundsWithOrWithoutLayout)
{
    for (bool keepLayout : {false, true})
    {
        // The second pass fills the mesh that the first one cleared. This works because one empty
        // sub-mesh is left to take the triangles.
        MakeQuad();
        const Vector2f uv[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        mesh->SetUv(0, uv, 4);
        Matrix4x4f pose;
        pose.SetIdentity();
        mesh->SetBindposes(&pose, 1);
        // A copy and not a reference, so it still holds the old bounds after the clearing.
        const AABB bounds = mesh->GetLocalAABB();
        mesh->Clear(keepLayout);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh->GetIndexCount(), 0u);
        EXPECT_EQ(mesh->GetBindposes().size(), 1u);
        EXPECT_EQ(mesh->GetLocalAABB().m_Center, bounds.m_Center);
        // With the layout kept, the position and texture channels stay declared for zero vertices.
        // Without it no channel remains.
        const uint32_t expected = keepLayout ? (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) : 0u;
        EXPECT_EQ(mesh->GetChannelMask(), expected) << keepLayout;
    }
}

TEST_F(MeshScriptingTest, SubMeshCountCutsAtTheFirstDroppedSubMesh)
{
    std::vector<Vector3f> positions;
    for (int i = 0; i < 9; ++i)
        positions.push_back(Vector3f(float(i), 0, 0));
    BuildMesh(*mesh, positions, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
    // The indices of the dropped sub-meshes go too, and three of the nine are left.
    mesh->SetSubMeshCount(1, true);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetIndexCount(), 3u);
    mesh->SetSubMeshCount(3, true);
    // Added sub-meshes are empty and start at the end of the index data: three indices of two
    // bytes make byte 6.
    EXPECT_EQ(mesh->GetSubMeshFast(2).firstByte, 6u);
    EXPECT_EQ(mesh->GetSubMeshFast(2).indexCount, 0u);

    TriangleIndices32 all;
    const uint32_t quad[] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 1, kPrimitiveQuads, 0));
    mesh->GetTriangles(all);
    // The sub-meshes follow one another: the triangle of sub-mesh 0, then the quad split in two.
    // The empty sub-mesh 2 adds nothing.
    EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.end()), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 0, 2, 3}));
    uint32_t triangle[3];
    // The number counts triangles across sub-meshes, so 2 is the second half of the quad, (0, 2,
    // 3). The mesh has three, which makes 3 the first number refused.
    ASSERT_TRUE(mesh->GetTriangle(2, triangle));
    EXPECT_EQ(triangle[2], 3u);
    EXPECT_FALSE(mesh->GetTriangle(3, triangle));
    // Raw indices are returned in their own topology: four for the quad, where the triangle call
    // gave six. The array's old content is replaced.
    mesh->GetIndices(all, 1);
    EXPECT_EQ(all.size(), 4u);
}

TEST_F(MeshScriptingTest, BoneWeightsNeedOnePerVertexAndNoNegativeBone)
{
    MakeQuad();
    std::vector<BoneInfluence> weights(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    {
        LogCapture log;
        EXPECT_FALSE(mesh->SetBoneWeights(weights.data(), 3));
        EXPECT_TRUE(log.Contains(
            "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."));
        // This slot has weight 0, but the bone index is checked all the same.
        weights[2].boneIndex[1] = -1;
        EXPECT_FALSE(mesh->SetBoneWeights(weights.data(), 4));
        EXPECT_TRUE(log.Contains("Mesh.boneWeights has a negative bone index (-1) at vertex 2."));
        // Neither refusal stored a part of the array.
        EXPECT_TRUE(mesh->GetSkin().empty());
    }
    weights[2].boneIndex[1] = 0;
    EXPECT_TRUE(mesh->SetBoneWeights(weights.data(), 4));
    EXPECT_EQ(mesh->GetSkin().size(), 4u);
    // A skin moves the stream to the hot/cold layout.
    EXPECT_EQ(&mesh->GetStreamsLayout(), &kStreamsSkinnedHotCold);
    // A null array takes the skin away and counts as success.
    EXPECT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_TRUE(mesh->GetSkin().empty());
}

TEST_F(MeshScriptingTest, TransformedCopyUsesTheNormalMatrix)
{
    MakeQuad();
    const Vector3f normals[] = {Vector3f(1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 1, 0)};
    mesh->SetNormals(normals, 4);
    Mesh* copy = NewMesh();
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    // Positions go through the matrix itself, so (1,1,0) becomes (2,1,0). Normals need the inverse
    // transpose to stay upright on the stretched surface, and they come out with unit length.
    copy->CopyTransformed(*mesh, scale);
    std::vector<Vector3f> points(4), copiedNormals(4);
    ASSERT_TRUE(copy->GetVertices(points.data()));
    ASSERT_TRUE(copy->GetNormals(copiedNormals.data()));
    EXPECT_EQ(points[2], Vector3f(2, 1, 0));
    // The normal matrix halves x: (0.5, 1, 0) normalized.
    const float length = std::sqrt(1.25f);
    EXPECT_NEAR(copiedNormals[0].x, 0.5f / length, 1e-6f);
    EXPECT_NEAR(copiedNormals[0].y, 1.0f / length, 1e-6f);
    EXPECT_EQ(copy->GetIndexCount(), 6u);
    // The bounds are copied, not transformed.
    EXPECT_EQ(copy->GetLocalAABB().m_Center, mesh->GetLocalAABB().m_Center);
    // TearDown destroys only the fixture's own mesh.
    DestroyObject(copy);
}
}

// Channels are copied as one block when alone in their stream and vertex by vertex
// when interleaved; both give the same values and leave the neighbours alone.
TEST_F(MeshScriptingTest, ChannelsRoundTripAloneInTheirStreamAndInterleaved)
{
    const uint32_t count = 300;
    std::vector<Vector3f> points(count), moved(count), normals(count), back(count);
    std::vector<Vector2f> uv(count), uvBack(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        points[i] = Vector3f(float(i), i * 0.5f, -float(i));
        moved[i] = Vector3f(-float(i), 2.0f, i * 0.25f);
        normals[i] = Vector3f(0, 0, i % 2 ? 1.0f : -1.0f);
        uv[i] = Vector2f(i * 0.001f, 1.0f - i * 0.001f);
    }
    // The reference is held through all the later calls, so the channels and streams read from it
    // are the current ones.
    const VertexData& data = mesh->GetVertexData();
    ASSERT_TRUE(mesh->SetVertices(points.data(), count));
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    // A stride of just one position means that nothing else is in the stream, so this first round
    // trip is the one with the channel alone.
    EXPECT_EQ(data.GetStream(position.stream).stride, int(sizeof(Vector3f)));
    ASSERT_TRUE(mesh->GetVertices(back.data()));
    EXPECT_EQ(back, points);

    mesh->SetNormals(normals.data(), count);
    mesh->SetUv(0, uv.data(), count);
    // The positions are written again once their neighbours exist. A write with the wrong stride
    // would spoil the normals or coordinates compared below.
    ASSERT_TRUE(mesh->SetVertices(moved.data(), count));
    const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
    const ChannelInfo& texCoord = data.GetChannel(kShaderChannelTexCoord0);
    // A stream is shared when its stride is larger than the one channel's own size. It is enough
    // that this holds for one of the three.
    const bool interleaved = data.GetStream(data.GetChannel(kShaderChannelVertex).stream).stride != int(sizeof(Vector3f)) ||
                             data.GetStream(normal.stream).stride != int(sizeof(Vector3f)) ||
                             data.GetStream(texCoord.stream).stride != int(sizeof(Vector2f));
    // Without this check a changed layout could leave each channel alone, and the test would then
    // pass without covering the interleaved copy.
    EXPECT_TRUE(interleaved);
    ASSERT_TRUE(mesh->GetVertices(back.data()));
    EXPECT_EQ(back, moved);
    ASSERT_TRUE(mesh->GetNormals(back.data()));
    EXPECT_EQ(back, normals);
    ASSERT_TRUE(mesh->GetUV(0, uvBack.data()));
    EXPECT_EQ(uvBack, uv);
}
