// The fixed-function key and the GLSL it becomes: keys from device states, the
// generated texts of the edge cases byte for byte, and the combiner expressions.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "tests/Runtime/GraphicsDevices/gles/FixedFunctionTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Shared start of the expected vertex shaders for version 200. The normal is declared even with
// lighting off, and the indentation of the first line is part of the text, since the comparisons
// are exact.
const char kPlainVertexHead[] =
    "    uniform highp mat4 glstate_matrix_mvp;\n"
    "attribute highp vec4 _glesVertex;\n"
    "attribute mediump vec3 _glesNormal;\n"
    "attribute lowp vec4 _glesColor;\n"
    "varying lowp vec4 v_color;\n";

// Follows the head as soon as lighting is on, with or without lights. The declarations of the
// single lights come after it.
const char kLightingDeclarations[] =
    "struct LightModelParameters {\n"
    "    vec4 ambient;\n"
    "};\n"
    "struct MaterialParameters {\n"
    "    vec4 emission;\n"
    "    vec4 ambient;\n"
    "    vec4 diffuse;\n"
    "    vec4 specular;\n"
    "    float shininess;\n"
    "};\n"
    "uniform LightModelParameters _glesLightModel;\n"
    "uniform MaterialParameters _glesFrontMaterial;\n";

// The fragment shader when no stage, fog or alpha test is on: the interpolated colour passes
// through unchanged.
const char kPlainFragment[] =
    "varying lowp vec4 v_color;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 color = v_color;\n"
    "    gl_FragColor = color;\n"
    "}\n";

// Wraps the combiner lines in the fixed text of a program with one 2D stage, so that a test spells
// out only what its combiner words change. The constant colour uniform is declared even if no
// combiner reads it, and `color` starts as v_color, which matters when a word writes only some of
// the channels.
std::string OneStageFragment(const std::string& combinerLines)
{
    return "varying lowp vec4 v_color;\n"
           "varying mediump vec2 v_texCoord0;\n"
           "uniform sampler2D u_sampler0;\n"
           "uniform lowp vec4 _glesTextureEnvColor0;\n"
           "\n"
           "void main()\n"
           "{\n"
           "    lowp vec4 color = v_color;\n"
           "    {\n"
           "        /* Combiner 0 */\n"
           "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
           "        lowp vec4 prev = v_color;\n" +
           combinerLines +
           "    }\n"
           "    gl_FragColor = color;\n"
           "}\n";
}

// Channel 0 writes the whole colour, 1 only rgb and 2 only alpha. The stage number matters only
// for names that carry it, such as _glesTextureEnvColor5.
std::string Combiner(uint32_t word, int channel, int stage = 0)
{
    std::string text;
    WriteCombinerGLSL(text, stage, word, channel);
    return text;
}
}

TEST(FixedFunctionKey, NothingOnAndLightingOffKeepTheFilledFields)
{
    FixedFunctionTestState d;
    const FixedFunctionState key = d.Key();
    EXPECT_EQ(key.flags, 0);
    // Unused slots are filled with ones rather than zeros, because zero is a valid light type and
    // a valid combiner operation. The texGen modes and the alpha function rest at 0.
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.stageCount, 0);
    EXPECT_EQ(key.colorCombiners[0], 0xFFFFFFFFu);
    EXPECT_EQ(key.texGenModes[7], 0);
    EXPECT_EQ(key.alphaTestFunc, 0);
    d.state.vertexColor = false;
    // With no colour coming from the vertices, the key changes by this one flag.
    EXPECT_EQ(d.Key().flags, FixedFunctionState::kConstantColor);
}

TEST(FixedFunctionKey, LightsColourMaterialAndTextureMatrixBits)
{
    FixedFunctionTestState d;
    d.state.lighting = true;
    d.state.lightCount = 6;
    // As the generated text further down shows, 0 is a spot light, 1 a directional and 2 a point
    // light.
    const int types[6] = {0, 1, 2, 1, 2, 0};
    std::copy(types, types + 6, d.lightTypes);
    d.state.separateSpecular = true;
    d.state.colorMaterial = 2;
    FixedFunctionState key = d.Key(3);
    EXPECT_EQ(key.lightCount, 6);
    // Four bits per light with light 0 lowest: 0, 1, 2, 1, 2, 0 reads backwards as 021210, and the
    // two unused slots stay F. All six lights are in the key, although the shader text uses only
    // four.
    EXPECT_EQ(key.lightTypes, 0xFF021210u);
    EXPECT_EQ(key.flags,
              FixedFunctionState::kLighting | FixedFunctionState::kSpecular | FixedFunctionState::kColorMaterialAmbientDiffuse);
    EXPECT_EQ(key.fogMode, 3);

    // No lights at all counts as all directional.
    d.state.lightCount = 0;
    d.state.colorMaterial = 1;
    key = d.Key();
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(key.flags, FixedFunctionState::kLighting | FixedFunctionState::kSpecular |
                             FixedFunctionState::kAllLightsDirectional | FixedFunctionState::kColorMaterialEmission);
    {
        // The capture lives in its own scope, so it covers just the unsupported mode. Mode 3 sets
        // neither colour material flag and leaves a message.
        LogCapture log;
        d.state.colorMaterial = 3;
        EXPECT_EQ(d.Key().flags & (FixedFunctionState::kColorMaterialEmission | FixedFunctionState::kColorMaterialAmbientDiffuse),
                  0);
        EXPECT_TRUE(log.Contains("Unsupported color material mode"));
    }

    FixedFunctionTestState stages;
    stages.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
    stages.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
    stages.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
    // One property is changed per stage: generated coordinates on 0, a projected matrix on 1 and
    // the cube dimension, 4, on 2.
    stages.units[0].texGen = 2;
    stages.units[1].identity = false;
    stages.units[1].projected = true;
    stages.units[2].dimension = 4;
    key = stages.Key(-1);
    EXPECT_EQ(key.stageCount, 3);
    // Two bits per stage with stage 0 lowest: 0x0D is 00 11 01. Stage 0 has 1 for its generated
    // coordinates, stage 1 has 3 for a projected matrix, and stage 2 has 0 because its matrix is
    // the identity.
    EXPECT_EQ(key.texMatrixModes, 0x0Du);
    // One bit per stage: bit 2 set means that stage 2 samples a cube.
    EXPECT_EQ(key.cubeStageMask, 4);
    EXPECT_EQ(key.texGenModes[0], 2);
    EXPECT_EQ(key.colorCombiners[2], kModulateTextureByPrevious);
    // Slots beyond the stage count keep the fill value, so equal setups give equal keys.
    EXPECT_EQ(key.colorCombiners[3], 0xFFFFFFFFu);
    // A fog mode of -1 is stored as 0, while the 3 passed earlier was kept as it is.
    EXPECT_EQ(key.fogMode, 0);
}

TEST(FixedFunctionKey, AlphaFunctionsAndPoints)
{
    FixedFunctionTestState d;
    const struct
    {
        int function;
        int key;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {5, 5}, {8, 0}, {255, 0}};
    for (const auto& c : cases)
    {
        d.state.alphaTestFunc = c.function;
        EXPECT_EQ(d.Key().alphaTestFunc, c.key) << c.function;
    }
    // A driver that tests alpha itself leaves it out of the program.
    GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    const bool had = caps.hasAlphaTestQCOM;
    caps.hasAlphaTestQCOM = true;
    d.state.alphaTestFunc = 5;
    EXPECT_EQ(d.Key().alphaTestFunc, 0);
    caps.hasAlphaTestQCOM = had;

    d.state.alphaTestFunc = 0;
    const FixedFunctionState triangles = d.Key();
    // Topology 5 stands for points. The two keys may differ only in the point size flag, which is
    // why the expectation is built from the triangle key.
    d.state.lastTopology = 5;
    const FixedFunctionState points = d.Key();
    EXPECT_EQ(points.flags, triangles.flags | FixedFunctionState::kPointSize);
}

TEST(FixedFunctionText, NothingOn)
{
    const FixedFunctionState key = FixedFunctionTestState().Key();
    // For version 200 the text starts without a #version line. The whole string is compared, so a
    // change of spacing or order in the generator has to be repeated here.
    EXPECT_EQ(GenerateFixedFunctionVertexShader(key, 200), std::string(kPlainVertexHead) +
                                                               "\n"
                                                               "void main()\n"
                                                               "{\n"
                                                               "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                                               "    vec4 vertexColor = _glesColor;\n"
                                                               "    v_color = vertexColor;\n"
                                                               "}\n");
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(key, 200), kPlainFragment);
}

TEST(FixedFunctionText, LightingWithoutLights)
{
    FixedFunctionTestState d;
    d.state.lighting = true;
    // With no lights to sum, neither the modelview matrix nor a normal is needed, and the colour
    // is emission plus ambient. Alpha comes from the material's diffuse colour. vertexColor is
    // still declared, although nothing reads it without colour material.
    EXPECT_EQ(GenerateFixedFunctionVertexShader(d.Key(), 200),
              std::string(kPlainVertexHead) + kLightingDeclarations +
                  "\n"
                  "void main()\n"
                  "{\n"
                  "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                  "    vec4 vertexColor = _glesColor;\n"
                  "    vec3 color        = _glesFrontMaterial.emission.rgb + _glesFrontMaterial.ambient.rgb * "
                  "_glesLightModel.ambient.rgb;\n"
                  "    float alpha = _glesFrontMaterial.diffuse.a;\n"
                  "    v_color = vec4(color, alpha);\n"
                  "}\n");
}

TEST(FixedFunctionText, SixLightsDeclareAndSumTheFirstFour)
{
    FixedFunctionTestState d;
    d.state.lighting = true;
    d.state.separateSpecular = true;
    d.state.colorMaterial = 2;
    // The key records six lights, but the loops below build the text for four. Lights 4 and 5 must
    // leave no trace in the shader.
    d.state.lightCount = 6;
    const int types[6] = {0, 1, 2, 1, 2, 0};
    std::copy(types, types + 6, d.lightTypes);
    std::string lightUniforms;
    // The uniforms are grouped by light, not by kind: colour, position, spot direction and
    // attenuation of light 0 come before those of light 1.
    for (int j = 0; j < 4; ++j)
    {
        const std::string n = std::to_string(j);
        lightUniforms += "uniform vec4 norva_LightColor" + n + ";\n" + "uniform vec4 norva_LightPosition" + n + ";\n" +
                         "uniform vec4 norva_SpotDirection" + n + ";\n" + "uniform vec4 norva_LightAtten" + n + ";\n";
    }
    std::string lights;
    // The call follows from the type of each light: 0, 1, 2, 1 gives spot, directional, point,
    // directional. Directional lights take no eye position, since their direction does not depend
    // on the vertex.
    const char* const calls[4] = {
        "computeSpotLight(light0, eyePosition, eyeNormal, vertexColor)", "computeDirLight(light1, eyeNormal, vertexColor)",
        "computePointLight(light2, eyePosition, eyeNormal, vertexColor)", "computeDirLight(light3, eyeNormal, vertexColor)"};
    // Every light is copied from its uniforms into a local struct and added to `color` right away.
    // The helper functions clamp each contribution to 0..1, but the sum is not clamped here.
    for (int j = 0; j < 4; ++j)
    {
        const std::string n = std::to_string(j);
        lights += "    LightSourceParameters light" + n + ";\n" + "    light" + n + ".diffuse = norva_LightColor" + n + ";\n" +
                  "    light" + n + ".position = norva_LightPosition" + n + ";\n" + "    light" + n +
                  ".spotDirection = norva_SpotDirection" + n + ".xyz;\n" + "    light" + n + ".atten = norva_LightAtten" + n +
                  ";\n" + "    color += " + calls[j] + ";\n";
    }
    // Declarations come first, then the helpers in the order in which they call each other, then
    // main. Attenuation is 1 / (1 + atten.z * d²): with atten.z = 0.25 and a squared distance of 4
    // it is 0.5. A spot light multiplies that by (rho - atten.x) * atten.y, clamped to 0..1.
    // Colour material 2 replaces the material's ambient colour and alpha by the vertex colour's.
    // The HdotN line is indented with tabs, which the exact comparison includes.
    const std::string expected =
        "    uniform highp mat4 glstate_matrix_mvp;\n"
        "    uniform highp mat4 glstate_matrix_modelview0;\n"
        "attribute highp vec4 _glesVertex;\n"
        "attribute mediump vec3 _glesNormal;\n"
        "attribute lowp vec4 _glesColor;\n"
        "varying lowp vec4 v_color;\n" +
        std::string(kLightingDeclarations) +
        "struct LightSourceParameters {\n"
        "    vec4 diffuse;\n"
        "    vec4 position;\n"
        "    vec3 spotDirection;\n"
        "    vec4 atten;\n"
        "};\n"
        "uniform vec4 glstate_lightmodel_ambient;\n" +
        lightUniforms +
        "uniform mat3 _glesNormalMatrix;\n"
        "\n"
        "vec3 direction(vec4 from, vec4 to)\n"
        "{\n"
        "    return (to.xyz * from.w - from.xyz * to.w);\n"
        "}\n"
        "\n"
        "vec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
        "{\n"
        "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
        "    vec3 color = NdotL * vertexColor.rgb * light.diffuse.rgb;\n"
        "    if (NdotL > 0.0)\n"
        "    {\n"
        "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
        "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
        "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n"
        "    }\n"
        "    return color;\n"
        "}\n"
        "\n"
        "vec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
        "{\n"
        "    vec3 dirToLight = light.position.xyz;\n"
        "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
        "}\n"
        "\n"
        "vec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
        "{\n"
        "    vec3 dirToLight = direction(eyePosition, light.position);\n"
        "    float distSqr = dot(dirToLight, dirToLight);\n"
        "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
        "    dirToLight *= inversesqrt(distSqr);\n"
        "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
        "}\n"
        "\n"
        "vec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
        "{\n"
        "    vec3 dirToLight = direction(eyePosition, light.position);\n"
        "    float distSqr = dot(dirToLight, dirToLight);\n"
        "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
        "    dirToLight *= inversesqrt(distSqr);\n"
        "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
        "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
        "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
        "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
        "}\n"
        "\n"
        "void main()\n"
        "{\n"
        "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "    vec4 vertexColor = _glesColor;\n"
        "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"
        "    vec3 color        = _glesFrontMaterial.emission.rgb + vertexColor.rgb * _glesLightModel.ambient.rgb;\n"
        "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n" +
        lights +
        "    float alpha = vertexColor.a;\n"
        "    v_color = vec4(color, alpha);\n"
        "}\n";
    EXPECT_EQ(GenerateFixedFunctionVertexShader(d.Key(), 200), expected);
}

TEST(FixedFunctionText, EqualCombinerWordsWriteOneLine)
{
    FixedFunctionTestState d;
    // Equal words for colour and alpha allow a single assignment to all four channels. The vertex
    // shader gains one coordinate input and, for a 2D stage without a matrix, passes on its xy.
    d.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(d.Key(), 200),
              OneStageFragment("        color = (texture).rgba * (prev).rgba;\n"));
    EXPECT_EQ(GenerateFixedFunctionVertexShader(d.Key(), 200), std::string(kPlainVertexHead) +
                                                                   "attribute mediump vec4 _glesMultiTexCoord0;\n"
                                                                   "varying mediump vec2 v_texCoord0;\n"
                                                                   "\n"
                                                                   "void main()\n"
                                                                   "{\n"
                                                                   "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                                                   "    vec4 vertexColor = _glesColor;\n"
                                                                   "    v_texCoord0 = _glesMultiTexCoord0.xy;\n"
                                                                   "    v_color = vertexColor;\n"
                                                                   "}\n");
}

TEST(FixedFunctionText, DifferentCombinerWordsWriteColourThenAlpha)
{
    FixedFunctionTestState d;
    // Alpha: replace with the constant colour's alpha.
    d.AddStage(kModulateTextureByPrevious, CombinerWord(0, 2, 1, 0, 0));
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(d.Key(), 200),
              OneStageFragment("        color.rgb = (texture).rgb * (prev).rgb;\n"
                               "        color.a = (_glesTextureEnvColor0).a;\n"));
}

TEST(FixedFunctionText, Dot3ColourWithASeparateAlphaWord)
{
    FixedFunctionTestState d;
    // Operation 6 is a dot product for rgb only. Its line fills alpha from the texture, and the
    // alpha word then overwrites that with the previous alpha, so the order of the two lines
    // matters.
    d.AddStage(CombinerWord(6, 1, 0, 0, 0), CombinerWord(0, 0, 1, 0, 0));
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(d.Key(), 200),
              OneStageFragment(
                  "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))), (texture).a);\n"
                  "        color.a = (prev).a;\n"));
    // A dot3 alpha word writes nothing.
    FixedFunctionTestState alphaDot3;
    // The dot product has no form for alpha alone. Since `color` was initialised from v_color, its
    // alpha simply stays the vertex colour's.
    alphaDot3.AddStage(kModulateTextureByPrevious, CombinerWord(7, 1, 0, 0, 0));
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(alphaDot3.Key(), 200),
              OneStageFragment("        color.rgb = (texture).rgb * (prev).rgb;\n"));
}

TEST(FixedFunctionText, AlphaNeverDiscardsEverythingAndAlwaysTestsNothing)
{
    FixedFunctionTestState d;
    // Function 1 never passes, so the discard stands without a condition, still indented as if it
    // followed an `if`. The tests here need hasAlphaTestQCOM to be off, since Key() would
    // otherwise store 0 and no test would be written.
    d.state.alphaTestFunc = 1;
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(d.Key(), 200),
              "varying lowp vec4 v_color;\n"
              "uniform lowp float _glesAlphaTestReference;\n"
              "\n"
              "void main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    gl_FragColor = color;\n"
              "        discard;\n"
              "}\n");
    // Function 5 passes when alpha is greater than the reference, so the shader discards on the
    // opposite, less or equal. The missing space after `<=` belongs to the expected text.
    d.state.alphaTestFunc = 5;
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(d.Key(), 200),
              "varying lowp vec4 v_color;\n"
              "uniform lowp float _glesAlphaTestReference;\n"
              "\n"
              "void main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    gl_FragColor = color;\n"
              "    if (color.a <=_glesAlphaTestReference)\n"
              "        discard;\n"
              "}\n");
    // Function 8 always passes. Its key is 0, so the reference uniform disappears along with the
    // discard.
    d.state.alphaTestFunc = 8;
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(d.Key(), 200), kPlainFragment);
}

TEST(FixedFunctionText, PointsSetThePointSize)
{
    FixedFunctionTestState d;
    d.state.lastTopology = 5;
    // The size is written right after the position, and nothing else differs from the plain
    // shader.
    EXPECT_EQ(GenerateFixedFunctionVertexShader(d.Key(), 200), std::string(kPlainVertexHead) +
                                                                   "\n"
                                                                   "void main()\n"
                                                                   "{\n"
                                                                   "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                                                   "    gl_PointSize = 1.0;\n"
                                                                   "    vec4 vertexColor = _glesColor;\n"
                                                                   "    v_color = vertexColor;\n"
                                                                   "}\n");
}

TEST(FixedFunctionText, Version300DeclaresInputsOutputsAndItsOwnColourOutput)
{
    FixedFunctionTestState d;
    d.AddStage(kModulateTextureByPrevious, kModulateTextureByPrevious);
    // Turns the stage into a cube. That changes the sampler type and widens the coordinate from a
    // mediump vec2 to a highp vec3.
    d.units[0].dimension = 4;
    const std::string vertex = GenerateFixedFunctionVertexShader(d.Key(), 300);
    const std::string fragment = GenerateFixedFunctionFragmentShader(d.Key(), 300);
    // rfind with position 0 can match only at the very start, so this is a prefix test. GLSL ES
    // requires the #version line to come first.
    EXPECT_EQ(vertex.rfind("#version 300 es\n", 0), 0u);
    EXPECT_EQ(fragment.rfind("#version 300 es\nin lowp vec4 v_color;\n", 0), 0u);
    EXPECT_NE(vertex.find("in highp vec4 _glesVertex;\n"), std::string::npos);
    EXPECT_NE(vertex.find("out highp vec3 v_texCoord0;\n"), std::string::npos);
    // A cube stage without a texture matrix reads its coordinate as it is.
    EXPECT_NE(vertex.find("    v_texCoord0 = vec3(_glesMultiTexCoord0);\n"), std::string::npos);
    EXPECT_NE(fragment.find("uniform samplerCube u_sampler0;\n"), std::string::npos);
    // The local variable has the same name as the built-in function. GLSL starts its scope only
    // after the initializer, so the call on the right still reaches the function.
    EXPECT_NE(fragment.find("        lowp vec4 texture = texture(u_sampler0, v_texCoord0);\n"), std::string::npos);
    // gl_FragColor does not exist in version 300, so the shader declares an output and writes to
    // that.
    EXPECT_NE(fragment.find("out lowp vec4 _glesFragColor;\n"), std::string::npos);
    EXPECT_NE(fragment.find("    _glesFragColor = color;\n"), std::string::npos);
}

TEST(FixedFunctionText, CombinerExpressions)
{
    // Sources are 0 previous, 1 texture, 2 constant colour and 3 vertex colour. Operands are 0
    // colour, 1 alpha, 2 one minus colour, 3 one minus alpha and 4 the value without a swizzle.
    // For example 2, 1, 1, 0, 3 adds the texture's alpha to one minus the previous alpha. The
    // sixth argument of the dot product row is a scale. Words with three arguments combine the
    // first source with the second, using the alpha of the third as weight or factor; a trailing 1
    // inverts that third input.
    const struct
    {
        uint32_t word;
        int channel;
        const char* text;
    } cases[] = {
        {kModulateTextureByPrevious, 0, "        color = (texture).rgba * (prev).rgba;\n"},
        {CombinerWord(1, 1, 0, 3, 0), 0, "        color = (texture).rgba * (v_color).rgba;\n"},
        {CombinerWord(0, 2, 2, 0, 0), 1, "        color.rgb = (vec4(1.0) - _glesTextureEnvColor0).rgb;\n"},
        {CombinerWord(2, 1, 1, 0, 3), 0, "        color = ((texture).aaaa + (vec4(1.0) - prev).aaaa);\n"},
        {CombinerWord(3, 1, 0, 0, 0), 1, "        color.rgb = ((texture).rgb + (prev).rgb - vec3(0.5));\n"},
        {CombinerWord(4, 1, 0, 0, 0), 2, "        color.a = ((texture).a - (prev).a);\n"},
        {CombinerWord(7, 1, 0, 3, 0, 2), 0,
         "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5))) * float(2.0);\n"},
        {CombinerWord(1, 1, 4, 0, 0), 0, "        color = (texture) * (prev).rgba;\n"},
        {ThreeArgumentCombinerWord(0, 1, 0, 2, 0), 0,
         "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n"},
        {ThreeArgumentCombinerWord(0, 1, 0, 3, 1), 1,
         "        color.rgb = mix((prev).rgb, (texture).rgb, (vec4(1.0) - v_color).a);\n"},
        {ThreeArgumentCombinerWord(1, 1, 0, 3, 0), 0, "        color = ((texture).rgba * (v_color).aaaa + (prev).rgba);\n"},
        {ThreeArgumentCombinerWord(3, 1, 0, 3, 0), 2, "        color.a = ((texture).a * (v_color).a - (prev).a);\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Combiner(c.word, c.channel), c.text) << std::hex << c.word;
    // The last argument is the stage: the constant colour must carry its number, 5, and not a
    // fixed 0.
    EXPECT_EQ(Combiner(CombinerWord(0, 2, 0, 0, 0), 0, 5), "        color = (_glesTextureEnvColor5).rgba;\n");
}

TEST(FixedFunctionText, UnsupportedCombinersAreReported)
{
    LogCapture log;
    // Operation 2 with three arguments has no GLSL form here. The output is the same text as for
    // operation 0, a mix, and a message tells about the substitution.
    EXPECT_EQ(Combiner(ThreeArgumentCombinerWord(2, 1, 0, 2, 0), 0),
              "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n");
    EXPECT_TRUE(log.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    // An unknown operation of two arguments gives white in the width of the channel, vec3 for rgb,
    // so the shader still compiles.
    EXPECT_EQ(Combiner(CombinerWord(10, 1, 0, 0, 0), 1), "        color.rgb = vec3(1.0);\n");
    EXPECT_TRUE(log.Contains("Error: Unsupported combiner operation 10"));
    std::string text;
    // Source 4 lies past the four known ones, 0 to 3. It is replaced by opaque white, and the
    // operand's swizzle is still added.
    WriteCombinerArgumentGLSL(text, 0, 0, 0, 4);
    EXPECT_EQ(text, "(vec4(1.0)).rgba");
    bool printed = false;
    // The message is searched for inside each printed line, so a prefix or suffix around it does
    // not matter.
    for (const std::string& line : log.Prints())
        printed = printed || line.find("Error: Unsupported combiner source 4") != std::string::npos;
    EXPECT_TRUE(printed);
}
