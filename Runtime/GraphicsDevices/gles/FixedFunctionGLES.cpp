// The fixed-function key and the GLSL texts generated from it. The texts are a
// format shared with the devices: names and line layout must not drift.
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// Turns fixed-function device state into a compact key and the key into GLSL ES shader texts.
// BuildFixedFunctionStateGLES reduces lights, texture stages, fog and alpha test to the values
// that change the text, and the two generators read nothing of the device state but that key, plus
// the version and, for vertex shaders, a capability. The fragment generator has each stage's
// combiner words decoded by WriteCombinerGLSL, which writes its operands through
// WriteCombinerArgumentGLSL. Both generators must choose the same varyings from the same key bits,
// or the program will not link.
const char* const kLightColorNames[4] = {"norva_LightColor0", "norva_LightColor1", "norva_LightColor2", "norva_LightColor3"};
const char* const kLightPositionNames[4] = {"norva_LightPosition0", "norva_LightPosition1", "norva_LightPosition2",
                                            "norva_LightPosition3"};
const char* const kSpotDirectionNames[4] = {"norva_SpotDirection0", "norva_SpotDirection1", "norva_SpotDirection2",
                                            "norva_SpotDirection3"};
const char* const kLightAttenNames[4] = {"norva_LightAtten0", "norva_LightAtten1", "norva_LightAtten2", "norva_LightAtten3"};

const char kMVP[] = "glstate_matrix_mvp";
const char kModelView[] = "glstate_matrix_modelview0";
const char kInvTransModelView[] = "glstate_matrix_invtrans_modelview0";
const char kTextureMatrix[] = "glstate_matrix_texture";

// Must cover each place where the vertex text mentions eyePosition: point and spot lights, and the
// reflections of texgen modes 1 and 4. A missed case would leave the name undeclared.
bool NeedsEyePosition(const FixedFunctionState& s)
{
    if ((s.flags & FixedFunctionState::kLighting) && s.lightCount > 0 && !(s.flags & FixedFunctionState::kAllLightsDirectional))
        return true;
    for (int i = 0; i < s.stageCount; ++i)
        if (s.texGenModes[i] == 1 || s.texGenModes[i] == 4)
            return true;
    return false;
}

// Mode 1 is the one case whose text multiplies by this matrix, to bring the normal into eye space.
bool NeedsInverseTransposeModelView(const FixedFunctionState& s)
{
    for (int i = 0; i < s.stageCount; ++i)
        if (s.texGenModes[i] == 1)
            return true;
    return false;
}

std::string Number(int value) { return std::to_string(value); }

// Channel 0 stands for all four components, 1 for rgb and 2 for alpha, here and in the combiner
// writers.
const char* ChannelType(int channel) { return channel == 0 ? "vec4" : channel == 1 ? "vec3" : "float"; }
}

void TextureUnitState::Reset()
{
    // An identity matrix together with a texGen of -1 is what keeps a reset unit from asking for a
    // texture matrix in the key.
    matrix.SetIdentity();
    envColor[0] = envColor[1] = envColor[2] = envColor[3] = -1.0f;
    cachedFloat = 1000000.0f;
    bound = -1;
    colorCombiner = alphaCombiner = -1;
    dimension = 0;
    texGen = -1;
    identity = true;
    projected = needsPosition = needsNormal = false;
}

void TextureUnitState::SetTexGen(int mode)
{
    texGen = mode;
    // Modes 2 and 3 derive coordinates from the position, 1, 4 and 5 from the normal; other
    // values, such as 0 and -1, need neither.
    needsPosition = mode == 2 || mode == 3;
    needsNormal = mode == 1 || mode == 4 || mode == 5;
}

GLESDrawFlags& GetGLESDrawFlags()
{
    // One instance shared by all callers, who get a reference and can change it.
    static GLESDrawFlags flags;
    return flags;
}

int GetFixedFunctionTransformBlockID()
{
    // Looked up once and then reused. The vertex generator turns the ID back into the block's
    // name, so text and ID cannot disagree.
    static const int id = GetFastPropertyNameID("_ffTransform");
    return id;
}

int GetFixedFunctionUVTransformBlockID()
{
    static const int id = GetFastPropertyNameID("_ffUVTransform");
    return id;
}

FixedFunctionState BuildFixedFunctionStateGLES(const FixedFunctionDeviceState& state, int fogMode)
{
    FixedFunctionState key;
    // Filling each byte, gaps between members included, lets two keys built from equal state match
    // byte for byte. Combiners of unused stages and types of unused lights keep all bits set.
    std::memset(&key, 0xFF, sizeof(key));
    std::fill(key.texGenModes, key.texGenModes + FixedFunctionState::kMaxStages, 0);
    // These masks are built by OR-ing bits in, so they must start from zero rather than from the
    // fill.
    key.cubeStageMask = 0;
    key.texMatrixModes = 0;
    key.padding = 0;

    uint16_t flags = state.lighting ? FixedFunctionState::kLighting : 0;
    if (state.lighting)
    {
        key.lightCount = uint8_t(state.lightCount);
        uint32_t types = 0xFFFFFFFFu;
        bool allDirectional = true;
        // Each light takes four bits, so eight fill the word. Two lights of types 1 and 0 turn
        // 0xFFFFFFFF into 0xFFFFFFF1 and then 0xFFFFFF01.
        for (int i = 0; i < state.lightCount && i < 8; ++i)
        {
            const uint32_t type = uint32_t(state.lightTypes[i]) & 0xF;
            types = (types & ~(0xFu << (4 * i))) | (type << (4 * i));
            allDirectional = allDirectional && type == 1;
        }
        if (state.lightCount >= 1)
            key.lightTypes = types;
        // Also set when lighting is on with no lights, as the loop then finds no exception;
        // NeedsEyePosition checks the light count as well.
        if (allDirectional)
            flags |= FixedFunctionState::kAllLightsDirectional;
        if (state.separateSpecular)
            flags |= FixedFunctionState::kSpecular;
        // Picks which material terms the vertex color replaces. 0 replaces none, and an unknown
        // mode is reported and then treated the same way.
        if (state.colorMaterial == 1)
            flags |= FixedFunctionState::kColorMaterialEmission;
        else if (state.colorMaterial == 2)
            flags |= FixedFunctionState::kColorMaterialAmbientDiffuse;
        else if (state.colorMaterial != 0)
            ErrorString("Unsupported color material mode");
    }
    else
    {
        // With lighting off, the lights are left out of the key, so changing them does not call
        // for another shader.
        key.lightCount = 0;
    }
    if (!state.vertexColor)
        flags |= FixedFunctionState::kConstantColor;

    // A negative count becomes 0 and a large one stops at the size of the key's arrays.
    const int stages = std::clamp(state.unitsInUse, 0, int(FixedFunctionState::kMaxStages));
    key.stageCount = uint8_t(stages);
    for (int i = 0; i < stages; ++i)
    {
        const TextureUnitState& unit = state.textureUnits[i];
        if (unit.dimension == 4)
            key.cubeStageMask |= uint8_t(1u << i);
        key.colorCombiners[i] = uint32_t(unit.colorCombiner);
        key.alphaCombiners[i] = uint32_t(unit.alphaCombiner);
        key.texGenModes[i] = unit.texGen;
        // Two bits per stage: the lower asks for a texture matrix, the upper for projection. Stage
        // 1 with both sets bits 2 and 3, 0xC. Texgen forces the matrix bit because the text for
        // modes 1 and 2 multiplies by the matrix without testing whether it was declared.
        if (!unit.identity || unit.texGen > 0)
            key.texMatrixModes |= 1u << (2 * i);
        if (unit.projected)
            key.texMatrixModes |= 1u << (2 * i + 1);
    }

    key.fogMode = uint8_t(fogMode < 0 ? 0 : fogMode);
    int alpha = state.alphaTestFunc;
    // These cases need no test in the shader, so they share the value 0 and with it one shader.
    // With the QCOM alpha test available, the shader does not have to do the work.
    if (GetGLESCapabilities().hasAlphaTestQCOM || alpha < 0 || alpha == 255 || alpha == 0 || alpha == 8)
        alpha = 0;
    key.alphaTestFunc = uint8_t(alpha);
    // Points need gl_PointSize written by the vertex shader, since their size is undefined without
    // it.
    if (state.lastTopology == 5)
        flags |= FixedFunctionState::kPointSize;
    key.flags = flags;
    return key;
}

void WriteCombinerArgumentGLSL(std::string& out, int stage, int channel, int operand, int source)
{
    // The complement goes inside the parentheses so that the swizzle applies to the whole
    // difference: channel 1, operand 3 and source 1 give "(vec4(1.0) - texture).aaa".
    out += '(';
    if (operand == 2 || operand == 3)
        out += "vec4(1.0) - ";
    switch (source)
    {
    case 0:
        out += "prev";
        break;
    case 1:
        out += "texture";
        break;
    case 2:
        // The stage number has to match the uniform the fragment generator declares for that
        // stage.
        out += "_glesTextureEnvColor" + Number(stage);
        break;
    case 3:
        out += "v_color";
        break;
    default:
        PrintConsole("Error: Unsupported combiner source %d\n", source);
        out += "vec4(1.0)";
        break;
    }
    out += ')';
    // Operands past 3 get no swizzle and leave a plain vec4.
    if (operand > 3)
        return;
    // Odd operands read alpha and spread it over the channel's width, even ones read the color.
    // For the alpha channel both come down to ".a".
    const bool alpha = operand == 1 || operand == 3;
    if (channel == 0)
        out += alpha ? ".aaaa" : ".rgba";
    else if (channel == 1)
        out += alpha ? ".aaa" : ".rgb";
    else
        out += ".a";
}

void WriteCombinerGLSL(std::string& out, int stage, uint32_t word, int channel)
{
    // The low byte describes argument B, bits 16 to 23 argument A and the top byte the scale; bits
    // 8 to 14 hold the operation or, with the three-argument bit, argument C and a selector. With
    // that bit clear, 0x01010100 on channel 1 gives "color.rgb = (texture).rgb * (prev).rgb;".
    const bool threeArguments = (word & kCombinerThreeArgumentBit) != 0;
    const int sourceB = int(word & 3);
    const int operandB = int((word >> 2) & 0x3F);
    const int sourceA = int((word >> 16) & 3);
    const int operandA = int((word >> 18) & 0x3F);
    const int sourceC = int((word >> 8) & 3);
    // Always odd, so argument C is read through its alpha: selector 0 gives operand 1, alpha, and
    // 1 gives operand 3, one minus alpha.
    const int operandC = 2 * int((word >> 11) & 3) + 1;
    const int scale = int(word >> 24);
    int operation = int((word >> 8) & 0x7F);
    if (threeArguments)
    {
        // Maps the selector to the operations below: 0 to the blend, 1 to multiply-add and 3 to
        // multiply-subtract. 2 is reported and becomes the blend.
        static const int kThreeArgumentOperations[4] = {5, 8, 5, 9};
        const int selector = int((word >> 13) & 3);
        if (selector == 2)
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
        operation = kThreeArgumentOperations[selector];
    }
    else if (operation == 6 || operation == 7)
    {
        // The dot products write all four channels: nothing is left for an alpha line.
        if (channel == 2)
            return;
        // The rgb line is widened to the full vec4, which is why the alpha call can write nothing.
        if (channel == 1)
            channel = 0;
    }

    auto argument = [&](int ch, int operand, int source) { WriteCombinerArgumentGLSL(out, stage, ch, operand, source); };
    const char* type = ChannelType(channel);
    out += "        color";
    out += channel == 0 ? "" : channel == 1 ? ".rgb" : ".a";
    out += " = ";
    switch (operation)
    {
    case 0:
        argument(channel, operandA, sourceA);
        break;
    case 1:
        argument(channel, operandA, sourceA);
        out += " * ";
        argument(channel, operandB, sourceB);
        break;
    case 2:
    case 3:
    case 4:
        // The parentheses make a scale appended at the end apply to the whole sum, not just to its
        // last term.
        out += '(';
        argument(channel, operandA, sourceA);
        out += operation == 4 ? " - " : " + ";
        argument(channel, operandB, sourceB);
        if (operation == 3)
            out += std::string(" - ") + type + "(0.5)";
        out += ')';
        break;
    case 5:
        // B comes first because mix returns its first argument at factor 0: a C of 1 yields A and
        // a C of 0 yields B. Channel 2 makes the factor a single float.
        out += "mix(";
        argument(channel, operandB, sourceB);
        out += ", ";
        argument(channel, operandA, sourceA);
        out += ", ";
        argument(2, operandC, sourceC);
        out += ')';
        break;
    case 6:
    case 7:
        // Operation 6 writes "vec4(vec3(4.0 * dot(...)), A's alpha)" and keeps that alpha, while 7
        // spreads the dot product over all four channels. Subtracting 0.5 and multiplying by 4
        // unpacks vectors stored in the range 0 to 1.
        out += type;
        out += operation == 6 ? "(vec3(4.0 * dot(" : "(4.0 * dot(";
        argument(1, operandA, sourceA);
        out += " - vec3(0.5), ";
        argument(1, operandB, sourceB);
        out += " - vec3(0.5))";
        if (operation == 6)
        {
            out += "), ";
            argument(2, operandA, sourceA);
        }
        out += ')';
        break;
    case 8:
    case 9:
        out += '(';
        argument(channel, operandA, sourceA);
        out += " * ";
        argument(channel, operandC, sourceC);
        out += operation == 8 ? " + " : " - ";
        argument(channel, operandB, sourceB);
        out += ')';
        break;
    // An unknown operation is logged and yields ones of the right type, so the shader text remains
    // well formed.
    default:
        ErrorString(FormatString("Error: Unsupported combiner operation %d\n", operation));
        out += type;
        out += "(1.0)";
        break;
    }
    if (scale != 1)
        out += " * float(" + Number(scale) + ".0)";
    out += ";\n";
}

std::string GenerateFixedFunctionVertexShader(const FixedFunctionState& s, int version)
{
    const bool modern = version >= 300;
    // Uniform blocks depend on the capability, not on the version argument. Inside a block the
    // members go without the "uniform" keyword, hence the blank.
    const bool blocks = GetGLESCapabilities().hasUniformBuffers;
    const char* in = modern ? "in " : "attribute ";
    const char* out = modern ? "out " : "varying ";
    const char* uniform = blocks ? " " : "uniform ";
    const bool lighting = (s.flags & FixedFunctionState::kLighting) != 0;
    const bool eyePosition = NeedsEyePosition(s);
    const bool invTrans = NeedsInverseTransposeModelView(s);
    // There are names for four lights, so a key with six lights lights the vertex with the first
    // four.
    const int lightsDeclared = lighting ? std::min(int(s.lightCount), 4) : 0;
    // These strings are pasted into expressions, so a color material costs nothing at run time.
    // Functions that use them need vertexColor in scope, which is why the lighting helpers take it
    // as a parameter.
    const char* diffuse =
        (s.flags & FixedFunctionState::kColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.diffuse";
    const char* ambient =
        (s.flags & FixedFunctionState::kColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* emission = (s.flags & FixedFunctionState::kColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission";

    std::string t;
    t.reserve(4096);
    auto matrix = [&](const char* name) { t += std::string("    ") + uniform + "highp mat4 " + name + ";\n"; };
    // GLSL requires the version directive ahead of everything else, so nothing may be added to the
    // text before it.
    if (modern)
        t += "#version " + Number(version) + " es\n";
    if (blocks)
        t += std::string("uniform ") + FastPropertyName::GetName(GetFixedFunctionTransformBlockID()) + " {\n";
    matrix(kMVP);
    if (eyePosition)
        matrix(kModelView);
    if (invTrans)
        matrix(kInvTransModelView);
    if (blocks)
        t += "};\n";
    t += std::string(in) + "highp vec4 _glesVertex;\n";
    t += std::string(in) + "mediump vec3 _glesNormal;\n";
    if (s.flags & FixedFunctionState::kConstantColor)
        t += "uniform lowp vec4 _glesFFColor;\n";
    else
        t += std::string(in) + "lowp vec4 _glesColor;\n";
    t += std::string(out) + "lowp vec4 v_color;\n";
    if (s.fogMode > 0)
    {
        t += "uniform highp vec4 _glesFogParams;\n";
        t += "uniform lowp vec4 _glesFogColor;\n";
        t += std::string(out) + "lowp vec4 _glesFogColorPreMul;\n";
        t += std::string(out) + "lowp vec4 _glesFogVar;\n";
    }
    bool anyTextureMatrix = false;
    for (int k = 0; k < s.stageCount; ++k)
    {
        const std::string n = Number(k);
        t += std::string(in) + (s.UsesTextureMatrix(k) ? "highp" : "mediump") + " vec4 _glesMultiTexCoord" + n + ";\n";
        // The same order of tests as in the fragment generator: cube stages pass three components,
        // mode 2 passes four, the rest two. Changing one side alone breaks the link between the
        // shaders.
        if (s.IsCubeStage(k))
            t += std::string(out) + "highp vec3 v_texCoord" + n + ";\n";
        else if (s.texGenModes[k] == 2)
            t += std::string(out) + "highp vec4 v_texGenObjCoord" + n + ";\n";
        else
            t += std::string(out) + "mediump vec2 v_texCoord" + n + ";\n";
        anyTextureMatrix = anyTextureMatrix || s.UsesTextureMatrix(k);
    }
    // Opened only if a stage has a matrix, because GLSL does not accept an empty uniform block.
    if (anyTextureMatrix)
    {
        if (blocks)
            t += std::string("uniform ") + FastPropertyName::GetName(GetFixedFunctionUVTransformBlockID()) + " {\n";
        for (int k = 0; k < s.stageCount; ++k)
            if (s.UsesTextureMatrix(k))
                t += std::string(uniform) + "highp mat4 " + kTextureMatrix + Number(k) + ";\n";
        if (blocks)
            t += "};\n";
    }
    if (lighting)
    {
        t += "struct LightModelParameters {\n"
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
        if (s.lightCount > 0)
        {
            t += "struct LightSourceParameters {\n"
                 "    vec4 diffuse;\n"
                 "    vec4 position;\n"
                 "    vec3 spotDirection;\n"
                 "    vec4 atten;\n"
                 "};\n";
            t += "uniform vec4 glstate_lightmodel_ambient;\n";
            // All four sets of uniforms are declared whatever the light count; main reads just
            // those of the lights in use.
            for (int j = 0; j < 4; ++j)
            {
                t += std::string("uniform vec4 ") + kLightColorNames[j] + ";\n";
                t += std::string("uniform vec4 ") + kLightPositionNames[j] + ";\n";
                t += std::string("uniform vec4 ") + kSpotDirectionNames[j] + ";\n";
                t += std::string("uniform vec4 ") + kLightAttenNames[j] + ";\n";
            }
            t += "uniform mat3 _glesNormalMatrix;\n";
            // Works for both kinds of position: with w of 1 on both sides it is to minus from, and
            // with a "to" whose w is 0 it is the direction itself.
            t += "\nvec3 direction(vec4 from, vec4 to)\n"
                 "{\n"
                 "    return (to.xyz * from.w - from.xyz * to.w);\n"
                 "}\n";
            t += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
                 "{\n"
                 "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
            t += std::string("    vec3 color = NdotL * ") + diffuse + ".rgb * light.diffuse.rgb;\n";
            if (s.flags & FixedFunctionState::kSpecular)
            {
                // The half vector uses a fixed view direction along +z, so highlights do not
                // depend on where the vertex lies on screen. Surfaces facing away from the light
                // get none.
                t += "    if (NdotL > 0.0)\n"
                     "    {\n"
                     "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
                     "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
                     "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
                     "light.diffuse.rgb;\n"
                     "    }\n";
            }
            t += "    return color;\n"
                 "}\n";
            // The light's position is used as the direction as it stands, so it has to arrive
            // normalized.
            t += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
                 "{\n"
                 "    vec3 dirToLight = light.position.xyz;\n"
                 "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
                 "}\n";
            // Shared by point and spot lights. The squared distance is taken before the vector is
            // normalized, as the falloff needs it: atten.z of 0.25 at distance 2 gives 1 / (1 +
            // 0.25 * 4) = 0.5.
            static const char kAttenuation[] =
                "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                "    float distSqr = dot(dirToLight, dirToLight);\n"
                "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                "    dirToLight *= inversesqrt(distSqr);\n";
            t += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
                 "{\n";
            t += kAttenuation;
            t += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
                 "}\n";
            t += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
                 "{\n";
            t += kAttenuation;
            // atten.x is the cosine at which the cone fades to nothing and atten.y the slope from
            // there: with 0.5 and 4, a rho of 0.75 gives full light and 0.5 gives none.
            t += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
                 "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
                 "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
                 "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
                 "}\n";
        }
    }

    t += "\nvoid main()\n{\n";
    t += std::string("    gl_Position = ") + kMVP + " * _glesVertex;\n";
    if (s.flags & FixedFunctionState::kPointSize)
        t += "    gl_PointSize = 1.0;\n";
    // Both sources end up in a local of one name, so the text that follows need not know whether
    // the color is constant.
    t += (s.flags & FixedFunctionState::kConstantColor) ? "    vec4 vertexColor = _glesFFColor;\n"
                                                        : "    vec4 vertexColor = _glesColor;\n";
    if (eyePosition)
        t += std::string("    highp vec4 eyePosition  = ") + kModelView + " * _glesVertex;\n";

    for (int k = 0; k < s.stageCount; ++k)
    {
        const std::string n = Number(k);
        const std::string matrixName = kTextureMatrix + n;
        const std::string input = "_glesMultiTexCoord" + n;
        if (s.IsCubeStage(k))
        {
            // Without the matrix bit the matrix is the identity and is not declared.
            if (s.UsesTextureMatrix(k))
                t += "    v_texCoord" + n + " = vec3(" + matrixName + " * " + input + ");\n";
            else
                t += "    v_texCoord" + n + " = vec3(" + input + ");\n";
            // The coordinate just written serves as the normal and is then replaced by the
            // reflected eye vector.
            if (s.texGenModes[k] == 4)
            {
                t += "{\n";
                t += "    vec3 n = v_texCoord" + n + ".xyz;\n";
                t += "    v_texCoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
                t += "}\n";
            }
        }
        else if (s.texGenModes[k] == 1)
        {
            // The braces give the locals a scope of their own, so several stages can use this
            // text. A reflection of (0,0,1) becomes (0,0,2), m is 1 / 4, and the result is (0.5,
            // 0.5), the middle of the map.
            t += "{\n";
            t += std::string("    vec3 n = vec3(") + kInvTransModelView + " * " + input + ");\n";
            t += "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n";
            t += "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n";
            t += "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n";
            t += "    v_texCoord" + n + " = vec2(" + matrixName + " * vec4(texCoord, 0,0));\n";
            t += "}\n";
        }
        else if (s.texGenModes[k] == 2)
        {
            // All four components are passed on, because the fragment shader divides by w for each
            // pixel.
            t += "    v_texGenObjCoord" + n + " = (" + matrixName + " * " + input + ").xyzw;\n";
        }
        else if (s.UsesTextureMatrix(k))
        {
            t += "    vec4 tmpTexCoord" + n + " = (" + matrixName + " * " + input + ").xyzw;\n";
            // Here the division by w happens per vertex, unlike in mode 2.
            if (s.IsProjected(k))
                t += "    v_texCoord" + n + " = tmpTexCoord" + n + ".xy / tmpTexCoord" + n + ".w;\n";
            else
                t += "    v_texCoord" + n + " = tmpTexCoord" + n + ".xy;\n";
        }
        else
        {
            t += "    v_texCoord" + n + " = " + input + ".xy;\n";
        }
    }

    // Mode 3 squares the scaled depth before the exponential and mode 2 uses it directly. They
    // read different components of the parameters, x and y, while the linear mode 1 uses z and w.
    if (s.fogMode == 3)
    {
        t += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
        t += "    _patchFog = _patchFog * _patchFog;\n";
    }
    else if (s.fogMode == 2)
    {
        t += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
    }
    // The factor is 1 with no fog and 0 in full fog. Its alpha is forced to 1, which makes the
    // premultiplied fog color's alpha 0, so fog leaves the fragment's alpha unchanged.
    if (s.fogMode == 2 || s.fogMode == 3)
        t += "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    else if (s.fogMode == 1)
        t += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); _glesFogVar.a = "
             "1.0;\n";
    if (s.fogMode > 0)
        t += "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";

    if (lighting)
    {
        // The light that does not depend on any source comes first; the loop below adds each
        // light's share to it.
        t += std::string("    vec3 color        = ") + emission + ".rgb + " + ambient + ".rgb * _glesLightModel.ambient.rgb;\n";
        if (s.lightCount > 0)
        {
            t += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            for (int j = 0; j < lightsDeclared; ++j)
            {
                const std::string light = "light" + Number(j);
                t += "    LightSourceParameters " + light + ";\n";
                t += "    " + light + ".diffuse = " + kLightColorNames[j] + ";\n";
                t += "    " + light + ".position = " + kLightPositionNames[j] + ";\n";
                t += "    " + light + ".spotDirection = " + kSpotDirectionNames[j] + ".xyz;\n";
                t += "    " + light + ".atten = " + kLightAttenNames[j] + ";\n";
                const int type = s.GetLightType(j);
                // The type is settled while the text is written, so the shader has no branch on
                // it. Anything other than 0 and 1 is handled as a point light.
                if (type == 0)
                    t += "    color += computeSpotLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
                else if (type == 1)
                    t += "    color += computeDirLight(" + light + ", eyeNormal, vertexColor);\n";
                else
                    t += "    color += computePointLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
            }
        }
        // Lights do not touch alpha: it comes from the material's diffuse, or from the vertex
        // color when that replaces it.
        t += std::string("    float alpha = ") + diffuse + ".a;\n";
        t += "    v_color = vec4(color, alpha);\n";
    }
    else
    {
        t += "    v_color = vertexColor;\n";
    }
    t += "}\n";
    return t;
}

std::string GenerateFixedFunctionFragmentShader(const FixedFunctionState& s, int version)
{
    const bool modern = version >= 300;
    const char* in = modern ? "in " : "varying ";
    // Functions past 8 never come from a blend state: no test for them either.
    const bool alphaTest = s.alphaTestFunc >= 1 && s.alphaTestFunc <= 7;

    std::string t;
    t.reserve(2048);
    if (modern)
        t += "#version " + Number(version) + " es\n";
    t += std::string(in) + "lowp vec4 v_color;\n";
    if (alphaTest)
        t += "uniform lowp float _glesAlphaTestReference;\n";
    if (s.fogMode > 0)
    {
        t += std::string(in) + "lowp vec4 _glesFogColorPreMul;\n";
        t += std::string(in) + "lowp vec4 _glesFogVar;\n";
    }
    for (int i = 0; i < s.stageCount; ++i)
    {
        const std::string n = Number(i);
        if (s.IsCubeStage(i))
            t += std::string(in) + "highp vec3 v_texCoord" + n + ";\n";
        else if (s.texGenModes[i] == 2)
            t += std::string(in) + "highp vec4 v_texGenObjCoord" + n + ";\n";
        else
            t += std::string(in) + "mediump vec2 v_texCoord" + n + ";\n";
        t += (s.IsCubeStage(i) ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler") + n + ";\n";
        t += "uniform lowp vec4 _glesTextureEnvColor" + n + ";\n";
    }
    // GLSL ES 3.00 has no gl_FragColor, so an output has to be declared and is written at the end
    // of main.
    if (modern)
        t += "out lowp vec4 _glesFragColor;\n";
    t += "\nvoid main()\n{\n";
    t += "    lowp vec4 color = v_color;\n";
    for (int i = 0; i < s.stageCount; ++i)
    {
        if (!s.IsCubeStage(i) && s.texGenModes[i] == 2)
        {
            const std::string n = Number(i);
            // The local takes the name the other stages have as a varying, so the lookup below is
            // the same for all.
            t += "\thighp vec2 v_texCoord" + n + " = v_texGenObjCoord" + n + ".xy / v_texGenObjCoord" + n + ".w;\n";
        }
    }
    for (int j = 0; j < s.stageCount; ++j)
    {
        const std::string n = Number(j);
        t += "    {\n        /* Combiner " + n + " */\n";
        // Version 3.00 has one overloaded lookup where older versions name it by sampler type. The
        // local called texture comes into scope after its initializer, so the call still reaches
        // the built-in.
        const char* lookup = modern ? "texture" : s.IsCubeStage(j) ? "textureCube" : "texture2D";
        t += std::string("        lowp vec4 texture = ") + lookup + "(u_sampler" + n + ", v_texCoord" + n + ");\n";
        // Stage 0 starts from the vertex color, later ones from the previous result. The copy
        // keeps that value readable while color is being overwritten.
        t += std::string("        lowp vec4 prev = ") + (j > 0 ? "color" : "v_color") + ";\n";
        // Equal words are written as one vec4 line; otherwise rgb and alpha get a line each, in
        // that order.
        if (s.colorCombiners[j] != s.alphaCombiners[j])
        {
            WriteCombinerGLSL(t, j, s.colorCombiners[j], 1);
            WriteCombinerGLSL(t, j, s.alphaCombiners[j], 2);
        }
        else
        {
            WriteCombinerGLSL(t, j, s.colorCombiners[j], 0);
        }
        t += "    }\n";
    }
    // With a fog factor of 0.25 the result is a quarter of the color plus the fog color already
    // scaled by 0.75 in the vertex shader.
    t += std::string("    ") + (modern ? "_glesFragColor" : "gl_FragColor") +
         (s.fogMode > 0 ? " = color * _glesFogVar + _glesFogColorPreMul;\n" : " = color;\n");
    if (alphaTest)
    {
        // Function 1 never passes, so the discard stands without a condition and the reference
        // goes unread.
        if (s.alphaTestFunc == 1)
        {
            t += "        discard;\n";
        }
        else
        {
            // The table holds the opposite of each comparison, since the text says when to
            // discard: function 5 passes on greater, so it discards on "<=". Entries 0 and 1 are
            // not reached here.
            static const char* const kNegated[8] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
            t += std::string("    if (color.a ") + kNegated[s.alphaTestFunc] + "_glesAlphaTestReference)\n";
            t += "        discard;\n";
        }
    }
    t += "}\n";
    return t;
}
