// Meshes drawn for one frame: which cameras cull them and for how long, the
// sub-mesh and layer corrections, a mesh destroyed before the render, and the
// custom properties a draw takes.
#include <algorithm>
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

namespace
{
// Each test adds meshes through AddMeshIntermediateRenderer, which files them under the given
// camera, or under the whole scene when the camera is null. The tests then either cull through a
// camera and compare the visible renderers by pointer, or render one renderer directly and read
// the recorded device calls. The two lists end at different moments: a camera's own list when its
// render ends, the scene's list at the end-of-frame hook.
class IntermediateRendererTest : public CameraRenderTest
{
protected:
    void TearDown() override
    {
        // Only the first test calls EndFrame, so the others can leave renderers in the scene's
        // list, where a later test's cameras would cull them.
        GetSceneIntermediateRenderers().Clear(0);
        CameraRenderTest::TearDown();
    }

    // A quad in front of the cameras as two sub-meshes of one triangle each (three and six indices).
    Mesh& TwoSubMeshes()
    {
        Mesh* mesh = NewMesh();
        // The index lists differ in length so that a draw's index count tells which sub-mesh was
        // used. The corners span -1 to 1 in x and y at z 0, which gives the extent (1, 1, 0) that
        // the bounds test scales.
        BuildMesh(*mesh, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}, {0, 2, 3, 0, 3, 1}});
        // A test that destroys the mesh itself must take this id out of m_Made again.
        m_Made.push_back(mesh->GetInstanceID());
        return *mesh;
    }

    static Matrix4x4f At(float z)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(0.0f, 0.0f, z));
        return matrix;
    }

    // Uses fresh results on each call and does not render, so it can be repeated without using up
    // a camera's list.
    static std::vector<BaseRenderer*> Culled(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
        std::vector<BaseRenderer*> out;
        for (const VisibleNode& node : results.nodes)
            out.push_back(node.renderer);
        return out;
    }

    // Goes through the hook table rather than calling the scene directly, so the test also shows
    // that the hook is filled. The result is void because ASSERT_NE returns from the function it
    // stands in.
    static void EndFrame()
    {
        void (*endOfFrame)() = RenderingLoopHooksSlot().Table().rendererSceneEndOfFrame;
        ASSERT_NE(endOfFrame, nullptr);
        endOfFrame();
    }
};
}

TEST_F(IntermediateRendererTest, ACameraListIsDrawnByThatCameraOnlyAndTheFrameListUntilTheFrameEnds)
{
    Camera& first = MakeCamera("First");
    Camera& second = MakeCamera("Second");
    Mesh& mesh = TwoSubMeshes();
    BaseRenderer* forFirst = AddMeshIntermediateRenderer(At(5.0f), &mesh, nullptr, 0, true, true, 0, &first);
    BaseRenderer* forAll = AddMeshIntermediateRenderer(At(6.0f), &mesh, nullptr, 0, true, true, 0, nullptr);
    using List = std::vector<BaseRenderer*>;
    // The expected order is the scene's renderer first, then the camera's own.
    EXPECT_EQ(Culled(first), (List{forAll, forFirst}));
    EXPECT_EQ(Culled(second), (List{forAll}));

    // The camera's own list is gone after its render; the frame's stays for the frame.
    CullResults results;
    // The list is dropped by the whole sequence of Cull, Render and EndCameraRender; the culling
    // done above left it intact.
    first.Cull(results);
    first.Render(results, 0);
    GetRendererScene().EndCameraRender();
    EXPECT_EQ(first.GetIntermediateRenderers().GetRendererCount(), 0u);
    EXPECT_EQ(Culled(first), (List{forAll}));
    EXPECT_EQ(Culled(second), (List{forAll}));
    EndFrame();
    EXPECT_TRUE(Culled(first).empty());
    EXPECT_TRUE(Culled(second).empty());
}

// With the keep flag, the same sequence that emptied the list in the previous test leaves it in
// place, so the other eye can cull the same renderer.
TEST_F(IntermediateRendererTest, TheFirstStereoEyeKeepsTheCameraList)
{
    Camera& camera = MakeCamera("Eyes");
    Mesh& mesh = TwoSubMeshes();
    BaseRenderer* renderer = AddMeshIntermediateRenderer(At(5.0f), &mesh, nullptr, 0, true, true, 0, &camera);
    CullResults results;
    camera.Cull(results);
    camera.Render(results, kRenderFlagKeepIntermediateRenderers);
    GetRendererScene().EndCameraRender();
    EXPECT_EQ(Culled(camera), (std::vector<BaseRenderer*>{renderer}));
}

// A value out of range falls back to 0 and is not clamped to the nearest valid one: sub-mesh 5 of
// two gives 0, not 1, and layer 40 gives 0, not 31.
TEST_F(IntermediateRendererTest, OutOfRangeSubMeshesAndLayersAreCorrected)
{
    Mesh& mesh = TwoSubMeshes();
    struct Case
    {
        int subMesh, layer;
        int drawnSubMesh, drawnLayer;
    };
    // The mesh has sub-meshes 0 and 1, so 2 is the first invalid index, while 31 is the last valid
    // layer. The pair -1 and 40 shows both corrections in one call.
    for (const Case& c : {Case{1, 3, 1, 3}, Case{5, 0, 0, 0}, Case{2, 31, 0, 31}, Case{-1, 40, 0, 0}, Case{0, -2, 0, 0}})
    {
        // The two shadow flags differ so that swapping them would fail the checks below.
        MeshIntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(At(5.0f), &mesh, nullptr, c.layer, false, true, c.subMesh, nullptr);
        EXPECT_EQ(renderer->GetSubsetIndex(0), c.drawnSubMesh) << c.subMesh;
        EXPECT_EQ(renderer->GetLayer(), c.drawnLayer) << c.layer;
        EXPECT_EQ(renderer->GetLayerMask(), 1u << c.drawnLayer);
        EXPECT_FALSE(renderer->GetCastShadows());
        EXPECT_TRUE(renderer->GetReceiveShadows());
    }

    // Sub-mesh 5 of two draws sub-mesh 0's three indices.
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(At(5.0f), &mesh, nullptr, 0, true, true, 5, nullptr);
    m_Device->calls.clear();
    renderer->Render(renderer->GetSubsetIndex(0), ChannelAssigns());
    // Fatal, because the search below dereferences its result and needs one DrawVBO to be there.
    ASSERT_EQ(m_Device->Count("DrawVBO"), 1);
    const RecordedCall& draw = *std::find_if(m_Device->calls.begin(), m_Device->calls.end(),
                                             [](const RecordedCall& call) { return call.name == "DrawVBO"; });
    EXPECT_EQ(draw.args[0], 0.0);
    // Sub-mesh 1 would have given 6 here.
    EXPECT_EQ(draw.args[1], 3.0);
}

TEST_F(IntermediateRendererTest, BoundsFollowTheMatrixAndAMissingMeshGivesNone)
{
    Mesh& mesh = TwoSubMeshes();
    Matrix4x4f matrix = At(5.0f);
    // Stretches x alone: the half width 1 becomes 2 while y stays 1, and the uneven scale is
    // reported as transform type 2.
    matrix.Get(0, 0) = 2.0f;
    MeshIntermediateRenderer* scaled = AddMeshIntermediateRenderer(matrix, &mesh, nullptr, 0, true, true, 0, nullptr);
    AABB bounds;
    scaled->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(bounds.m_Extent, Vector3f(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(scaled->GetTransformInfo().transformType, 2);

    Matrix4x4f uniform;
    uniform.SetScale(Vector3f(4.0f, 4.0f, 4.0f));
    MeshIntermediateRenderer* bigger = AddMeshIntermediateRenderer(uniform, &mesh, nullptr, 0, true, true, 0, nullptr);
    EXPECT_EQ(bigger->GetTransformInfo().transformType, 1);
    // An even scale of 4 keeps its inverse, 1/4.
    EXPECT_FLOAT_EQ(bigger->GetTransformInfo().invScale, 0.25f);

    MeshIntermediateRenderer* nothing = AddMeshIntermediateRenderer(At(7.0f), nullptr, nullptr, 0, true, true, 3, nullptr);
    // Reuses bounds, which still holds the scaled quad's box, so both fields must be overwritten:
    // the centre with the matrix's translation, the extent with zero.
    nothing->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(0.0f, 0.0f, 7.0f));
    EXPECT_EQ(bounds.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
    m_Device->calls.clear();
    nothing->Render(0, ChannelAssigns());
    EXPECT_TRUE(m_Device->calls.empty());
}

TEST_F(IntermediateRendererTest, AMeshDestroyedBeforeTheRenderDrawsNothing)
{
    Camera& camera = MakeCamera("Cam");
    Mesh& mesh = TwoSubMeshes();
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(At(5.0f), &mesh, nullptr, 0, true, true, 1, nullptr);
    // The id has to be read while the mesh is alive, and is dropped from m_Made so that the list
    // does not name a destroyed object.
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), mesh.GetInstanceID()));
    DestroyObject(&mesh);
    // The renderer must see null here and not a stale pointer, since it outlives its mesh in the
    // scene's list.
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    // Still culled where it was, drawing nothing.
    EXPECT_EQ(Culled(camera), (std::vector<BaseRenderer*>{renderer}));
    m_Device->calls.clear();
    renderer->Render(1, ChannelAssigns());
    EXPECT_TRUE(m_Device->calls.empty());
}

// Changing the block after SetPropertyBlock must alter neither the stored values nor the hash.
TEST_F(IntermediateRendererTest, TheDrawTakesACopyOfTheCustomProperties)
{
    Mesh& mesh = TwoSubMeshes();
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(At(5.0f), &mesh, nullptr, 0, true, true, 0, nullptr);
    MaterialPropertyBlock block;
    const int color = GetFastPropertyNameID("_Color");
    block.SetVector(color, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    renderer->SetPropertyBlock(block);
    const uint32_t hash = renderer->GetCustomPropertiesHash();
    EXPECT_NE(hash, 0u);
    block.SetVector(color, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_NE(renderer->GetPropertyBlock(), nullptr);
    // Values are compared as raw 32-bit words: 0.25 is 1.0 times 2 to the power -2, so the biased
    // exponent is 125, and 125 shifted left by 23 is 0x3E800000.
    EXPECT_EQ(renderer->GetPropertyBlock()->Find(color, 1, 4)[0], 0x3E800000u); // 0.25f
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), hash);
    // Empties the pending properties first, so the single entry found afterwards comes from this
    // Render.
    m_Device->SetMaterialProperties(GfxMaterialProperties());
    renderer->Render(0, ChannelAssigns());
    const GfxMaterialProperties& pending = m_Device->GetPendingMaterialProperties();
    ASSERT_EQ(pending.entries.size(), 1u);
    EXPECT_EQ(pending.values[0], 0x3E800000u); // 0.25f
}
