// Uniform discovery, value caches and builtin value upload.
#include "Runtime/GraphicsDevices/gles/GLESUniforms.h"

#include <algorithm>
#include <limits>
#include <cstring>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// Turns a linked GL program's active uniforms into named parameters, then uploads values to them
// while skipping uploads that would change nothing. Discovery runs first, registering uniform
// blocks before the uniforms so that members can refer to their block. Loose vectors then pass
// through a per-location cache, while matrices go straight to GL. Values come from a packed byte
// stream, from the builtin tables or from a pending property block. Block members instead go into
// shadow copies of uniform buffers, which are uploaded and bound in one later pass. The GL uniform
// calls act on the program in use, so it must be current before values are applied.
struct BuiltinUniformName
{
    std::string glsl;
    std::string property;
};

// Built on the first call and never changed afterwards, so pointers into its strings stay valid
// for later callers.
const std::vector<BuiltinUniformName>& BuiltinUniformNameTable()
{
    static const std::vector<BuiltinUniformName> table = [] {
        std::vector<BuiltinUniformName> t = {
            {"gl_ProjectionMatrix", "glstate_matrix_projection"},
            {"gl_NormalMatrix", "_glesNormalMatrix"},
            {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
            {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
            {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
            {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
        };
        for (int i = 0; i < 8; ++i)
            t.push_back({"gl_TextureMatrix" + std::to_string(i), "glstate_matrix_texture" + std::to_string(i)});
        static const char* const kFields[] = {"diffuse", "position", "spotDirection", "atten"};
        // Each light field starts eight vector indices after the previous one, though only four
        // lights are listed per field. For example, "position" (f = 1) of light 2 maps to vector 1
        // * 8 + 2 = 10.
        for (int f = 0; f < 4; ++f)
            for (int i = 0; i < 4; ++i)
                t.push_back({"_glesLightSource[" + std::to_string(i) + "]." + kFields[f], GetBuiltinVectorName(f * 8 + i)});
        t.push_back({"_glesLightModel.ambient", "glstate_lightmodel_ambient"});
        return t;
    }();
    return table;
}

// Upper bound on the elements registered for one array; longer arrays are cut to it after an error
// is logged.
const int kMaxUniformArraySize = 99;

// A positive matrixRows selects a square matrix and ignores components, which stays 0 for matrix
// types. For a member of a uniform block, location carries a byte offset and block the index of
// its constant buffer; otherwise block is -1.
void AddValue(GpuProgramParameters& params, const std::string& name, int type, int components, int location, int matrixRows,
              int block)
{
    if (matrixRows > 0)
        params.AddMatrixParam(name.c_str(), type, location, matrixRows, matrixRows, block, nullptr);
    else
        params.AddVectorParam(name.c_str(), type, location, components, block, nullptr);
}

// The entry-point table stores plain void pointers, so each call casts to one of these signatures.
// They must match the GL prototypes exactly, since the cast removes any compiler check.
typedef void (*GetActiveUniformBlockivFn)(GLuint, GLuint, GLenum, GLint*);
typedef void (*GetActiveUniformBlockNameFn)(GLuint, GLuint, GLsizei, GLsizei*, char*);
typedef void (*UniformBlockBindingFn)(GLuint, GLuint, GLuint);
typedef void (*GetActiveUniformsivFn)(GLuint, GLsizei, const GLuint*, GLenum, GLint*);
typedef void (*BindBufferBaseFn)(GLenum, GLuint, GLuint);

const GLenum kActiveUniformBlocks = 0x8A36;
const GLenum kUniformBlockDataSize = 0x8A40;
const GLenum kUniformBlockIndex = 0x8A3A;
const GLenum kUniformOffset = 0x8A3B;
const GLenum kUniformBuffer = 0x8A11;
const GLenum kSampler3D = 0x8B5F;
const GLenum kSampler2DShadow = 0x8B62;
const GLenum kSamplerCubeShadow = 0x8DC5;

// Uniform blocks become constant buffers with binding index = block index.
void DiscoverUniformBlocks(unsigned program, GpuProgramParameters& params)
{
    const GLESEntryPoints& entry = GetGLESEntryPoints();
    // Without all three functions the blocks can't be named, sized and bound, so the parameters
    // are left untouched.
    if (!entry.glGetActiveUniformBlockiv || !entry.glGetActiveUniformBlockName || !entry.glUniformBlockBinding)
        return;
    GLint blockCount = 0;
    GLES_CALL(glGetProgramiv(program, kActiveUniformBlocks, &blockCount));
    // Old buffers are dropped before the loop adds new ones, so a repeated discovery doesn't
    // append to the earlier list.
    params.ClearConstantBuffers();
    for (GLint i = 0; i < blockCount; ++i)
    {
        char name[1024];
        GLsizei length = 0;
        GLES_CALL(reinterpret_cast<GetActiveUniformBlockNameFn>(entry.glGetActiveUniformBlockName)(program, GLuint(i),
                                                                                                   sizeof(name), &length, name));
        GLint size = 0;
        GLES_CALL(reinterpret_cast<GetActiveUniformBlockivFn>(entry.glGetActiveUniformBlockiv)(program, GLuint(i),
                                                                                               kUniformBlockDataSize, &size));
        // Built from the length GL reports, which excludes the terminator. Buffers are added in
        // block order, matching the block index that DiscoverUniforms later stores with each
        // member.
        params.AddConstantBuffer(GetFastPropertyNameID(std::string(name, size_t(length)).c_str()), size, i);
        // Block i reads from binding point i, so a buffer meant for this block has to be bound to
        // that same number.
        GLES_CALL(reinterpret_cast<UniformBlockBindingFn>(entry.glUniformBlockBinding)(program, GLuint(i), GLuint(i)));
    }
}
}

// Sizes the cache by the highest location among single vectors, the two fog uniforms and the
// per-instance values, because slots are indexed directly by location. Gaps between locations cost
// 16 bytes each. Run it after discovery, when the parameter locations are known.
void UniformValueCache::Allocate(const GpuProgramParameters& params, int fogColorLocation, int fogParamsLocation)
{
    Free();
    int largest = std::max(fogColorLocation, fogParamsLocation);
    // Matrices and arrays are left out because their uploads don't go through the cache.
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
        if (p.rows == 1 && p.arraySize == 1)
            largest = std::max(largest, p.index);
    const BuiltinInstanceParams& instance = params.GetInstanceParams();
    for (const InstanceMatrixSlot& slot : instance.matrices)
        largest = std::max(largest, slot.location);
    largest = std::max(largest, instance.vector.location);
    // Locations start at 0, so a highest location of 5 needs 6 slots, or 96 bytes plus 16 spare.
    // If every location is -1, count becomes 0 and only the spare bytes are allocated.
    count = largest + 1;
    slots = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemGfxDevice, size_t(count) * 16 + 16, 16));
    // All-ones bytes form a NaN pattern that ordinary values don't have, so the first write to
    // each location differs from its slot and reaches GL. Zero filling would make a first upload
    // of 0.0 look redundant.
    std::memset(slots, 0xFF, size_t(count) * 16);
}

// Resets the pointer and count as well, so calling it twice is harmless and a freed cache treats
// every location as uncached.
void UniformValueCache::Free()
{
    if (slots)
        NORVA_FREE(kMemGfxDevice, slots);
    slots = nullptr;
    count = 0;
}

// Uploads one vector of 1 to 4 components unless the cache already holds the same bytes. GL keeps
// uniform values per program, so a cache may serve only the program whose locations it was sized
// for. Any upload that bypasses it for a cached location leaves the slot stale.
void SetUniformCached(UniformValueCache& cache, int components, bool integer, int location, const float* values)
{
    if (location < 0 || components < 1 || components > 4)
        return;
    // A location beyond the cache is still uploaded, just without the redundancy check.
    if (location < cache.count)
    {
        uint8_t* slot = cache.slots + size_t(location) * 16;
        // Only the components in use are compared, as raw bits. Thus 0.0 and -0.0 count as
        // different, which costs an extra upload but never loses a change.
        if (std::memcmp(slot, values, size_t(components) * 4) == 0)
            return;
        std::memcpy(slot, values, size_t(components) * 4);
    }
    // Values arrive as floats even for int and bool uniforms and are cached in that form. The
    // conversion truncates, so 2.9 is sent as 2.
    if (integer)
    {
        GLint v[4];
        for (int i = 0; i < components; ++i)
            v[i] = GLint(values[i]);
        switch (components)
        {
        case 1:
            GLES_CALL_RECORDED(glUniform1iv, location, 1, v);
            break;
        case 2:
            GLES_CALL_RECORDED(glUniform2iv, location, 1, v);
            break;
        case 3:
            GLES_CALL_RECORDED(glUniform3iv, location, 1, v);
            break;
        default:
            GLES_CALL_RECORDED(glUniform4iv, location, 1, v);
            break;
        }
        return;
    }
    switch (components)
    {
    case 1:
        GLES_CALL_RECORDED(glUniform1fv, location, 1, values);
        break;
    case 2:
        GLES_CALL_RECORDED(glUniform2fv, location, 1, values);
        break;
    case 3:
        GLES_CALL_RECORDED(glUniform3fv, location, 1, values);
        break;
    default:
        GLES_CALL_RECORDED(glUniform4fv, location, 1, values);
        break;
    }
}

// Needs an exact match, including any array index in the name, and returns null for names outside
// the table. The result points into the static table, so the caller must not free it.
const char* LookupBuiltinUniformName(const char* glslName)
{
    for (const BuiltinUniformName& row : BuiltinUniformNameTable())
        if (row.glsl == glslName)
            return row.property.c_str();
    return nullptr;
}

// Walks the active uniforms and registers each supported one under its builtin property name or
// its own GLSL name. Samplers are given consecutive texture units when registerTextures is set,
// which writes to the program, so it must be in use then. Types outside the switch are ignored.
void DiscoverUniforms(unsigned program, GpuProgramParameters& params, bool registerTextures)
{
    const bool blocks = GetGLESCapabilities().hasUniformBuffers;
    // Blocks have to be registered first because AddValue attaches members to them by index.
    if (blocks)
        DiscoverUniformBlocks(program, params);
    GLint uniformCount = 0;
    GLES_CALL(glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount));
    int textureUnit = 0;
    for (GLint u = 0; u < uniformCount; ++u)
    {
        char buffer[1024];
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        GLES_CALL(glGetActiveUniform(program, GLuint(u), sizeof(buffer), &length, &arraySize, &type, buffer));
        std::string glslName(buffer, size_t(length));
        // The fog uniforms never become parameters; UniformValueCache::Allocate takes their
        // locations as separate arguments.
        if (glslName == "_norva_FogParams" || glslName == "_norva_FogColor")
            continue;
        const char* builtin = LookupBuiltinUniformName(glslName.c_str());
        // GL's own built-in uniforms are skipped even when the table knows them; the table's
        // "_gles" names continue and take their property name.
        if (glslName.compare(0, 3, "gl_") == 0)
            continue;
        GLint location = GLES_CALL(glGetUniformLocation(program, glslName.c_str()));
        GLint block = -1;
        // Members of a uniform block are active uniforms but have no location, so GL returns -1
        // for them.
        if (location == -1 && blocks && GetGLESEntryPoints().glGetActiveUniformsiv)
        {
            // A block member: its byte offset stands for the location.
            const GLuint index = GLuint(u);
            auto getUniforms = reinterpret_cast<GetActiveUniformsivFn>(GetGLESEntryPoints().glGetActiveUniformsiv);
            GLES_CALL(getUniforms(program, 1, &index, kUniformOffset, &location));
            GLES_CALL(getUniforms(program, 1, &index, kUniformBlockIndex, &block));
        }

        // GL reports an array under its first element's name, such as "foo[0]". The size test
        // requires at least one character before the suffix.
        const bool endsWithZero = glslName.size() >= 4 && glslName.compare(glslName.size() - 3, 3, "[0]") == 0;
        const bool isArray = endsWithZero || arraySize > 1;
        std::string baseName = glslName;
        if (endsWithZero)
            baseName.erase(baseName.size() - 3);
        if (arraySize > kMaxUniformArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            arraySize = kMaxUniformArraySize;
        }
        // With no builtin name, "foo[0]" is registered as "foo0", so a one-element array gets the
        // same naming as the elements of a longer one.
        const std::string name = builtin ? std::string(builtin) : (endsWithZero ? baseName + "0" : glslName);

        // valueType is 0 for float, 1 for int and 2 for bool; anything but 0 makes the upload
        // convert to integers. A matrix sets rows and leaves components at 0.
        int valueType = -1, components = 0, rows = 0;
        switch (type)
        {
        case GL_FLOAT:
            valueType = 0;
            components = 1;
            break;
        case GL_FLOAT_VEC2:
            valueType = 0;
            components = 2;
            break;
        case GL_FLOAT_VEC3:
            valueType = 0;
            components = 3;
            break;
        case GL_FLOAT_VEC4:
            valueType = 0;
            components = 4;
            break;
        case GL_INT:
            valueType = 1;
            components = 1;
            break;
        case GL_INT_VEC2:
            valueType = 1;
            components = 2;
            break;
        case GL_INT_VEC3:
            valueType = 1;
            components = 3;
            break;
        case GL_INT_VEC4:
            valueType = 1;
            components = 4;
            break;
        case GL_BOOL:
            valueType = 2;
            components = 1;
            break;
        case GL_BOOL_VEC2:
            valueType = 2;
            components = 2;
            break;
        case GL_BOOL_VEC3:
            valueType = 2;
            components = 3;
            break;
        case GL_BOOL_VEC4:
            valueType = 2;
            components = 4;
            break;
        case GL_FLOAT_MAT3:
            valueType = 0;
            rows = 3;
            break;
        case GL_FLOAT_MAT4:
            valueType = 0;
            rows = 4;
            break;
        case GL_SAMPLER_2D:
        case kSampler2DShadow:
        case kSampler3D:
        case GL_SAMPLER_CUBE:
        case kSamplerCubeShadow:
            // With registerTextures off, samplers are skipped entirely and keep whatever units
            // they had.
            if (registerTextures)
            {
                // Dimension is 3 for volume textures, 4 for cube maps and 2 for flat ones; shadow
                // samplers share the value of their plain form.
                const int dimension = type == kSampler3D ? 3 : type == GL_SAMPLER_CUBE || type == kSamplerCubeShadow ? 4 : 2;
                GLES_CALL(glUniform1i(location, textureUnit));
                params.AddTextureParam(textureUnit, -1, name.c_str(), dimension, nullptr);
                ++textureUnit;
            }
            continue;
        default:
            continue;
        }
        if (!isArray || arraySize <= 1)
        {
            AddValue(params, name, valueType, components, location, rows, block);
            continue;
        }
        // Each element becomes a parameter of its own, so "foo[0]" of size 3 gives "foo0", "foo1"
        // and "foo2". Locations are asked for one by one because GL doesn't promise that they are
        // consecutive.
        for (int i = 0; i < arraySize; ++i)
        {
            const GLint elementLocation =
                GLES_CALL(glGetUniformLocation(program, (baseName + "[" + std::to_string(i) + "]").c_str()));
            AddValue(params, baseName + std::to_string(i), valueType, components, elementLocation, rows, block);
        }
    }
}

// Reads values in parameter order from a packed stream that has no names or offsets, so the writer
// must have used the same parameter list. Returns the position after this program's data, or null
// when no stream was given and the builtin tables supplied the values instead.
const uint8_t* ApplyParameterValues(UniformValueCache& cache, GpuProgramParameters& params,
                                    const BuiltinShaderParamValues& builtins, const uint8_t* stream)
{
    if (stream == nullptr)
    {
        ApplyBuiltinParameterValues(cache, params, builtins);
        return nullptr;
    }
    params.MakeReadyIfChanged();
    // Consumes one parameter's bytes and uploads it. The stream must advance even for a parameter
    // without a location, or every later value would be read from the wrong place.
    auto apply = [&](const GpuProgramParameters::ValueParameter& p) {
        if (p.rows == 1 && p.arraySize == 1)
        {
            // A vector takes 16 bytes whatever its component count; SetUniformCached then uses
            // only the first p.columns floats.
            float v[4];
            std::memcpy(v, stream, sizeof(v));
            stream += sizeof(v);
            if (p.index >= 0)
                SetUniformCached(cache, p.columns, p.type != 0, p.index, v);
            return;
        }
        // Anything else is stored as a 32-bit float count followed by the floats. A full matrix
        // has a count of 16, so it takes 4 + 64 = 68 bytes.
        int32_t count = 0;
        std::memcpy(&count, stream, 4);
        float m[16] = {};
        std::memcpy(m, stream + 4, sizeof(float) * size_t(std::min(count, 16)));
        stream += 4 + size_t(std::max(count, 0)) * sizeof(float);
        if (p.index < 0)
            return;
        if (p.rows == 3)
        {
            // The source is always laid out as 4x4, so the 3x3 upload takes the first three floats
            // of each of the first three columns and drops elements 3, 7 and 11.
            const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            GLES_CALL_RECORDED(glUniformMatrix3fv, p.index, 1, GL_FALSE, m3);
        }
        else
            GLES_CALL_RECORDED(glUniformMatrix4fv, p.index, 1, GL_FALSE, m);
    };
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
        apply(p);
    // Block members are written by the device's uniform buffers: skip their bytes.
    for (const GpuProgramParameters::ConstantBuffer& cb : params.GetConstantBuffers())
        for (const GpuProgramParameters::ValueParameter& p : cb.values)
            stream += p.rows == 1 && p.arraySize == 1 ? 16 : 4 + 4 * std::max(16, int(p.rows) * p.arraySize * int(p.columns));
    return stream;
}

// Picks out the parameters whose name ID is tagged as builtin and leaves the others alone. The ID
// holds both the kind and an index into the matching table, so no name lookup is needed here.
// Vectors go through the cache, while matrices are sent on every call.
void ApplyBuiltinParameterValues(UniformValueCache& cache, GpuProgramParameters& params, const BuiltinShaderParamValues& builtins)
{
    params.MakeReadyIfChanged();
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
    {
        const uint32_t id = uint32_t(p.nameID);
        const uint32_t kind = id & kShaderPropBuiltinMask;
        const int index = int(id & kShaderPropBuiltinIndexMask);
        if (kind == kShaderPropBuiltinVector && p.rows == 1)
        {
            SetUniformCached(cache, p.columns, p.type != 0, p.index, builtins.GetVector(index).GetPtr());
        }
        else if (kind == kShaderPropBuiltinMatrix && p.rows >= 3)
        {
            const Matrix4x4f& m = builtins.GetMatrix(index);
            if (p.rows == 3)
            {
                const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
                GLES_CALL_RECORDED(glUniformMatrix3fv, p.index, 1, GL_FALSE, m3);
            }
            else
            {
                GLES_CALL_RECORDED(glUniformMatrix4fv, p.index, 1, GL_FALSE, m.GetPtr());
            }
        }
    }
}

void GLESUniformSetter::SetVector(bool integer, int location, const float* values, int components)
{
    if (components >= 1 && components <= 4)
        SetUniformCached(m_Cache, components, integer, location, values);
}

// Matrices have no cache slot, so this reaches GL on every call. It expects 16 floats in
// column-major order, since the transpose flag is off.
void GLESUniformSetter::SetMatrix(int location, const float* values)
{
    GLES_CALL_RECORDED(glUniformMatrix4fv, location, 1, GL_FALSE, values);
}

void GLESUniformSetter::SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension)
{
    m_Device.SetTexture(stage, unit, samplerUnit, texture, dimension, std::numeric_limits<float>::infinity());
}

// Sends the overrides collected in the block to the program, then empties the block. An entry is
// ignored if the program has no matching parameter or if the parameter sits in a uniform block,
// where index is a byte offset and not a location.
void ApplyPendingPropertyBlock(GfxMaterialProperties& block, bool hasProgram, const GpuProgramParameters* params,
                               GLESUniformSetter& setter)
{
    if (hasProgram && params != nullptr)
    {
        const std::vector<uint32_t>& words = block.values;
        for (const GfxMaterialProperties::Entry& entry : block.entries)
        {
            if (entry.valueIndex < 0)
                continue;
            const size_t index = size_t(entry.valueIndex);
            // For a texture entry, the word at valueIndex is the texture ID. Unit, sampler and
            // dimension come from the program's own parameter, and only the first parameter with
            // that name is set.
            if (entry.textureDimension != 0)
            {
                if (index >= words.size())
                    continue;
                for (const GpuProgramParameters::TextureParameter& t : params->GetTextureParams())
                    if (t.nameID == entry.nameID)
                    {
                        setter.SetTexture(kShaderFragment, t.index, t.samplerIndex, TextureID(words[index]), t.dimension);
                        break;
                    }
                continue;
            }
            int block = -1;
            const GpuProgramParameters::ValueParameter* p = params->FindValueParam(entry.nameID, &block);
            if (p == nullptr || block >= 0 || p->index < 0)
                continue;
            const bool matrix = p->rows > 1;
            // Kind 4 marks a matrix entry. A mismatch with the program's type is dropped, because
            // the two forms occupy different numbers of words.
            if (matrix != (entry.kind == 4))
                continue;
            // A value reaching past the words is dropped rather than read past them.
            const size_t needed = matrix ? 16 : 4;
            if (index + needed > words.size())
                continue;
            float v[16];
            std::memcpy(v, words.data() + index, needed * sizeof(float));
            if (matrix)
                setter.SetMatrix(p->index, v);
            else
                setter.SetVector(p->type != 0, p->index, v, p->columns);
        }
    }
    // Emptied even when there was no program, so these overrides can't leak into a later draw.
    block.entries.clear();
    block.values.clear();
    block.textures.clear();
}

UniformBufferSetGLES::~UniformBufferSetGLES() { Clear(); }

// Returns the index of the buffer for this property and size, creating it on first use. Programs
// whose blocks agree in both share one buffer; the same property with another size gets its own.
// Creation leaves the new buffer bound to the uniform buffer target.
int UniformBufferSetGLES::GetOrCreate(int propertyID, int size)
{
    const uint32_t key = MakeKey(propertyID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
            return int(i);
    Entry entry;
    entry.shadow.assign(size_t(size), 0);
    GLES_CALL(glGenBuffers(1, &entry.buffer));
    GLES_CALL(glBindBuffer(kUniformBuffer, entry.buffer));
    GLES_CALL(glBufferData(kUniformBuffer, size, nullptr, GL_DYNAMIC_DRAW));
    RegisterExternalAllocation(GLBufferMemoryKey(entry.buffer), size_t(size), this, __FILE__, __LINE__);
    // Entries and keys are parallel arrays, so both must grow and be cleared together. The
    // returned index stays valid until Clear, since single entries are never removed.
    m_Entries.push_back(std::move(entry));
    m_Keys.push_back(key);
    return int(m_Keys.size()) - 1;
}

// Looks up without creating and returns -1 if nothing matches. A slot of 0 or more is also stored
// in the entry, which makes Apply bind the buffer there; a negative slot leaves the stored one
// unchanged.
int UniformBufferSetGLES::FindIndex(int propertyID, int slot, int size)
{
    const uint32_t key = MakeKey(propertyID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] != key)
            continue;
        if (slot >= 0)
            m_Entries[i].slot = int16_t(slot);
        return int(i);
    }
    return -1;
}

// Changes only the CPU copy; GL sees the data at the next Apply. Several writes to one buffer are
// thereby merged into one upload, and a write of identical bytes doesn't mark it dirty.
void UniformBufferSetGLES::SetData(int index, int offset, const void* data, int bytes)
{
    if (index < 0 || index >= int(m_Entries.size()))
        return;
    Entry& entry = m_Entries[size_t(index)];
    // Offsets come from the program's block layout; a write past the copy is dropped.
    if (offset < 0 || bytes < 0 || size_t(offset) + size_t(bytes) > entry.shadow.size())
        return;
    if (std::memcmp(entry.shadow.data() + offset, data, size_t(bytes)) == 0)
        return;
    std::memcpy(entry.shadow.data() + offset, data, size_t(bytes));
    entry.dirty = true;
}

// Call this after the SetData and FindIndex calls for a draw and before the draw itself, as it
// makes both the data and the slots take effect.
void UniformBufferSetGLES::Apply()
{
    auto bindBufferBase = reinterpret_cast<BindBufferBaseFn>(GetGLESEntryPoints().glBindBufferBase);
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.dirty)
        {
            GLES_CALL(glBindBuffer(kUniformBuffer, entry.buffer));
            // The upper 16 bits of the key are the buffer's size in bytes. The whole buffer is
            // respecified rather than patched, which lets the driver hand out new storage while
            // earlier draws still read the old contents.
            GLES_CALL_RECORDED(glBufferData, GLenum(kUniformBuffer), GLsizeiptr(m_Keys[i] >> 16),
                               static_cast<const void*>(entry.shadow.data()), GLenum(GL_DYNAMIC_DRAW));
        }
        // Binding is repeated even for unchanged buffers, because a slot may have been reassigned
        // since the last pass.
        if (entry.slot >= 0 && bindBufferBase)
            GLES_CALL(bindBufferBase(kUniformBuffer, GLuint(entry.slot), entry.buffer));
        entry.dirty = false;
    }
}

// A slot of -1 means unbound, so Apply still uploads a dirty entry but binds only those that
// FindIndex has since given a slot. Buffers and their contents are kept.
void UniformBufferSetGLES::ResetSlots()
{
    for (Entry& entry : m_Entries)
        entry.slot = -1;
}

// Deletes the GL buffers, so the context that owns them must be current; the destructor relies on
// this too. Every index handed out earlier becomes invalid.
void UniformBufferSetGLES::Clear()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.buffer == 0)
            continue;
        // The tracking key is derived from the buffer name, which GL may reuse once the buffer is
        // deleted, so the record is removed first.
        UnregisterExternalAllocation(GLBufferMemoryKey(entry.buffer), __FILE__, __LINE__);
        GLES_CALL(glDeleteBuffers(1, &entry.buffer));
    }
    m_Entries.clear();
    m_Keys.clear();
}
