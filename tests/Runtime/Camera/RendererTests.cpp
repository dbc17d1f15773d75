// The renderer base: lightmap index rules, world bounds from the draw transform,
// the serialized form and the material slots.
#include <gtest/gtest.h>
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
class RendererTest : public CameraTest
{
};
}

TEST_F(RendererTest, LightmapIndexRules)
{
    struct Case
    {
        int set;
        int read;
        bool lightmapped;
        bool forRendering;
        bool error;
    };
    const Case cases[] = {
        {-1, -1, false, false, false},  {0, 0, true, true, false},      {253, 253, true, true, false},
        {254, 254, true, false, false}, {255, -1, false, false, false}, {256, -1, false, false, true},
        {-2, -1, false, false, true},
    };
    MeshRenderer& renderer = MakeRenderer("Lit");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        renderer.SetLightmapIndex(3);
        LogCapture log;
        renderer.SetLightmapIndex(c.set);
        EXPECT_EQ(renderer.GetLightmapIndex(), c.read);
        EXPECT_EQ(renderer.IsLightmapped(), c.lightmapped);
        EXPECT_EQ(renderer.IsLightmappedForRendering(), c.forRendering);
        EXPECT_EQ(log.Contains("Lightmap index must be less than 256"), c.error);
    }
}

TEST_F(RendererTest, WorldBoundsFollowTheTransform)
{
    MeshRenderer& renderer = MakeRenderer("Box", true, AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f)));
    Transform& transform = TransformOf(renderer);
    transform.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    AABB world;
    renderer.GetWorldAABB(world);
    EXPECT_FLOAT_EQ(world.m_Center.x, 11.0f);
    EXPECT_FLOAT_EQ(world.m_Extent.z, 3.0f);

    // A transform change marks the cached bounds dirty.
    transform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    renderer.GetWorldAABB(world);
    EXPECT_FLOAT_EQ(world.m_Center.x, 12.0f);
    EXPECT_FLOAT_EQ(world.m_Extent.y, 4.0f);
}

TEST_F(RendererTest, MeshBoundsComeFromTheMeshModule)
{
    // Built in, the mesh module must fill the slot (the start-up check insists).
    EXPECT_STREQ(RendererMeshBoundsHooksSlot().GetProvider(), "mesh");
    EXPECT_FALSE(RendererMeshBoundsHooksSlot().IsAbsent());
    EXPECT_TRUE(RendererMeshBoundsHooksSlot().IsFilled());

    const AABB box(Vector3f(1.0f, -2.0f, 3.0f), Vector3f(0.5f, 4.0f, 6.0f));
    MeshRenderer& drawing = MakeRenderer("Drawing", true, box);
    MeshRenderer& empty = MakeRenderer("Empty");
    GameObject& bare = MakeGameObject("Bare", {"Transform"});
    AABB bounds;
    ASSERT_TRUE(GetRendererMeshBounds(drawing.GetGameObject(), bounds));
    EXPECT_EQ(bounds.m_Center, box.m_Center);
    EXPECT_EQ(bounds.m_Extent, box.m_Extent);
    EXPECT_FALSE(GetRendererMeshBounds(empty.GetGameObject(), bounds));
    EXPECT_FALSE(GetRendererMeshBounds(bare, bounds));

    // A destroyed mesh is no longer found by its ID; the next mesh may take the
    // ID again and is found as itself.
    const int oldID = drawing.GetCachedMesh()->GetMeshID();
    DestroyObjectHighLevel(drawing.GetCachedMesh(), true);
    EXPECT_EQ(Mesh::FindByMeshID(oldID), nullptr);
    EXPECT_FALSE(GetRendererMeshBounds(drawing.GetGameObject(), bounds));
    const AABB other(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f));
    empty.SetSharedMesh(PPtr<Mesh>(MakeMesh(other)));
    ASSERT_TRUE(GetRendererMeshBounds(empty.GetGameObject(), bounds));
    EXPECT_EQ(bounds.m_Extent, other.m_Extent);
}

TEST_F(RendererTest, SerializedFieldsRoundTrip)
{
    MeshRenderer& source = MakeRenderer("Source");
    source.SetEnabled(false);
    source.SetLightmapIndex(7);
    source.SetMaterialCount(3);
    source.m_SubsetIndices = {2, 0, 1};
    source.m_UseLightProbes = true;
    source.m_SortingLayerID = 0xABCDu;
    source.m_SortingOrder = -5;
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(source, bytes, 0);
    // Game object reference, four flag bytes, 16-byte tiling, 3 materials, 3 subsets, root,
    // light probes (aligned), anchor, layer ID, order (aligned); references take 8 bytes.
    EXPECT_EQ(bytes.size(), 8u + 4u + 16u + (4u + 3u * 8u) + (4u + 3u * 4u) + 8u + 4u + 8u + 4u + 4u);

    MeshRenderer& copy = MakeRenderer("Copy");
    GameObject* copyOwner = copy.GetGameObjectPtr();
    DeserializeObjectFromBytes(copy, bytes, 0);
    // The bytes name the source's game object; the copy stays on its own.
    copy.SetGameObjectInternal(copyOwner);
    copy.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(copy.GetEnabled());
    EXPECT_EQ(copy.GetLightmapIndex(), 7);
    EXPECT_EQ(copy.GetMaterialCount(), 3);
    EXPECT_EQ(copy.m_SubsetIndices, (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_EQ(copy.GetSubsetIndex(0), 2);
    EXPECT_TRUE(copy.m_UseLightProbes);
    EXPECT_EQ(copy.m_SortingLayerID, 0xABCDu);
    EXPECT_EQ(copy.m_SortingOrder, -5);
    EXPECT_EQ(copy.GetSortingWord(), 0xFFFB0000u);
}

TEST_F(RendererTest, MaterialSlotsResolveTheirMaterialsUntilTheyAreGone)
{
    MeshRenderer& renderer = MakeRenderer("Slots");
    renderer.SetMaterialCount(2);
    Material* material = Material::NewMaterial();
    renderer.SetMaterial(1, material);
    renderer.SetMaterial(2, material); // past the end: ignored
    EXPECT_EQ(renderer.GetMaterialObject(0), nullptr);
    EXPECT_EQ(renderer.GetMaterialObject(1), material);
    EXPECT_EQ(renderer.GetMaterialObject(2), nullptr);
    EXPECT_EQ(renderer.GetMaterial(1), material->GetInstanceID());

    // The serialized slot is the same 8-byte reference the stored form had.
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(renderer, bytes, 0);
    MeshRenderer& copy = MakeRenderer("SlotsCopy");
    GameObject* copyOwner = copy.GetGameObjectPtr();
    DeserializeObjectFromBytes(copy, bytes, 0);
    // The bytes name the source's game object; the copy stays on its own, to be destroyed with it.
    copy.SetGameObjectInternal(copyOwner);
    EXPECT_EQ(copy.GetMaterialObject(1), material);

    DestroyObject(material);
    EXPECT_EQ(renderer.GetMaterialObject(1), nullptr);
}
