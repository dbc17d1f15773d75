// MeshFilter and MeshRenderer over the real camera and mesh modules: the mesh
// hand-over and change messages, scene registration, subsets and bounds, the
// pre-scaled copy for non-uniform scale, and which runs batch on the recording
// device.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Position is not part of the mask, since BuildMesh stores it in any case: a mesh made with 0 here
// still has its vertices.
const uint32_t kColorAndUV = (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

class MeshRendererTest : public CameraTest
{
protected:
    // A mesh of n vertices in a row, one triangle list over consecutive triples.
    Mesh& MakeRowMesh(uint32_t vertexCount, uint32_t extraChannels = kColorAndUV)
    {
        Mesh& mesh = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(mesh.GetInstanceID());
        std::vector<Vector3f> positions;
        std::vector<uint16_t> indices;
        // x counts up and y switches between 0 and 1, so the bounds are easy to foretell: n
        // vertices have their center at ((n - 1) / 2, 0.5), which is 2.5 in x for six.
        for (uint32_t i = 0; i < vertexCount; ++i)
            positions.push_back(Vector3f(float(i), float(i % 2), 0.0f));
        // Vertices left over after the last full triple get no triangle: four vertices give one
        // triangle and nine give three. The indices are cast to 16 bits, so the count must stay
        // within that range.
        for (uint32_t i = 0; i + 2 < vertexCount; i += 3)
            indices.insert(indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
        BuildMesh(mesh, positions, {indices}, extraChannels);
        return mesh;
    }
    // The mesh is set on the filter alone. Tests that look at the renderer's mesh thereby also
    // check the hand-over between the two components.
    MeshRenderer& MakeDrawing(const char* name, Mesh& mesh)
    {
        GameObject& gameObject = MakeGameObject(name, {"Transform", "MeshFilter", "MeshRenderer"});
        MeshFilter& filter = *static_cast<MeshFilter*>(gameObject.QueryComponentImplementation(kClassMeshFilter));
        filter.SetSharedMesh(PPtr<Mesh>(&mesh));
        return *static_cast<MeshRenderer*>(gameObject.QueryComponentImplementation(kClassMeshRenderer));
    }
};

// Builds the binding a shader would ask for: each channel whose bit is set goes to its default
// target, and the others stay unbound.
ShaderChannelBinding Channels(uint32_t mask)
{
    ShaderChannelBinding channels;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (mask & (1u << c))
            channels.Bind(c, ShaderChannelBinding::GetDefaultTarget(c));
    return channels;
}

// The identity matrix is enough here, because the tests that use these items count draw calls and
// don't look at where things land.
BatchInstanceData Item(MeshRenderer& renderer, int subset = 0)
{
    BatchInstanceData item;
    item.xform.SetIdentity();
    item.renderer = &renderer;
    item.subsetIndex = subset;
    item.xformType = 0;
    return item;
}

// Makes the recording device current for as long as the scope lives. The destructor body runs
// before the member is destroyed, so the global pointer is cleared while the device still exists.
struct RecordingDeviceScope
{
    RecordingDeviceScope() { SetGfxDevice(&device); }
    ~RecordingDeviceScope() { SetGfxDevice(nullptr); }
    RecordingGfxDevice device;
};
}

TEST_F(MeshRendererTest, TheFilterHandsItsMeshToTheRenderer)
{
    Mesh& mesh = MakeRowMesh(3);
    MeshRenderer& renderer = MakeDrawing("Drawn", mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), &mesh);
    // The renderer reports the mesh's own ID, and 0 is kept for having no mesh. That is why the
    // value is also compared with 0.
    EXPECT_EQ(renderer.GetMeshID(), uint32_t(mesh.GetMeshID()));
    EXPECT_NE(renderer.GetMeshID(), 0u);

    // A renderer added after the filter gets the mesh at once.
    GameObject& later = MakeGameObject("Later", {"Transform", "MeshFilter"});
    static_cast<MeshFilter*>(later.QueryComponentImplementation(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(&mesh));
    // The filter got its mesh while there was no renderer to tell, so the new component has to
    // fetch it when it is added.
    MeshRenderer& added = *static_cast<MeshRenderer*>(AddComponentByName(later, "MeshRenderer", nullptr));
    EXPECT_EQ(added.GetCachedMesh(), &mesh);
    // A new renderer starts with one material slot.
    EXPECT_EQ(added.GetMaterialCount(), 1);

    // A destroyed mesh only clears the cached pointer: no mesh ID, zero bounds.
    DestroyObjectHighLevel(&mesh, true);
    // The reference to the mesh is dead from here on, so only the renderer is asked.
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetMeshID(), 0u);
    // The bounds are recomputed by an explicit call. Without a mesh their extent falls to zero and
    // doesn't keep the old size.
    renderer.UpdateLocalAABB();
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(MeshRendererTest, FilterMeshInstanceIsMadeOnceAndNamed)
{
    Mesh& mesh = MakeRowMesh(3);
    mesh.SetName("Row");
    MeshRenderer& renderer = MakeDrawing("Owner", mesh);
    MeshFilter& filter = *static_cast<MeshFilter*>(renderer.GetGameObject().QueryComponentImplementation(kClassMeshFilter));
    Mesh* instance = filter.GetInstantiatedMesh();
    ASSERT_NE(instance, nullptr);
    // The filter made this mesh and not a fixture helper, so its ID has to be added to the list by
    // hand.
    m_Made.push_back(instance->GetInstanceID());
    EXPECT_NE(instance, &mesh);
    EXPECT_STREQ(instance->GetName(), "Row Instance");
    // The copy carries the filter's ID as its owner, which tells it apart from a shared mesh. The
    // last check asks again and gets the same mesh, not a copy of the copy.
    EXPECT_EQ(instance->GetOwner(), filter.GetInstanceID());
    EXPECT_EQ(instance->GetVertexCount(), 3u);
    // The renderer follows to the copy, so changes made to the instance are the ones drawn.
    EXPECT_EQ(renderer.GetCachedMesh(), instance);
    EXPECT_EQ(filter.GetInstantiatedMesh(), instance);
}

// A shared mesh without vertices is copied like any other; the shared one is
// left as it was for the other filters that use it.
TEST_F(MeshRendererTest, AnEmptySharedMeshIsCopiedNotTaken)
{
    Mesh& shared = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    shared.AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Made.push_back(shared.GetInstanceID());
    shared.SetName("Empty");
    // Two sub-meshes make the source recognisable: a copy has two as well, while a mesh made from
    // nothing would not show where it came from.
    shared.SetSubMeshCount(2, true);
    MeshRenderer& first = MakeDrawing("First", shared);
    MeshRenderer& second = MakeDrawing("Second", shared);
    MeshFilter& filter = *static_cast<MeshFilter*>(first.GetGameObject().QueryComponentImplementation(kClassMeshFilter));
    MeshFilter& other = *static_cast<MeshFilter*>(second.GetGameObject().QueryComponentImplementation(kClassMeshFilter));

    Mesh* instance = filter.GetInstantiatedMesh();
    ASSERT_NE(instance, nullptr);
    m_Made.push_back(instance->GetInstanceID());
    // A filter that took over the empty shared mesh would return this very pointer and rename it
    // for the second filter too.
    EXPECT_NE(instance, &shared);
    EXPECT_STREQ(instance->GetName(), "Empty Instance");
    EXPECT_EQ(instance->GetOwner(), filter.GetInstanceID());
    EXPECT_EQ(instance->GetSubMeshCount(), 2u);
    EXPECT_STREQ(shared.GetName(), "Empty");
    EXPECT_EQ(shared.GetSubMeshCount(), 2u);
    EXPECT_NE(shared.GetOwner(), filter.GetInstanceID());
    // The second filter still points at the shared mesh, untouched by the first one's copy.
    EXPECT_EQ(other.GetSharedMesh(), PPtr<Mesh>(&shared));

    // A filter without a mesh gets a new empty one of its own.
    other.SetSharedMesh(PPtr<Mesh>());
    Mesh* fresh = other.GetInstantiatedMesh();
    ASSERT_NE(fresh, nullptr);
    m_Made.push_back(fresh->GetInstanceID());
    EXPECT_NE(fresh, &shared);
    EXPECT_EQ(fresh->GetOwner(), other.GetInstanceID());
    EXPECT_EQ(fresh->GetVertexCount(), 0u);
    // The new mesh stays with the filter, so asking twice doesn't make two.
    EXPECT_EQ(other.GetInstantiatedMesh(), fresh);
}

TEST_F(MeshRendererTest, MeshChangesMarkTheNodeDirty)
{
    Mesh& mesh = MakeRowMesh(6);
    MeshRenderer& renderer = MakeDrawing("Refilled", mesh);
    // The renderer joins the scene in this pass, and there is no scene handle to ask with before
    // it.
    Renderer::ProcessPendingUpdates();
    ASSERT_TRUE(renderer.IsInScene());
    RendererScene& scene = GetRendererScene();
    scene.RecalculateDirtyBounds();
    // Six vertices span x 0..5, so the center is 2.5.
    EXPECT_FLOAT_EQ(scene.GetBounds(renderer.GetSceneHandle()).m_Center.x, 2.5f);

    // Growing the mesh moves its bounds; the scene picks them up at its next refresh.
    std::vector<Vector3f> points(9);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = Vector3f(float(i) * 2.0f, 0.0f, 0.0f);
    // The number of vertices has to grow, since a set with the same count keeps the old bounds.
    // The stored indices reach only to 5 and stay valid.
    ASSERT_TRUE(mesh.SetVertices(points.data(), uint32_t(points.size())));
    // The set itself queues the node, but the bounds are still the old ones until the refresh.
    // Nine points two units apart then span 0..16 with the center at 8.
    EXPECT_EQ(scene.GetNode(renderer.GetSceneHandle()).dirtyQueued, 1);
    scene.RecalculateDirtyBounds();
    EXPECT_FLOAT_EQ(scene.GetBounds(renderer.GetSceneHandle()).m_Center.x, 8.0f);
}

TEST_F(MeshRendererTest, SceneMembershipFollowsEnabledGeometryAndActivity)
{
    Mesh& mesh = MakeRowMesh(3);
    MeshRenderer& a = MakeDrawing("A", mesh);
    MeshRenderer& b = MakeDrawing("B", mesh);
    // This object has no filter and is switched off before the pending pass runs, so its renderer
    // is left out of the scene at first.
    GameObject& inactive = MakeGameObject("Off", {"Transform", "MeshRenderer"});
    inactive.SetActive(false);
    MeshRenderer& off = *static_cast<MeshRenderer*>(inactive.QueryComponentImplementation(kClassMeshRenderer));
    // Joining waits for the pending pass.
    EXPECT_FALSE(a.IsInScene());
    Renderer::ProcessPendingUpdates();
    ASSERT_TRUE(a.IsInScene());
    ASSERT_TRUE(b.IsInScene());
    EXPECT_FALSE(off.IsInScene());

    // Leaving is at once; the last node fills the hole and learns its new handle.
    const int handleA = a.GetSceneHandle();
    const int nodes = GetRendererScene().GetNodeCount();
    // Marked visible first, so that the later check proves that leaving the scene clears the mark.
    a.RendererBecameVisible();
    a.SetEnabled(false);
    EXPECT_FALSE(a.IsInScene());
    EXPECT_FALSE(a.IsVisible());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodes - 1);
    ASSERT_LT(b.GetSceneHandle(), GetRendererScene().GetNodeCount());
    EXPECT_EQ(GetRendererScene().GetNode(b.GetSceneHandle()).renderer, &b);
    // With handles 0 for the leaving node and 1 for the other, one node remains and the other
    // moves to 0. Had it come first, it would keep its lower handle.
    EXPECT_TRUE(handleA == b.GetSceneHandle() || b.GetSceneHandle() < handleA);

    // The same flag twice changes nothing; the object's activation brings it in.
    b.SetHasGeometry(true);
    // The renderer already counts as having geometry, so the repeated flag must not queue it
    // again.
    EXPECT_FALSE(b.IsPendingUpdate());
    inactive.SetActive(true);
    Renderer::ProcessPendingUpdates();
    EXPECT_TRUE(off.IsInScene());
    // Switching off needs no pending pass, unlike switching on two lines before.
    inactive.SetActive(false);
    EXPECT_FALSE(off.IsInScene());
}

TEST_F(MeshRendererTest, SubsetIndicesFollowTheMaterialCount)
{
    MeshRenderer& renderer = MakeRenderer("Slots");
    renderer.SetMaterialCount(2);
    // No index is stored yet, so the slot number itself is the answer. Even 5 is passed through,
    // although there are two slots.
    EXPECT_EQ(renderer.GetSubsetIndex(5), 5);
    // The first store fills the list for all slots with their own numbers before it writes, which
    // gives {0, 1} and not a list with a gap.
    renderer.SetSubsetIndex(1, 1);
    EXPECT_EQ(renderer.m_SubsetIndices, (std::vector<uint32_t>{0, 1}));
    // New slots get their own number as well, and a smaller count cuts the list from the end.
    renderer.SetMaterialCount(4);
    EXPECT_EQ(renderer.m_SubsetIndices, (std::vector<uint32_t>{0, 1, 2, 3}));
    renderer.SetMaterialCount(1);
    EXPECT_EQ(renderer.m_SubsetIndices, (std::vector<uint32_t>{0}));
    // An index outside the list stores nothing.
    renderer.SetSubsetIndex(7, 3);
    EXPECT_EQ(renderer.m_SubsetIndices, (std::vector<uint32_t>{0}));

    // A new mesh ends the static batch.
    Mesh& first = MakeRowMesh(3);
    Mesh& second = MakeRowMesh(3);
    renderer.SetSharedMesh(PPtr<Mesh>(&first));
    // The stored number is the one slot 0 would have anyway, but storing it ties the renderer to
    // its current mesh as a static batch, named by that mesh's instance ID.
    renderer.SetSubsetIndex(0, 0);
    EXPECT_EQ(renderer.GetStaticBatchIndex(), first.GetInstanceID());
    renderer.SetSharedMesh(PPtr<Mesh>(&second));
    // The indices belong to the sub-meshes of the old mesh, so they go together with the batch.
    EXPECT_TRUE(renderer.m_SubsetIndices.empty());
    EXPECT_EQ(renderer.GetStaticBatchIndex(), 0);
}

TEST_F(MeshRendererTest, NonUniformScaleDrawsAPreScaledCopy)
{
    Mesh& mesh = MakeRowMesh(3);
    MeshRenderer& renderer = MakeDrawing("Stretched", mesh);
    Transform& transform = TransformOf(renderer);
    transform.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    // A moved but unscaled object needs no copy, because the matrix alone can place it.
    EXPECT_EQ(renderer.GetMeshForRendering(), &mesh);

    transform.SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    Mesh* scaled = renderer.GetMeshForRendering();
    ASSERT_NE(scaled, &mesh);
    ASSERT_EQ(scaled, renderer.GetScaledMesh());
    Vector3f points[3];
    ASSERT_TRUE(scaled->GetVertices(points));
    // Vertex 2 is at x = 2 in the source and at 2 * 2 = 4 in the copy.
    EXPECT_FLOAT_EQ(points[2].x, 4.0f);
    // The drawing matrix keeps no scale; the local bounds are the pre-scaled ones.
    AABB world;
    // The world bounds are asked for before the transform info is read. The x values are local
    // 0..4 with center 2, moved by 10, which gives 12 with an extent of 2.
    renderer.GetWorldAABB(world);
    EXPECT_FLOAT_EQ(renderer.GetTransformInfo().worldMatrix.Get(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(renderer.GetTransformInfo().localAABB.m_Center.x, 2.0f);
    EXPECT_FLOAT_EQ(world.m_Center.x, 12.0f);
    EXPECT_FLOAT_EQ(world.m_Extent.x, 2.0f);
    // The same scale reuses the copy; a uniform one frees it at the next draw.
    EXPECT_EQ(renderer.GetMeshForRendering(), scaled);
    transform.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(renderer.GetMeshForRendering(), &mesh);
    // The copy is gone only after the call above has chosen a mesh for drawing. The pointer kept
    // from before must not be used any more.
    EXPECT_EQ(renderer.GetScaledMesh(), nullptr);
}

TEST_F(MeshRendererTest, DynamicBatchLimits)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t mask;
        bool batches;
    };
    const uint32_t three = 0x7, four = 0xF;
    // The rows fit two limits, 300 vertices and 900 for vertices times channels: 300 * 3 and 225 *
    // 4 are just 900 and pass, 300 * 4 = 1200 does not, and 301 fails even with one channel.
    const Case cases[] = {{4, three, true}, {300, three, true}, {300, four, false}, {301, 1, false}, {225, four, true}};
    Mesh& mesh = MakeRowMesh(6);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vertices);
        // The vertex count is passed in, so one mesh of six vertices serves all the rows.
        EXPECT_EQ(CanDynamicBatchMesh(mesh, c.mask, c.vertices), c.batches);
    }
    // Compression rules out even the smallest case, which passed above with the same mask and
    // count.
    mesh.SetStreamCompression(kStreamCompressionFloat16);
    EXPECT_FALSE(CanDynamicBatchMesh(mesh, three, 4));
}

TEST_F(MeshRendererTest, SmallQuadsJoinOneDynamicBatchLargeMeshesDrawAlone)
{
    // The scope ends with the test body, before gtest calls TearDown. The body therefore calls
    // TearDown itself at its end, and the fixture has to bear a second call.
    RecordingDeviceScope scope;
    RecordingGfxDevice& device = scope.device;
    const uint32_t channels3 = 1u | kColorAndUV;
    Mesh& quad = MakeRowMesh(4);
    quad.SetSubMeshCount(1, false);
    const uint16_t quadIndices[] = {0, 1, 2, 3};
    // The row helper left one triangle in the mesh. The quad replaces it, so all four vertices are
    // used.
    ASSERT_TRUE(quad.SetIndices(quadIndices, 4, 0, kPrimitiveQuads, kMeshIndices16Bit));
    MeshRenderer& a = MakeDrawing("QuadA", quad);
    MeshRenderer& b = MakeDrawing("QuadB", quad);
    const ShaderChannelBinding binding = Channels(channels3);
    const BatchInstanceData items[] = {Item(a), Item(b)};
    MeshRenderer::RenderMultiple(items, 2, binding);
    EXPECT_EQ(device.Count("DrawChunk"), 1);
    // Two quads of four vertices are merged. Each becomes two triangles, so the batch holds 2 * 6
    // = 12 indices and not the 8 of the source.
    EXPECT_EQ(device.GetRecordingDynamicVBO().vertexCount, 8);
    EXPECT_EQ(device.GetRecordingDynamicVBO().indexCount, 12);
    EXPECT_EQ(device.Count("DrawVBO"), 0);

    // 300 vertices with four channels: drawn one by one.
    device.calls.clear();
    // The normals are the fourth channel. They are in the mesh and in the binding below, so 300 *
    // 4 is over the batching limit.
    Mesh& big = MakeRowMesh(300, kColorAndUV | (1u << kShaderChannelNormal));
    MeshRenderer& c = MakeDrawing("BigC", big);
    MeshRenderer& d = MakeDrawing("BigD", big);
    const BatchInstanceData bigItems[] = {Item(c), Item(d)};
    MeshRenderer::RenderMultiple(bigItems, 2, Channels(channels3 | (1u << kShaderChannelNormal)));
    EXPECT_EQ(device.Count("DrawChunk"), 0);
    EXPECT_EQ(device.Count("DrawVBO"), 2);
    // The meshes free their buffers while the recording device is still current.
    TearDown();
}

TEST_F(MeshRendererTest, SharedCombinedMeshDrawsAsOneStaticBatch)
{
    RecordingDeviceScope scope;
    RecordingGfxDevice& device = scope.device;
    Mesh& combined = MakeRowMesh(9, 0);
    // The row helper put all nine indices in sub-mesh 0. The loop replaces them with three and
    // gives the other two sub-meshes their own.
    combined.SetSubMeshCount(3, false);
    const uint16_t parts[3][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(combined.SetIndices(parts[i], 3, i, kPrimitiveTriangles, kMeshIndices16Bit));
    std::vector<BatchInstanceData> items;
    for (int i = 0; i < 3; ++i)
    {
        MeshRenderer& renderer = MakeDrawing("Static", combined);
        // Maps material slot 0 to sub-mesh i and makes the renderer part of a static batch. The
        // item has to name the same sub-mesh.
        renderer.SetSubsetIndex(0, i);
        items.push_back(Item(renderer, i));
    }
    MeshRenderer::RenderMultiple(items.data(), items.size(), Channels(1));
    // The three parts have one mesh and equal matrices, so their indices go out in a single call
    // and no vertices need to be transformed.
    EXPECT_EQ(device.Count("DrawCustomIndexed"), 1);
    EXPECT_EQ(device.Count("DrawVBO"), 0);
    TearDown();
}

TEST_F(MeshRendererTest, PropertyBlockIsCopiedAndHashed)
{
    MeshRenderer& renderer = MakeRenderer("Tinted");
    // Without a block the hash is 0, so the hash of a set block has to differ from 0 to be told
    // apart.
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), 0u);
    MaterialPropertyBlock block;
    block.SetVector(7, Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    renderer.SetPropertyBlock(block);
    const uint32_t hash = renderer.GetCustomPropertiesHash();
    EXPECT_NE(hash, 0u);
    // Changes the caller's block after it was handed over. The equal hash below shows that the
    // renderer keeps its own copy.
    block.SetVector(7, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), hash);
    MaterialPropertyBlock out;
    renderer.GetPropertyBlock(out);
    ASSERT_NE(out.Find(7, 1, 4), nullptr);
    renderer.ClearPropertyBlock();
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), 0u);
    // The output still holds the vector read before, so a renderer without a block has to empty it
    // and not leave it alone.
    renderer.GetPropertyBlock(out);
    EXPECT_EQ(out.GetPropertyCount(), 0u);
}

TEST_F(MeshRendererTest, SortingOrderComparesAsSixteenBits)
{
    MeshRenderer& renderer = MakeRenderer("Sorted");
    renderer.SetSortingOrder(int16_t(-2));
    // The order fills the upper 16 bits of the word, where -2 is stored as 65536 - 2 = 0xFFFE.
    EXPECT_EQ(renderer.GetSortingWord() >> 16, 0xFFFEu);
    EXPECT_EQ(renderer.GetSortingLayerName(), "");
    // An unknown name is not stored: layer index and ID both come out as 0.
    renderer.SetSortingLayerName("no such layer");
    EXPECT_EQ(renderer.GetSortingLayerIndex(), 0);
    EXPECT_EQ(renderer.GetSortingLayerUserID(), 0);
}

TEST_F(MeshRendererTest, WorldBoundsFallBackToTheFilterMesh)
{
    Mesh& mesh = MakeRowMesh(3);
    MeshRenderer& renderer = MakeDrawing("Bounded", mesh);
    TransformOf(renderer).SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    AABB bounds;
    ASSERT_TRUE(GetRendererWorldBounds(renderer.GetGameObject(), bounds));
    // The row's y values span 0..1 with the center at 0.5, and the object is 5 up.
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 5.5f);
    // A disabled renderer that still has geometry answers as well.
    renderer.SetEnabled(false);
    ASSERT_TRUE(GetRendererWorldBounds(renderer.GetGameObject(), bounds));
    // Without a renderer the filter's mesh counts.
    GameObject& filterOnly = MakeGameObject("FilterOnly", {"Transform", "MeshFilter"});
    static_cast<MeshFilter*>(filterOnly.QueryComponentImplementation(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(&mesh));
    ASSERT_TRUE(GetRendererWorldBounds(filterOnly, bounds));
    // The object stands at the origin, so the center is that of the mesh itself, x 0..2.
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 1.0f);
    GameObject& bare = MakeGameObject("Bare", {"Transform"});
    EXPECT_FALSE(GetRendererWorldBounds(bare, bounds));
    // The variable held the bounds of the object before, so the zero extent shows that a failed
    // call also resets its output.
    EXPECT_EQ(bounds.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
}
