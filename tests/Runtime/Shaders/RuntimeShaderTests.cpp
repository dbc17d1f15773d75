// Runtime shaders built by hand on the recording device: active sub-shader and
// path sub-shaders under the LOD limits, queues, light modes, removal of what the
// device cannot run, fallbacks; keywords and program variants.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include "Runtime/Shaders/ShaderProgram.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
class RuntimeShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The null renderer kind takes every program: variants need no GPU program.
        device = new RecordingGfxDevice(kGfxRendererNull);
        SetGfxDevice(device);
        savedCaps = GetGraphicsCaps();
        Tintscript::SetGlobalMaximumLODValue(INT_MAX);
    }
    void TearDown() override
    {
        GetGraphicsCaps() = savedCaps;
        SetGfxDevice(nullptr);
        delete device;
    }
    RecordingGfxDevice* device = nullptr;
    GraphicsCaps savedCaps;
};
}

TEST_F(RuntimeShaderTest, ActiveSubShaderIsTheFirstWithinTheLODLimit)
{
    std::unique_ptr<Tintscript::RuntimeShader> shader(
        MakeRuntimeShader({MakeSubShader({MakePass()}, 600), MakeSubShader({MakePass()}, 200)}));
    shader->SetMaximumLOD(300);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
    shader->SetMaximumLOD(-1);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    // None qualifies: the first.
    shader->SetMaximumLOD(100);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    // The global limit counts when the shader's own is -1.
    shader->SetMaximumLOD(-1);
    Tintscript::SetGlobalMaximumLODValue(300);
    shader->Update();
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
}

TEST_F(RuntimeShaderTest, PathSubShadersAndRenderPathBits)
{
    std::unique_ptr<Tintscript::RuntimeShader> shader(MakeRuntimeShader(
        {MakeSubShader({MakePass("Vertex")}), MakeSubShader({MakePass("ForwardBase"), MakePass("ForwardAdd")})}));
    shader->Update();
    EXPECT_EQ(shader->GetPathSubShaderIndex(0), 0);
    EXPECT_EQ(shader->GetPathSubShaderIndex(1), -1);
    EXPECT_EQ(shader->GetPathSubShaderIndex(2), -1); // a vertex-lit sub-shader comes first
    EXPECT_EQ(shader->GetSubShader(1).renderPaths, 4u);
    EXPECT_TRUE(shader->GetSubShader(1).hasForwardAdd);

    struct Case
    {
        std::vector<const char*> modes;
        uint32_t bits;
    };
    const Case cases[] = {
        {{"Always", nullptr}, 5}, // only ALWAYS passes (an untagged one counts as ALWAYS)
        {{"VertexLM", "VertexLMRGBM"}, 2},
        {{"PrepassBase", "PrepassFinal"}, 8},
        {{"ShadowCaster", "ShadowCollector"}, 0},
    };
    for (const Case& c : cases)
    {
        Tintscript::RuntimeSubShader* subShader = MakeSubShader({MakePass(c.modes[0]), MakePass(c.modes[1])});
        Tintscript::AnalyseSubShaderPasses(*subShader);
        EXPECT_EQ(subShader->renderPaths, c.bits) << c.modes[0];
        delete subShader;
    }
}

TEST_F(RuntimeShaderTest, QueuesFromTheQueueTag)
{
    struct Case
    {
        const char* text;
        bool ok;
        int queue;
    };
    const Case cases[] = {
        {"Transparent", true, 3000}, {"Geometry+1", true, 2001}, {"Background-10", true, 990}, {"AlphaTest+50", true, 2500},
        {"overlay", true, 4000},     {"Overlayed", false, 0},    {"Later", false, 0},          {"Geometry +", false, 0},
    };
    for (const Case& c : cases)
    {
        int queue = 0;
        EXPECT_EQ(Tintscript::ParseRenderQueue(c.text, queue), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }

    Tintscript::RuntimeSubShader* subShader = MakeSubShader({MakePass()});
    SetTag(subShader->tags, "Queue", "AlphaTest+50");
    std::unique_ptr<Tintscript::RuntimeShader> shader(MakeRuntimeShader({subShader}));
    shader->Update();
    EXPECT_EQ(shader->GetRenderQueue(), 2500);
    EXPECT_EQ(shader->GetSubShaderRenderQueue(0), 2500);

    SetTag(subShader->tags, "QUEUE", "Later");
    LogCapture log;
    shader->Update();
    EXPECT_EQ(shader->GetRenderQueue(), 2000);
    EXPECT_TRUE(log.Contains("Undefined Queue: 'Later'"));
    EXPECT_EQ(shader->GetSubShaderRenderQueue(0), 2000); // the sub-shader's own is -1
}

TEST_F(RuntimeShaderTest, LightModesTagsAndShadowPasses)
{
    Tintscript::RuntimePass* lit = MakePass();
    lit->state.lightingOn = true;
    Tintscript::RuntimePass* bad = MakePass("Sideways");
    Tintscript::RuntimePass* vegetation = MakePass("shadowcaster");
    SetTag(vegetation->tags, "RequireOptions", "SoftVegetation");
    Tintscript::RuntimeSubShader* subShader = MakeSubShader({lit, bad, vegetation});
    SetTag(subShader->tags, "ForceNoShadowCasting", "TRUE");
    LogCapture log;
    Tintscript::AnalyseSubShaderPasses(*subShader);
    EXPECT_TRUE(log.Contains("Invalid lightMode: Sideways"));
    EXPECT_EQ(lit->GetLightModeCode(), Tintscript::kLightModeVertex);
    EXPECT_EQ(bad->GetLightModeCode(), Tintscript::kLightModeAlways);
    EXPECT_EQ(vegetation->lightMode, (uint32_t(Tintscript::kLightModeShadowCaster) << 16) | 1u);
    EXPECT_EQ(subShader->shadowCasterPass, 2);
    EXPECT_EQ(subShader->shadowCollectorPass, -1);
    EXPECT_FALSE(subShader->castsShadows);
    // Passes past the counted ones are not found.
    subShader->validPassCount = 2;
    EXPECT_EQ(Tintscript::FindPassByLightMode(*subShader, Tintscript::kLightModeShadowCaster), -1);

    // A clone shares the passes and keeps what the analysis does not redo.
    Tintscript::RuntimeSubShader* clone = Tintscript::CloneSubShader(*subShader);
    EXPECT_EQ(clone->passes, subShader->passes);
    EXPECT_EQ(clone->validPassCount, 3);
    EXPECT_EQ(clone->renderQueue, -1);
    EXPECT_EQ(clone->renderPaths, 0u);
    delete subShader;
    EXPECT_EQ(clone->GetPass(2).tags, vegetation->tags); // still alive through the clone
    delete clone;
}

TEST_F(RuntimeShaderTest, UnsupportedPassesAreDroppedOrSinkTheSubShader)
{
    // On a GLES renderer kind the device refuses a program text it cannot build:
    // a program whose only variant failed is unsupported, and so is its pass.
    RecordingGfxDevice gles(kGfxRendererOpenGLES20);
    SetGfxDevice(&gles);
    Tintscript::Program refused(1, 1);
    refused.AddSubProgram(new Tintscript::SubProgram("!!GLES\nnot a program"), 0, 0);
    EXPECT_FALSE(refused.IsSupported());
    EXPECT_TRUE(refused.HasPrograms());
    SetGfxDevice(device);
    // The null renderer kind takes every variant.
    Tintscript::Program taken(1, 1);
    taken.AddSubProgram(new Tintscript::SubProgram("!!GLES\nnot a program"), 0, 0);
    EXPECT_TRUE(taken.IsSupported());

    const auto refusedPass = [&](const char* mode) {
        Tintscript::RuntimePass* pass = MakePass(mode);
        pass->state.AttachProgram(Tintscript::kVertexProgramSlot, &refused);
        EXPECT_TRUE(pass->state.IsProgramMissing());
        return pass;
    };

    // An unsupported shadow caster stays listed and uncounted.
    std::unique_ptr<Tintscript::RuntimeSubShader> withCaster(
        MakeSubShader({MakePass("ForwardBase"), refusedPass("ShadowCaster")}));
    EXPECT_TRUE(Tintscript::RemoveUnsupportedPasses(*withCaster, nullptr));
    EXPECT_EQ(withCaster->GetPassCount(), 2);
    EXPECT_EQ(withCaster->validPassCount, 1);

    // With fixed function: an unsupported "VertexLMRGBM" pass goes silently, any
    // other unsupported pass sinks the sub-shader.
    std::unique_ptr<Tintscript::RuntimeSubShader> rgbm(MakeSubShader({refusedPass("VertexLMRGBM"), MakePass("Vertex")}));
    EXPECT_TRUE(Tintscript::RemoveUnsupportedPasses(*rgbm, nullptr));
    EXPECT_EQ(rgbm->GetPassCount(), 1);
    EXPECT_EQ(rgbm->GetPass(0).name, "Vertex");
    std::unique_ptr<Tintscript::RuntimeSubShader> sunk(MakeSubShader({refusedPass("Vertex")}));
    EXPECT_FALSE(Tintscript::RemoveUnsupportedPasses(*sunk, nullptr));

    // Without fixed function: the pass is removed with a message; a sub-shader left
    // with its shadow caster (unsupported too: it has no programs) needs a default pass.
    GetGraphicsCaps().hasFixedFunction = false;
    Tintscript::SetCurrentShaderName("Test/Removal");
    std::unique_ptr<Tintscript::RuntimeSubShader> onlyCaster(
        MakeSubShader({refusedPass("ForwardBase"), MakePass("ShadowCaster")}));
    {
        LogCapture log;
        EXPECT_TRUE(Tintscript::RemoveUnsupportedPasses(*onlyCaster, nullptr));
        EXPECT_NE(log.Console().find("WARNING: Shader Unsupported: 'Test/Removal' - Pass 'ForwardBase' removed."),
                  std::string::npos);
    }
    EXPECT_EQ(onlyCaster->GetPassCount(), 1);
    EXPECT_TRUE(onlyCaster->needsDefaultPass);
    std::unique_ptr<Tintscript::RuntimeSubShader> allGone(MakeSubShader({refusedPass("ForwardBase")}));
    LogCapture log;
    EXPECT_FALSE(Tintscript::RemoveUnsupportedPasses(*allGone, nullptr));
    EXPECT_NE(log.Console().find("Unsupported: 'Test/Removal' - All passes removed"), std::string::npos);
}

TEST_F(RuntimeShaderTest, FallbacksAndDependenciesNameWhatIsMissing)
{
    std::unique_ptr<Tintscript::RuntimeShader> shader(MakeRuntimeShader({MakeSubShader({MakePass()})}));
    shader->fallbackName = "Nowhere/Shader";
    shader->dependencies.emplace_back("BaseMap", "Nowhere/Base");
    std::vector<PPtr<Shader>> list;
    LogCapture log;
    shader->ResolveFallback("Test/Own", list, true);
    shader->ResolveDependencies("Test/Own", list, true);
    EXPECT_EQ(shader->GetSubShaderCount(), 1);
    EXPECT_NE(log.Console().find("Shader 'Test/Own': fallback shader 'Nowhere/Shader' not found"), std::string::npos);
    EXPECT_NE(log.Console().find("Shader 'Test/Own': dependency 'BaseMap' shader 'Nowhere/Base' not found"), std::string::npos);
    EXPECT_STREQ(shader->FindDependency("BaseMap"), "Nowhere/Base");
    EXPECT_EQ(shader->FindDependency("basemap"), nullptr);
}

TEST(ShaderKeywords, BuiltinIndicesNewNamesAndAFullRegistry)
{
    CleanupShaderKeywords();
    EXPECT_EQ(GetShaderKeywordIndex("SHADOWS_SCREEN"), 7);
    EXPECT_EQ(FindShaderKeywordIndex("NEVER_SEEN"), -1);
    EXPECT_EQ(GetShaderKeywordCount(), 19); // looking up registers nothing
    EXPECT_EQ(GetShaderKeywordIndex("MY_FIRST"), 19);
    EXPECT_EQ(GetShaderKeywordIndex("MY_FIRST"), 19);
    for (int i = GetShaderKeywordCount(); i < kMaxShaderKeywords; ++i)
        GetShaderKeywordIndex(("FILL_" + std::to_string(i)).c_str());
    {
        LogCapture log;
        EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 64);
        EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 64);
        EXPECT_EQ(GetShaderKeywordIndex("TWO_TOO_MANY"), 64);
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains("keyword ONE_TOO_MANY"));
    }
    ShaderKeywordSet set;
    set.Enable(64);
    set.Enable(40);
    set.Enable(3);
    EXPECT_EQ(set.GetMask(), (uint64_t(1) << 40) | 8u);
    EXPECT_TRUE(set.IsEnabled(40));
    EXPECT_FALSE(set.IsEnabled(64));
    CleanupShaderKeywords();
    EXPECT_EQ(GetShaderKeywordIndex("MY_FIRST"), 19);
    CleanupShaderKeywords();
}

TEST_F(RuntimeShaderTest, VariantsScoreKeywordsOnAndOff)
{
    const uint64_t A = 1u << 20, B = 1u << 21;
    struct Case
    {
        std::vector<uint64_t> masks;
        uint64_t keywords;
        int chosen;
    };
    const Case cases[] = {
        {{0, A}, A, 1},         // 1 against 0
        {{0, A}, 0, 0},         // 0 against -16
        {{A | B, A}, A, 1},     // 1 - 16 against 1
        {{A, A}, A, 0},         // equal scores: the earlier
        {{A | B, A}, A | B, 0}, // the variant using the most keywords that are on
        {{B}, A, 0},            // no good match still gets the best score
    };
    for (const Case& c : cases)
    {
        Tintscript::Program program(int(c.masks.size()), 1);
        std::vector<Tintscript::SubProgram*> made;
        for (uint64_t mask : c.masks)
        {
            made.push_back(new Tintscript::SubProgram(""));
            program.AddSubProgram(made.back(), uint32_t(mask), uint32_t(mask >> 32));
        }
        EXPECT_EQ(program.GetMatchingSubProgram(c.keywords), made[size_t(c.chosen)]);
        // A second choice comes from the cache, the same.
        EXPECT_EQ(program.GetMatchingSubProgram(c.keywords), made[size_t(c.chosen)]);
    }
    Tintscript::Program empty(0, 1);
    EXPECT_EQ(empty.GetMatchingSubProgram(0), nullptr);
    EXPECT_FALSE(empty.IsSupported());
    empty.SetSingleIndex(0);
    EXPECT_TRUE(empty.IsSupported());

    // Every keyword on is the one key the cache cannot hold: still chosen once.
    Tintscript::Program all(1, 1);
    Tintscript::SubProgram* only = new Tintscript::SubProgram("");
    all.AddSubProgram(only, 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(all.GetMatchingSubProgram(~uint64_t(0)), only);
    // A shadow keyword in a mask marks the program.
    all.AddSubProgram(new Tintscript::SubProgram(""), 1u << kKeywordShadowsScreen, 0);
    all.Prepare();
    EXPECT_TRUE(all.UsesShadowVariants());
}
