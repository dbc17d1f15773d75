// SkinnedMeshRenderer over the real modules: a two-bone cylinder bent by bone
// transforms and skinned by the frame pass on worker jobs, by the draw call and
// by BakeMesh, each against the numpy linear-blend reference; blend-shape
// weights; bounds from the bones; refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "tests/Runtime/Filters/Mesh/BentCylinderTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

using namespace SkinnedCylinder;

namespace
{
class SkinnedMeshRendererTest : public BentCylinderTest
{
protected:
    void SetUp() override
    {
        CreateJobScheduler();
        SetGfxDevice(&device);
        ASSERT_TRUE(MakeBentCylinder());
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        SetGfxDevice(nullptr);
        DestroyJobScheduler();
    }

    // Positions and normals of the renderer's deformed buffer.
    std::vector<float> DeformedStream() const
    {
        RecordingVBO* vbo = static_cast<RecordingVBO*>(renderer->GetVBO());
        const int stride = vbo->GetStream(0).stride / 4;
        const float* data = reinterpret_cast<const float*>(vbo->GetStreamData(0));
        std::vector<float> out;
        for (int v = 0; v < kVertexCount; ++v)
            out.insert(out.end(), data + v * stride, data + v * stride + 6);
        return out;
    }

    static void ExpectReference(const std::vector<float>& out, const float (*positions)[3], const float (*normals)[3])
    {
        for (int v = 0; v < kVertexCount; ++v)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(out[size_t(v) * 6 + k], positions[v][k], 1e-5f) << "vertex " << v;
                EXPECT_NEAR(out[size_t(v) * 6 + 3 + k], normals[v][k], 1e-5f) << "vertex " << v;
            }
    }

    std::vector<float> Baked()
    {
        Mesh& target = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        target.AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(target.GetInstanceID());
        renderer->BakeMesh(target);
        std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount);
        EXPECT_TRUE(target.GetVertices(positions.data()));
        EXPECT_TRUE(target.GetNormals(normals.data()));
        EXPECT_TRUE(target.GetSkin().empty());
        EXPECT_EQ(target.GetSubMeshCount(), 1u);
        std::vector<float> out;
        for (int v = 0; v < kVertexCount; ++v)
            out.insert(out.end(), {positions[v].x, positions[v].y, positions[v].z, normals[v].x, normals[v].y, normals[v].z});
        return out;
    }

    RecordingGfxDevice device;
};
}

TEST_F(SkinnedMeshRendererTest, FramePassOnWorkerJobsMatchesTheReference)
{
    ASSERT_NE(GetJobScheduler(), nullptr);
    renderer->BecameVisible();
    ASSERT_TRUE(renderer->IsInSkinnedList());
    // The first draw deforms at once; the frame pass then deforms on the workers.
    ShaderChannelBinding channels;
    channels.Bind(kShaderChannelVertex, ShaderChannelBinding::GetDefaultTarget(kShaderChannelVertex));
    channels.Bind(kShaderChannelNormal, ShaderChannelBinding::GetDefaultTarget(kShaderChannelNormal));
    renderer->Render(0, channels);
    ASSERT_NE(renderer->GetVBO(), nullptr);
    EXPECT_EQ(device.Count("DrawVBO"), 1);
    ExpectReference(DeformedStream(), kSkinnedPositions, kSkinnedNormals);
    std::memset(static_cast<RecordingVBO*>(renderer->GetVBO())->GetStreamData(0), 0, 24);
    // The frame's skinning step of the rendering module.
    const RenderingLoopHooks& frame = RenderingLoopHooksSlot().Table();
    ASSERT_NE(frame.updateSkinnedMeshes, nullptr);
    frame.updateSkinnedMeshes();
    ExpectReference(DeformedStream(), kSkinnedPositions, kSkinnedNormals);
    renderer->BecameInvisible();
    EXPECT_FALSE(renderer->IsInSkinnedList());
}

TEST_F(SkinnedMeshRendererTest, BakeMeshMatchesTheReference)
{
    ExpectReference(Baked(), kSkinnedPositions, kSkinnedNormals);
    // The bake draws nothing and makes no buffer.
    EXPECT_EQ(renderer->GetVBO(), nullptr);
}

TEST_F(SkinnedMeshRendererTest, BlendWeightsRampUpToTheFullDelta)
{
    // One frame full at 100 moving the last ring's vertices out along +x by 1.
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    for (int i = (kRings - 1) * kSegments; i < kVertexCount; ++i)
    {
        BlendShapeVertex delta;
        delta.vertex = Vector3f(1.0f, 0.0f, 0.0f);
        delta.index = uint32_t(i);
        shapes.vertices.push_back(delta);
    }
    shapes.shapes.push_back(MeshBlendShape{0, uint32_t(shapes.vertices.size()), false, false});
    shapes.fullWeights.push_back(100.0f);
    shapes.channels.push_back(MeshBlendShapeChannel{"reach", ComputeBlendShapeNameHash("reach"), 0, 1});
    mesh->RefreshVertexLayout();
    // Without bones the mesh is only blended.
    renderer->SetBones(nullptr, 0);
    Matrix4x4f none;
    mesh->SetBindposes(&none, 0);
    renderer->SetMesh(nullptr);
    renderer->SetMesh(mesh);
    const int last = kVertexCount - 1;
    struct Case
    {
        float weight;
        float moved;
    };
    for (const Case c : {Case{50.0f, 0.5f}, Case{150.0f, 1.0f}, Case{0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.weight);
        renderer->SetBlendShapeWeight(0, c.weight);
        const std::vector<float> baked = Baked();
        EXPECT_NEAR(baked[size_t(last) * 6], kPositions[last][0] + c.moved, 1e-6f);
        EXPECT_NEAR(baked[0], kPositions[0][0], 1e-6f);
    }
    LogCapture log;
    renderer->SetBlendShapeWeight(-1, 1.0f);
    EXPECT_TRUE(log.Contains("Array index (-1) is out of bounds (size=1)"));
    EXPECT_EQ(renderer->GetBlendShapeWeight(-1), 0.0f);
}

TEST_F(SkinnedMeshRendererTest, BoundsFollowTheBones)
{
    // The bones stay at the world origin while the renderer's root sits at (5, 0, 0):
    // the root-space box lies 5 to the left of the deformed vertices.
    TransformOf(*renderer).SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    const AABB local = renderer->GetLocalAABB();
    AABB world;
    renderer->GetWorldAABB(world);
    for (int v = 0; v < kVertexCount; ++v)
        for (int k = 0; k < 3; ++k)
        {
            const float shifted = kSkinnedPositions[v][k] - (k == 0 ? 5.0f : 0.0f);
            EXPECT_LE(local.GetMin()[k], shifted + 1e-5f) << v;
            EXPECT_GE(local.GetMax()[k], shifted - 1e-5f) << v;
            EXPECT_LE(world.GetMin()[k], kSkinnedPositions[v][k] + 1e-5f) << v;
            EXPECT_GE(world.GetMax()[k], kSkinnedPositions[v][k] - 1e-5f) << v;
        }
    EXPECT_NEAR(world.m_Center.x, local.m_Center.x + 5.0f, 1e-4f);
    // A box set by a script is kept as it is.
    const AABB set(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.5f, 0.5f, 0.5f));
    renderer->SetLocalAABB(set);
    EXPECT_EQ(renderer->GetLocalAABB().m_Center, set.m_Center);
}

TEST_F(SkinnedMeshRendererTest, RefusalsLeaveNothingDrawn)
{
    ShaderChannelBinding channels;
    channels.Bind(kShaderChannelVertex, ShaderChannelBinding::GetDefaultTarget(kShaderChannelVertex));
    // Fewer bones than bind poses: no deformation; the buffer holds the bind pose.
    const InstanceID one[] = {renderer->GetBones()[0].GetInstanceID()};
    renderer->SetBones(one, 1);
    EXPECT_FALSE(renderer->SkinImmediately(channels.GetSourceMap()));

    // A mesh with neither skin nor blend shapes is refused by the draw.
    Mesh& plain = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    plain.AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Made.push_back(plain.GetInstanceID());
    ASSERT_TRUE(plain.SetVertices(reinterpret_cast<const Vector3f*>(kPositions), 3));
    renderer->SetMesh(&plain);
    LogCapture log;
    device.calls.clear();
    renderer->Render(0, channels);
    EXPECT_TRUE(log.Contains("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."));
    EXPECT_EQ(device.Count("DrawVBO"), 0);
}
