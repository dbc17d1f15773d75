// The render loop's lists and sort orders, the frame's temporary textures, and
// the render settings' fog, ambient and fog factor.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ReplacementRenderLoop.h"
#include "Runtime/Camera/ShaderWarmup.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Shaders/PassState.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Records the ambient the render settings hand the device.
class AmbientDevice : public RecordingGfxDevice
{
public:
    // The four floats are copied before the call is forwarded, so a test can read the values while
    // the base class still does its own recording.
    void SetAmbient(const float* ambient) override
    {
        for (int i = 0; i < 4; ++i)
            lastAmbient[i] = ambient[i];
        RecordingGfxDevice::SetAmbient(ambient);
    }
    float lastAmbient[4] = {};
};

// Shared fixture for the loop tests. Shaders and materials built by its helpers are heap objects,
// and their instance IDs go into m_Made. A test that calls MakeShader directly has to add the ID
// itself, as several below do.
class RenderLoopTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // The guard keeps a default shader that is already installed and builds one when there is
        // none.
        if (Shader::GetDefault() == nullptr)
            Shader::SetDefault(MakeShader(MakeRuntimeShader({MakeSubShader({MakePass()})}), "Hidden/Error"));
    }

    // A shader of one FORWARDBASE sub-shader, tagged when given.
    Shader& MakeTaggedShader(const char* name, const char* renderType)
    {
        Tintscript::RuntimeSubShader* sub = MakeSubShader({MakePass("FORWARDBASE")});
        // A null renderType leaves the tag out altogether. The replacement tests use that for
        // their untagged shaders, which is a different case from a tag whose value finds no match.
        if (renderType != nullptr)
            SetTag(sub->tags, "RenderType", renderType);
        Shader* shader = MakeShader(MakeRuntimeShader({sub}), name);
        m_Made.push_back(shader->GetInstanceID());
        return *shader;
    }

    // The default queue of -1 leaves the choice to the shader; QueueSplitsOpaqueFromTransparent
    // expects such a material to report queue 2000.
    Material& MakeMaterial(Shader& shader, int queue = -1)
    {
        Material* material = Material::CreateMaterial(&shader, 0);
        material->SetCustomRenderQueue(queue);
        m_Made.push_back(material->GetInstanceID());
        return *material;
    }

    // Culls the camera with the scene as it is and runs its loop.
    void RunLoop(Camera& camera, CullResults& results)
    {
        // Cull fills the results that the loop then reads, so it has to come first. A failed
        // ASSERT_TRUE returns from this helper only: the loop is skipped and the calling test goes
        // on to its own checks.
        camera.Cull(results);
        ASSERT_TRUE(results.isValid);
        DoRenderLoop(camera.GetRenderLoop(), 1, results, false);
    }

    // Places a small box on the z axis, so z alone decides which of two renderers is nearer.
    static AABB Box(float z) { return AABB(Vector3f(0.0f, 0.0f, z), Vector3f(0.5f, 0.5f, 0.5f)); }
};
}

TEST_F(RenderLoopTest, QueueSplitsOpaqueFromTransparent)
{
    Shader& shader = MakeTaggedShader("Test/Plain", "Opaque");
    CountingRenderer& renderer = AddSceneRenderer(Box(10.0f));
    // One renderer with three materials gives three records. 2500 is the last queue on the opaque
    // side and 2501 the first on the transparent side, so the pair pins the boundary exactly.
    renderer.materials = {MakeMaterial(shader, 2500).GetInstanceID(), MakeMaterial(shader, 2501).GetInstanceID(),
                          MakeMaterial(shader).GetInstanceID()};
    Camera& camera = MakeCamera("Cam");
    CullResults results;
    RunLoop(camera, results);
    RenderLoop& loop = camera.GetRenderLoop();
    // List 0 holds the opaque records and list 1 the transparent ones. The sizes are asserted
    // because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(loop.GetObjects(0).size(), 2u);
    ASSERT_EQ(loop.GetObjects(1).size(), 1u);
    // The object list keeps material slot order and is not sorted by queue: slot 0 with queue 2500
    // stands before slot 2 with queue 2000. The sort tests order pass entries, which refer to
    // these records by index.
    EXPECT_EQ(loop.GetObjects(0)[0].queueIndex, 2500);
    EXPECT_EQ(loop.GetObjects(0)[0].sourceMaterialIndex, 0);
    EXPECT_EQ(loop.GetObjects(0)[1].queueIndex, 2000);
    EXPECT_EQ(loop.GetObjects(0)[1].sourceMaterialIndex, 2);
    EXPECT_EQ(loop.GetObjects(1)[0].queueIndex, 2501);
    // Every pair drew its one pass.
    EXPECT_EQ(renderer.renders, 3);
}

// With a replacement tag set, an object is kept when its own shader's value for that tag matches a
// sub-shader of the replacement. The untagged shader has no value to match, so its object never
// reaches the list.
TEST_F(RenderLoopTest, AMissingReplacementTagDropsTheObject)
{
    Shader& opaque = MakeTaggedShader("Test/Opaque", "Opaque");
    Shader& untagged = MakeTaggedShader("Test/Untagged", nullptr);
    Shader& replacement = MakeTaggedShader("Test/Replacement", "Opaque");
    CountingRenderer& tagged = AddSceneRenderer(Box(10.0f));
    tagged.materials = {MakeMaterial(opaque).GetInstanceID()};
    CountingRenderer& plain = AddSceneRenderer(Box(12.0f));
    plain.materials = {MakeMaterial(untagged).GetInstanceID()};
    Camera& camera = MakeCamera("Cam");
    camera.SetReplacementShader(&replacement, "RenderType");
    CullResults results;
    RunLoop(camera, results);
    RenderLoop& loop = camera.GetRenderLoop();
    ASSERT_EQ(loop.GetObjects(0).size(), 1u);
    // The surviving record still points at the original renderer's node but carries the
    // replacement shader, with sub-shader 0 as the one whose "RenderType" is also "Opaque".
    EXPECT_EQ(loop.GetObjects(0)[0].visibleNode->renderer, &tagged);
    EXPECT_EQ(loop.GetObjects(0)[0].shader, &replacement);
    EXPECT_EQ(loop.GetObjects(0)[0].subShaderIndex, 0);
    EXPECT_EQ(plain.renders, 0);

    // Without a tag every object takes the replacement's first sub-shader.
    camera.SetReplacementShader(&replacement, "");
    CullResults all;
    RunLoop(camera, all);
    // Two and not three: the second run refills the list instead of adding to the one record left
    // by the first run.
    EXPECT_EQ(loop.GetObjects(0).size(), 2u);
}

TEST_F(RenderLoopTest, SortOrders)
{
    Shader& shader = MakeTaggedShader("Test/Sort", "Opaque");
    Material& m1 = MakeMaterial(shader);
    Material& m2 = MakeMaterial(shader);
    // The four records share every key at first; the lines after the loop change one or two keys
    // each, so each difference in order can be traced to a key.
    RenderObjectList objects(4);
    for (RenderObjectData& record : objects)
    {
        record.material = &m1;
        record.shader = &shader;
        record.queueIndex = 2000;
        record.lightmapIndex = 255;
    }
    // Distances are stored negated, so the nearer object has the larger value: -1 is nearer than
    // -100.
    objects[0].distance = -100.0f; // far
    objects[1].distance = -1.0f;   // near
    objects[2].distance = -100.0f;
    objects[2].material = &m2;
    objects[3].distance = -50.0f;
    // The sorting order sits in the upper 16 bits of the word, so 1u << 16 means order 1. It
    // outranks distance and material in both comparators.
    objects[3].sortingWord = 1u << 16; // sorting order 1
    std::vector<RenderPassEntry> passes = {
        {0, kForwardFirstPassBit}, {1, kForwardFirstPassBit}, {2, kForwardFirstPassBit}, {3, kForwardFirstPassBit}};
    // Each call sorts a fresh copy of the entries, so the opaque and transparent results start
    // from the same list. The comparators look up distance, material and sorting word in objects
    // through the entry's index.
    auto order = [&](bool opaque) {
        std::vector<RenderPassEntry> sorted = passes;
        std::sort(sorted.begin(), sorted.end(), [&](const RenderPassEntry& a, const RenderPassEntry& b) {
            return opaque ? ForwardOpaqueLess(objects, a, b) : ForwardTransparentLess(objects, a, b);
        });
        std::vector<uint32_t> indices;
        for (const RenderPassEntry& entry : sorted)
            indices.push_back(entry.objectIndex);
        return indices;
    };
    // Opaque: same material nearer first, materials by instance ID, sorting order last.
    const bool m1First = m1.GetInstanceID() < m2.GetInstanceID();
    // Which material has the lower instance ID is not fixed by the test, so both outcomes are
    // spelled out. With m1 lower, its objects 1 (-1) and 0 (-100) come first, then object 2 of m2,
    // then object 3 because of its sorting order.
    EXPECT_EQ(order(true), m1First ? (std::vector<uint32_t>{1, 0, 2, 3}) : (std::vector<uint32_t>{2, 1, 0, 3}));
    // Transparent: farther first, equal distances by the remaining keys and list position.
    EXPECT_EQ(order(false), m1First ? (std::vector<uint32_t>{0, 2, 1, 3}) : (std::vector<uint32_t>{2, 0, 1, 3}));
}

// Replacement drawing: each material picks the replacement sub-shader of its
// own "RenderType"; lower sub-shaders first, nearer first within one; a value
// the replacement lacks, or no tag at all, draws nothing.
TEST_F(RenderLoopTest, ReplacementObjectsDrawBySubShaderThenNearestFirst)
{
    // Sub-shader 0 answers to "Opaque" and sub-shader 1 to "TransparentCutout". The order of this
    // list is what puts opaque objects ahead of cutouts below.
    Tintscript::RuntimeSubShader* opaque = MakeSubShader({MakePass()});
    SetTag(opaque->tags, "RenderType", "Opaque");
    Tintscript::RuntimeSubShader* cutout = MakeSubShader({MakePass()});
    SetTag(cutout->tags, "RenderType", "TransparentCutout");
    Shader* replacement = MakeShader(MakeRuntimeShader({opaque, cutout}), "Test/Depth");
    m_Made.push_back(replacement->GetInstanceID());
    Material& opaqueMaterial = MakeMaterial(MakeTaggedShader("Test/O", "Opaque"));
    Material& cutoutMaterial = MakeMaterial(MakeTaggedShader("Test/C", "TransparentCutout"));
    Material& glassMaterial = MakeMaterial(MakeTaggedShader("Test/T", "Transparent"));
    Material& untaggedMaterial = MakeMaterial(MakeTaggedShader("Test/U", nullptr));

    std::vector<const CountingRenderer*> drawn;
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // the address comparisons and render counts below would look at the wrong object. All
    // renderers share one log, which gives the order across them.
    auto add = [&](float z, Material& material) -> CountingRenderer& {
        CountingRenderer& renderer = AddSceneRenderer(Box(z));
        renderer.materials = {material.GetInstanceID()};
        renderer.drawLog = &drawn;
        return renderer;
    };
    CountingRenderer& nearCutout = add(3.0f, cutoutMaterial);
    CountingRenderer& farOpaque = add(20.0f, opaqueMaterial);
    CountingRenderer& nearOpaque = add(5.0f, opaqueMaterial);
    CountingRenderer& glass = add(4.0f, glassMaterial);
    CountingRenderer& untagged = add(6.0f, untaggedMaterial);
    Camera& camera = MakeCamera("Cam");
    CullResults results;
    camera.Cull(results);
    // All five renderers are visible, so anything that goes undrawn below was dropped by the tag
    // match and not by culling.
    ASSERT_EQ(results.nodes.size(), 5u);
    // The replacement function is called directly here and not through a camera's loop, so the
    // test sets the current camera by hand and clears it again at the end.
    GetRenderManager().SetCurrentCamera(&camera);
    RenderReplacementObjects(results.nodes, replacement, "RenderType");
    // The cutout at z 3 is the nearest object of all but draws last, because its sub-shader index
    // 1 is compared before distance. Within sub-shader 0, z 5 precedes z 20.
    EXPECT_EQ(drawn, (std::vector<const CountingRenderer*>{&nearOpaque, &farOpaque, &nearCutout}));
    EXPECT_EQ(glass.renders + untagged.renders, 0);

    // Without a tag every material draws with the first sub-shader.
    RenderReplacementObjects(results.nodes, replacement, "");
    // The counters were still 0 after the first call, so a sum of 2 comes entirely from this call.
    EXPECT_EQ(glass.renders + untagged.renders, 2);
    GetRenderManager().SetCurrentCamera(nullptr);
}

// Layers some light leaves out get stencil bits 3, 2, 1, 0 in layer order; a
// fifth such layer gets none (and so is lit by every light).
TEST_F(RenderLoopTest, LightLayerStencilBitsForExcludedLayers)
{
    ActiveLightList lights;
    // No lights means no excluded layers, so the mask is empty.
    EXPECT_EQ(BuildLightLayerStencil(lights).excludedMask, 0u);
    lights.lights.resize(3);
    // A set bit in cullingMask is a layer the light reaches, so inverting the three bits describes
    // a light that reaches everything except layers 2, 9 and 30.
    lights.lights[0].cullingMask = ~((1u << 2) | (1u << 9) | (1u << 30));
    lights.lights[1].cullingMask = ~((1u << 4) | (1u << 6));
    lights.lights[2].cullingMask = 0; // a light that lights nothing excludes nothing
    const LightLayerStencil table = BuildLightLayerStencil(lights);
    // The mask is the union of the layers left out by the first two lights. If the third light's
    // mask of 0 were counted, all 32 bits would be set.
    EXPECT_EQ(table.excludedMask, (1u << 2) | (1u << 4) | (1u << 6) | (1u << 9) | (1u << 30));
    // The count covers all five excluded layers, including layer 30, which comes too late in layer
    // order to receive a stencil bit.
    EXPECT_EQ(table.maskedCount, 5u);
    // Bits are handed out by layer number and not by light: 2, 4, 6 and 9 take 3, 2, 1 and 0. The
    // value -1 stands both for layer 30, which found no bit left, and for layer 0, which no light
    // excludes.
    const std::vector<std::pair<int, int>> bits = {{2, 3}, {4, 2}, {6, 1}, {9, 0}, {30, -1}, {0, -1}};
    for (const auto& [layer, bit] : bits)
        EXPECT_EQ(table.bits[layer], bit) << layer;
    // The first light's excluded layers 2 and 9 carry bits 3 and 0.
    EXPECT_EQ(table.ExcludedBits(lights.lights[0].cullingMask), (1u << 3) | (1u << 0));
}

// Records in deferred order: queue, lightmap, static batch descending, material, nearest first.
TEST_F(RenderLoopTest, PrePassOrderSortsRecordsNearestFirstWithinAMaterial)
{
    Shader& shader = MakeTaggedShader("Test/Deferred", "Opaque");
    Material& m1 = MakeMaterial(shader);
    Material& m2 = MakeMaterial(shader);
    // Naming the materials by instance ID makes the expected order below a single fixed list,
    // whichever ID each material was given.
    Material& low = m1.GetInstanceID() < m2.GetInstanceID() ? m1 : m2;
    Material& high = &low == &m1 ? m2 : m1;
    RenderObjectList records(5);
    for (size_t i = 0; i < records.size(); ++i)
    {
        records[i].queueIndex = 2000;
        records[i].lightmapIndex = 255;
        records[i].material = &low;
        // The records themselves are moved by this sort, so the original index is stored in each
        // one as a label to read the order back.
        records[i].customSortKey = uint16_t(i);
    }
    records[0].distance = -10.0f;
    records[1].distance = -1.0f;
    records[2].material = &high;
    records[2].distance = -0.5f;
    records[3].staticBatchIndex = 4;
    records[3].distance = -20.0f;
    records[4].queueIndex = 1000;
    std::sort(records.begin(), records.end(), &PrePassLess);
    std::vector<uint16_t> order;
    for (const RenderObjectData& record : records)
        order.push_back(record.customSortKey);
    // Record 4 leads with queue 1000. Record 3 follows because static batch 4 sorts ahead of the
    // unbatched ones, although it is the farthest. Records 1 and 0 share a material and go nearest
    // first. Record 2 is nearest of all but has the higher material ID.
    EXPECT_EQ(order, (std::vector<uint16_t>{4, 3, 1, 0, 2}));
}

namespace
{
// The shader and combination counts of the warm-up's line, -1 without one.
std::pair<int, int> WarmupCounts(const LogCapture& log)
{
    // The first print that matches decides the result. sscanf returns the number of values it
    // read, so 2 means that both counts were present.
    for (const std::string& print : log.Prints())
    {
        int shaders = 0, combinations = 0;
        if (std::sscanf(print.c_str(), "Shader warmup: %d shaders %d combinations", &shaders, &combinations) == 2)
            return {shaders, combinations};
    }
    return {-1, -1};
}
}

// Each normal pass without programs is one combination; grab passes are none;
// a pass shared through two sub-shaders is warmed once.
TEST_F(RenderLoopTest, WarmupCountsShadersAndCombinations)
{
    // The warm-up covers every shader alive at that moment, not just this test's, so a baseline is
    // taken and the checks below compare differences.
    std::pair<int, int> before;
    {
        LogCapture log;
        WarmupAllShaders();
        before = WarmupCounts(log);
    }
    // A baseline of -1 would mean that no line was printed, and the sums below would then be
    // meaningless.
    ASSERT_GE(before.first, 0);
    Tintscript::RuntimePass* shared = MakePass();
    // The same pass is placed in two sub-shaders, so it takes one more reference for its second
    // holder.
    shared->Retain();
    Shader* twoPasses = MakeShader(MakeRuntimeShader({MakeSubShader({MakePass(), shared}), MakeSubShader({shared})}), "Test/Two");
    Shader* grabOnly =
        MakeShader(MakeRuntimeShader({MakeSubShader({new Tintscript::RuntimePass(Tintscript::kPassGrab)})}), "Test/Grab");
    m_Made.push_back(twoPasses->GetInstanceID());
    m_Made.push_back(grabOnly->GetInstanceID());
    LogCapture log;
    const int drawsBefore = m_Device->Count("DrawChunk");
    WarmupAllShaders();
    // Both new shaders are counted, even the one with only a grab pass. The two new combinations
    // are the plain pass and the shared pass, the latter once despite its two sub-shaders.
    EXPECT_EQ(WarmupCounts(log), std::make_pair(before.first + 2, before.second + 2));
    // Each combination costs one chunk draw. The second warm-up draws the earlier combinations
    // again, so the difference is the full total and not just 2.
    EXPECT_EQ(m_Device->Count("DrawChunk") - drawsBefore, before.second + 2);

    // Without a chunk nothing is drawn or printed.
    LogCapture refused;
    // The refusal is switched on for this one call and off straight after it, so later drawing on
    // the same device gets its chunks again.
    m_Device->GetRecordingDynamicVBO().refuseChunks = true;
    WarmupAllShaders();
    m_Device->GetRecordingDynamicVBO().refuseChunks = false;
    EXPECT_EQ(WarmupCounts(refused).first, -1);
}

// A pass requiring soft vegetation draws only while the quality level has it on.
TEST_F(RenderLoopTest, PassesRequiringSoftVegetationFollowTheQualityLevel)
{
    // The plain pass at index 0 is the control: it must be accepted at both quality settings,
    // while the tagged pass at index 1 follows the switch.
    Tintscript::RuntimePass* plain = MakePass();
    Tintscript::RuntimePass* soft = MakePass();
    SetTag(soft->tags, "REQUIREOPTIONS", "SoftVegetation");
    Shader* shader = MakeShader(MakeRuntimeShader({MakeSubShader({plain, soft})}), "Test/Vegetation");
    m_Made.push_back(shader->GetInstanceID());
    Material& material = MakeMaterial(*shader);
    QualitySettings* quality =
        static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    // The setting is read through the manager context, so the object has to be registered before
    // the switch can have an effect.
    SetManagerInContext(kQualitySettings, quality);
    for (bool on : {false, true})
    {
        quality->SetSoftVegetation(on);
        EXPECT_EQ(GetSoftVegetationEnabled(), on);
        EXPECT_TRUE(CheckShouldRenderPass(0, material));
        EXPECT_EQ(CheckShouldRenderPass(1, material), on);
    }
    // The context is cleared before the object is destroyed; the other way round it would briefly
    // hold a pointer to a deleted manager.
    SetManagerInContext(kQualitySettings, nullptr);
    DestroyObject(quality);
}

TEST_F(RenderLoopTest, VertexLitPathDrawsTheVertexPassesForTheLightmapState)
{
    Shader* vertex = MakeShader(
        MakeRuntimeShader({MakeSubShader({MakePass("VERTEX"), MakePass("VERTEXLM"), MakePass("ALWAYS")})}), "Test/VertexLit");
    m_Made.push_back(vertex->GetInstanceID());
    Shader& forwardOnly = MakeTaggedShader("Test/ForwardOnly", "Opaque");
    CountingRenderer& lit = AddSceneRenderer(Box(10.0f));
    lit.materials = {MakeMaterial(*vertex).GetInstanceID()};
    // A lightmap index past the settings' lightmaps counts as not lightmapped.
    CountingRenderer& pastLightmaps = AddSceneRenderer(Box(12.0f));
    pastLightmaps.materials = {MakeMaterial(*vertex).GetInstanceID()};
    // Index 3 would choose VERTEXLM if it were taken at face value. The expected count alone would
    // be 2 in that case as well, so VertexLitPassChoiceAndSortOrders checks the choice of pass
    // itself.
    pastLightmaps.SetLightmapIndex(3);
    CountingRenderer& forward = AddSceneRenderer(Box(14.0f));
    forward.materials = {MakeMaterial(forwardOnly).GetInstanceID()};
    Camera& camera = MakeCamera("Cam");
    camera.SetRenderingPath(kRenderPathVertex);
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    // The flag is checked on both sides of the loop: it must be off before drawing starts and must
    // not stay on once the loop returns.
    EXPECT_FALSE(IsDrawingVertexLitObjects());
    DoRenderLoop(camera.GetRenderLoop(), kRenderPathVertex, results, false);
    EXPECT_FALSE(IsDrawingVertexLitObjects());
    // VERTEX and ALWAYS, not VERTEXLM; a shader without a vertex-lit sub-shader draws nothing.
    EXPECT_EQ(lit.renders, 2);
    EXPECT_EQ(pastLightmaps.renders, 2);
    EXPECT_EQ(forward.renders, 0);
}

TEST_F(RenderLoopTest, VertexLitPassChoiceAndSortOrders)
{
    struct Case
    {
        int lightMode;
        bool lightmapped, rgbm, expected;
    };
    // ALWAYS is accepted with a lightmap, VERTEX needs an object without one, VERTEXLM needs a
    // lightmap that is not RGBM, and VERTEXLMRGBM needs one that is. A forward pass is refused on
    // this path.
    const Case cases[] = {
        {Tintscript::kLightModeAlways, true, false, true},        {Tintscript::kLightModeVertex, false, false, true},
        {Tintscript::kLightModeVertex, true, false, false},       {Tintscript::kLightModeVertexLM, true, false, true},
        {Tintscript::kLightModeVertexLM, true, true, false},      {Tintscript::kLightModeVertexLM, false, false, false},
        {Tintscript::kLightModeVertexLMRGBM, true, true, true},   {Tintscript::kLightModeVertexLMRGBM, true, false, false},
        {Tintscript::kLightModeForwardBase, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VertexLitShouldUsePass(0, 0, c.lightMode, c.lightmapped, c.rgbm), c.expected) << c.lightMode;
    // A required option that is not available refuses any pass.
    EXPECT_FALSE(VertexLitShouldUsePass(0, 1, Tintscript::kLightModeAlways, false, false));

    Shader& shader = MakeTaggedShader("Test/VertexSort", "Opaque");
    Material& material = MakeMaterial(shader);
    RenderObjectList objects(4);
    for (RenderObjectData& record : objects)
    {
        record.material = &material;
        record.shader = &shader;
        record.queueIndex = 2000;
        record.lightmapIndex = 255;
    }
    objects[0].distance = -100.0f; // far
    objects[1].distance = -1.0f;   // near
    objects[2].staticBatchIndex = 2;
    objects[3].staticBatchIndex = 1;
    auto order = [&](const std::vector<RenderPassEntry>& passes, bool vertexLit, bool opaque) {
        std::vector<RenderPassEntry> sorted = passes;
        std::sort(sorted.begin(), sorted.end(), [&](const RenderPassEntry& a, const RenderPassEntry& b) {
            if (vertexLit)
                return opaque ? VertexLitOpaqueLess(objects, a, b) : VertexLitTransparentLess(objects, a, b);
            return opaque ? ForwardOpaqueLess(objects, a, b) : ForwardTransparentLess(objects, a, b);
        });
        std::vector<uint32_t> indices;
        // Object and pass are packed into one readable number, with the pass index taken from the
        // key's low byte: 11 is pass 1 of object 1, and 20 is pass 0 of object 2.
        for (const RenderPassEntry& entry : sorted)
            indices.push_back(entry.objectIndex * 10 + (entry.key & 0xFFu));
        return indices;
    };
    // Two passes each: first passes first, then pass index, then nearer first.
    const std::vector<RenderPassEntry> twoPasses = {{0, kVertexFirstPassBit | kVertexMultiPassBit},
                                                    {0, 1 | kVertexMultiPassBit},
                                                    {1, kVertexFirstPassBit | kVertexMultiPassBit},
                                                    {1, 1 | kVertexMultiPassBit}};
    // Both first passes come before both second passes, and within each group the near object 1
    // precedes the far object 0: 10, 0, then 11, 1.
    EXPECT_EQ(order(twoPasses, true, true), (std::vector<uint32_t>{10, 0, 11, 1}));
    // Transparent: farther first before any batching key.
    EXPECT_EQ(order(twoPasses, true, false), (std::vector<uint32_t>{0, 1, 10, 11}));
    // Static batches ascend here and descend in the forward order.
    const std::vector<RenderPassEntry> batched = {{2, kVertexFirstPassBit}, {3, kVertexFirstPassBit}};
    // Object 3 has batch 1 and object 2 has batch 2, so ascending order puts object 3 first. The
    // forward comparator below gives the reverse for the same two objects.
    EXPECT_EQ(order(batched, true, true), (std::vector<uint32_t>{30, 20}));
    const std::vector<RenderPassEntry> batchedForward = {{2, kForwardFirstPassBit}, {3, kForwardFirstPassBit}};
    EXPECT_EQ(order(batchedForward, false, true), (std::vector<uint32_t>{20, 30}));
}

TEST_F(RenderLoopTest, ANinthTemporaryTextureIsReleasedAtOnce)
{
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    Camera& camera = MakeCamera("Cam");
    RenderLoop& loop = camera.GetRenderLoop();
    RenderBufferManager& pool = GetRenderBufferManager();
    // Other holders may already have buffers out of the pool, so the checks compare with this
    // starting count.
    const int takenBefore = pool.GetTakenCount();
    for (int i = 0; i < RenderLoop::kMaxTemporaryTextures; ++i)
        loop.AddTemporaryTexture(pool.GetTempBuffer(16, 16, 0, kRTFormatARGB32, 0, kRTReadWriteDefault, 1));
    EXPECT_EQ(pool.GetTakenCount(), takenBefore + 8);
    {
        LogCapture log;
        loop.AddTemporaryTexture(pool.GetTempBuffer(16, 16, 0, kRTFormatARGB32, 0, kRTReadWriteDefault, 1));
        // The ninth texture is refused with one log message. The loop's count and the pool's count
        // then both stay at 8, which shows that the texture was returned to the pool and not
        // merely left off the list.
        EXPECT_EQ(log.Count(), 1u);
    }
    EXPECT_EQ(loop.GetTemporaryTextureCount(), 8);
    EXPECT_EQ(pool.GetTakenCount(), takenBefore + 8);
    loop.ReleaseTemporaryTextures();
    EXPECT_EQ(pool.GetTakenCount(), takenBefore);
    EXPECT_EQ(loop.GetTemporaryTextureCount(), 0);
}

TEST_F(RenderLoopTest, GrabTexturesGoBackToThePoolWhenTheCameraHasRendered)
{
    ScopedGraphicsCaps caps;
    EnableRenderTextureCaps(GetGraphicsCaps());
    Tintscript::RuntimePass* grab = new Tintscript::RuntimePass(Tintscript::kPassGrab);
    Shader* shader = MakeShader(MakeRuntimeShader({MakeSubShader({grab, MakePass("FORWARDBASE")})}), "Test/Grab");
    m_Made.push_back(shader->GetInstanceID());
    CountingRenderer& renderer = AddSceneRenderer(Box(10.0f));
    renderer.materials = {MakeMaterial(*shader).GetInstanceID()};
    Camera& camera = MakeCamera("Cam");
    RenderBufferManager& pool = GetRenderBufferManager();
    const int takenBefore = pool.GetTakenCount();
    // Emptying the call record lets the grab count below start from zero.
    m_Device->calls.clear();
    // Two frames are needed to show that the second one grabs again and does not reuse the first
    // frame's texture. The device and renderer counters add up across frames, hence frame + 1,
    // while the pool must be back at its starting count after each.
    for (int frame = 0; frame < 2; ++frame)
    {
        CullResults results;
        camera.Cull(results);
        camera.Render(results, 0);
        GetRendererScene().EndCameraRender();
        // Each render grabs afresh and hands its grab back when it ends.
        EXPECT_EQ(m_Device->Count("GrabIntoRenderTexture"), frame + 1);
        EXPECT_EQ(renderer.renders, frame + 1);
        EXPECT_EQ(pool.GetTakenCount(), takenBefore);
    }
}

// ---- Render settings ----

namespace
{
// Runs each test with its own RenderSettings object and with a device that keeps the last ambient
// colour it was given.
class RenderSettingsTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // The device is switched before the settings are created, so whatever Reset and
        // AwakeFromLoad send goes to the recording device.
        SetGfxDevice(&ambientDevice);
        settings = static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        DestroyObject(settings);
        // ambientDevice is a member and dies with the fixture, so the base fixture's device is put
        // back before the base tear-down runs. The settings are destroyed first, while the device
        // they worked with is still current.
        SetGfxDevice(m_Device.get());
        CameraRenderTest::TearDown();
    }

    // Reads the value from the global property sheet, which is where the settings publish fog for
    // shader programs.
    static Vector4f Global(const char* name)
    {
        return Tintscript::GetGlobalPropertySheet().GetVector(GetFastPropertyNameID(name));
    }

    AmbientDevice ambientDevice;
    RenderSettings* settings = nullptr;
};
}

TEST_F(RenderSettingsTest, FogOffGivesFarDistancesAndNoDensity)
{
    settings->SetLinearFogStart(5.0f);
    settings->SetLinearFogEnd(50.0f);
    settings->SetFogDensity(0.2f);
    // The stored mode stays 3 while the global mode is 0: switching fog off changes what is
    // published and keeps the settings' own values.
    EXPECT_EQ(settings->GetFogMode(), 3);
    EXPECT_EQ(Tintscript::GetGlobalFogMode(), 0);
    EXPECT_EQ(Global("norva_FogStart").x, 10000.0f);
    // Different components are read on purpose, w here and z further down, so a value written to x
    // alone would fail.
    EXPECT_EQ(Global("norva_FogEnd").w, 20000.0f);
    EXPECT_EQ(Global("norva_FogDensity").y, 0.0f);
    // Nothing is set again here: switching fog on publishes the start, end and density that were
    // stored while it was off.
    settings->SetFog(true);
    EXPECT_EQ(Tintscript::GetGlobalFogMode(), 3);
    EXPECT_EQ(Global("norva_FogStart").x, 5.0f);
    EXPECT_EQ(Global("norva_FogEnd").z, 50.0f);
    EXPECT_FLOAT_EQ(Global("norva_FogDensity").x, 0.2f);
    // Mode 0 with fog on is fog off too.
    settings->SetFogMode(0);
    EXPECT_EQ(Global("norva_FogStart").x, 10000.0f);
    EXPECT_EQ(Global("norva_FogDensity").x, 0.0f);
    // The fog mode is global state that does not belong to the settings object, so fog is switched
    // off before the test ends.
    settings->SetFog(false);
}

TEST_F(RenderSettingsTest, AmbientIsHalvedForTheDevice)
{
    // The default red of 0.2 reaches the device as 0.1. The fourth component arrives as 0.5, so
    // alpha is halved along with the colour, from 1.
    EXPECT_FLOAT_EQ(settings->GetAmbientLight().r, 0.2f);
    settings->SetupAmbient();
    EXPECT_FLOAT_EQ(ambientDevice.lastAmbient[0], 0.1f);
    EXPECT_FLOAT_EQ(ambientDevice.lastAmbient[2], 0.1f);
    EXPECT_FLOAT_EQ(ambientDevice.lastAmbient[3], 0.5f);
}

TEST_F(RenderSettingsTest, TheFogColourReachesProgramsInTheActiveColourSpace)
{
    struct Case
    {
        int colorSpace;
        float rgb; // of a fog colour of 0.5: ((0.5 + 0.055) / 1.055)^2.4 in linear space
    };
    const Case cases[] = {{0, 0.5f}, {1, 0.21404114f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.colorSpace);
        // The colour space is chosen before SetFogColor because the published value is converted
        // when the colour is set.
        SetActiveColorSpaceOverride(c.colorSpace);
        settings->SetFogColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        const Vector4f fog = Global("norva_FogColor");
        EXPECT_FLOAT_EQ(fog.x, c.rgb);
        EXPECT_FLOAT_EQ(fog.y, c.rgb);
        EXPECT_FLOAT_EQ(fog.z, c.rgb);
        // Alpha is not a colour value and skips the conversion: it stays exactly 0.5 in linear
        // space, where the colour channels drop to about 0.214.
        EXPECT_EQ(fog.w, 0.5f);
        // The stored colour stays in gamma space.
        EXPECT_EQ(settings->GetFogColor().r, 0.5f);
    }
    // Without this the linear space of the last case would carry over into later tests.
    SetActiveColorSpaceOverride(-2);
}

TEST_F(RenderSettingsTest, TheOldAmbientFieldNameReadsAsTheAmbientLight)
{
    // The map is keyed by type name and old field name, and its value is the set of current names
    // to try. Here that set must hold exactly one name.
    const FieldNameConversionMap* conversions = GetFieldNameConversions();
    ASSERT_NE(conversions, nullptr);
    auto found = conversions->find(std::make_pair("RenderSettings", "m_Ambient"));
    ASSERT_NE(found, conversions->end());
    EXPECT_EQ(found->second.size(), 1u);
    EXPECT_EQ(found->second.count("m_AmbientLight"), 1u);
    // The new name is the field's: a colour of four floats where the old one stood.
    TypeTree tree;
    // The tree is built by running the object's own transfer function, so it shows the names under
    // which the fields are described now.
    TypeTreeTransfer transfer(tree, 0, settings, int(sizeof(RenderSettings)));
    settings->TransferTypeTree(transfer);
    const TypeTree* ambient = FindTypeTreeNodeByPath(tree, "m_AmbientLight");
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->m_Type, "ColorRGBA");
    // The old name must be missing from the tree: it lives in the conversion map and is not a
    // second field.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Ambient"), nullptr);
}

TEST_F(RenderSettingsTest, FogFactorUsesTheSquaredExponentialLaw)
{
    // A factor of 0 means no fog, and with fog switched off that holds at any distance tried here,
    // however far.
    EXPECT_EQ(settings->CalcFogFactor(100.0f), 0.0f);
    settings->SetFog(true);
    settings->SetFogMode(1);
    // The squared law gives 1 - exp(-(density * distance)^2). A result of 1 - exp(-1) at distance
    // 100 means density * distance is 1, so the density after Reset is 0.01.
    EXPECT_NEAR(settings->CalcFogFactor(100.0f), 0.632f, 0.0005f);
    // Compares against the computed value within a few float steps, much tighter than the rounded
    // 0.632 above.
    EXPECT_FLOAT_EQ(settings->CalcFogFactor(100.0f), 1.0f - std::exp(-1.0f));
    settings->SetFog(false);
}
