// The shader language grammar: what each construct puts into the parse tree,
// state inherited through categories and sub-shaders, program blocks and
// sub-programs, and the errors that end or mark a parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tintscript/TintscriptParser.h"
#include "tests/Support/LogCapture.h"

using namespace Tintscript;

namespace
{
// Parses short shader texts and compares the tree, field by field, or the list of errors with what
// the grammar should give. The constructor does the parsing, and the object then owns both the
// tree and the errors. A syntax error leaves the tree null, so tests assert the pointer before
// they call Pass. State appears in the tree as numbers, or as a property id where the source has a
// name in brackets. Keywords and property names live in tables outside the object and are shared
// between the tests.
struct Parsed
{
    // Kept beside the tree, so the messages can be read when there is no tree and also when there
    // is one with errors in it.
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader;

    // Platform 8 is the one that keeps sub-programs marked "gles ", so tests of program blocks can
    // rely on the default.
    explicit Parsed(const std::string& text, int platform = 8)
    {
        shader = ParseShaderSource(text.data(), text.size(), platform, errors);
    }

    // Writes message@line and a w for warnings, so text, line, severity and order are compared at
    // once.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const ShaderErrors::Entry& entry : errors.GetEntries())
            messages.push_back(entry.message + "@" + std::to_string(entry.line) + (entry.warning ? "w" : ""));
        return messages;
    }
    // Needs a tree. at() throws on an index the parse did not produce, but the cast is unchecked,
    // so this is for ordinary passes only and not for UsePass or GrabPass.
    const ParserPass& Pass(size_t subShader, size_t pass) const
    {
        return static_cast<const ParserPass&>(*shader->subShaders.at(subShader)->passes.at(pass));
    }
};

std::string WithPass(const std::string& passBody) { return "Shader \"T\" { SubShader { Pass { " + passBody + " } } }"; }

// Reads the constant alone. For a value driven by a property the tests compare nameID instead.
float Value(const FloatValue& value) { return value.constant; }

TEST(TintscriptGrammar, MinimalShader)
{
    Parsed parsed("Shader \"Simple/Unlit\" { SubShader { Pass { } } }");
    ASSERT_NE(parsed.shader, nullptr);
    EXPECT_TRUE(parsed.errors.GetEntries().empty());
    EXPECT_EQ(parsed.shader->name, "Simple/Unlit");
    // The name stays available outside the tree after the parse has ended.
    EXPECT_STREQ(GetCurrentShaderName(), "Simple/Unlit");
    ASSERT_EQ(parsed.shader->subShaders.size(), 1u);
    ASSERT_EQ(parsed.shader->subShaders[0]->passes.size(), 1u);
    const ParserPass& pass = parsed.Pass(0, 0);
    EXPECT_EQ(pass.GetKind(), kParserPassNormal);
    // A pass that states nothing has the template's starting values.
    EXPECT_EQ(Value(pass.state.depthCompare), 4);
    // Back-face culling (2) and all four colour channels (15) are what a pass gets without asking;
    // 4 above is also what ZTest On gives, and 8 below what ZTest Always gives.
    EXPECT_EQ(Value(pass.state.cullMode), 2);
    EXPECT_EQ(Value(pass.state.colorMask), 15);
    EXPECT_EQ(Value(pass.state.stencil.compare), 8);
    // Unlike the other values, fog starts out bound to properties, and a mode of -1 stands until a
    // Fog block names one.
    EXPECT_EQ(pass.state.fogStart.nameID, GetFastPropertyNameID("norva_FogStart"));
    EXPECT_EQ(pass.state.fogColor.nameID, GetFastPropertyNameID("norva_FogColor"));
    EXPECT_EQ(pass.state.fogMode, -1);
}

TEST(TintscriptGrammar, PropertiesOfEveryType)
{
    Parsed parsed(R"T(Shader "P" {
        Properties {
            _Color ("Main Color", Color) = (1, 0.5, 0.25, 0.125)
            [HideInInspector] [Gamma] _Dir ("Direction", Vector) = (1, 2, 3)
            _Shine ("Shininess", Range (0.01, 1)) = 0.078125
            _Cut ("Cutoff", Float) = 0.5
            _Four ("Four", Float) = (1, 2, 3, 4)
            [hideininspector] [PerRendererData] _MainTex ("Base (RGB)", 2D) = "white" { TexGen SphereMap Matrix [_M] }
            _Cube ("Reflection", Cube) = "" {}
            _Level ("Level", Int) = 3
        }
        SubShader { Pass { } }
    })T");
    ASSERT_NE(parsed.shader, nullptr) << testing::PrintToString(parsed.Messages());
    const std::vector<ParserProperty>& p = parsed.shader->properties;
    // Asserted, because the checks below index the list by position in the source.
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0].name, "_Color");
    EXPECT_EQ(p[0].description, "Main Color");
    EXPECT_EQ(p[0].type, kParserPropertyColor);
    EXPECT_EQ(p[0].defaultValue[1], 0.5f);
    EXPECT_EQ(p[0].defaultValue[3], 0.125f);
    EXPECT_EQ(p[1].type, kParserPropertyVector);
    // Only three numbers were given; the missing fourth becomes 1.
    EXPECT_EQ(p[1].defaultValue[3], 1.0f);
    // A known attribute becomes a flag bit and an unknown one is kept as text. Each ends up in one
    // place, never in both.
    EXPECT_EQ(p[1].flags, uint32_t(kParserPropertyHideInInspector));
    EXPECT_EQ(p[1].attributes, std::vector<std::string>{"Gamma"});
    EXPECT_EQ(p[2].type, kParserPropertyRange);
    // A range stores its default first, then its lower and upper limit.
    EXPECT_EQ(p[2].defaultValue[0], 0.078125f);
    EXPECT_EQ(p[2].defaultValue[1], 0.01f);
    EXPECT_EQ(p[2].defaultValue[2], 1.0f);
    EXPECT_EQ(p[3].type, kParserPropertyFloat);
    EXPECT_EQ(p[3].defaultValue[0], 0.5f);
    // Declared as Float, but the default has four numbers and the type follows the default.
    EXPECT_EQ(p[4].type, kParserPropertyVector);
    EXPECT_EQ(p[5].type, kParserPropertyTexture);
    // Both attributes are known, although one is written in lower case, so two bits are set and
    // the text list stays empty.
    EXPECT_EQ(p[5].flags, 3u);
    EXPECT_TRUE(p[5].attributes.empty());
    EXPECT_EQ(p[5].textureDefault.defaultTextureName, "white");
    EXPECT_EQ(p[5].textureDefault.dimension, 2);
    EXPECT_EQ(p[5].textureDefault.texGen, 1);
    EXPECT_EQ(p[5].textureDefault.matrixName, "_M");
    EXPECT_EQ(p[6].textureDefault.dimension, 4);
    // An empty default name is accepted and kept empty.
    EXPECT_EQ(p[6].textureDefault.defaultTextureName, "");
    // Int has no type of its own here: it is stored as a float property.
    EXPECT_EQ(p[7].type, kParserPropertyFloat);
    EXPECT_EQ(p[7].defaultValue[0], 3.0f);
}

TEST(TintscriptGrammar, CategoryStateReachesEveryPassUnlessOverridden)
{
    Parsed parsed(R"T(Shader "C" {
        Category {
            Cull Front
            ZWrite Off
            SubShader { Pass { } Pass { Cull Back } }
            SubShader { LOD 200 Blend SrcAlpha OneMinusSrcAlpha Pass { } }
        }
        SubShader { Pass { } }
    })T");
    ASSERT_NE(parsed.shader, nullptr) << testing::PrintToString(parsed.Messages());
    ASSERT_EQ(parsed.shader->subShaders.size(), 3u);
    // Both passes take Cull Front and ZWrite Off from the category, two levels up.
    EXPECT_EQ(Value(parsed.Pass(0, 0).state.cullMode), 1);
    EXPECT_EQ(Value(parsed.Pass(0, 0).state.depthWrite), 0);
    // The second pass says Cull Back itself, which wins over the category for this pass.
    EXPECT_EQ(Value(parsed.Pass(0, 1).state.cullMode), 2);
    EXPECT_EQ(Value(parsed.Pass(1, 0).state.cullMode), 1);
    EXPECT_EQ(Value(parsed.Pass(1, 0).state.srcBlend), 5);
    // Blend was given one pair of factors, and that pair serves alpha as well: the destination
    // factor 10 shows up in the alpha field.
    EXPECT_EQ(Value(parsed.Pass(1, 0).state.dstBlendAlpha), 10);
    EXPECT_EQ(parsed.shader->subShaders[1]->lod, 200);
    // Outside the category the starting values hold again.
    EXPECT_EQ(Value(parsed.Pass(2, 0).state.cullMode), 2);
    // The category's ZWrite Off ended with its closing brace.
    EXPECT_EQ(Value(parsed.Pass(2, 0).state.depthWrite), 1);
}

TEST(TintscriptGrammar, SubShaderStateAppliesToTheFollowingPasses)
{
    Parsed parsed(R"T(Shader "S" { SubShader {
        Tags { "Queue" = "Transparent" }
        Pass { Name "base" Tags { LightMode = ForwardBase } }
        ZTest Always
        Pass { }
    } })T");
    ASSERT_NE(parsed.shader, nullptr) << testing::PrintToString(parsed.Messages());
    const ParserSubShader& subShader = *parsed.shader->subShaders[0];
    // Tag names and values match whatever their case, so different spellings give the same id.
    EXPECT_EQ(subShader.tags.at(GetShaderTagID("QUEUE")), GetShaderTagID("transparent"));
    const ParserPass& first = parsed.Pass(0, 0);
    EXPECT_EQ(first.name, "BASE");
    // ZTest Always stands after this pass in the source. State commands reach only what follows
    // them, so the starting value 4 is kept.
    EXPECT_EQ(Value(first.state.depthCompare), 4);
    // Tags may be written without quotes, as this pass does.
    EXPECT_EQ(first.tags.at(GetShaderTagID("LIGHTMODE")), GetShaderTagID("FORWARDBASE"));
    // Passes inherit the sub-shader's tags.
    EXPECT_EQ(first.tags.count(GetShaderTagID("Queue")), 1u);
    const ParserPass& second = parsed.Pass(0, 1);
    EXPECT_EQ(second.name, "");
    EXPECT_EQ(Value(second.state.depthCompare), 8);
    // A pass's own tags stay with it. Only those of the sub-shader are passed on.
    EXPECT_EQ(second.tags.count(GetShaderTagID("LightMode")), 0u);
}

TEST(TintscriptGrammar, RenderStateCommands)
{
    Parsed parsed(WithPass(R"T(
        ZTest On ZWrite [_ZWrite] AlphaTest Greater [_Cutoff] Cull Off
        Blend One One, Zero SrcAlpha BlendOp RevSub, Max ColorMask RGB AlphaToMask On
        Offset -1, [_Units] Lighting On SeparateSpecular On ColorMaterial Emission
        Color (0.5, 0.25, 1) GPUProgramID 7 LOD 150.9
        Material { Diffuse [_Color] Ambient (1, 1, 1, 1) Shininess 0.5 }
        Fog { Mode Linear Range 2, 20 Density [_D] Color (1, 0, 0, 1) }
        Stencil { Ref 2 ReadMask 511 Comp Equal Pass Replace FailBack Invert CompFront [_SC] }
    )T"));
    ASSERT_NE(parsed.shader, nullptr) << testing::PrintToString(parsed.Messages());
    const ParserShaderState& s = parsed.Pass(0, 0).state;
    EXPECT_EQ(Value(s.depthCompare), 4);
    // A name in brackets is stored as a property id, to be looked up later.
    EXPECT_EQ(s.depthWrite.nameID, GetFastPropertyNameID("_ZWrite"));
    EXPECT_EQ(Value(s.alphaTestCompare), 5);
    EXPECT_EQ(s.alphaTestReference.nameID, GetFastPropertyNameID("_Cutoff"));
    EXPECT_EQ(Value(s.cullMode), 0);
    // With two pairs, the one before the comma is for colour and the one after it for alpha: One
    // One, then Zero SrcAlpha.
    EXPECT_EQ(Value(s.srcBlend), 1);
    EXPECT_EQ(Value(s.dstBlend), 1);
    EXPECT_EQ(Value(s.srcBlendAlpha), 0);
    EXPECT_EQ(Value(s.dstBlendAlpha), 5);
    EXPECT_EQ(Value(s.blendOp), 2);
    EXPECT_EQ(Value(s.blendOpAlpha), 4);
    // RGB without alpha is 15 less the alpha bit 1.
    EXPECT_EQ(Value(s.colorMask), 14);
    EXPECT_EQ(Value(s.alphaToMask), 1);
    // The first offset is the slope factor and the second the constant bias; each may be a number
    // or a property.
    EXPECT_EQ(Value(s.slopeDepthBias), -1);
    EXPECT_EQ(s.constantDepthBias.nameID, GetFastPropertyNameID("_Units"));
    EXPECT_EQ(s.lighting, 1);
    EXPECT_EQ(s.separateSpecular, 1);
    EXPECT_EQ(s.colorMaterialMode, 1);
    EXPECT_EQ(Value(s.color.components[2]), 1.0f);
    // Color had three numbers, so alpha is filled in as 1.
    EXPECT_EQ(Value(s.color.components[3]), 1.0f);
    EXPECT_EQ(s.programSingleIndex, 7);
    // LOD is a whole number and the fraction of 150.9 is cut, not rounded.
    EXPECT_EQ(s.lod, 150);
    EXPECT_EQ(s.materialDiffuse.nameID, GetFastPropertyNameID("_Color"));
    EXPECT_EQ(Value(s.materialAmbient.components[0]), 1.0f);
    EXPECT_EQ(Value(s.shininess), 0.5f);
    EXPECT_EQ(s.fogMode, 1);
    EXPECT_EQ(Value(s.fogStart), 2);
    // The starting value was bound to a property. Stating a number has to clear that id to -1, or
    // the number would be ignored.
    EXPECT_EQ(s.fogStart.nameID, -1);
    EXPECT_EQ(Value(s.fogEnd), 20);
    EXPECT_EQ(s.fogDensity.nameID, GetFastPropertyNameID("_D"));
    EXPECT_EQ(s.fogColor.nameID, -1);
    EXPECT_EQ(Value(s.fogColor.components[0]), 1.0f);
    EXPECT_EQ(Value(s.stencilReference), 2);
    // The parser keeps 511 as written. Narrowing it to eight bits happens later, when device
    // states are made.
    EXPECT_EQ(Value(s.stencilReadMask), 511);
    EXPECT_EQ(Value(s.stencil.compare), 3);
    EXPECT_EQ(Value(s.stencil.pass), 2);
    // Commands without a suffix go to the shared block, those ending in Back or Front to the block
    // of that face.
    EXPECT_EQ(Value(s.stencilBack.fail), 5);
    EXPECT_EQ(s.stencilFront.compare.nameID, GetFastPropertyNameID("_SC"));
}

TEST(TintscriptGrammar, OffSwitchesAndTheirOnForms)
{
    Parsed parsed(WithPass("ZTest Off AlphaTest On 0.5 Blend Off ColorMask Off ZWrite Off"));
    ASSERT_NE(parsed.shader, nullptr) << testing::PrintToString(parsed.Messages());
    const ParserShaderState& s = parsed.Pass(0, 0).state;
    // ZTest Off is stored as comparison 0, whereas On is 4.
    EXPECT_EQ(Value(s.depthCompare), 0);
    // On stands in for a comparison here, and the reference value is still required after it.
    EXPECT_EQ(Value(s.alphaTestCompare), 4);
    EXPECT_EQ(Value(s.alphaTestReference), 0.5f);
    // Off is stored as factors One and Zero, which let the source replace the target.
    EXPECT_EQ(Value(s.srcBlend), 1);
    EXPECT_EQ(Value(s.dstBlend), 0);
    EXPECT_EQ(Value(s.colorMask), 0);
    EXPECT_EQ(Value(s.depthWrite), 0);
}

TEST(TintscriptGrammar, TextureStagesPackTheirCombiners)
{
    // Four stages: a separate alpha expression, a lerp, a sum with three arguments, and a stage
    // with no block at all.
    Parsed parsed(WithPass(R"T(
        SetTexture [_MainTex] { ConstantColor (1, 0, 0, 1) Combine Texture * Primary Double, Texture Alpha }
        SetTexture [_Detail] { Combine Previous Lerp(Texture) Constant Matrix [_DetailMatrix] }
        SetTexture [_Third] { Combine Texture * Primary + One - Previous Quad }
        SetTexture [_Fourth]
    )T"));
    ASSERT_NE(parsed.shader, nullptr) << testing::PrintToString(parsed.Messages());
    const std::vector<ParserTextureStage>& stages = parsed.Pass(0, 0).textureStages;
    ASSERT_EQ(stages.size(), 4u);
    EXPECT_EQ(stages[0].textureID, GetFastPropertyNameID("_MainTex"));
    EXPECT_EQ(stages[0].hasConstantColor, 1);
    EXPECT_EQ(Value(stages[0].constantColor.components[0]), 1.0f);
    // texture * primary, doubled: A texture (1), modulate (1), B primary (3).
    EXPECT_EQ(stages[0].colorCombiner, 0x02010103u);
    // A separate alpha expression reads both arguments' alpha.
    EXPECT_EQ(stages[0].alphaCombiner, 0x01050004u);
    // previous lerp(texture) constant: the lerp source in the operation byte.
    EXPECT_EQ(stages[1].colorCombiner, 0x01008102u);
    // Without a comma the alpha word is a copy of the colour word.
    EXPECT_EQ(stages[1].alphaCombiner, stages[1].colorCombiner);
    EXPECT_EQ(stages[1].matrixID, GetFastPropertyNameID("_DetailMatrix"));
    EXPECT_EQ(stages[1].hasConstantColor, 0);
    // texture * primary + (1 - previous): three arguments, selector 1.
    EXPECT_EQ(stages[2].colorCombiner, 0x0401A308u);
    // A stage without a block gets the default combination instead of an empty word.
    EXPECT_EQ(stages[3].colorCombiner, kDefaultTextureCombiner);
}

TEST(TintscriptGrammar, CombinerWordsDecode)
{
    struct Case
    {
        // Packed as scale, first argument, operation and second argument, from the top byte down.
        uint32_t word;
        // Makes a difference only for selector 2 among these cases: the same word gives operation
        // 10 with flag 1 and 5 with flag 0.
        int flag;
        // Operation, three sources, three operands and the scale. An argument that is not used is
        // 0 in both lists.
        DecodedTextureCombiner expected;
    };
    // Bit 15 decides how a word is read. In 0x02010103 it is clear, so the byte 01 is the
    // operation itself. In 0x0401A308 it is set, so A3 holds a selector and the source of the
    // third argument.
    const Case cases[] = {
        // Bit 15 clear: the operation byte, no third argument.
        {0x02010103u, 1, {1, {1, 3, 0}, {0, 0, 0}, 2}},
        {0x01050000u, 1, {0, {1, 0, 0}, {1, 0, 0}, 1}},
        // Lerp by the texture: the third argument is the texture's alpha.
        {0x01008102u, 1, {5, {0, 2, 1}, {0, 0, 1}, 1}},
        // texture * primary + (1 - previous): the multiplied argument is read as an alpha.
        {0x0401A308u, 1, {8, {1, 0, 3}, {0, 2, 1}, 4}},
        {0x01010B00u | 0x8000u, 1, {5, {1, 0, 3}, {0, 0, 3}, 1}},
        // Selector 2 is multiply-add-signed, or lerp with flag 0.
        {0x0101C000u, 1, {10, {1, 0, 0}, {0, 0, 1}, 1}},
        {0x0101C000u, 0, {5, {1, 0, 0}, {0, 0, 1}, 1}},
    };
    for (const Case& c : cases)
    {
        const DecodedTextureCombiner d = DecodeTextureCombiner(c.word, c.flag);
        EXPECT_EQ(d.operation, c.expected.operation) << std::hex << c.word;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(d.sources[i], c.expected.sources[i]) << std::hex << c.word << " argument " << i;
            EXPECT_EQ(d.operands[i], c.expected.operands[i]) << std::hex << c.word << " argument " << i;
        }
        EXPECT_EQ(d.scale, c.expected.scale) << std::hex << c.word;
    }
}

TEST(TintscriptGrammar, UnknownProgramTypeIsAnErrorAndThePassStays)
{
    Parsed parsed(WithPass("\nProgram \"xp\" { SubProgram \"gles \" { \"!!GLES\" } }"));
    // An unknown type does not stop the parse. The error is recorded, the tree is delivered, and
    // it is the build that refuses it.
    ASSERT_NE(parsed.shader, nullptr);
    EXPECT_EQ(parsed.Messages(), std::vector<std::string>{"Shader program had errors@2"});
    ASSERT_EQ(parsed.shader->subShaders[0]->passes.size(), 1u);
    // The unknown program must not end up in the slot of another type.
    for (const std::unique_ptr<ParserProgram>& program : parsed.Pass(0, 0).programs)
        EXPECT_EQ(program, nullptr);
}

TEST(TintscriptGrammar, SecondProgramOfATypeReplacesTheFirst)
{
    Parsed parsed(WithPass(R"T(
        Program "fp" { SubProgram "gles " { "first" } }
        Program "fp" { SubProgram "gles " { "second" } }
        Program "vp" { SubProgram { "vertex" } })T"));
    ASSERT_NE(parsed.shader, nullptr);
    EXPECT_EQ(parsed.Messages(), std::vector<std::string>{"Shader program of type 'fp' already exists@3"});
    const ParserPass& pass = parsed.Pass(0, 0);
    ASSERT_NE(pass.programs[kParserProgramFragment], nullptr);
    ASSERT_EQ(pass.programs[kParserProgramFragment]->subPrograms.size(), 1u);
    // The later block wins, and its sub-programs are not added to those of the first.
    EXPECT_EQ(pass.programs[kParserProgramFragment]->subPrograms[0]->text, "second");
    ASSERT_NE(pass.programs[kParserProgramVertex], nullptr);
    // This sub-program names no platform and is kept.
    EXPECT_EQ(pass.programs[kParserProgramVertex]->subPrograms[0]->text, "vertex");
}

TEST(TintscriptGrammar, ProgramsOutsideAPassAreDropped)
{
    Parsed parsed("Shader \"D\" { SubShader { Program \"vp\" { SubProgram { \"x\" } } Pass { } } }");
    ASSERT_NE(parsed.shader, nullptr);
    // The block is not handed to the pass that follows, although state commands in the same place
    // would be.
    EXPECT_EQ(parsed.Pass(0, 0).programs[kParserProgramVertex], nullptr);
}

TEST(TintscriptGrammar, SubProgramsOfOtherPlatformsAreSkipped)
{
    // The space after each platform name belongs to the match: "gles " does not occur inside
    // "glesdesktop ", while "gles" would. One string may list several platforms.
    const std::string text = WithPass(R"T(Program "fp" {
        SubProgram "glesdesktop " { "desktop" }
        SubProgram "gles " { "mobile" }
        SubProgram "opengl d3d9 " { "other" }
    })T");
    struct Case
    {
        int platform;
        std::vector<std::string> kept;
    };
    // For 8, 10 and 0 only the matching sub-program is kept; 11 and 4 keep all three, in source
    // order.
    const Case cases[] = {
        {8, {"mobile"}},
        {10, {"desktop"}},
        {0, {"other"}},
        {11, {"desktop", "mobile", "other"}},
        {4, {"desktop", "mobile", "other"}},
    };
    for (const Case& c : cases)
    {
        Parsed parsed(text, c.platform);
        ASSERT_NE(parsed.shader, nullptr);
        std::vector<std::string> kept;
        for (const std::unique_ptr<ParserSubProgram>& sub : parsed.Pass(0, 0).programs[kParserProgramFragment]->subPrograms)
            kept.push_back(sub->text);
        EXPECT_EQ(kept, c.kept) << "platform " << c.platform;
    }
}

TEST(TintscriptGrammar, SubProgramParameters)
{
    Parsed parsed(WithPass(R"T(Program "vp" { SubProgram "gles " {
        Keywords { "SHADOWS_SCREEN" "LIGHTMAP_ON" }
        Bind "vertex" Vertex
        Bind "texcoord1" Texcoord1
        "!!GLES
" "text"
        Vector 0 [_Color] Vector 1 [_V3] 3 Float 2 [_F] ScalarInt 3 [_I] VectorHalf 4 [_H] 2
        Matrix 5 [_M] Matrix 9 [_M3] 3 MatrixHalf 12 [_MH]
        ConstBuffer "Globals" 20 Vector 0 [_InBuffer] Matrix 16 [_MInBuffer]
        BindCB "Globals" 2
        SetTexture 0 [_MainTex] 2D SetTexture 3 [_Cube] Cube 1 SetTexture [_Third] 3D
        SetBuffer 4 [_Buffer]
    } })T"));
    ASSERT_NE(parsed.shader, nullptr) << testing::PrintToString(parsed.Messages());
    const ParserSubProgram& sub = *parsed.Pass(0, 0).programs[kParserProgramVertex]->subPrograms.at(0);
    // Adjacent strings are joined with nothing between them. The line break inside the first one
    // survives.
    EXPECT_EQ(sub.text, "!!GLES\ntext");
    // The test relies on these two keywords having the fixed slots 7 and 13.
    EXPECT_EQ(sub.keywordMask, (uint64_t(1) << 7) | (uint64_t(1) << 13));
    // Slot 1 reads source 0 and slot 6 reads source 4. The two masks below repeat this as bits,
    // one by slot and one by source.
    EXPECT_EQ(sub.channels.sources[1], 0);
    EXPECT_EQ(sub.channels.sources[6], 4);
    EXPECT_EQ(sub.channels.slotMask, (1u << 1) | (1u << 6));
    EXPECT_EQ(sub.channels.sourceMask, (1u << 0) | (1u << 4));
    // Five and not six: _InBuffer follows ConstBuffer and is stored in that buffer.
    ASSERT_EQ(sub.vectorParams.size(), 5u);
    EXPECT_EQ(sub.vectorParams[0].name, "_Color");
    // A vector has four columns unless a number after the name says otherwise; Float and ScalarInt
    // stand for a single value.
    EXPECT_EQ(sub.vectorParams[0].columns, 4);
    EXPECT_EQ(sub.vectorParams[1].columns, 3);
    EXPECT_EQ(sub.vectorParams[2].columns, 1);
    EXPECT_EQ(sub.vectorParams[3].type, kParserParamInt);
    EXPECT_EQ(sub.vectorParams[4].type, kParserParamHalf);
    EXPECT_EQ(sub.vectorParams[4].index, 4);
    EXPECT_EQ(sub.vectorParams[4].columns, 2);
    ASSERT_EQ(sub.matrixParams.size(), 3u);
    // Four rows unless stated, as with the columns of a vector.
    EXPECT_EQ(sub.matrixParams[0].rows, 4);
    EXPECT_EQ(sub.matrixParams[1].rows, 3);
    EXPECT_EQ(sub.matrixParams[2].type, kParserParamHalf);
    ASSERT_EQ(sub.constantBuffers.size(), 1u);
    // The size is kept as written; rounding up to whole registers is left to the build.
    EXPECT_EQ(sub.constantBuffers[0].size, 20);
    ASSERT_EQ(sub.constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[0].vectorParams[0].name, "_InBuffer");
    ASSERT_EQ(sub.constantBuffers[0].matrixParams.size(), 1u);
    ASSERT_EQ(sub.constantBufferBindings.size(), 1u);
    EXPECT_EQ(sub.constantBufferBindings[0].bindIndex, 2);
    ASSERT_EQ(sub.textureParams.size(), 3u);
    // No sampler was given, so it equals the texture index, 0.
    EXPECT_EQ(sub.textureParams[0].samplerIndex, 0);
    EXPECT_EQ(sub.textureParams[0].dimension, 2);
    EXPECT_EQ(sub.textureParams[1].index, 3);
    // The number after the dimension sets the sampler apart from the index: texture 3 is read
    // through sampler 1.
    EXPECT_EQ(sub.textureParams[1].samplerIndex, 1);
    EXPECT_EQ(sub.textureParams[1].dimension, 4);
    // This texture has no index in the source and gets 2, its position in the list.
    EXPECT_EQ(sub.textureParams[2].index, 2);
    EXPECT_EQ(sub.textureParams[2].samplerIndex, 2);
    ASSERT_EQ(sub.bufferParams.size(), 1u);
    EXPECT_EQ(sub.bufferParams[0].index, 4);
}

TEST(TintscriptGrammar, InvalidChannelBindingIsAnError)
{
    // One valid binding and two that are refused: a texture coordinate for the position slot, and
    // a source name that is not known, which becomes -1.
    Parsed parsed(WithPass("BindChannels { Bind \"vertex\", vertex Bind \"texcoord1\", vertex Bind \"dummy\", texcoord2 }"));
    ASSERT_NE(parsed.shader, nullptr);
    EXPECT_EQ(parsed.Messages(),
              (std::vector<std::string>{"Invalid channel binding (-1 to 7)@0", "Invalid channel binding (4 to 1)@0"}));
    const ParserChannelBindings& channels = parsed.Pass(0, 0).state.channels;
    // Refused bindings leave no trace in either mask, and slot 1 keeps the valid source 0.
    EXPECT_EQ(channels.slotMask, 1u << 1);
    EXPECT_EQ(channels.sources[1], 0);
}

TEST(TintscriptGrammar, KeywordThatFindsNoSlotDropsItsSubProgram)
{
    LogCapture log;
    // Registers new names until the table is full. Nothing in this test empties it again, so a
    // test that runs later in the same process cannot count on a slot for a new keyword.
    for (int i = 0; GetShaderKeywordCount() < kMaxShaderKeywords; ++i)
        GetShaderKeywordIndex(("FILL_" + std::to_string(i)).c_str());
    // SHADOWS_SCREEN has its slot already and is found in the full table; ONE_TOO_MANY would need
    // a new one.
    Parsed parsed(WithPass(R"T(Program "fp" {
        SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "kept" }
        SubProgram "gles " { Keywords { "ONE_TOO_MANY" } "dropped" }
    })T"));
    ASSERT_NE(parsed.shader, nullptr);
    const ParserProgram& program = *parsed.Pass(0, 0).programs[kParserProgramFragment];
    // Only the sub-program with the unplaced keyword goes; its program and the tree stay.
    ASSERT_EQ(program.subPrograms.size(), 1u);
    EXPECT_EQ(program.subPrograms[0]->text, "kept");
    // This problem is reported to the log, with the keyword's name, and so is looked for there.
    EXPECT_TRUE(log.Contains("ONE_TOO_MANY"));
}

TEST(TintscriptGrammar, FallbackDependencyAndCustomEditor)
{
    Parsed off("Shader \"F\" { SubShader { Pass { } } Fallback Off }");
    ASSERT_NE(off.shader, nullptr);
    // The flag keeps "Fallback Off" apart from a shader that has no Fallback at all, since the
    // name is empty in both cases.
    EXPECT_EQ(off.shader->fallbackOff, 1);
    EXPECT_EQ(off.shader->fallbackName, "");

    // These statements may stand before the first sub-shader, and a number is accepted after the
    // fallback name.
    Parsed named(
        "Shader \"F\" { Fallback \"Diffuse\", 1 Dependency \"Base\" = \"Other\" CustomEditor \"Ed\" SubShader { Pass { } } }");
    ASSERT_NE(named.shader, nullptr);
    EXPECT_EQ(named.shader->fallbackOff, 0);
    EXPECT_EQ(named.shader->fallbackName, "Diffuse");
    ASSERT_EQ(named.shader->dependencies.size(), 1u);
    EXPECT_EQ(named.shader->dependencies[0].first, "Base");
    EXPECT_EQ(named.shader->dependencies[0].second, "Other");
    EXPECT_EQ(named.shader->customEditorName, "Ed");
}

TEST(TintscriptGrammar, UsePassAndGrabPass)
{
    Parsed parsed(R"T(Shader "U" { SubShader {
        UsePass "Other/Shader/BASE"
        GrabPass { }
        GrabPass { "_Grabbed" Name "grab" Tags { "LightMode" = "Always" } }
    } })T");
    ASSERT_NE(parsed.shader, nullptr) << testing::PrintToString(parsed.Messages());
    const std::vector<std::unique_ptr<ParserBasePass>>& passes = parsed.shader->subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 3u);
    // The kind is asserted first because the cast after it is unchecked.
    ASSERT_EQ(passes[0]->GetKind(), kParserPassUse);
    // The reference is stored whole. Splitting it into shader and pass happens in the build.
    EXPECT_EQ(static_cast<const ParserUsePass&>(*passes[0]).reference, "Other/Shader/BASE");
    ASSERT_EQ(passes[1]->GetKind(), kParserPassGrab);
    // An empty texture name means that the grab pass did not name a texture; the third pass does.
    EXPECT_EQ(static_cast<const ParserGrabPass&>(*passes[1]).textureName, "");
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*passes[2]);
    EXPECT_EQ(grab.textureName, "_Grabbed");
    // The name of a grab pass is put in upper case like that of an ordinary pass.
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.tags.at(GetShaderTagID("LIGHTMODE")), GetShaderTagID("always"));
}

TEST(TintscriptGrammar, SyntaxErrorGivesNoTreeAndItsLine)
{
    struct Case
    {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"Shader \"E\" {\n SubShader {\n Pass { Cull Sideways }\n }\n}", 3},
        {"Shader \"E\" { SubShader { } }", 1},                // a sub-shader needs a pass
        {"Shader \"E\" { SubShader { Pass { } } }\nPass", 2}, // nothing after the shader
        {"Shader \"E\" { Properties { _T (\"t\", 2D) = \"white\"\n _C (\"c\", Color) = (1,1,1,1) } }", 2},
        {"", 1},
    };
    for (const Case& c : cases)
    {
        Parsed parsed(c.text);
        EXPECT_EQ(parsed.shader, nullptr) << c.text;
        // Exactly one message: the parse ends at the first syntax error.
        EXPECT_EQ(parsed.Messages(), std::vector<std::string>{"Parse error: syntax error@" + std::to_string(c.line)}) << c.text;
    }
}

TEST(TintscriptGrammar, ByteOrderMarkChangesNothing)
{
    const std::string text = "Shader \"B\" {\nSubShader { Pass { Cull Front } } }";
    Parsed plain(text);
    // The three bytes are the UTF-8 byte order mark. It must be skipped before the first token, or
    // "Shader" would not be recognised.
    Parsed marked("\xEF\xBB\xBF" + text);
    ASSERT_NE(marked.shader, nullptr);
    EXPECT_EQ(marked.shader->name, "B");
    EXPECT_EQ(Value(marked.Pass(0, 0).state.cullMode), 1);
    Parsed markedError(
        "\xEF\xBB\xBF"
        "Shader \"B\" {\n oops }");
    // The mark does not shift the line count.
    EXPECT_EQ(markedError.Messages(), std::vector<std::string>{"Parse error: syntax error@2"});
}

TEST(TintscriptGrammar, WarningLinesKeepTheParse)
{
    Parsed parsed("Shader \"W\" {\n#warning careful\nSubShader { Pass { } } }");
    ASSERT_NE(parsed.shader, nullptr);
    // The rest of the #warning line becomes the message. The tree is still delivered, because this
    // is no error.
    EXPECT_EQ(parsed.Messages(), std::vector<std::string>{"careful@2w"});
}

TEST(TintscriptGrammar, ExhaustedParserStackIsAParseError)
{
    std::string text = "Shader \"Deep\" { ";
    // Each open category leaves its symbols on the parser stack. The braces are never closed, and
    // the depth must be enough to reach the stack's limit before the text ends; otherwise the
    // message would be a syntax error.
    for (int i = 0; i < 6000; ++i)
        text += "Category { ";
    Parsed parsed(text);
    EXPECT_EQ(parsed.shader, nullptr);
    // The text has no line break, so the line is 1. Deep nesting ends as an ordinary message with
    // no tree.
    EXPECT_EQ(parsed.Messages(), std::vector<std::string>{"Parse error: memory exhausted@1"});
}

TEST(TintscriptGrammar, ScannerBufferFailureIsAParseError)
{
    // Every allocation of the scanner fails in turn as the limit grows; each
    // failure is a parse error of the shader and the next parse works.
    const std::string text = WithPass("Cull Front");
    int failures = 0;
    bool bufferFailureSeen = false;
    // The limit rises in steps of 8 bytes, so the failing allocation moves from the first one
    // onwards until the parse fits.
    for (size_t limit = 0; limit < 2048; limit += 8)
    {
        SetScannerMemoryLimit(limit);
        Parsed parsed(text);
        // Restored before any check, because a failed assertion leaves the test and would keep the
        // limit for the tests that follow.
        SetScannerMemoryLimit(SIZE_MAX);
        // The limit was large enough for the whole parse, so there is no failure to look at.
        if (parsed.shader != nullptr)
            continue;
        ++failures;
        ASSERT_EQ(parsed.Messages().size(), 1u) << limit;
        // rfind from position 0 tests whether the message starts with this text; the name of the
        // function that failed comes after it.
        EXPECT_EQ(parsed.Messages()[0].rfind("Parse error: out of dynamic memory in ", 0), 0u) << parsed.Messages()[0];
        // Remembers whether one of the yy_scan_ functions, which set up the input buffer, was
        // among those that failed.
        bufferFailureSeen = bufferFailureSeen || parsed.Messages()[0].find("yy_scan_") != std::string::npos;
    }
    // Without these two checks the test would pass even if the limit had no effect or the buffer
    // set-up never failed.
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(bufferFailureSeen);
    // The failed parses must not leave the scanner in a state that breaks the next one.
    Parsed again(text);
    EXPECT_NE(again.shader, nullptr);
}
}
