// Every fixed-function key of a sweep (stage counts, combiner operations,
// sources and operands, texgen modes, cube stages, lights of each type, fog
// modes, alpha functions, points) gives texts that glslangValidator accepts as
// GLSL ES 1.00, and as GLSL ES 3.00 with the transforms in uniform blocks, and
// that Mesa compiles and links.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <string>
#include <vector>
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "tests/Runtime/GraphicsDevices/gles/FixedFunctionTestSupport.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"
#include "tests/Support/GlslangValidator.h"

namespace
{
std::vector<FixedFunctionState> SweepKeys()
{
    std::vector<FixedFunctionState> keys;
    // Stage counts, with the last stage sampling a cube map.
    for (int stages = 0; stages <= 8; ++stages)
        for (bool cube : {false, true})
        {
            FixedFunctionTestState s;
            for (int i = 0; i < stages; ++i)
                s.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
            if (stages > 0)
                s.units[stages - 1].dimension = cube ? 4 : 2;
            keys.push_back(s.Key());
        }
    // Every two-argument operation, source and operand, alone and beside another alpha word.
    for (int operation : {0, 1, 2, 3, 4, 6, 7})
        for (int source = 0; source < 4; ++source)
            for (int operand = 0; operand < 4; ++operand)
                for (bool separateAlpha : {false, true})
                {
                    FixedFunctionTestState s;
                    const uint32_t word = CombinerWord(operation, source, operand, (source + 1) % 4, 3 - operand);
                    s.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
                    s.AddStage(word, separateAlpha ? CombinerWord(operation == 6 ? 1 : operation, source, 1, 2, 3) : word);
                    keys.push_back(s.Key());
                }
    // The three-argument operations with every source of C and both of its
    // operands (alpha and one minus alpha: selectors 0 and 1), and a source
    // used as it is.
    for (int selector = 0; selector < 4; ++selector)
        for (int sourceC = 0; sourceC < 4; ++sourceC)
            for (int operandC = 0; operandC < 2; ++operandC)
            {
                FixedFunctionTestState s;
                const uint32_t word = ThreeArgumentCombinerWord(selector, 1, 0, sourceC, operandC);
                s.AddStage(word, operandC == 0 ? word : kModulateTextureByPrevious);
                keys.push_back(s.Key());
            }
    {
        FixedFunctionTestState s;
        s.AddStage(CombinerWord(1, 1, 5, 3, 9), CombinerWord(1, 1, 5, 3, 9));
        keys.push_back(s.Key());
    }
    // Texgen modes on 2D and cube stages, with and without a projective matrix.
    for (int texGen = 0; texGen <= 5; ++texGen)
        for (int variant = 0; variant < 3; ++variant)
        {
            FixedFunctionTestState s;
            s.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
            TextureUnitState& unit = s.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
            unit.SetTexGen(texGen);
            unit.dimension = variant == 1 ? 4 : 2;
            unit.identity = variant != 2;
            unit.projected = variant == 2;
            keys.push_back(s.Key());
        }
    // 0-6 lights of each type, with specular and each colour material.
    for (int type = 0; type < 3; ++type)
        for (int count = 0; count <= 6; ++count)
            for (int material = 0; material < 3; ++material)
            {
                FixedFunctionTestState s;
                s.state.lighting = true;
                s.state.lightCount = count;
                s.state.separateSpecular = (count + material) % 2 == 1;
                s.state.colorMaterial = material;
                for (int i = 0; i < count; ++i)
                    s.lightTypes[i] = (type + (material == 2 ? i : 0)) % 3;
                s.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
                keys.push_back(s.Key());
            }
    // Fog modes, with and without a stage and per-vertex colours.
    for (int fog = 0; fog <= 3; ++fog)
        for (bool vertexColor : {false, true})
        {
            FixedFunctionTestState s;
            s.fogMode = fog;
            s.state.vertexColor = vertexColor;
            if (vertexColor)
                s.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
            keys.push_back(s.Key());
        }
    // Alpha functions and points.
    for (int alpha = 0; alpha <= 8; ++alpha)
        for (int topology : {0, 5})
        {
            FixedFunctionTestState s;
            s.state.alphaTestFunc = alpha;
            s.state.lastTopology = topology;
            s.fogMode = alpha % 4;
            s.AddStage(kModulateTextureByPrevious, CombinerWord(0, 1, 1, 0, 0));
            keys.push_back(s.Key());
        }
    // Everything at once.
    {
        FixedFunctionTestState s;
        s.state.lighting = true;
        s.state.lightCount = 4;
        s.lightTypes[0] = 0;
        s.lightTypes[1] = 2;
        s.state.separateSpecular = true;
        s.state.colorMaterial = 2;
        s.state.alphaTestFunc = 6;
        s.state.lastTopology = 5;
        s.fogMode = 3;
        for (int i = 0; i < 8; ++i)
        {
            TextureUnitState& unit = s.AddStage(CombinerWord(i % 5, i % 4, i % 4, (i + 1) % 4, 0), kModulateTextureByPrevious);
            unit.SetTexGen(i % 6);
            unit.dimension = i == 3 ? 4 : 2;
            unit.identity = i % 3 != 0;
        }
        keys.push_back(s.Key());
    }
    return keys;
}

struct GeneratedPair
{
    std::string vertex;
    std::string fragment;
};

std::vector<GeneratedPair> GenerateSweep(int version)
{
    LogCapture quiet; // the unsupported three-argument selector is reported
    std::vector<GeneratedPair> pairs;
    for (const FixedFunctionState& key : SweepKeys())
        pairs.push_back({GenerateFixedFunctionVertexShader(key, version), GenerateFixedFunctionFragmentShader(key, version)});
    return pairs;
}

GLuint CompileForLink(GLenum kind, const std::string& text, std::string& log)
{
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char buffer[4096] = {};
        glGetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
        log += buffer;
    }
    return shader;
}

bool LinksOnMesa(const GeneratedPair& pair, std::string& log)
{
    const GLuint vertex = CompileForLink(GL_VERTEX_SHADER, pair.vertex, log);
    const GLuint fragment = CompileForLink(GL_FRAGMENT_SHADER, pair.fragment, log);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char buffer[4096] = {};
        glGetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
        log += buffer;
    }
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return linked != 0;
}
}

TEST_F(GLES20Test, EverySweptKeyLinksOnMesaForBothVersions)
{
    for (int version : {200, 300})
    {
        int index = 0;
        for (const GeneratedPair& pair : GenerateSweep(version))
        {
            std::string log;
            EXPECT_TRUE(LinksOnMesa(pair, log)) << "version " << version << " key " << index << "\n"
                                                << log << "\n--- vertex ---\n"
                                                << pair.vertex << "\n--- fragment ---\n"
                                                << pair.fragment;
            ++index;
        }
    }
}

// On a GLES 3 device the version-300 texts keep their transforms in uniform blocks.
TEST_F(GLES30Test, EverySweptKeyWithUniformBlocksLinksOnMesa)
{
    ASSERT_TRUE(GetGLESCapabilities().hasUniformBuffers);
    int index = 0;
    for (const GeneratedPair& pair : GenerateSweep(300))
    {
        std::string log;
        EXPECT_TRUE(LinksOnMesa(pair, log)) << "key " << index << "\n" << log << "\n--- vertex ---\n" << pair.vertex;
        ++index;
    }
}

#if defined(NORVA_GLSLANG_VALIDATOR)
// The texts with the version line the validator needs.
std::vector<std::pair<std::string, std::string>> SweptTexts(int version, const char* versionLine)
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const GeneratedPair& pair : GenerateSweep(version))
    {
        texts.emplace_back(versionLine + pair.vertex, ".vert");
        texts.emplace_back(versionLine + pair.fragment, ".frag");
    }
    return texts;
}

TEST(FixedFunctionSweep, EverySweptTextValidatesAsGLSLES100)
{
    ScopedCapability noBlocks(&GfxCapabilitiesGLES::hasUniformBuffers, false);
    std::string output;
    EXPECT_EQ(ValidateShaderTexts(NORVA_GLSLANG_VALIDATOR, SweptTexts(200, "#version 100\n"), output), 0) << output;
}

TEST_F(GLES30Test, EverySweptTextWithUniformBlocksValidatesAsGLSLES300)
{
    std::string output;
    EXPECT_EQ(ValidateShaderTexts(NORVA_GLSLANG_VALIDATOR, SweptTexts(300, ""), output), 0) << output;
}
#endif
