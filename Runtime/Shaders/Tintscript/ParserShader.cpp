// Construction of the parse tree's records and the texture-combiner word decoder.
#include "Runtime/Shaders/Tintscript/ParserShader.h"

#include <cstring>
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Tintscript
{
namespace
{
// A nameID of -1 marks a literal value, as opposed to one tied to a property by its ID.
FloatValue Constant(float value)
{
    FloatValue result;
    result.constant = value;
    result.nameID = -1;
    return result;
}

VectorValue ConstantVector(float x, float y, float z, float w)
{
    VectorValue result;
    result.nameID = -1;
    result.components[0] = Constant(x);
    result.components[1] = Constant(y);
    result.components[2] = Constant(z);
    result.components[3] = Constant(w);
    return result;
}

// The constant is only a placeholder here; the property ID identifies the value.
FloatValue Property(const char* name)
{
    FloatValue result;
    result.constant = 0.0f;
    result.nameID = GetFastPropertyNameID(name);
    return result;
}

void InitStencilOperations(ParserStencilOperations& operations)
{
    operations.pass = Constant(0);
    operations.fail = Constant(0);
    operations.depthFail = Constant(0);
    operations.compare = Constant(8);
}
}

ParserChannelBindings::ParserChannelBindings()
    : slotMask(0)
    , sourceMask(0)
{
    // Zero is a valid source index, so an unbound slot needs -1 to be told apart from one bound to
    // source 0.
    for (int32_t& source : sources)
        source = -1;
}

// Assigns these fields one by one, so a record that is reused carries over no earlier name, tags
// or bindings. Most values are literals; the fog start, end, density and colour refer to global
// properties instead.
void InitShaderStateTemplate(ParserShaderState& state)
{
    state.name.clear();
    state.depthCompare = Constant(4);
    state.depthWrite = Constant(1);
    state.alphaTestCompare = Constant(0);
    state.alphaTestReference = Constant(0);
    state.shininess = Constant(0);
    state.cullMode = Constant(2);
    state.slopeDepthBias = Constant(0);
    state.constantDepthBias = Constant(0);
    state.lighting = 0;
    state.alphaToMask = Constant(0);
    state.srcBlend = Constant(1);
    state.dstBlend = Constant(0);
    state.srcBlendAlpha = Constant(1);
    state.dstBlendAlpha = Constant(0);
    state.blendOp = Constant(0);
    state.blendOpAlpha = Constant(0);
    // The value 15 sets the four lowest bits.
    state.colorMask = Constant(15);
    state.color = ConstantVector(0, 0, 0, 1);
    state.materialDiffuse = ConstantVector(0, 0, 0, 1);
    state.materialAmbient = ConstantVector(0, 0, 0, 1);
    state.materialSpecular = ConstantVector(0, 0, 0, 1);
    state.materialEmission = ConstantVector(0, 0, 0, 1);
    state.separateSpecular = 0;
    InitStencilOperations(state.stencil);
    InitStencilOperations(state.stencilFront);
    InitStencilOperations(state.stencilBack);
    // The value 255 sets all eight low bits, so neither stencil mask blocks a bit of an 8-bit
    // stencil value.
    state.stencilReadMask = Constant(255);
    state.stencilWriteMask = Constant(255);
    state.stencilReference = Constant(0);
    state.fogStart = Property("norva_FogStart");
    state.fogEnd = Property("norva_FogEnd");
    state.fogDensity = Property("norva_FogDensity");
    state.fogColor = ConstantVector(0, 0, 0, 0);
    // The ID is set on the vector as a whole, while its four components stay literals of 0. It
    // must come after ConstantVector, which sets the ID to -1.
    state.fogColor.nameID = GetFastPropertyNameID("norva_FogColor");
    state.fogMode = -1;
    // Program also uses -1 for having no single index.
    state.programSingleIndex = -1;
    state.colorMaterialMode = 0;
    state.channels = ParserChannelBindings();
    state.tags.clear();
    state.lod = 0;
}

ParserProperty::ParserProperty(const std::string& name, const std::string& description, ParserPropertyType type,
                               const std::vector<std::string>& attributeWords)
    : name(name)
    , description(description)
    , type(type)
    , flags(0)
    , defaultValue{0, 0, 0, 0}
{
    // The two recognised words, in any ASCII case, become flag bits and are not stored as
    // attributes. All other words are kept with their spelling and order.
    for (const std::string& word : attributeWords)
    {
        if (StrICmp(word.c_str(), "HideInInspector") == 0)
            flags |= kParserPropertyHideInInspector;
        else if (StrICmp(word.c_str(), "PerRendererData") == 0)
            flags |= kParserPropertyPerRendererData;
        else
            attributes.push_back(word);
    }
}

ParserTextureStage::ParserTextureStage()
    : colorCombiner(kDefaultTextureCombiner)
    , alphaCombiner(kDefaultTextureCombiner)
{
}

// Unpacks both forms of the word. Bits 0-1 and 2-7 hold source and operand of argument 1, bits
// 16-17 and 18-23 those of argument 0, and bits 24-31 the scale; bit 15 selects the three-argument
// form. For example, 0x01060102 gives source 2 and operand 1 for argument 0, source 2 and operand
// 0 for argument 1, scale 1 and operation 1.
DecodedTextureCombiner DecodeTextureCombiner(uint32_t word, int flag)
{
    static const int kThreeArgumentOperations[4] = {kCombinerOpLerp, kCombinerOpMultiplyAdd, kCombinerOpMultiplyAddSigned,
                                                    kCombinerOpMultiplySubtract};
    DecodedTextureCombiner decoded;
    decoded.sources[0] = (word >> 16) & 3;
    decoded.operands[0] = (word >> 18) & 0x3F;
    decoded.sources[1] = word & 3;
    decoded.operands[1] = (word >> 2) & 0x3F;
    decoded.scale = static_cast<int>(word >> 24);
    if ((word & 0x8000) != 0)
    {
        // The third argument is always read as an alpha: only its one-minus bit is kept.
        decoded.sources[2] = (word >> 8) & 3;
        // Word bits 11 and 12 land in bits 1 and 2 and bit 0 is forced on, so the operand is 1, 3,
        // 5 or 7.
        decoded.operands[2] = static_cast<int>(((word >> 10) & 6) | 1);
        const int selector = (word >> 13) & 3;
        // Selector 2 depends on the flag: the word bits 0xC000 give selector 2, which means a lerp
        // when the flag is 0 and the signed multiply-add otherwise. The other selectors ignore the
        // flag.
        decoded.operation = (selector == 2 && flag == 0) ? kCombinerOpLerp : kThreeArgumentOperations[selector];
    }
    else
    {
        // Bit 15 is clear in this branch, so the operation lies between 0 and 127.
        decoded.operation = (word >> 8) & 0xFF;
        decoded.sources[2] = 0;
        decoded.operands[2] = 0;
    }
    return decoded;
}

bool ParserSubProgram::SetKeywords(const std::vector<std::string>& names, std::string& failedName)
{
    // The mask is gathered in a local, so a failure leaves keywordMask as it was.
    uint64_t mask = 0;
    for (const std::string& name : names)
    {
        // This lookup registers names that are new, and those registered before a failure stay
        // registered. An index of 64 or more means the registry is full.
        const int index = GetShaderKeywordIndex(name.c_str());
        if (index < 0 || index >= kMaxShaderKeywords)
        {
            failedName = name;
            return false;
        }
        // The 64-bit one is needed for indices from 32 up, where shifting a 32-bit value would be
        // undefined. A repeated name just sets the same bit again.
        mask |= uint64_t(1) << index;
    }
    keywordMask = mask;
    return true;
}

void ParserSubProgram::AddConstantBuffer(const std::string& name, int size)
{
    ParserConstantBuffer buffer;
    buffer.name = name;
    buffer.size = size;
    constantBuffers.push_back(buffer);
}

void ParserSubProgram::AddConstantBufferBinding(const std::string& name, int bindIndex)
{
    constantBufferBindings.push_back(ParserConstantBufferBinding{name, bindIndex});
}

// Call order decides the owner: before the first AddConstantBuffer a parameter is loose in the
// sub-program, afterwards it belongs to the buffer added last. Loose parameters must therefore be
// added first.
void ParserSubProgram::AddVectorParameter(const std::string& name, int index, int type, int count)
{
    const ParserValueParameter parameter{name, index, type, 1, count};
    if (constantBuffers.empty())
        vectorParams.push_back(parameter);
    else
        constantBuffers.back().vectorParams.push_back(parameter);
}

void ParserSubProgram::AddMatrixParameter(const std::string& name, int index, int type, int rows)
{
    // A matrix passes its row count where a vector passes 1, and a fixed 4 where a vector passes
    // its count.
    const ParserValueParameter parameter{name, index, type, rows, 4};
    if (constantBuffers.empty())
        matrixParams.push_back(parameter);
    else
        constantBuffers.back().matrixParams.push_back(parameter);
}

void ParserSubProgram::AddTextureParameter(const std::string& name, int index, int samplerIndex, int dimension)
{
    // Unlike vectors and matrices, textures stay with the sub-program even after a constant buffer
    // was added.
    textureParams.push_back(ParserTextureParameter{name, index, samplerIndex, dimension});
}

void ParserSubProgram::AddBufferParameter(const std::string& name, int index)
{
    bufferParams.push_back(ParserBufferParameter{name, index});
}

int GetParserProgramKind(const char* type)
{
    // The position in this table is the kind returned, so its order must match the program kind
    // enum. The comparison is case-sensitive: "vp" is found, "VP" gives -1.
    static const char* const kTypes[kParserProgramSlotCount] = {"", "vp", "fp", "gp", "hp", "dp"};
    for (int kind = kParserProgramVertex; kind < kParserProgramSlotCount; ++kind)
        if (std::strcmp(type, kTypes[kind]) == 0)
            return kind;
    return -1;
}

void ParserShader::AddColorProperty(const std::string& name, const std::string& description,
                                    const std::vector<std::string>& attributes, const float value[4])
{
    ParserProperty property(name, description, kParserPropertyColor, attributes);
    // The value parameter is really a pointer, so the size comes from the destination array; the
    // caller must supply that many floats.
    std::memcpy(property.defaultValue, value, sizeof(property.defaultValue));
    properties.push_back(property);
}

void ParserShader::AddVectorProperty(const std::string& name, const std::string& description,
                                     const std::vector<std::string>& attributes, const float value[4])
{
    ParserProperty property(name, description, kParserPropertyVector, attributes);
    std::memcpy(property.defaultValue, value, sizeof(property.defaultValue));
    properties.push_back(property);
}

void ParserShader::AddFloatProperty(const std::string& name, const std::string& description,
                                    const std::vector<std::string>& attributes, float value)
{
    ParserProperty property(name, description, kParserPropertyFloat, attributes);
    // Only the first component is used; the constructor has left the others at 0.
    property.defaultValue[0] = value;
    properties.push_back(property);
}

void ParserShader::AddRangeProperty(const std::string& name, const std::string& description,
                                    const std::vector<std::string>& attributes, float value, float minimum, float maximum)
{
    ParserProperty property(name, description, kParserPropertyRange, attributes);
    // The default comes first and the limits follow: a default of 0.5 in the range 0 to 1 is
    // stored as 0.5, 0, 1, 0. The default is not clamped to the limits.
    property.defaultValue[0] = value;
    property.defaultValue[1] = minimum;
    property.defaultValue[2] = maximum;
    properties.push_back(property);
}

void ParserShader::AddTextureProperty(const std::string& name, const std::string& description,
                                      const std::vector<std::string>& attributes, const TextureDefault& textureDefault)
{
    ParserProperty property(name, description, kParserPropertyTexture, attributes);
    // A texture's default is kept in its own field, and the numeric defaults stay 0.
    property.textureDefault = textureDefault;
    properties.push_back(property);
}
}
