// Uniform discovery into a program's parameter list, and the per-program cache
// that skips vector uniforms whose value did not change.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GpuProgramParameters;
struct BuiltinShaderParamValues;

// Last values set per uniform location (16 bytes a slot, 0xFF bytes when fresh).
struct UniformValueCache
{
    uint8_t* slots = nullptr;
    int count = 0;

    void Allocate(const GpuProgramParameters& params, int fogColorLocation, int fogParamsLocation);
    void Free();
};

// Sets a 1-4 component uniform through the cache; the integer flag truncates to ints.
void SetUniformCached(UniformValueCache& cache, int components, bool integer, int location, const float* values);

// GLSL name of a builtin uniform -> the engine's property name, or null.
const char* LookupBuiltinUniformName(const char* glslName);

// Fills the parameters from the program's active uniforms; samplers get the next
// texture unit when registerTextures is set.
void DiscoverUniforms(unsigned program, GpuProgramParameters& params, bool registerTextures);

// Uploads the value parameters from a packed value stream (vectors 16 bytes,
// matrices a count word and that many floats) through the cache; without a
// stream, the builtin values. Answers the stream position after the values.
const uint8_t* ApplyParameterValues(UniformValueCache& cache, GpuProgramParameters& params,
                                    const BuiltinShaderParamValues& builtins, const uint8_t* stream);

// Uploads the builtin vectors and matrices the parameters name, from the device's block.
void ApplyBuiltinParameterValues(UniformValueCache& cache, GpuProgramParameters& params,
                                 const BuiltinShaderParamValues& builtins);

// What a property block calls to set uniforms of the program in use directly.
class GLESUniformSetter
{
public:
    GLESUniformSetter(GfxDevice& device, UniformValueCache& cache)
        : m_Device(device)
        , m_Cache(cache)
    {
    }
    // Components 1-4 go through the cache; other counts are ignored.
    void SetVector(bool integer, int location, const float* values, int components);
    // 4x4, column-major, without the cache.
    void SetMatrix(int location, const float* values);
    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension);

private:
    GfxDevice& m_Device;
    UniformValueCache& m_Cache;
};

struct GfxMaterialProperties;
// Applies a pending per-draw property block to the program in use (with a
// program: each property the parameters list with the same kind) and empties it.
void ApplyPendingPropertyBlock(GfxMaterialProperties& block, bool hasProgram, const GpuProgramParameters* params,
                               GLESUniformSetter& setter);

// GL uniform buffers of a device, one per block name and size, each with a
// shadow copy so unchanged data is not uploaded again.
class UniformBufferSetGLES
{
public:
    UniformBufferSetGLES() = default;
    ~UniformBufferSetGLES();
    UniformBufferSetGLES(const UniformBufferSetGLES&) = delete;
    UniformBufferSetGLES& operator=(const UniformBufferSetGLES&) = delete;

    // Index of the buffer for this block, created (zeroed, dirty, no slot) when new.
    int GetOrCreate(int propertyID, int size);
    // Index or -1; a slot of 0 or more is stored in the entry.
    int FindIndex(int propertyID, int slot, int size);
    // Copies bytes into the shadow copy; marks the buffer dirty only when they changed.
    // Index -1 and writes outside the buffer do nothing.
    void SetData(int index, int offset, const void* data, int bytes);
    // Uploads dirty buffers and binds every buffer that has a slot.
    void Apply();
    void ResetSlots();
    void Clear();

    int GetCount() const { return int(m_Entries.size()); }
    unsigned GetBuffer(int index) const { return m_Entries[size_t(index)].buffer; }
    bool IsDirty(int index) const { return m_Entries[size_t(index)].dirty; }

private:
    struct Entry
    {
        std::vector<uint8_t> shadow;
        unsigned buffer = 0;
        int16_t slot = -1;
        bool dirty = true;
    };
    static uint32_t MakeKey(int propertyID, int size) { return (uint32_t(propertyID) & 0xFFFFu) | (uint32_t(size) << 16); }

    std::vector<uint32_t> m_Keys;
    std::vector<Entry> m_Entries;
};
