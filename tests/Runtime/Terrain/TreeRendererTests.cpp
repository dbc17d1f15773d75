// Terrain trees: the partition's leaves and growth, the billboard corners and
// their sort order, the imposter's layout, turn test and pitch values, the
// drawing distances and cross-fade, the light slots, and the full-detail
// trees' renderers and settings on a device without render textures.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/RecordingGfxDevice.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Tests the parts under the tree renderer with hand-made input, then a whole TreeRenderer driven
// by a camera. The partition fixture makes a TerrainData with one kind and builds the binary tree
// from whatever instances a test has pushed. The renderer fixture adds a clock, a mesh prefab and
// a camera, and switches render textures off, so imposters are unsupported until a test switches
// them on. Instances go straight into the database, so a renderer that already exists learns of
// them through InjectTree or ReloadTrees.
const float kDegree = 0.017453292f;
const Vector3f kSize(1000.0f, 100.0f, 1000.0f);
const Vector3f kOrigin(0.0f, 0.0f, 0.0f);

// x and z are fractions of the terrain's size, so with kSize 0.25 stands for 250 units. The index
// picks the kind, and 0 is the one kind the fixtures set up.
TreeInstance MakeTree(float x, float z, int index = 0)
{
    TreeInstance tree;
    tree.position = Vector3f(x, 0.0f, z);
    tree.index = index;
    return tree;
}

class TreePartitionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        // One default kind, so that index 0 is in range. It has no prefab, which makes its
        // billboards zero in size.
        Trees().GetTreePrototypes().resize(1);
    }
    void TearDown() override { DestroyObjectHighLevel(m_Data, true); }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }
    // Splits at 500 trees a leaf. The caller owns the root, which is null when there are no trees.
    std::unique_ptr<TreeBinaryTree> Build() { return TreeBinaryTree::Build(Trees(), kOrigin, kSize, 500); }

    TerrainData* m_Data = nullptr;
};

// An inner node must have both children: they are followed without a check.
int CountLeaves(const TreeBinaryTree& node) { return node.IsLeaf() ? 1 : CountLeaves(*node.left) + CountLeaves(*node.right); }
}

TEST_F(TreePartitionTest, LeavesHold500TreesAndOneVerticalLineStaysOneLeaf)
{
    const struct
    {
        int count;
        bool onePoint;
        // 500 trees just fit, 501 split once, and 600 on one spot stay together because a plane in
        // x or z cannot part them.
        int leaves;
    } cases[] = {{500, false, 1}, {501, false, 2}, {600, true, 1}};
    for (const auto& c : cases)
    {
        Trees().GetInstances().clear();
        // Spread trees differ in x alone, from 0 up to just below 1, so x is the one axis that can
        // separate them.
        for (int i = 0; i < c.count; ++i)
            Trees().GetInstances().push_back(c.onePoint ? MakeTree(0.5f, 0.5f) : MakeTree(float(i) / float(c.count), 0.5f));
        const auto root = Build();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(CountLeaves(*root), c.leaves) << c.count;
        if (c.leaves == 2)
        {
            EXPECT_EQ(root->planeNormal, Vector3f(1.0f, 0.0f, 0.0f));
            // With 501 trees the two halves must add up to 501: a tree on the plane may be neither
            // lost nor counted twice.
            EXPECT_EQ(root->left->instances.size() + root->right->instances.size(), size_t(c.count));
        }
    }
    // An empty list gives no root at all rather than an empty leaf, so callers have to test for
    // null.
    Trees().GetInstances().clear();
    EXPECT_EQ(Build(), nullptr);
}

TEST_F(TreePartitionTest, ALeafOf999TakesTheNextTreeAndOneOf1000AsksForARebuild)
{
    // All on one spot, so the build leaves them in a single leaf although 999 is well above its
    // limit of 500.
    for (int i = 0; i < 999; ++i)
        Trees().GetInstances().push_back(MakeTree(0.5f, 0.5f));
    auto root = Build();
    // Insert is given no tree, so the new one must be in the database before the call.
    Trees().GetInstances().push_back(MakeTree(0.5f, 0.5f));
    EXPECT_TRUE(root->Insert(kOrigin, kSize, 500));
    EXPECT_EQ(root->instances.size(), 1000u);
    // Stands apart from the others in x, so that the rebuild below has something to split.
    Trees().GetInstances().push_back(MakeTree(0.25f, 0.5f));
    // False tells the caller to build again: the leaf already holds 1000 trees.
    EXPECT_FALSE(root->Insert(kOrigin, kSize, 500));
    // The rebuild splits what one leaf could not take.
    root = Build();
    // The 1000 trees at x 0.5 stay one leaf and the one at 0.25 gets its own.
    EXPECT_EQ(CountLeaves(*root), 2);
}

TEST_F(TreePartitionTest, BillboardsSeenFromBeyondMaxXAndMaxZDrawTheNearestCornerLast)
{
    const float xs[] = {0.9f, 0.1f, 0.5f, 0.3f};
    const float zs[] = {0.2f, 0.1f, 0.9f, 0.3f};
    std::vector<int> leaf;
    for (int i = 0; i < 4; ++i)
    {
        Trees().GetInstances().push_back(MakeTree(xs[i], zs[i]));
        leaf.push_back(i);
    }
    const auto root = Build();
    // The trees span 100 to 900 on both axes. An eye at 2000 is beyond both maxima, (500, 250)
    // lies within both ranges and -5 is below both minima.
    EXPECT_EQ(BillboardSector(root->bounds, Vector3f(2000.0f, 0.0f, 2000.0f)), 2);
    EXPECT_EQ(BillboardSector(root->bounds, Vector3f(500.0f, 0.0f, 250.0f)), kSectorInside);
    EXPECT_EQ(BillboardSector(root->bounds, Vector3f(-5.0f, 0.0f, -5.0f)), 6);
    std::vector<int> order;
    SortLeafBillboards(Trees(), leaf, 2, order);
    // x + z: 0.2, 0.6, 1.1, 1.4.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2}));
    // From inside the leaf the trees keep the order they came in. The output still holds the
    // previous result here and must be replaced, not appended to.
    SortLeafBillboards(Trees(), leaf, kSectorInside, order);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    std::vector<uint16_t> indices;
    // Quad n owns corners 4n to 4n + 3 and is drawn as two triangles, so listing quad 1 first puts
    // corners 4 to 7 ahead of 0 to 3.
    BillboardIndices({1, 0}, indices);
    EXPECT_EQ(indices, (std::vector<uint16_t>{4, 5, 6, 6, 5, 7, 0, 1, 2, 2, 1, 3}));
}

TEST(TreeImposterLayoutTest, KindsShareTheTextureByAspectUpTo2048Texels)
{
    // Aspects 1, 1 and 0.5 weigh 256, 256 and 128, which is 640, and the shares are taken of 643.
    const TreeImposterLayout three = LayoutTreeImposter({1.0f, 1.0f, 0.5f});
    EXPECT_EQ(three.width, 512);
    ASSERT_EQ(three.areas.size(), 3u);
    // Each area gives up a texel on both sides: 256 / 643 is 0.3981, less 2 / 512 leaves 0.3942.
    // The second area therefore starts one texel after the first share ends.
    EXPECT_FLOAT_EQ(three.areas[0].width, 256.0f / 643.0f - 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(three.areas[2].width, 128.0f / 643.0f - 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(three.areas[1].x, 256.0f / 643.0f + 1.0f / 512.0f);
    // Ten square kinds at 256 texels would need more than 2560, and forty more than 10240. Both
    // stop at 2048, and the kinds share what there is.
    EXPECT_EQ(LayoutTreeImposter(std::vector<float>(10, 1.0f)).width, 2048);
    EXPECT_EQ(LayoutTreeImposter(std::vector<float>(40, 1.0f)).width, 2048);
    EXPECT_TRUE(LayoutTreeImposter({}).areas.empty());
}

TEST(TreeImposterLayoutTest, TurnsOfATenthOfADegreeRedrawAcrossTheFullCircle)
{
    const struct
    {
        // All three are in degrees. The difference is the short way round the circle, with its
        // sign.
        float from, to, difference;
    } cases[] = {{10.0f, 10.05f, 0.05f}, {10.0f, 10.2f, 0.2f}, {359.95f, 0.02f, 0.07f}, {0.02f, 359.95f, -0.07f}};
    for (const auto& c : cases)
    {
        // From 359.95 to 0.02 the plain difference is -359.93, which must wrap to 0.07. Without
        // the wrap, a tiny turn across north would count as a full one.
        const float d = WrapAngleDifference(c.to * kDegree - c.from * kDegree) / kDegree;
        EXPECT_NEAR(d, c.difference, 0.001f) << c.from << " " << c.to;
        // 0.0017453292 is a tenth of a degree in radians. Of the four cases only the turn by 0.2
        // reaches it.
        EXPECT_EQ(std::fabs(d) * kDegree >= 0.0017453292f, std::fabs(c.difference) > 0.1f) << c.to;
    }
    float first = 0.0f, second = 0.0f;
    // 350 degrees has to be read as -10: the first value is then 1 - cos(-10), about 0.0152. The
    // second is 0.1 here, 0.5 at 65 degrees and 1 at 90.
    TreeBillboardPitchValues(350.0f * kDegree, first, second);
    EXPECT_NEAR(first, 1.0f - std::cos(-10.0f * kDegree), 1e-5f);
    EXPECT_FLOAT_EQ(second, 0.1f);
    TreeBillboardPitchValues(90.0f * kDegree, first, second);
    EXPECT_NEAR(second, 1.0f, 1e-5f);
    TreeBillboardPitchValues(65.0f * kDegree, first, second);
    EXPECT_NEAR(second, 0.5f, 1e-4f);
}

TEST(TreeDistancesTest, TheBillboardDistanceNeverPassesTheTreeDistance)
{
    const struct
    {
        float billboard, tree, crossFade;
        bool billboards;
        // With billboards the billboard distance is cut to the tree distance, 50 to 40, and no
        // room is left to fade. Without them both become the billboard distance. A negative
        // cross-fade counts as 0, and one that would run past the last tree is shortened: 32 - 30
        // leaves 2 of the 5.
        TreeDistances expected;
    } cases[] = {
        {50.0f, 40.0f, 5.0f, true, {40.0f, 40.0f, 0.0f}},    {50.0f, 40.0f, 5.0f, false, {50.0f, 50.0f, 0.0f}},
        {30.0f, 100.0f, -3.0f, true, {30.0f, 100.0f, 0.0f}}, {30.0f, 100.0f, 5.0f, true, {30.0f, 100.0f, 5.0f}},
        {30.0f, 32.0f, 5.0f, true, {30.0f, 32.0f, 2.0f}},
    };
    for (const auto& c : cases)
    {
        const TreeDistances d = ResolveTreeDistances(c.billboard, c.tree, c.crossFade, c.billboards);
        EXPECT_EQ(d.billboard, c.expected.billboard);
        EXPECT_EQ(d.tree, c.expected.tree);
        EXPECT_EQ(d.crossFade, c.expected.crossFade);
    }
    const TreeDistances fading = ResolveTreeDistances(30.0f, 100.0f, 5.0f, true);
    // The first argument is a squared distance. The fade is 1 up to the billboard distance of 30
    // and runs out 5 further on, at 35, so 32.5 is its middle.
    EXPECT_EQ(TreeCrossFade(30.0f * 30.0f, fading), 1.0f);
    EXPECT_EQ(TreeCrossFade(10.0f * 10.0f, fading), 1.0f);
    EXPECT_NEAR(TreeCrossFade(32.5f * 32.5f, fading), 0.5f, 1e-5f);
    // A straight line would still give 0.0002 at 34.999, above this bound: the fade has to flatten
    // out towards its end.
    EXPECT_LT(TreeCrossFade(34.999f * 34.999f, fading), 1e-5f);
    // No cross-fade: whole meshes right up to the billboards.
    EXPECT_EQ(TreeCrossFade(29.99f * 29.99f, ResolveTreeDistances(30.0f, 100.0f, -3.0f, true)), 1.0f);
}

TEST_F(TreePartitionTest, BillboardCornersOpenFromTheFootWithTheTreesTint)
{
    TreeInstance tree = MakeTree(0.25f, 0.75f);
    tree.color = ColorRGBA32(255, 128, 0, 255);
    tree.lightmapColor = ColorRGBA32(128, 255, 255, 255);
    // Must make no difference below, since a kind with nothing to draw has no width to scale.
    tree.widthScale = 2.0f;
    Trees().GetInstances().push_back(tree);
    TreeImposterArea area;
    // The area covers u from 0.1 to 0.1 + 0.3 = 0.4. Corner 0 takes the left edge, corners 1 and 3
    // the right one.
    area.x = 0.1f;
    area.width = 0.3f;
    area.height = 1.0f;
    std::vector<TreeBillboardVertex> corners;
    const AABB bounds = BuildBillboardCorners(Trees(), {area}, {0}, kOrigin, kSize, corners);
    ASSERT_EQ(corners.size(), 4u);
    // Without a drawable kind the sizes are zero: every corner sits on the foot.
    for (const TreeBillboardVertex& corner : corners)
    {
        // The fractions 0.25 and 0.75 scaled by the terrain's 1000 units.
        EXPECT_EQ(corner.position, Vector3f(250.0f, 0.0f, 750.0f));
        // 255 * 128 / 255 / 255 = 0.50196 -> 128; 128 * 255 -> 128.
        EXPECT_EQ(corner.color.r, 128);
        // The tint and the lightmap colour are multiplied channel by channel: green is 128 * 255 /
        // 255 = 128, and blue stays 0 whatever the lightmap holds.
        EXPECT_EQ(corner.color.g, 128);
        EXPECT_EQ(corner.color.b, 0);
    }
    EXPECT_FLOAT_EQ(corners[0].uv0.x, 0.1f);
    EXPECT_FLOAT_EQ(corners[1].uv0.x, 0.4f);
    EXPECT_FLOAT_EQ(corners[3].uv0.x, 0.4f);
    EXPECT_EQ(bounds.m_Center, Vector3f(250.0f, 0.0f, 750.0f));
}

// ---- The renderer on a device without render textures ----

namespace
{
// A terrain with one drawable kind and a camera at its corner. Tests plant trees and make the
// renderer themselves, as a local, so it is gone before TearDown destroys the data it refers to.
class TreeRendererTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }
    void SetUp() override
    {
        // The tree material has no billboard shader and the engine no billboard
        // material here: both are reported and the trees still draw as meshes.
        m_Log = std::make_unique<LogCapture>();
        // A global switch, set before a test makes its renderer and set back in TearDown for the
        // tests that follow.
        RenderTexture::SetEnabled(false);
        m_Time = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_Time->ResetTime();
        m_Time->SetCaptureFramerate(30);
        // The renderer's code finds the clock through the context, so it must be there before the
        // first Render.
        SetManagerInContext(kTimeManager, m_Time);
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(kSize);
        // A 2 x 10 x 2 box standing on its foot, one sub-mesh.
        m_Mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
        std::vector<Vector3f> corners;
        // The bits of i choose the corner: bit 0 the side in x, bit 1 foot or top, bit 2 the side
        // in z. Corner 5 is (1, 0, 1).
        for (int i = 0; i < 8; ++i)
            corners.emplace_back((i & 1) ? 1.0f : -1.0f, (i & 2) ? 10.0f : 0.0f, (i & 4) ? 1.0f : -1.0f);
        m_Mesh->SetVertices(corners.data(), uint32_t(corners.size()));
        // Only the two faces at z = -1 and z = 1 are filled. The bounds still span the whole box
        // because the eight corners do.
        const uint16_t triangles[] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
        m_Mesh->SetIndices(triangles, 12, 0, kPrimitiveTriangles, kMeshIndices16Bit);
        m_Mesh->RecalculateBounds();
        m_Material = Material::CreateMaterial(nullptr, 0);
        m_Prefab = CreateGameObject("Tree", {"Transform", "MeshFilter", "MeshRenderer"});
        static_cast<MeshFilter*>(m_Prefab->QueryComponentImplementation(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(m_Mesh));
        // Asked for by the base class, which finds the MeshRenderer.
        auto* renderer = static_cast<Renderer*>(m_Prefab->QueryComponentImplementation(kClassRenderer));
        // The slot has to exist before a material can be put into it.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, m_Material);
        TreePrototype prototype;
        prototype.prefab = PPtr<GameObject>(m_Prefab);
        // Comes after the prefab has its mesh and material, since the kind's own data is derived
        // from them.
        Trees().SetTreePrototypes({prototype});
        m_CameraObject = CreateGameObject("Camera", {"Transform", "Camera"});
        m_Camera = static_cast<Camera*>(m_CameraObject->QueryComponentImplementation(kClassCamera));
        Transform& view = *static_cast<Transform*>(m_CameraObject->QueryTransform());
        view.SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
        // A turn of 45 degrees looks along x = z, the line on which Plant sets the trees.
        view.SetLocalEulerAngles(Vector3f(0.0f, 45.0f, 0.0f));
        // Longer than the terrain's diagonal of about 1414, so the far plane cuts off no tree.
        m_Camera->SetFar(2000.0f);
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_CameraObject, true);
        DestroyObjectHighLevel(m_Data, true);
        DestroyObjectHighLevel(m_Prefab, true);
        DestroyObject(m_Material);
        DestroyObject(m_Mesh);
        // The context must let go of the clock before it is destroyed, or it would keep a dangling
        // pointer.
        SetManagerInContext(kTimeManager, nullptr);
        DestroyObject(m_Time);
        RenderTexture::SetEnabled(true);
    }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }
    // Trees on the camera's diagonal at the distances.
    void Plant(const std::vector<float>& distances)
    {
        for (float d : distances)
        {
            // A ground distance d splits into d / sqrt(2) on each axis: 10 gives 7.07 units, or
            // 0.00707 of the terrain.
            const float along = d / std::sqrt(2.0f) / kSize.x;
            Trees().GetInstances().push_back(MakeTree(along, along));
        }
    }

    std::unique_ptr<LogCapture> m_Log;
    TimeManager* m_Time = nullptr;
    TerrainData* m_Data = nullptr;
    Mesh* m_Mesh = nullptr;
    Material* m_Material = nullptr;
    GameObject* m_Prefab = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
};

// Reads a property of the block by name. Components the property does not have come back as 0, and
// a name that is absent fails the test but lets it run on.
Vector4f BlockVector(const MaterialPropertyBlock& block, const char* name)
{
    const int id = GetFastPropertyNameID(name);
    for (size_t i = 0; i < block.GetPropertyCount(); ++i)
    {
        const MaterialPropertyBlock::Property& property = block.GetProperties()[i];
        if (property.nameID != id)
            continue;
        float words[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Copies as many floats as the property holds, four at most: a single float fills x alone,
        // and a matrix must not run over the buffer.
        std::memcpy(words, block.GetValues() + property.offset,
                    sizeof(float) * size_t(std::min(4, property.rows * property.columns)));
        return Vector4f(words[0], words[1], words[2], words[3]);
    }
    ADD_FAILURE() << "no " << name;
    return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}
}

TEST_F(TreeRendererTest, WithoutBillboardsEveryTreeUpToTheBillboardDistanceIsAnUnsquashedMesh)
{
    Plant({10.0f, 45.0f, 49.0f, 55.0f});
    TreeRenderer renderer(Trees(), kOrigin, -1);
    ASSERT_TRUE(renderer.DrawsTrees());
    ASSERT_FALSE(renderer.GetImposter()->IsSupported());
    // Without imposters the tree distance of 40 is ignored and the billboard distance of 50
    // decides: the trees at 10, 45 and 49 are drawn and the one at 55 is not. The last argument is
    // the layer, checked below on renderers and nodes.
    renderer.Render(*m_Camera, {}, 50.0f, 40.0f, 5.0f, 50, 3);
    EXPECT_EQ(renderer.GetDistances().tree, 50.0f);
    EXPECT_EQ(renderer.GetFullDetailTrees(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(renderer.GetSingleBillboards().empty());
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    renderer.CollectTreeRenderers(nodes, bounds);
    ASSERT_EQ(nodes.size(), 3u);
    // Nodes come in the order of the trees, so one index serves both.
    for (int tree = 0; tree < 3; ++tree)
    {
        const auto renderers = renderer.GetTreeRenderers(tree);
        ASSERT_EQ(renderers.size(), 1u);
        const MaterialPropertyBlock* block = renderers[0]->GetPropertyBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_FLOAT_EQ(BlockVector(*block, "_SquashAmount").x, 1.0f);
        // No wind zone: no wind, no bend.
        EXPECT_EQ(BlockVector(*block, "_Wind"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(renderers[0]->GetLayer(), 3);
        EXPECT_EQ(nodes[size_t(tree)].layer, 3);
        EXPECT_TRUE(renderers[0]->GetCastShadows());
    }
    // The box keeps its foot on the tree's place.
    EXPECT_NEAR(bounds[0].GetMin().y, 0.0f, 1e-4f);
    EXPECT_NEAR(bounds[0].m_Center.x, 10.0f / std::sqrt(2.0f), 1e-3f);
}

TEST_F(TreeRendererTest, TreesArriveAndGoThroughInjectAndReload)
{
    Plant({10.0f});
    TreeRenderer renderer(Trees(), kOrigin, -1);
    Plant({20.0f});
    // The renderer was built with one tree and is told here of the one planted since.
    renderer.InjectTree();
    renderer.Render(*m_Camera, {}, 50.0f, 100.0f, 0.0f, 50, 0);
    EXPECT_EQ(renderer.GetFullDetailTrees(), (std::vector<int>{0, 1}));
    // Erasing moves the second tree to index 0. The renderer works with indices, so it must reload
    // before it renders again.
    Trees().GetInstances().erase(Trees().GetInstances().begin());
    renderer.ReloadTrees();
    renderer.Render(*m_Camera, {}, 50.0f, 100.0f, 0.0f, 50, 0);
    EXPECT_EQ(renderer.GetFullDetailTrees(), (std::vector<int>{0}));
    // An index past the end of the list is answered with an empty result.
    EXPECT_TRUE(renderer.GetTreeRenderers(1).empty());
}

TEST_F(TreeRendererTest, KindsWithoutMaterialsDrawNothing)
{
    // Replaces the fixture's kind with one that has no prefab and so no material. Render must
    // accept that and do nothing.
    Trees().SetTreePrototypes({TreePrototype()});
    Plant({10.0f});
    TreeRenderer renderer(Trees(), kOrigin, -1);
    EXPECT_FALSE(renderer.DrawsTrees());
    renderer.Render(*m_Camera, {}, 50.0f, 100.0f, 5.0f, 50, 0);
    EXPECT_TRUE(renderer.GetFullDetailTrees().empty());
}

TEST_F(TreeRendererTest, TwoDirectionalLightsFillTheFirstTwoSlotsAndZeroTheOtherColours)
{
    Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    // A leftover in the third slot, which the call has to overwrite although there are just two
    // lights.
    globals.SetVector(GetFastPropertyNameID("_TerrainTreeLightColors2"), Vector4f(9.0f, 9.0f, 9.0f, 9.0f));
    GameObject* first = CreateGameObject("Sun", {"Transform", "Light"});
    GameObject* second = CreateGameObject("Moon", {"Transform", "Light"});
    static_cast<Transform*>(second->QueryTransform())->SetLocalEulerAngles(Vector3f(90.0f, 0.0f, 0.0f));
    Light* sun = static_cast<Light*>(first->QueryComponentImplementation(kClassLight));
    Light* moon = static_cast<Light*>(second->QueryComponentImplementation(kClassLight));
    sun->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    sun->SetIntensity(0.5f);
    SetTreeLightUniforms({sun, moon});
    // The stored direction points towards the light: an unturned light shines along +z, which
    // gives -z here. The second one shines straight down, so its y is 1.
    EXPECT_EQ(globals.GetVector(GetFastPropertyNameID("_TerrainTreeLightDirections0")), Vector4f(-0.0f, -0.0f, -1.0f, 0.0f));
    const Vector4f down = globals.GetVector(GetFastPropertyNameID("_TerrainTreeLightDirections1"));
    EXPECT_NEAR(down.y, 1.0f, 1e-5f);
    // Colour times intensity, alpha included: (1, 0.5, 0.25, 1) * 0.5.
    EXPECT_EQ(globals.GetVector(GetFastPropertyNameID("_TerrainTreeLightColors0")), Vector4f(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_EQ(globals.GetVector(GetFastPropertyNameID("_TerrainTreeLightColors2")), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(globals.GetVector(GetFastPropertyNameID("_TerrainTreeLightColors3")), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    DestroyObjectHighLevel(first, true);
    DestroyObjectHighLevel(second, true);
}

namespace
{
// The quads of a leaf's billboard mesh in drawing order.
std::vector<int> QuadOrder(const Mesh& mesh)
{
    TriangleIndices32 indices;
    mesh.GetIndices(indices, 0);
    std::vector<int> quads;
    // Six indices make a quad, and the first of them divided by 4 is its number: a group that
    // starts with 4 is quad 1.
    for (size_t i = 0; i < indices.size(); i += 6)
        quads.push_back(int(indices[i] / 4));
    return quads;
}

void LookAtFrom(Transform& view, const Vector3f& eye, const Vector3f& target)
{
    view.SetPosition(eye);
    // Turns about the vertical axis only. A yaw of 0 looks along +z, hence atan2(x, z): from (700,
    // 700) to (610, 610) it is -135 degrees.
    view.SetLocalEulerAngles(Vector3f(0.0f, std::atan2(target.x - eye.x, target.z - eye.z) / kDegree, 0.0f));
}
}

TEST_F(TreeRendererTest, LeafBillboardsAreResortedOnlyWhenTheCameraCrossesALeafBoundary)
{
    // Render textures on a device that records: the imposter draws into nothing.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Taken away again after the renderer (and its imposter) went.
    struct DeviceGuard
    {
        ~DeviceGuard() { SetGfxDevice(nullptr); }
    } guard;
    RenderTexture::SetEnabled(true);
    // One leaf between 600 and 620 m on both axes; rising x + z and rising z give different orders.
    const float places[4][2] = {{0.620f, 0.600f}, {0.600f, 0.605f}, {0.610f, 0.620f}, {0.605f, 0.610f}};
    for (const auto& place : places)
        Trees().GetInstances().push_back(MakeTree(place[0], place[1]));
    TreeRenderer renderer(Trees(), kOrigin, -1);
    Transform& view = *static_cast<Transform*>(m_CameraObject->QueryTransform());
    const Vector3f centre(610.0f, 0.0f, 610.0f);
    // Renders one frame and returns the quad order of the one visible leaf. The eyes used below
    // are at least 70 m from the trees, well past the 30 m billboard distance and its fade, so no
    // tree may be a mesh. A leaf without a mesh gives an empty list, which fails the comparison.
    auto leafOrder = [&]() {
        renderer.Render(*m_Camera, {}, 30.0f, 1000.0f, 5.0f, 50, 0);
        const auto& leaves = renderer.GetVisibleLeaves();
        EXPECT_EQ(leaves.size(), 1u);
        EXPECT_TRUE(renderer.GetFullDetailTrees().empty());
        return leaves.empty() || leaves[0]->billboardMesh == nullptr ? std::vector<int>{} : QuadOrder(*leaves[0]->billboardMesh);
    };

    // Beyond the leaf's largest x and z (sector 2): rising x + z, the nearest corner last.
    LookAtFrom(view, Vector3f(700.0f, 5.0f, 700.0f), centre);
    EXPECT_EQ(leafOrder(), (std::vector<int>{1, 3, 0, 2}));
    // Marks the mesh: a pass that sorts again overwrites the mark.
    const uint16_t mark[24] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11, 12, 13, 14, 14, 13, 15};
    // The mark lists the quads as 0, 1, 2, 3, an order that neither sort gives for these trees.
    renderer.GetVisibleLeaves()[0]->billboardMesh->SetIndices(mark, 24, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    // Moving about within the same sector keeps the order the leaf has.
    LookAtFrom(view, Vector3f(660.0f, 5.0f, 720.0f), centre);
    EXPECT_EQ(leafOrder(), (std::vector<int>{0, 1, 2, 3}));
    // 623 is still past the leaf's edge at 620 + 1 = 621, while 618 below is not: the boundary is
    // the leaf's, not the outermost trunk's.
    LookAtFrom(view, Vector3f(623.0f, 5.0f, 690.0f), centre);
    EXPECT_EQ(leafOrder(), (std::vector<int>{0, 1, 2, 3}));
    // Across the leaf's largest x (the trees' 1 m half width past 620) the
    // camera stands within its x range: rising z.
    LookAtFrom(view, Vector3f(618.0f, 5.0f, 690.0f), centre);
    EXPECT_EQ(leafOrder(), (std::vector<int>{0, 1, 3, 2}));
}

TEST_F(TreeRendererTest, AKindWhoseShaderHasNoBillboardShaderIsWarnedAboutAndStillDrawsItsMesh)
{
    // The fixture's kind: a material without shader, so without a billboard shader.
    EXPECT_TRUE(
        m_Log->Contains("The tree Tree must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting "
                        "will not work correctly."));
    ASSERT_EQ(Trees().GetPrototypes().size(), 1u);
    const TreeDatabase::Prototype& kind = Trees().GetPrototypes()[0];
    // One billboard material for the prefab's one material, present even though its shader names
    // no billboard shader.
    ASSERT_EQ(kind.billboardMaterials.size(), 1u);
    ASSERT_NE(kind.billboardMaterials[0], nullptr);
    // The billboard copy keeps the tree's own shader.
    EXPECT_EQ(kind.billboardMaterials[0]->GetShader(), m_Material->GetShader());
    Plant({10.0f});
    TreeRenderer renderer(Trees(), kOrigin, -1);
    EXPECT_TRUE(renderer.DrawsTrees());
    renderer.Render(*m_Camera, {}, 50.0f, 100.0f, 5.0f, 50, 0);
    EXPECT_EQ(renderer.GetFullDetailTrees(), (std::vector<int>{0}));
}
