// A bent two-bone cylinder deformed by the device's skinning jobs on worker
// threads, from skin records filled from the mesh, against a numpy linear-blend
// reference; blend shapes before skinning; the record's refusals.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Runtime/Filters/Mesh/SkinnedCylinderReference.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
using namespace SkinnedCylinder;

// The fixture holds a cylinder with two bones, taken from reference tables that also supply the
// expected output. Tests fill skin records from its mesh and either run them through the device or
// check the record itself.
class MeshSkinningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartMeshTestEngine());
        CreateJobScheduler();
        mesh = NewMesh();
        // The cast relies on Vector3f being laid out as three consecutive floats, like the rows of
        // the table.
        ASSERT_TRUE(mesh->SetVertices(reinterpret_cast<const Vector3f*>(kPositions), kVertexCount));
        mesh->SetNormals(reinterpret_cast<const Vector3f*>(kNormals), kVertexCount);
        std::vector<BoneInfluence> skin(kVertexCount);
        // Only the first two influence slots carry weight, which lets the two-bone and four-bone
        // paths share one reference.
        for (int v = 0; v < kVertexCount; ++v)
            skin[v] = BoneInfluence{{kWeights[v][0], kWeights[v][1], 0, 0}, {0, 1, 0, 0}};
        ASSERT_TRUE(mesh->SetBoneWeights(skin.data(), kVertexCount));
        Matrix4x4f bindposes[2] = {Matrix4x4f(kBindposes[0]), Matrix4x4f(kBindposes[1])};
        mesh->SetBindposes(bindposes, 2);
        // The skin matrices come from the tables too and are not derived from the bind poses, so
        // the test input matches what the reference was computed with.
        for (int b = 0; b < 2; ++b)
            skinMatrices[b] = Matrix4x4f(kSkinMatrices[b]);
    }
    void TearDown() override
    {
        DestroyObject(mesh);
        DestroyJobScheduler();
    }

    // One channel "swell", one frame full at 100: the last ring moves out along its normal.
    void AddSwellChannel()
    {
        BlendShapeData& shapes = mesh->GetBlendShapeData();
        // Vertices are stored ring by ring, so the last ring is the final kSegments entries.
        for (int i = (kRings - 1) * kSegments; i < kVertexCount; ++i)
        {
            BlendShapeVertex delta;
            delta.vertex = Vector3f(kNormals[i][0], kNormals[i][1], kNormals[i][2]) * kDeltaScale;
            delta.index = uint32_t(i);
            shapes.vertices.push_back(delta);
        }
        // The shape spans the deltas from 0 up to the count reached, so it can be added only after
        // the loop.
        shapes.shapes.push_back(MeshBlendShape{0, uint32_t(shapes.vertices.size()), false, false});
        shapes.fullWeights.push_back(100.0f);
        shapes.channels.push_back(MeshBlendShapeChannel{"swell", ComputeBlendShapeNameHash("swell"), 0, 1});
        // The arrays were filled through a reference, without the mesh taking part, so its layout
        // is refreshed once they are complete.
        mesh->RefreshVertexLayout();
    }

    // Several records of the same mesh through one job group, each into its own output.
    std::vector<std::vector<float>> SkinThroughJobs(int bonesPerVertex, const float* weights, int weightCount, int records)
    {
        RecordingGfxDevice device;
        std::vector<std::vector<float>> outputs;
        // All outputs are created before any job starts: growing this vector later could move its
        // elements while records point into their buffers.
        outputs.resize(size_t(records));
        device.BeginSkinning(records);
        for (std::vector<float>& out : outputs)
        {
            SkinMeshInfo record;
            EXPECT_TRUE(FillSkinRecordFromMesh(*mesh, bonesPerVertex, skinMatrices, 2, weights, weightCount, record, 0));
            // The stride is in bytes, so dividing by 4 gives floats per vertex; 24 bytes would
            // give 6. The zero fill makes a vertex that no job wrote stand out against the
            // reference.
            out.assign(size_t(record.GetStride() / 4) * kVertexCount, 0.0f);
            record.outVertices = out.data();
            EXPECT_TRUE(device.SkinMesh(record, nullptr));
        }
        // The group has to be ended before the outputs are read, since until then jobs may still
        // be writing to them.
        device.EndSkinning();
        return outputs;
    }

    // Expects each vertex to begin with three position floats followed by three normal floats;
    // anything after them is skipped by the stride, which is worked out from the output's size.
    void ExpectReference(const std::vector<float>& out, const float (*positions)[3], const float (*normals)[3])
    {
        const size_t stride = out.size() / kVertexCount;
        for (int v = 0; v < kVertexCount; ++v)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(out[v * stride + k], positions[v][k], 1e-5f) << "vertex " << v;
                EXPECT_NEAR(out[v * stride + 3 + k], normals[v][k], 1e-5f) << "vertex " << v;
            }
    }

    Mesh* mesh = nullptr;
    Matrix4x4f skinMatrices[2];
};

TEST_F(MeshSkinningTest, WorkerJobsMatchTheLinearBlendReference)
{
    ASSERT_NE(GetJobScheduler(), nullptr);
    // Slots three and four have zero weight, so both bone counts must produce the same result.
    for (int bonesPerVertex : {4, 2})
    {
        const std::vector<std::vector<float>> outputs = SkinThroughJobs(bonesPerVertex, nullptr, 0, 8);
        for (const std::vector<float>& out : outputs)
            ExpectReference(out, kSkinnedPositions, kSkinnedNormals);
    }
}

TEST_F(MeshSkinningTest, BlendShapesApplyToTheBindPoseBeforeSkinning)
{
    AddSwellChannel();
    const float weights[] = {kBlendWeight};
    const std::vector<std::vector<float>> outputs = SkinThroughJobs(4, weights, 1, 4);
    for (const std::vector<float>& out : outputs)
        ExpectReference(out, kBlendedPositions, kBlendedNormals);

    // The source stream is untouched: the blend went into a temporary copy.
    std::vector<Vector3f> positions(kVertexCount);
    ASSERT_TRUE(mesh->GetVertices(positions.data()));
    EXPECT_EQ(positions[kVertexCount - 1].y, kPositions[kVertexCount - 1][1]);
}

TEST_F(MeshSkinningTest, OnlyLeadingActiveWeightsAreCarried)
{
    // The count runs up to the last active weight: trailing zeros are cut, giving 1 here, while
    // inactive weights before an active one stay, giving 3 for the list below.
    const float weights[] = {0.5f, 0.0f, 0.0f};
    EXPECT_EQ(CountActiveBlendShapeWeights(weights, 3, 3), 1);
    EXPECT_EQ(CountActiveBlendShapeWeights(weights, 3, 0), 0);
    // 0.00005 is small enough to count as inactive. With only two channels the 7.0 is out of
    // reach, so the result is 0.
    const float later[] = {0.0f, 0.00005f, 7.0f, 0.0f};
    EXPECT_EQ(CountActiveBlendShapeWeights(later, 4, 4), 3);
    // Weights past the mesh's channels are never read as channels.
    EXPECT_EQ(CountActiveBlendShapeWeights(later, 4, 2), 0);

    AddSwellChannel();
    SkinMeshInfo record;
    // Four weights are offered to a mesh with one channel. Only the first is considered and it is
    // zero, so the record is valid but carries no blend shapes.
    ASSERT_TRUE(FillSkinRecordFromMesh(*mesh, 4, skinMatrices, 2, later, 4, record, 0));
    EXPECT_EQ(record.blendShapeWeightCount, 0);
    EXPECT_EQ(record.applyBlendShapes, nullptr);
}

TEST_F(MeshSkinningTest, InfluencesPastOrBelowTheBonesAreRefused)
{
    LogCapture log;
    SkinMeshInfo record;
    // One matrix is passed although the vertices refer to bones 0 and 1.
    EXPECT_FALSE(FillSkinRecordFromMesh(*mesh, 4, skinMatrices, 1, nullptr, 0, record, 0));
    EXPECT_TRUE(log.Contains("Bone influences do not match bones."));

    // A negative index written past the setter's check is caught at preparation.
    log.Clear();
    // This slot has zero weight, yet its index must still be in range.
    mesh->GetSkin()[5].boneIndex[2] = -3;
    // The edit bypassed the mesh, so skin data prepared earlier has to be dropped for the new
    // index to be looked at.
    mesh->ClearSkinCaches();
    EXPECT_FALSE(FillSkinRecordFromMesh(*mesh, 4, skinMatrices, 2, nullptr, 0, record, 0));
    EXPECT_TRUE(log.Contains("Bone influences do not match bones."));
}

TEST_F(MeshSkinningTest, AStreamWithColoursIsReportedInHexadecimal)
{
    // Without a skin the blend-shape-only mesh keeps every channel in one stream.
    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    const std::vector<ColorRGBA32> white(kVertexCount, ColorRGBA32(255, 255, 255, 255));
    mesh->SetColors32(white.data(), kVertexCount);
    // Tangents are allowed in a skinning stream; the colours are what triggers the message.
    const std::vector<Vector4f> tangents(kVertexCount, Vector4f(1, 0, 0, 1));
    mesh->SetTangents(tangents.data(), kVertexCount);
    LogCapture log;
    SkinMeshInfo record;
    EXPECT_TRUE(FillSkinRecordFromMesh(*mesh, 4, skinMatrices, 2, nullptr, 0, record, 0));
    // The message reports and does not refuse, as the call still returns true. The mask 27 is
    // hexadecimal: 1 + 2 + 4 + 32 = 39, one bit for each of the four channels present.
    EXPECT_TRUE(log.Contains("Skinned mesh stream should contain only positions, normals and tangents. channelMask was 27"));
    // No skin and no weights: a plain copy of the stream.
    std::vector<uint8_t> out(size_t(record.GetStride()) * kVertexCount);
    // Filling the record leaves the output to the caller, so it must be set before deforming, with
    // room for a full stride per vertex.
    record.outVertices = out.data();
    ASSERT_TRUE(DeformSkinnedMesh(record));
    EXPECT_EQ(std::memcmp(out.data(), record.inVertices, out.size()), 0);
}
}
