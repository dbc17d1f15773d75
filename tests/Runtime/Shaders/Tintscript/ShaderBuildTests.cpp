// Runtime shaders built from source text on the recording device: whole
// fixtures against their expected dumps, the build's messages, UsePass and
// fallback resolution, the removal rules, program variants and the device
// state values a pass ends up with.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/Tintscript/ShaderBuild.h"
#include "Runtime/Shaders/Tintscript/TintscriptParser.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"
#include "tests/Runtime/Shaders/Tintscript/RuntimeShaderDump.h"
#include "tests/Support/StandInGpuProgram.h"

using namespace Tintscript;

namespace
{
std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as stored, which matters for the exact comparison with a dump. A
    // file that cannot be opened gives an empty string, so the test fails on the build or the
    // comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture for these tests: set-up starts with the base class and tear-down ends with it, so the
// engine is there while the builder, capabilities and global properties are changed.
class ShaderBuildTest : public ShaderEngineTest
{
protected:
    void SetUp() override
    {
        ShaderEngineTest::SetUp();
        // Copied before the test body runs, so that whatever a test switches can be put back.
        savedCaps = GetGraphicsCaps();
        // GLES texts become programs without a GL context.
        SetGpuProgramBuilder(kGpuProgramGLES, &BuildStandInGpuProgram);
    }
    void TearDown() override
    {
        // The builder, the capabilities and the global sheet are reached through free functions
        // and outlive the fixture object. Leaving one of them as it is would let a test influence
        // the next.
        SetGpuProgramBuilder(kGpuProgramGLES, nullptr);
        GetGraphicsCaps() = savedCaps;
        GetGlobalPropertySheet().Clear();
        ShaderEngineTest::TearDown();
    }

    // Parses and builds on the recording device (platform "gles "), resolving
    // names among the given shaders only.
    RuntimeShader* Build(const std::string& text, std::vector<PPtr<Shader>> shaders = {})
    {
        // Replaces the list of the previous call: a test that builds twice has to pass its shaders
        // twice.
        dependencies = shaders;
        ParserShader* parsed = nullptr;
        RuntimeShader* built =
            ParseAndBuildShader(text.data(), text.size(), dependencies, true, parsed, errors, kGfxRendererOpenGLES20, nullptr);
        // The parse tree comes back through the reference and is released whether or not the build
        // succeeded. The runtime shader is used after this point, so it must not depend on the
        // tree.
        DestroyParserShader(parsed);
        // A failed build gives nullptr, which several tests expect, so there may be nothing to
        // update.
        if (built != nullptr)
            built->Update();
        return built;
    }

    // Makes a whole Shader object where Build gives a bare RuntimeShader, because name lookup
    // works on PPtr<Shader>. Once the text is set, GetRuntimeShader can be used without a further
    // call.
    Shader* MakeShaderFromText(const std::string& text)
    {
        Shader* shader = Keep(static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault)));
        shader->Reset();
        shader->SetBaked(true);
        shader->SetScriptText(text);
        return shader;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const ShaderErrors::Entry& entry : errors.GetEntries())
            messages.push_back(entry.message + "@" + std::to_string(entry.line) + (entry.warning ? "w" : ""));
        return messages;
    }

    ShaderErrors errors;
    std::vector<PPtr<Shader>> dependencies;
    GraphicsCaps savedCaps;
};

}

TEST_F(ShaderBuildTest, FixturesBuildAsTheirDumpsSay)
{
    // The directory comes from a macro set when the tests are compiled.
    const std::string fixtures = NORVA_TINTSCRIPT_FIXTURES;
    // Given to both builds as the one shader that names can resolve to. It exists before the loop
    // because a built shader can share passes with the shader it refers to.
    Shader* fixedFunction = MakeShaderFromText(ReadFile(fixtures + "/FixedFunction.shader"));
    for (const char* name : {"FixedFunction", "Programs"})
    {
        std::unique_ptr<RuntimeShader> built(Build(ReadFile(fixtures + "/" + name + ".shader"), {PPtr<Shader>(fixedFunction)}));
        ASSERT_NE(built, nullptr) << name << testing::PrintToString(Messages());
        EXPECT_TRUE(errors.GetEntries().empty()) << name << testing::PrintToString(Messages());
        // An exact comparison of the whole text: a change to the dump format means new .dump files
        // for both fixtures.
        EXPECT_EQ(DumpRuntimeShader(*built), ReadFile(fixtures + "/" + name + ".dump")) << name;
    }
}

namespace
{
std::string OnePass(const std::string& body, const std::string& tail = "")
{
    return "Shader \"T\" { SubShader { Pass { " + body + " } } " + tail + " }";
}

// A vertex and a fragment program the fake builder makes runnable.
const char kPrograms[] =
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n\" } } "
    "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }";
// A program with no variant for this platform: its pass cannot run.
const char kNoPrograms[] =
    "Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0\" } } "
    "Program \"fp\" { SubProgram \"d3d9 \" { \"ps_2_0\" } }";
}

TEST_F(ShaderBuildTest, ProgramErrorsStopTheBuild)
{
    // An error that is not a warning makes the build return nothing, even though the parser still
    // delivers a tree for the same mistake.
    EXPECT_EQ(Build(OnePass("Program \"xp\" { }")), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Shader program had errors@1"});
    EXPECT_EQ(Build(OnePass("Program \"fp\" { } Program \"fp\" { }")), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Shader program of type 'fp' already exists@1"});
    // The list is emptied for each build.
    std::unique_ptr<RuntimeShader> built(Build(OnePass("")));
    EXPECT_NE(built, nullptr);
    EXPECT_TRUE(errors.GetEntries().empty());
}

TEST_F(ShaderBuildTest, FallbackToItsOwnNameWarnsAtLineZero)
{
    std::unique_ptr<RuntimeShader> built(Build(OnePass("", "Fallback \"T\"")));
    ASSERT_NE(built, nullptr);
    // Only a warning, so the shader is still returned; its fallback name is emptied and no
    // fallback is left.
    EXPECT_EQ(Messages(), std::vector<std::string>{"can't fallback to the same shader name 'T'@0w"});
    EXPECT_EQ(built->fallbackName, "");
}

TEST_F(ShaderBuildTest, NoRunnableSubShaderWarnsUnlessTheFallbackIsOff)
{
    LogCapture quiet;
    // Set before Build, which reads the capabilities while it decides what can run.
    GetGraphicsCaps().hasFixedFunction = false;
    // The pass has d3d9 variants only, the build is for "gles ", and no fallback offers another
    // sub-shader, so nothing is left to return.
    EXPECT_EQ(Build(OnePass(kNoPrograms)), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"No subshaders can run on this graphics card@-1w"});
    // The result is still nullptr, but Fallback Off states that no substitute is wanted and the
    // warning is not given.
    EXPECT_EQ(Build(OnePass(kNoPrograms, "Fallback Off")), nullptr);
    EXPECT_TRUE(errors.GetEntries().empty());
}

TEST_F(ShaderBuildTest, UsePassSplitsAtTheLastSlashAndMatchesUpperCaseNames)
{
    Shader* base =
        MakeShaderFromText("Shader \"Dir/Base\" { SubShader { Pass { Name \"first\" } Pass { Name \"Second\" Cull Front } } }");
    const std::vector<PPtr<Shader>> shaders = {PPtr<Shader>(base)};
    // Points at the pass inside the base shader, so that the check below can compare addresses.
    // The name was written as "Second": pass names are stored in upper case.
    RuntimePass* second = &base->GetRuntimeShader()->GetSubShader(0).GetPass(1);
    ASSERT_EQ(second->name, "SECOND");

    // Split at the last slash this is shader "Dir/Base" and pass "SECOND"; a split at the first
    // slash would look for a shader named "Dir".
    std::unique_ptr<RuntimeShader> built(Build("Shader \"U\" { SubShader { UsePass \"Dir/Base/SECOND\" Pass { } } }", shaders));
    ASSERT_NE(built, nullptr) << testing::PrintToString(Messages());
    ASSERT_EQ(built->GetSubShaderCount(), 1);
    RuntimeSubShader& subShader = built->GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), 2);
    EXPECT_EQ(&subShader.GetPass(0), second); // shared, not copied
    EXPECT_EQ(subShader.validPassCount, 2);

    // A pass name in lower case, a shader that is not there, and a reference
    // without a shader part each drop their sub-shader; the others stay.
    built.reset(
        Build("Shader \"U\" { SubShader { UsePass \"Dir/Base/second\" } SubShader { UsePass \"Nowhere/SECOND\" } "
              "SubShader { UsePass \"/SECOND\" } SubShader { Pass { } } }",
              shaders));
    ASSERT_NE(built, nullptr);
    // Three of the four sub-shaders are gone. The two failed lookups give no message; only the
    // reference that cannot be split does.
    EXPECT_EQ(built->GetSubShaderCount(), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"UsePass: unable to separate shader/passname part in '/SECOND'@-1"});
}

TEST_F(ShaderBuildTest, UsePassShaderNamesOver255CharactersAreNotTruncated)
{
    // A shader named with the first 255 characters of a longer reference is
    // not what that reference names.
    const std::string name(255, 'n');
    Shader* base = MakeShaderFromText("Shader \"" + name + "\" { SubShader { Pass { Name \"P\" } } }");
    const std::vector<PPtr<Shader>> shaders = {PPtr<Shader>(base)};
    // A name of exactly 255 characters resolves, which shows that the failure below comes from the
    // longer name and not from the length limit itself.
    std::unique_ptr<RuntimeShader> exact(Build("Shader \"U\" { SubShader { UsePass \"" + name + "/P\" } }", shaders));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->GetSubShader(0).GetPassCount(), 1);
    LogCapture quiet;
    // This reference has 257 characters before the slash. Cut to 255 it would match the base
    // shader and the build would succeed; in full it matches nothing, and the only sub-shader is
    // dropped.
    EXPECT_EQ(Build("Shader \"U\" { SubShader { UsePass \"" + name + "nn/P\" } }", shaders), nullptr);
}

TEST_F(ShaderBuildTest, FallbackSubShadersFollowAndAreRemovedAlike)
{
    LogCapture quiet;
    // The Which tag tells the two sub-shaders apart after they are appended to another shader. The
    // pass in F2 has no variant for this platform.
    Shader* fallback = MakeShaderFromText(std::string("Shader \"F\" { SubShader { Tags { \"Which\" = \"F1\" } Pass { } } "
                                                      "SubShader { Tags { \"Which\" = \"F2\" } Pass { ") +
                                          kNoPrograms + " } } }");
    GetGraphicsCaps().hasFixedFunction = true;
    std::unique_ptr<RuntimeShader> built(Build(OnePass("", "Fallback \"F\""), {PPtr<Shader>(fallback)}));
    ASSERT_NE(built, nullptr);
    // Its own sub-shader, then the fallback's first; the second cannot run here.
    ASSERT_EQ(built->GetSubShaderCount(), 2);
    // The tag proves that the appended sub-shader is F1 and that F2 is the one removed.
    EXPECT_EQ(built->GetSubShader(1).GetTag(GetShaderTagID("Which")), GetShaderTagID("F1"));
    EXPECT_EQ(built->fallbackName, "F");
}

TEST_F(ShaderBuildTest, RemovalKeepsShadowCastersAndDropsWhatTheDeviceCannotRun)
{
    LogCapture log;
    // Four passes for the removal rules: a runnable shadow caster, one that cannot run, an
    // ordinary pass that cannot run and an RGBM pass that cannot run. The LightMode tag is what
    // separates the special cases from the ordinary one.
    const std::string caster = std::string("Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ") + kPrograms + " }";
    const std::string brokenCaster = std::string("Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ") + kNoPrograms + " }";
    const std::string broken = std::string("Pass { Name \"Broken\" ") + kNoPrograms + " }";
    const std::string rgbm = std::string("Pass { Tags { \"LightMode\" = \"VertexLMRGBM\" } ") + kNoPrograms + " }";

    // An unsupported shadow caster stays listed but is not counted.
    GetGraphicsCaps().hasFixedFunction = true;
    std::unique_ptr<RuntimeShader> built(Build("Shader \"R\" { SubShader { Pass { } " + brokenCaster + " } }"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetSubShader(0).GetPassCount(), 2);
    EXPECT_EQ(built->GetSubShader(0).validPassCount, 1);

    // With fixed-function passes an unsupported RGBM pass goes silently; any other
    // unsupported pass takes its whole sub-shader.
    log.Clear();
    // The first sub-shader loses its RGBM pass and keeps the plain one. The second is dropped
    // whole because of "Broken", although its other pass could run. One sub-shader with one pass
    // remains.
    built.reset(Build("Shader \"R\" { SubShader { " + rgbm + " Pass { } } SubShader { " + broken + " Pass { } } }"));
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->GetSubShaderCount(), 1);
    EXPECT_EQ(built->GetSubShader(0).GetPassCount(), 1);
    // The log was cleared before this build, so the search covers this removal alone.
    EXPECT_EQ(log.Console().find("removed"), std::string::npos) << log.Console();

    // Without them the unsupported pass is removed with a message; a shadow caster
    // left alone marks the sub-shader as needing a default pass.
    GetGraphicsCaps().hasFixedFunction = false;
    // The same broken pass is now taken out by itself and its sub-shader survives with the caster.
    built.reset(Build("Shader \"R\" { SubShader { " + broken + " " + caster + " } }"));
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->GetSubShaderCount(), 1);
    EXPECT_EQ(built->GetSubShader(0).GetPassCount(), 1);
    EXPECT_TRUE(built->GetSubShader(0).needsDefaultPass);
    EXPECT_NE(log.Console().find("WARNING: Shader Unsupported: 'R' - Pass 'BROKEN' removed.\n"), std::string::npos)
        << log.Console();
}

TEST_F(ShaderBuildTest, NativeShadowVariantsNeedTheCapability)
{
    const std::string text = OnePass(
        "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n\" } "
        "SubProgram \"gles \" { Keywords { \"SHADOWS_NATIVE\" } \"!!GLES\n\" } } "
        "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }");
    // The same text is built twice, so the capability is the only difference between the rounds.
    for (bool native : {false, true})
    {
        GetGraphicsCaps().hasNativeShadowMaps = native;
        std::unique_ptr<RuntimeShader> built(Build(text));
        ASSERT_NE(built, nullptr) << native;
        Program* vertex = built->GetSubShader(0).GetPass(0).state.GetProgram(kVertexProgramSlot);
        ASSERT_NE(vertex, nullptr);
        // Without the capability the SHADOWS_NATIVE variant is left out before the device sees it.
        // It therefore does not count as unsupported, unlike a variant the device refuses.
        EXPECT_EQ(vertex->GetSubProgramCount(), native ? 2 : 1);
        EXPECT_FALSE(vertex->HadUnsupported());
    }
}

TEST_F(ShaderBuildTest, AMaskTakesItsRunnableVariantsOverTheOthers)
{
    // Four variants in source order: A_ON refused, A_ON runnable, B_ON refused, and a runnable one
    // without keywords.
    const std::string text = OnePass(
        "Program \"vp\" { SubProgram \"gles \" { Keywords { \"A_ON\" } \"!!GLES unsupported\" } "
        "SubProgram \"gles \" { Keywords { \"A_ON\" } \"!!GLES\n\" } "
        "SubProgram \"gles \" { Keywords { \"B_ON\" } \"!!GLES unsupported\" } "
        "SubProgram \"gles \" { \"!!GLES\n\" } }");
    // Goes below Build, because BuildProgram works on a parsed program and its result is wanted
    // without the removal rules that follow in a full build.
    std::unique_ptr<ParserShader> parsed = ParseShaderSource(text.data(), text.size(), kGfxRendererOpenGLES20, errors);
    ASSERT_NE(parsed, nullptr);
    // The cast is valid because the text holds one ordinary pass.
    const ParserPass& pass = static_cast<const ParserPass&>(*parsed->subShaders[0]->passes[0]);
    PassPropertyUse uses;
    Program* program = BuildProgram(*pass.programs[kParserProgramVertex], kParserProgramVertex, 3, errors, uses);
    // A_ON keeps only its runnable variant; B_ON has only one the device cannot
    // run: it is offered, refused, and the program is marked for it.
    ASSERT_EQ(program->GetSubProgramCount(), 2);
    // Source order is kept: the A_ON variant comes first, then the one with no keywords, whose
    // mask is 0.
    EXPECT_EQ(program->GetKeywordMask(0), uint64_t(1) << GetShaderKeywordIndex("A_ON"));
    EXPECT_EQ(program->GetKeywordMask(1), 0u);
    EXPECT_TRUE(program->HadUnsupported());
    // Two working variants do not outweigh the refusal of B_ON.
    EXPECT_FALSE(program->IsSupported());
    // The 3 passed to BuildProgram comes back unchanged.
    EXPECT_EQ(program->GetSingleIndex(), 3);
    EXPECT_EQ(program->GetKind(), int(kParserProgramVertex));
    // No pass has taken this program over, so the test gives up the reference itself.
    program->Release();
}

TEST_F(ShaderBuildTest, SubProgramParametersReachTheParameterTable)
{
    // _Tint stands before any ConstBuffer and becomes a plain value; _InBlock and _M follow
    // "Block" and belong to it.
    std::unique_ptr<RuntimeShader> built(
        Build(OnePass("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n\" Vector 0 [_Tint] "
                      "ConstBuffer \"Block\" 20 Vector 16 [_InBlock] Matrix 0 [_M] BindCB \"Block\" 3 "
                      "SetTexture 2 [_Tex] 2D SetBuffer 1 [_Buf] } } "
                      "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }")));
    ASSERT_NE(built, nullptr);
    RuntimePass& pass = built->GetSubShader(0).GetPass(0);
    SubProgram* sub = pass.state.GetProgram(kVertexProgramSlot)->GetSubProgram(0);
    const GpuProgramParameters& params = sub->GetParameters(0);
    ASSERT_EQ(params.GetValueParams().size(), 1u);
    EXPECT_EQ(params.GetValueParams()[0].nameID, PropertyID("_Tint"));
    // A 20-byte buffer takes two whole registers.
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(params.GetConstantBuffers()[0].id, PropertyID("Block"));
    // 20 bytes are rounded up to a multiple of 16, which gives 32.
    EXPECT_EQ(params.GetConstantBuffers()[0].size, 32);
    // BindCB finds its buffer by name: "Block" 3 sets the bind index of the buffer declared above.
    EXPECT_EQ(params.GetConstantBuffers()[0].bindIndex, 3);
    EXPECT_EQ(params.GetConstantBuffers()[0].values.size(), 2u);
    ASSERT_EQ(params.GetTextureParams().size(), 1u);
    EXPECT_EQ(params.GetTextureParams()[0].index, 2);
    ASSERT_EQ(params.GetBufferParams().size(), 1u);
    // Without bindings of its own the program reads positions.
    EXPECT_EQ(sub->GetChannels().GetSourceForTarget(1), int(kShaderChannelVertex));
    // The pass counts each property once: vectors 16, matrices 68, textures 80, buffers 4.
    EXPECT_EQ(pass.propertyUse.byteTotal, 16 + 16 + 68 + 80 + 4);
}

TEST_F(ShaderBuildTest, ProgramsNeedingMoreTextureUnitsThanTheDeviceHasCannotRun)
{
    // The vertex program uses units 0 and 1, one more than this limit. With fixed function on, the
    // pass takes its whole sub-shader with it.
    GetGraphicsCaps().maxTextureUnits = 1;
    GetGraphicsCaps().hasFixedFunction = true;
    LogCapture quiet;
    std::unique_ptr<RuntimeShader> built(
        Build(OnePass("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n\" SetTexture 0 [_A] 2D SetTexture 1 [_B] 2D } } "
                      "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }",
                      "Fallback Off")));
    EXPECT_EQ(built, nullptr);
}

TEST_F(ShaderBuildTest, DeviceStatesClampTheValuesTheyAreMadeFrom)
{
    GetGraphicsCaps().hasBlendLogicOps = true;
    PropertySheet& global = GetGlobalPropertySheet();
    // The values lie outside their ranges on purpose and must be in the global sheet before Build
    // makes the device states from them.
    global.SetFloat(PropertyID("_Src"), 12.0f);
    global.SetFloat(PropertyID("_Dst"), -3.0f);
    global.SetFloat(PropertyID("_Op"), 21.5f);
    std::unique_ptr<RuntimeShader> built(
        Build(OnePass("Blend [_Src] [_Dst] BlendOp [_Op] ColorMask RGB ZTest Greater Cull Front Offset 1.5, -2.7 "
                      "Stencil { ReadMask 511 WriteMask 256 Comp NotEqual Pass IncrWrap }")));
    ASSERT_NE(built, nullptr);
    const PassState& state = built->GetSubShader(0).GetPass(0).state;
    ASSERT_FALSE(state.GetDeviceStates().empty());
    const PassDeviceStates& states = state.GetDeviceStates()[0];
    // 12 is lowered to 10, -3 is raised to 0 and 21.5 is lowered to 20.
    EXPECT_EQ(states.blend->sourceState.srcBlend, 10);
    EXPECT_EQ(states.blend->sourceState.dstBlend, 0);
    EXPECT_EQ(states.blend->sourceState.blendOp, 20);
    // The four channels together are 15; without alpha, which is bit 0, 14 is left.
    EXPECT_EQ(states.blend->sourceState.renderTargetWriteMask, 14);
    EXPECT_EQ(states.depth->sourceState.depthFunc, 5);
    EXPECT_EQ(states.raster->sourceState.cullMode, 1);
    // The second offset is made a whole number by cutting towards zero, so -2.7 becomes -2 and not
    // -3. The first keeps its fraction.
    EXPECT_EQ(states.raster->sourceState.depthBias, -2);
    EXPECT_EQ(states.raster->sourceState.slopeScaledDepthBias, 1.5f);
    // Masks keep their low eight bits: 511 becomes 255 and 256 becomes 0. Clamping would have
    // given 255 for both.
    EXPECT_EQ(states.stencil->sourceState.readMask, 255);
    EXPECT_EQ(states.stencil->sourceState.writeMask, 0);
    EXPECT_EQ(states.stencil->sourceState.stencilEnable, 1);
    // Culling front faces: the both-faces block applies to the back faces.
    EXPECT_EQ(states.stencil->sourceState.stencilFuncBack, 6);
    EXPECT_EQ(states.stencil->sourceState.stencilPassOpBack, 6);
    // The front faces are culled, so their comparison stays at the starting value 8.
    EXPECT_EQ(states.stencil->sourceState.stencilFuncFront, 8);
}

TEST(TexEnvPreparation, TexelScaleScalesTheMatrixColumnsItMultiplies)
{
    // A texture stored at half its width: elements 0, 4, 8 and 12 are halved,
    // the y row (1, 5, 9, 13) is left as it is, and the identity bit goes.
    TexEnv env(kTexDim2D);
    float matrix[16];
    // Sixteen different values, so an element scaled by the wrong factor cannot pass for another.
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i + 1);
    env.SetMatrix(matrix);
    env.SetTextureSize(7, 0.5f, 1.0f);
    TexEnvBinding record;
    env.PrepareForDevice(2, -1, nullptr, record);
    EXPECT_EQ(record.textureID, 7);
    EXPECT_EQ(record.samplerUnit, 2);
    // i % 4 == 0 picks the x row: 1, 5, 9 and 13 become 0.5, 2.5, 4.5 and 6.5, and the rest stay.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(record.matrix.m_Data[i], (i % 4 == 0 ? 0.5f : 1.0f) * float(i + 1)) << i;
    EXPECT_EQ(record.flags & 0x100, 0);

    // Placement within a millionth of (1, 1) and (0, 0) is exactly the identity.
    TexEnv placed(kTexDim2D);
    // These inputs differ from 1 and 0 by less than a millionth and are replaced by the exact
    // numbers, which is why the checks below can compare for equality.
    placed.SetScale(1.0000001f, 0.9999999f);
    placed.SetOffset(0.0000004f, -0.0000004f);
    EXPECT_EQ(placed.GetScaleX(), 1.0f);
    EXPECT_EQ(placed.GetScaleY(), 1.0f);
    EXPECT_EQ(placed.GetOffsetX(), 0.0f);
    EXPECT_TRUE(placed.IsIdentity());
}
