// The parse tree of one shader source: what the grammar fills while it reduces
// (properties, sub-shaders, passes with a full copy of their render state,
// texture stages and program variants) and the build then turns into a runtime
// shader. The tree lives from the start of a parse to the end of the build.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/ShaderProperties/TexEnv.h"
#include "Runtime/ShaderProperties/ShaderValues.h"

namespace Tintscript
{

// Source vertex channels a binding may name.
enum ParserVertexChannel
{
    kParserChannelPosition = 0,
    kParserChannelNormal = 1,
    kParserChannelColor = 2,
    kParserChannelUV0 = 3,
    kParserChannelUV1 = 4,
    kParserChannelTangent = 5,
    kParserChannelCount = 6,
};

// Which source channel feeds each shader input slot (-1: unbound).
struct ParserChannelBindings
{
    enum
    {
        kSlotCount = 29
    };

    int32_t sources[kSlotCount];
    uint32_t slotMask;   // bit s: slot s is bound
    uint32_t sourceMask; // bit c: source channel c is used

    ParserChannelBindings();
    bool BindsAnySlot() const { return slotMask != 0; }
};

// One face's stencil operations as the source states them.
struct ParserStencilOperations
{
    FloatValue pass;
    FloatValue fail;
    FloatValue depthFail;
    FloatValue compare;
};

// The render-state template: the grammar keeps a stack of them; state commands
// write into the top one and a pass copies the top one when it closes.
struct ParserShaderState
{
    std::string name; // upper-cased pass name
    FloatValue depthCompare;
    FloatValue depthWrite;
    FloatValue alphaTestCompare;
    FloatValue alphaTestReference;
    FloatValue shininess;
    FloatValue cullMode;
    FloatValue slopeDepthBias;
    FloatValue constantDepthBias;
    uint8_t lighting = 0;
    FloatValue alphaToMask;
    FloatValue srcBlend;
    FloatValue dstBlend;
    FloatValue srcBlendAlpha;
    FloatValue dstBlendAlpha;
    FloatValue blendOp;
    FloatValue blendOpAlpha;
    FloatValue colorMask;
    VectorValue color;
    VectorValue materialDiffuse;
    VectorValue materialAmbient;
    VectorValue materialSpecular;
    VectorValue materialEmission;
    uint8_t separateSpecular = 0;
    ParserStencilOperations stencil; // both faces
    ParserStencilOperations stencilFront;
    ParserStencilOperations stencilBack;
    FloatValue stencilReadMask;
    FloatValue stencilWriteMask;
    FloatValue stencilReference;
    FloatValue fogStart;
    FloatValue fogEnd;
    FloatValue fogDensity;
    VectorValue fogColor;
    int32_t fogMode = -1; // -1: the global fog mode
    int32_t programSingleIndex = -1;
    int32_t colorMaterialMode = 0;
    ParserChannelBindings channels;
    ShaderTagMap tags;
    int32_t lod = 0;
};

// Gives a template the starting values of a pass that states nothing: depth test
// LEqual with writes, back faces culled, blending One Zero, all colours written,
// stencil always passing, and fog from the four global fog properties.
void InitShaderStateTemplate(ParserShaderState& state);

enum ParserPropertyType
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};

enum ParserPropertyFlags
{
    kParserPropertyHideInInspector = 1 << 0,
    kParserPropertyPerRendererData = 1 << 1,
};

struct ParserProperty
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes; // attribute words other than the flag words
    ParserPropertyType type;
    uint32_t flags;
    // Color, Vector: x y z w; Float: [0]; Range: default, minimum, maximum.
    float defaultValue[4];
    TextureDefault textureDefault; // Texture properties only

    // "HideInInspector" and "PerRendererData" (any case) become flags; other
    // attribute words are kept as written.
    ParserProperty(const std::string& name, const std::string& description, ParserPropertyType type,
                   const std::vector<std::string>& attributes);
};

enum ParserPassKind
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

class ParserBasePass
{
public:
    explicit ParserBasePass(ParserPassKind kind)
        : m_Kind(kind)
    {
    }
    virtual ~ParserBasePass() {}
    ParserPassKind GetKind() const { return m_Kind; }

private:
    ParserPassKind m_Kind;
};

// One fixed-function texture command of a pass.
struct ParserTextureStage
{
    int32_t textureID = -1;
    int32_t matrixID = -1;
    uint32_t colorCombiner;
    uint32_t alphaCombiner;
    VectorValue constantColor;
    uint8_t hasConstantColor = 0;

    ParserTextureStage();
};

// Combiner word: bits 0-1 and 2-7 the second argument's source and operand,
// bits 16-17 and 18-23 the first argument's, bits 24-31 the scale; bits 8-15
// the operation, or with bit 15 set a three-argument form whose third argument
// sits in bits 8-12 and whose operation selector is bits 13-14.
enum
{
    kCombinerSourcePrevious = 0,
    kCombinerSourceTexture = 1,
    kCombinerSourceConstant = 2,
    kCombinerSourcePrimary = 3,
    kCombinerSourceAlpha = 4,    // the source's alpha
    kCombinerSourceOneMinus = 8, // one minus the source
    kCombinerOpReplace = 0,
    kCombinerOpModulate = 1,
    kCombinerOpAdd = 2,
    kCombinerOpAddSigned = 3,
    kCombinerOpSubtract = 4,
    kCombinerOpLerp = 5,
    kCombinerOpDot3 = 6,
    kCombinerOpDot3RGBA = 7,
    kCombinerOpMultiplyAdd = 8,
    kCombinerOpMultiplySubtract = 9,
    kCombinerOpMultiplyAddSigned = 10,
    kCombinerThreeArguments = 0x80, // in the operation byte
    // An alpha expression of its own reads the alpha of both arguments.
    kCombinerAlphaArguments = 0x40004,
};
// "texture * previous", which a stage without a Combine command keeps.
const uint32_t kDefaultTextureCombiner = 0x01010100;

struct DecodedTextureCombiner
{
    int operation;
    int sources[3];  // 0 previous, 1 texture, 2 constant, 3 primary
    int operands[3]; // 0 colour, 1 alpha, 2 one minus colour, 3 one minus alpha
    int scale;
};
// Unpacks a combiner word. With flag 0 the multiply-add-signed selector decodes
// to lerp (for devices without it). In the two-argument form the third source
// and operand are 0.
DecodedTextureCombiner DecodeTextureCombiner(uint32_t word, int flag);

// Element types of program parameters.
enum ParserParameterType
{
    kParserParamFloat = 0,
    kParserParamInt = 1,
    kParserParamBool = 2,
    kParserParamHalf = 3,
    kParserParamShort = 4,
};

struct ParserValueParameter
{
    std::string name;
    int32_t index;
    int32_t type;
    int32_t rows;    // 1 for vectors
    int32_t columns; // component count of vectors, 4 for matrices
};

struct ParserTextureParameter
{
    std::string name;
    int32_t index;
    int32_t samplerIndex;
    int32_t dimension;
};

struct ParserBufferParameter
{
    std::string name;
    int32_t index;
};

struct ParserConstantBuffer
{
    std::string name;
    int32_t size;
    std::vector<ParserValueParameter> vectorParams;
    std::vector<ParserValueParameter> matrixParams;
};

struct ParserConstantBufferBinding
{
    std::string name;
    int32_t bindIndex;
};

// One compiled variant of a program block: its text and what it binds.
class ParserSubProgram
{
public:
    // Keyword mask = the bits of the named keywords. False, with the name that
    // found no free keyword slot, when a keyword cannot be registered.
    bool SetKeywords(const std::vector<std::string>& names, std::string& failedName);
    void AddConstantBuffer(const std::string& name, int size);
    void AddConstantBufferBinding(const std::string& name, int bindIndex);
    // Vector and matrix parameters go into the last constant buffer when one is open.
    void AddVectorParameter(const std::string& name, int index, int type, int count);
    void AddMatrixParameter(const std::string& name, int index, int type, int rows);
    void AddTextureParameter(const std::string& name, int index, int samplerIndex, int dimension);
    void AddBufferParameter(const std::string& name, int index);

    std::string text;
    ParserChannelBindings channels;
    uint64_t keywordMask = 0;
    std::vector<ParserValueParameter> vectorParams;
    std::vector<ParserValueParameter> matrixParams;
    std::vector<ParserTextureParameter> textureParams;
    std::vector<ParserBufferParameter> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserConstantBufferBinding> constantBufferBindings;
};

// The variants of one program block that were kept for the platform in use.
class ParserProgram
{
public:
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

enum ParserProgramKind
{
    kParserProgramVertex = 1,   // "vp"
    kParserProgramFragment = 2, // "fp"
    kParserProgramGeometry = 3, // "gp"
    kParserProgramHull = 4,     // "hp"
    kParserProgramDomain = 5,   // "dp"
    kParserProgramSlotCount = 6,
};
// The slot of a program type string, -1 for an unknown type.
int GetParserProgramKind(const char* type);

class ParserPass : public ParserBasePass
{
public:
    explicit ParserPass(const ParserShaderState& templateState)
        : ParserBasePass(kParserPassNormal)
        , name(templateState.name)
        , state(templateState)
        , tags(templateState.tags)
        , lod(templateState.lod)
    {
    }

    std::string name;
    ParserShaderState state;
    ShaderTagMap tags;
    int32_t lod;
    std::vector<ParserTextureStage> textureStages;
    std::unique_ptr<ParserProgram> programs[kParserProgramSlotCount];
};

class ParserUsePass : public ParserBasePass
{
public:
    explicit ParserUsePass(const std::string& reference)
        : ParserBasePass(kParserPassUse)
        , reference(reference)
    {
    }

    std::string reference; // "shader name/PASS NAME"
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass()
        : ParserBasePass(kParserPassGrab)
    {
    }

    std::string name;        // upper-cased
    std::string textureName; // empty: the default grab texture
    ShaderTagMap tags;
};

class ParserSubShader
{
public:
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ShaderTagMap tags;
    int32_t lod = 0;
};

class ParserShader
{
public:
    void AddColorProperty(const std::string& name, const std::string& description, const std::vector<std::string>& attributes,
                          const float value[4]);
    void AddVectorProperty(const std::string& name, const std::string& description, const std::vector<std::string>& attributes,
                           const float value[4]);
    void AddFloatProperty(const std::string& name, const std::string& description, const std::vector<std::string>& attributes,
                          float value);
    void AddRangeProperty(const std::string& name, const std::string& description, const std::vector<std::string>& attributes,
                          float value, float minimum, float maximum);
    void AddTextureProperty(const std::string& name, const std::string& description, const std::vector<std::string>& attributes,
                            const TextureDefault& textureDefault);

    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies; // (dependency name, shader name)
    uint8_t fallbackOff = 0;
};
}
