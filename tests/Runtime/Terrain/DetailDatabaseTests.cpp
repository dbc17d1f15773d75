// The detail database's grid and layer edits, and the patch meshes built from
// it: placements against an independent Python model of the generator and
// the dither (written at build time), repeatable builds, the vertex budget
// and the billboard bounds; the detail renderer's window, caches and camera
// axes.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Gives each test a fresh terrain data object with a 33-sample heightmap and one texture for its
// prototypes to share. Tests then set the prototypes, the detail resolution and the layer counts,
// in that order, because SetLayers refuses a layer without a prototype and a grid of zero
// resolution.
class DetailDatabaseTest : public ::testing::Test
{
protected:
    // DetailRendererTest inherits this, so it runs once for each of the two suites and the
    // initialisation has to bear a second call in one process.
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        m_Data->GetHeightmap().SetResolution(33);
        m_Texture = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override
    {
        // The terrain data goes first, since its prototypes still refer to the texture.
        DestroyObjectHighLevel(m_Data, true);
        DestroyObject(m_Texture);
    }
    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    // Prototypes of the render modes, each the grass quad.
    void SetPrototypes(const std::vector<int>& modes)
    {
        // The position in modes becomes the layer index used by Fill and SetLayers, so two modes
        // allow layers 0 and 1.
        std::vector<DetailPrototype> prototypes(modes.size());
        for (size_t i = 0; i < modes.size(); ++i)
        {
            prototypes[i].renderMode = modes[i];
            prototypes[i].prototypeTexture = PPtr<Texture2D>(m_Texture);
        }
        Details().SetDetailPrototypes(prototypes);
        Details().SetupPrototypeMeshes();
    }
    // Writes the same count into every sample of the grid. The detail resolution must be set
    // beforehand, as SetLayers fails at zero. A failed assertion here leaves only this helper, not
    // the calling test.
    void Fill(int prototype, int value)
    {
        const int r = Details().GetResolution();
        std::vector<int> counts(size_t(r) * size_t(r), value);
        ASSERT_TRUE(Details().SetLayers(0, 0, r, r, prototype, counts.data()));
    }
    // Reads where the instances stand from the second UV channel. The prototypes are quads, so one
    // instance owns four vertices in a row and the first of each four is enough.
    static std::vector<Vector2f> InstancePlaces(const Mesh& mesh)
    {
        std::vector<Vector2f> uv(mesh.GetVertexCount());
        mesh.GetUV(1, uv.data());
        std::vector<Vector2f> places;
        for (size_t i = 0; i < uv.size(); i += 4)
            places.push_back(uv[i]);
        return places;
    }

    TerrainData* m_Data = nullptr;
    Texture2D* m_Texture = nullptr;
};

// Each line of the model's output holds a kind and two coordinates, and the lines of the wanted
// kind are kept in file order. A file that cannot be opened gives an empty list, which the caller
// has to check for.
std::vector<Vector2f> OraclePlaces(const std::string& name)
{
    std::ifstream file(NORVA_DETAIL_ORACLE);
    std::vector<Vector2f> places;
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        std::string kind;
        float u = 0.0f, v = 0.0f;
        fields >> kind >> u >> v;
        if (kind == name)
            places.emplace_back(u, v);
    }
    return places;
}
}

TEST_F(DetailDatabaseTest, TheResolutionDividesByThePatchSizeAskedFor)
{
    const struct
    {
        // The patch size is held between 8 and 1000, but a small positive size still divides the
        // resolution as asked: 1024 with 4 gives 256 patches of 8 samples. A size of 0 divides by
        // 8 instead, so 100 gives 12. A resolution below the patch size, or a negative one, leaves
        // no patches.
        int resolution, perPatch, patches, samples;
    } cases[] = {{1024, 16, 64, 16}, {1024, 4, 256, 8}, {100, 0, 12, 8}, {64, 2000, 0, 1000}, {-64, 8, 0, 8}};
    for (const auto& c : cases)
    {
        Details().SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(Details().GetPatchCount(), c.patches) << c.resolution << " " << c.perPatch;
        EXPECT_EQ(Details().GetPatchSamples(), c.samples);
        EXPECT_EQ(Details().GetPatches().size(), size_t(c.patches) * size_t(c.patches));
    }
    Details().SetDetailResolution(1024, 4);
    // The real resolution is patches times samples, 256 x 8, and so ends up twice the 1024 asked
    // for.
    EXPECT_EQ(Details().GetResolution(), 2048);
}

TEST_F(DetailDatabaseTest, CountsAreClampedIntoBytesAndZerosLeaveNoSlot)
{
    SetPrototypes({2, 2});
    Details().SetDetailResolution(32, 8);
    // 300 is cut to 255 and -5 is raised to 0, since a count is kept in one byte.
    const int written[4] = {300, -5, 7, 0};
    ASSERT_TRUE(Details().SetLayers(3, 3, 2, 2, 1, written));
    // Starts at -1, a value no count can have, so that the zeros read back prove they were
    // written.
    int read[4] = {-1, -1, -1, -1};
    Details().GetLayer(3, 3, 2, 2, 1, read);
    EXPECT_EQ(read[0], 255);
    EXPECT_EQ(read[1], 0);
    EXPECT_EQ(read[2], 7);
    EXPECT_EQ(read[3], 0);
    // Zeros only: the slot comes and goes in the same call.
    const int zeros[4] = {0, 0, 0, 0};
    ASSERT_TRUE(Details().SetLayers(20, 20, 2, 2, 0, zeros));
    // Sample 20 lies in patch 20 / 8 = 2 on both axes, and a row holds 32 / 8 = 4 patches, which
    // makes the index 2 + 2 * 4 = 10.
    EXPECT_TRUE(Details().GetPatches()[2 + 2 * 4].layerIndices.empty());
    // Clearing the last count removes the slot; a layer absent from a cell leaves the output alone.
    ASSERT_TRUE(Details().SetLayers(3, 3, 2, 2, 1, zeros));
    // Samples 3 and 4 both fall into patch 0, so the single call above clears everything that the
    // first edit wrote.
    EXPECT_TRUE(Details().GetPatches()[0].layerIndices.empty());
    int untouched[4] = {9, 9, 9, 9};
    Details().GetLayer(3, 3, 2, 2, 1, untouched);
    EXPECT_EQ(untouched[0], 9);
}

TEST_F(DetailDatabaseTest, SupportedLayersAreTheKindsOfEveryPatchReachedInOrder)
{
    SetPrototypes({2, 2, 2, 2, 2, 2});
    Details().SetDetailResolution(16, 8);
    const int one = 1;
    // With 8 samples a patch, x 0 and 1 put layers 3 and 1 into patch 0, while x 9 and 10 put
    // layers 1 and 5 into patch 1.
    for (const auto& [x, layer] : std::vector<std::pair<int, int>>{{0, 3}, {1, 1}, {9, 1}, {10, 5}})
        ASSERT_TRUE(Details().SetLayers(x, 0, 1, 1, layer, &one));
    int layers[6] = {};
    // Layer 1 occurs in both patches but is counted once, and the result is sorted although patch
    // 0 received layer 3 first. The array has room for all six prototypes.
    ASSERT_EQ(Details().GetSupportedLayers(0, 0, 16, 1, layers), 3);
    EXPECT_EQ(layers[0], 1);
    EXPECT_EQ(layers[1], 3);
    EXPECT_EQ(layers[2], 5);
    // A null output is allowed and returns just the count: three samples from x 0 touch only patch
    // 0, with its layers 1 and 3.
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 3, 1, nullptr), 2);
}

TEST_F(DetailDatabaseTest, BadLayerEditsAreRefusedAndChangeNothing)
{
    SetPrototypes({2});
    const int one = 1;
    {
        // This capture lives in its own block so that it ends before the next one starts, and the
        // later count of 2 covers only the index errors. Layer 0 is valid here, so it is the
        // missing resolution that refuses the edit.
        LogCapture log;
        EXPECT_FALSE(Details().SetLayers(0, 0, 1, 1, 0, &one));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Terrain has zero detail resolution");
    }
    Details().SetDetailResolution(16, 8);
    LogCapture log;
    // With one prototype the only valid layer is 0, so these two calls try the first index on
    // either side of it.
    EXPECT_FALSE(Details().SetLayers(0, 0, 1, 1, 1, &one));
    EXPECT_FALSE(Details().SetLayers(0, 0, 1, 1, -1, &one));
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "Detail index out of bounds in DetailDatabase.SetLayers");
    for (const DetailPatch& patch : Details().GetPatches())
        EXPECT_TRUE(patch.layerIndices.empty());
}

TEST_F(DetailDatabaseTest, PatchMeshesPlaceTheirInstancesWhereTheModelDoes)
{
    const struct
    {
        const char* oracle;
        // The first case places every instance at full density. The second halves the density, so
        // the dither decides which single instances remain.
        int mode, count;
        float density;
    } cases[] = {{"full", kDetailWaving, 2, 1.0f}, {"dither", kDetailBillboardWaving, 1, 0.5f}};
    for (const auto& c : cases)
    {
        SetPrototypes({c.mode});
        Details().SetDetailResolution(16, 8);
        Fill(0, c.count);
        // Patch 1, 0 is the second in its row, so an error in the patch's offset would show, as it
        // could not at patch 0, 0.
        Mesh* mesh = Details().CreatePatchMesh(1, 0, Vector3f(64.0f, 10.0f, 64.0f), c.mode, c.density);
        ASSERT_NE(mesh, nullptr) << c.oracle;
        const std::vector<Vector2f> expected = OraclePlaces(c.oracle);
        const std::vector<Vector2f> places = InstancePlaces(*mesh);
        // Without this, a missing model file and an empty mesh would agree with each other and the
        // test would pass on nothing.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(places.size(), expected.size()) << c.oracle;
        for (size_t i = 0; i < places.size(); ++i)
        {
            // Places are compared index by index, so the order in which instances are generated
            // matters as much as where they stand. The small tolerance covers the model's numbers
            // having gone through text.
            EXPECT_NEAR(places[i].x, expected[i].x, 1e-6f) << c.oracle << " " << i;
            EXPECT_NEAR(places[i].y, expected[i].y, 1e-6f) << c.oracle << " " << i;
        }
        // A second build is the same mesh.
        Mesh* again = Details().CreatePatchMesh(1, 0, Vector3f(64.0f, 10.0f, 64.0f), c.mode, c.density);
        std::vector<Vector3f> a(mesh->GetVertexCount()), b(again->GetVertexCount());
        mesh->GetVertices(a.data());
        again->GetVertices(b.data());
        // Exact equality, unlike the comparison with the model: the same patch and settings must
        // repeat every position.
        EXPECT_EQ(a, b);
        // The other modes find nothing of theirs.
        EXPECT_EQ(Details().CreatePatchMesh(1, 0, Vector3f(64.0f, 10.0f, 64.0f), kDetailVertexLit, c.density), nullptr);
        // CreatePatchMesh leaves its result to the caller, so both meshes have to be destroyed in
        // each round.
        DestroyObject(mesh);
        DestroyObject(again);
    }
}

TEST_F(DetailDatabaseTest, QuadsStopAt12500AMeshAndBillboardBoundsGrowUpAndOut)
{
    SetPrototypes({kDetailBillboardWaving});
    Details().SetDetailResolution(16, 8);
    // 255 instances on each of the patch's 8 x 8 samples would be 16320 quads, well past the limit
    // of 12500.
    Fill(0, 255);
    int vertices = 0, indices = 0;
    Details().ComputeVertexAndTriangleCount(Details().GetPatches()[0], kDetailBillboardWaving, 1.0f, vertices, indices);
    // 12500 quads of four vertices each. The counting step has to stop at the same limit as the
    // mesh build, whose vertex count is checked below.
    EXPECT_EQ(vertices, 50000);
    EXPECT_EQ(indices, 12500 * 6);
    Mesh* mesh = Details().CreatePatchMesh(0, 0, Vector3f(64.0f, 10.0f, 64.0f), kDetailBillboardWaving, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 50000u);
    // Flat ground: the box keeps its floor at 0, rises by the tallest
    // billboard and widens by it (taller than wide) on x and z.
    std::vector<Vector4f> corners(mesh->GetVertexCount());
    // A billboard's vertices all stand at its foot, and the tangents carry the corner offsets that
    // spread it out, with the height in y. The bounds therefore cannot be found from the positions
    // alone.
    ASSERT_TRUE(mesh->GetTangents(corners.data()));
    std::vector<Vector3f> feet(mesh->GetVertexCount());
    mesh->GetVertices(feet.data());
    float tallest = 0.0f, minX = 1e9f;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        tallest = std::max(tallest, corners[i].y);
        minX = std::min(minX, feet[i].x);
    }
    const AABB bounds = mesh->GetLocalAABB();
    EXPECT_NEAR(bounds.GetMin().y, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetMax().y, tallest, 1e-5f);
    // The box reaches past the lowest foot by the full height of the tallest billboard, because
    // height is the larger of its two sizes.
    EXPECT_NEAR(bounds.GetMin().x, minX - tallest, 1e-4f);
    DestroyObject(mesh);
}

// ---- The detail renderer ----

namespace
{
// Adds a camera and a filled grid to the database fixture. The terrain is 64 units wide with 64
// samples in patches of 8, so there are 8 x 8 patches, each 8 units across and holding one
// instance a sample.
class DetailRendererTest : public DetailDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, as it creates the terrain data that the following lines
        // change.
        DetailDatabaseTest::SetUp();
        m_Data->GetHeightmap().SetSize(Vector3f(64.0f, 10.0f, 64.0f));
        m_CameraObject = CreateGameObject("Camera", {"Transform", "Camera"});
        m_Camera = static_cast<Camera*>(m_CameraObject->QueryComponentImplementation(kClassCamera));
        SetPrototypes({kDetailWaving});
        Details().SetDetailResolution(64, 8);
        Fill(0, 1);
    }
    void TearDown() override
    {
        // Undone in reverse: the camera made here goes before the terrain data and texture of the
        // base.
        DestroyObjectHighLevel(m_CameraObject, true);
        DetailDatabaseTest::TearDown();
    }
    // Moves the camera between renders. The angles are in degrees: 90 about x looks straight down,
    // and 45 about y looks along the diagonal of the terrain.
    void Place(const Vector3f& position, const Vector3f& euler)
    {
        Transform& view = *static_cast<Transform*>(m_CameraObject->QueryTransform());
        view.SetPosition(position);
        view.SetLocalEulerAngles(euler);
    }

    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    // The renderer's materials have no detail shaders here.
    LogCapture m_Log;
};
}

TEST_F(DetailRendererTest, ACameraLookingStraightDownHasNoUpOrRight)
{
    DetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), -1);
    Place(Vector3f(32.0f, 20.0f, 32.0f), Vector3f(90.0f, 0.0f, 0.0f));
    // Looking straight down leaves no usable horizontal view direction to build the axes from, so
    // both come out as exact zeros.
    renderer.Render(*m_Camera, 80.0f, 0, 1.0f, true);
    EXPECT_EQ(renderer.GetCameraUp(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(renderer.GetCameraRight(), Vector3f(0.0f, 0.0f, 0.0f));
    Place(Vector3f(32.0f, 2.0f, 32.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // The same renderer is used again, which shows that the axes are worked out anew in each
    // render and the zeros do not stick.
    renderer.Render(*m_Camera, 80.0f, 0, 1.0f, true);
    EXPECT_NEAR(renderer.GetCameraUp().y, 1.0f, 1e-5f);
    // Only the size is checked, so either sign along x is accepted.
    EXPECT_NEAR(std::fabs(renderer.GetCameraRight().x), 1.0f, 1e-5f);
}

TEST_F(DetailRendererTest, CollectingKeepsOnlyTheWindowsMeshesAndEditsRebuildTheirPatches)
{
    DetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), -1);
    // The patches are 8 units wide, so the camera stands in the middle of patch 0, 0 and looks
    // across the grid.
    Place(Vector3f(4.0f, 2.0f, 4.0f), Vector3f(0.0f, 45.0f, 0.0f));
    // Not collecting: every patch of the 8 x 8 is built and kept.
    renderer.Render(*m_Camera, 8.0f, 0, 1.0f, false);
    EXPECT_EQ(renderer.GetCache(kDetailWaving).size(), 64u);
    // Collecting: only the window stays, patches 0..3 each way around the
    // camera's patch 1 (radius ceil(8 x 8 / 64) + 1 = 2).
    renderer.Render(*m_Camera, 8.0f, 0, 1.0f, true);
    // Held by reference, so the checks further down see what each later reload and render does to
    // the same cache.
    const auto& cache = renderer.GetCache(kDetailWaving);
    // A radius of 2 around patch 1 would span -1 to 3. The edge of the grid cuts off -1, which
    // leaves four patches each way and 4 x 4 = 16 entries.
    EXPECT_EQ(cache.size(), 16u);
    for (const auto& [key, entry] : cache)
    {
        EXPECT_LE(entry.x, 3);
        EXPECT_LE(entry.y, 3);
    }
    EXPECT_TRUE(cache.at(0).visible);
    const int twos[4] = {2, 2, 2, 2};
    // Sample 8 is the first of patch 1, so the whole 2 x 2 edit stays inside that patch.
    ASSERT_TRUE(Details().SetLayers(8, 0, 2, 2, 0, twos));
    // The edit marks patch 1 dirty only while it is broadcast.
    const_cast<DetailPatch&>(Details().GetPatches()[1]).dirty = true;
    // Drops only the entries whose patch is dirty. Patch 0 stays cached, and patch 1 is missing
    // until the next render builds it again.
    renderer.ReloadDirtyDetails();
    EXPECT_EQ(cache.count(1), 0u);
    EXPECT_EQ(cache.count(0), 1u);
    renderer.Render(*m_Camera, 8.0f, 0, 1.0f, true);
    EXPECT_NE(cache.at(1).mesh, nullptr);
}

TEST_F(DetailRendererTest, CacheNodesOfEveryRendererComeFromOneReusedPool)
{
    DetailRenderer first(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), -1);
    DetailRenderer second(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), -1);
    Place(Vector3f(4.0f, 2.0f, 4.0f), Vector3f(0.0f, 45.0f, 0.0f));
    // This first render fills a cache, so the pool must exist by the time it is asked for below.
    first.Render(*m_Camera, 8.0f, 0, 1.0f, false);
    const MemoryPool* pool = GetDetailCachePoolIfCreated();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetBlocksPerChunk(), 32768 / pool->GetBlockSize());
    // A node holds at least the int key and the cache entry, so the sum of both is a lower bound
    // for the block size.
    EXPECT_GE(size_t(pool->GetBlockSize()), sizeof(DetailPatchCacheEntry) + sizeof(int));
    second.Render(*m_Camera, 8.0f, 0, 1.0f, false);
    // Given back and taken again, the nodes need no new bubble.
    const size_t bubbles = pool->GetChunkCount();
    // The count is taken while both caches are full at 64 entries each, which is the most the loop
    // below asks for.
    EXPECT_GE(bubbles, 1u);
    // Both caches are emptied before either is filled again, so the 128 nodes given back can serve
    // the next two renders. A growing chunk count would mean that freed nodes were not being
    // reused.
    for (int round = 0; round < 4; ++round)
    {
        first.ReloadAllDetails();
        second.ReloadAllDetails();
        first.Render(*m_Camera, 8.0f, 0, 1.0f, false);
        second.Render(*m_Camera, 8.0f, 0, 1.0f, false);
    }
    EXPECT_EQ(pool->GetChunkCount(), bubbles);
    EXPECT_EQ(GetDetailCachePoolIfCreated(), pool);
    EXPECT_EQ(second.GetCache(kDetailWaving).size(), 64u);
}

namespace
{
// Makes a texture of one colour, so that a single pixel read later tells which source an atlas
// area came from. The caller has to destroy it.
Texture2D* SolidTexture(int width, int height, const ColorRGBAf& colour)
{
    Texture2D* texture = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(width, height, 5, 0, 1);
    const std::vector<ColorRGBAf> pixels(size_t(width) * size_t(height), colour);
    texture->SetPixels(0, 0, width, height, int(pixels.size()), pixels.data(), 0, 0);
    return texture;
}

// Samples the middle of the rectangle, away from edges where a neighbour could show. In a 16-texel
// atlas, a rectangle that starts at 0 and is 0.5 wide is read at x 4. It uses EXPECT because an
// ASSERT cannot leave a function that returns a value.
ColorRGBAf AtlasPixel(Texture2D& atlas, const DetailAtlasRect& rect)
{
    ColorRGBAf pixel;
    const int x = int((rect.x + rect.width * 0.5f) * float(atlas.GetDataWidth()));
    const int y = int((rect.y + rect.height * 0.5f) * float(atlas.GetDataHeight()));
    EXPECT_TRUE(atlas.GetPixels(x, y, 1, 1, 0, &pixel, 0));
    return pixel;
}
}

TEST_F(DetailDatabaseTest, APreloadedAtlasIsPackedOffTheMainThreadAndTakenWithoutRepacking)
{
    Texture2D* red = SolidTexture(8, 8, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Texture2D* blue = SolidTexture(4, 16, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    std::vector<DetailPrototype> prototypes(2);
    prototypes[0].prototypeTexture = PPtr<Texture2D>(red);
    prototypes[1].prototypeTexture = PPtr<Texture2D>(blue);
    Details().SetDetailPrototypes(prototypes);
    // Listed in prototype order, since the rectangles are later matched to the prototypes by
    // index.
    Details().GetPreloadTextureAtlasData() = {PPtr<Texture2D>(red), PPtr<Texture2D>(blue)};
    // The loading stage of the asset, on a thread of its own as a threaded load runs it.
    std::thread loading([&] { m_Data->AwakeFromLoadOffMainThread(); });
    // The join must come before any read below: it makes the loading thread's writes visible here
    // and ends its use of the terrain data.
    loading.join();
    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    // A copy, so the UVs set by the refresh are compared with the layout as it was straight after
    // loading.
    const std::vector<DetailAtlasRect> layout = Details().GetPreloadTextureAtlasUVLayout();
    ASSERT_EQ(layout.size(), 2u);
    // The atlas is 16 x 16: 8 + 4 texels side by side, 16 high.
    EXPECT_EQ(atlas->GetDataWidth(), 16);
    // The 8-texel red square takes 8 / 16 of the width, and the 16-texel height of the blue one
    // fills the atlas.
    EXPECT_FLOAT_EQ(layout[0].width, 0.5f);
    EXPECT_FLOAT_EQ(layout[1].height, 1.0f);
    ASSERT_TRUE(Details().IsPrototypesDirty());
    // Painted over after the load: a refresh that packed again would show it.
    const std::vector<ColorRGBAf> green(64, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    red->SetPixels(0, 0, 8, 8, 64, green.data(), 0, 0);

    // Takes over the loaded atlas and only writes its rectangles into the prototypes, which clears
    // the dirty state.
    Details().UpdateDetailPrototypesIfDirty();
    EXPECT_FALSE(Details().IsPrototypesDirty());
    EXPECT_EQ(Details().GetAtlasTexture(), atlas);
    EXPECT_EQ(atlas->GetHideFlags(), 13);
    for (size_t i = 0; i < 2; ++i)
    {
        const std::vector<Vector2f>& uvs = Details().GetDetailPrototypes()[i].uvs;
        ASSERT_EQ(uvs.size(), 4u);
        // Corner 0 is the rectangle's origin and corner 2 the one diagonally opposite, so these
        // two fix the whole rectangle.
        EXPECT_EQ(uvs[0], Vector2f(layout[i].x, layout[i].y));
        EXPECT_EQ(uvs[2], Vector2f(layout[i].x + layout[i].width, layout[i].y + layout[i].height));
    }
    // Still red although the source is green by now, which shows that the pixels come from the
    // packing done during the load.
    EXPECT_EQ(AtlasPixel(*atlas, layout[0]).r, 1.0f);
    EXPECT_EQ(AtlasPixel(*atlas, layout[1]).b, 1.0f);
    DestroyObject(red);
    DestroyObject(blue);
}

TEST_F(DetailDatabaseTest, AnUnresolvedOrTooShortPreloadedAtlasIsPackedAtTheFirstRefresh)
{
    Texture2D* red = SolidTexture(8, 8, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    std::vector<DetailPrototype> prototypes(2);
    prototypes[0].prototypeTexture = PPtr<Texture2D>(red);
    prototypes[1].prototypeTexture = PPtr<Texture2D>(red);
    Details().SetDetailPrototypes(prototypes);
    Texture2D* gone = SolidTexture(2, 2, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // The reference is taken while the texture exists and outlives it, which gives a preload entry
    // that no longer resolves.
    const PPtr<Texture2D> goneReference(gone);
    DestroyObject(gone);
    Details().GetPreloadTextureAtlasData() = {PPtr<Texture2D>(red), goneReference};
    Details().SetupPreloadedAtlas();
    // One entry that does not resolve is enough to give up the whole preloaded atlas, even though
    // the red one is fine.
    EXPECT_EQ(Details().GetAtlasTexture(), nullptr);
    // A layout of one rectangle for two prototypes: packed again, both in place.
    Details().GetPreloadTextureAtlasData() = {PPtr<Texture2D>(red)};
    Details().SetupPreloadedAtlas();
    ASSERT_NE(Details().GetAtlasTexture(), nullptr);
    // Marked dirty so that the refresh does its work and meets the layout that is one rectangle
    // short.
    Details().SetDetailPrototypesDirty();
    Details().UpdateDetailPrototypesIfDirty();
    for (size_t i = 0; i < 2; ++i)
    {
        const std::vector<Vector2f>& uvs = Details().GetDetailPrototypes()[i].uvs;
        ASSERT_EQ(uvs.size(), 4u);
        // A width above zero shows that each prototype got a real rectangle, including the second,
        // for which the preloaded layout had none.
        EXPECT_GT(uvs[2].x - uvs[0].x, 0.0f) << i;
    }
    DestroyObject(red);
}
