// Shader property values by name ID, and the lookups GPU programs read them
// through: the pass sheet, then the global sheet, then the device's builtin block.
#pragma once

#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Tintscript
{
// Where a looked-up value came from.
enum PropertySource
{
    kSourceLocal = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceNone = 3,
    kSourceMissing = 4,
};

struct TextureProperty
{
    TextureID texture = 0;
    int dimension = 0;
    Vector4f texelSize = Vector4f(0, 0, 0, 0);
    Vector4f scaleOffset = Vector4f(1, 1, 0, 0);
};

class PropertySheet
{
public:
    void SetFloat(int nameID, float value) { m_Floats[nameID] = value; }
    void SetVector(int nameID, const Vector4f& value) { m_Vectors[nameID] = value; }
    // Matrices (16 floats, column-major) and arrays.
    void SetArray(int nameID, const float* values, int count) { m_Arrays[nameID].assign(values, values + count); }
    void SetTexture(int nameID, const TextureProperty& texture) { m_Textures[nameID] = texture; }
    void SetBuffer(int nameID, ComputeBufferID buffer) { m_Buffers[nameID] = buffer; }
    void Clear();

    const float* FindFloat(int nameID) const;
    const Vector4f* FindVector(int nameID) const;
    const std::vector<float>* FindArray(int nameID) const;
    const TextureProperty* FindTexture(int nameID) const;
    const ComputeBufferID* FindBuffer(int nameID) const;

private:
    std::map<int, float> m_Floats;
    std::map<int, Vector4f> m_Vectors;
    std::map<int, std::vector<float>> m_Arrays;
    std::map<int, TextureProperty> m_Textures;
    std::map<int, ComputeBufferID> m_Buffers;
};

// The process-wide sheet of global shader properties.
PropertySheet& GetGlobalProperties();

// Each lookup answers the value (zeros when missing) and stores its source; the
// address of the value found is stored too when asked (null for missing values).
float ResolveFloatProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where = nullptr);
Vector4f ResolveVectorProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where = nullptr);
// Fills count floats (zeros past what the value holds).
void ResolveArrayProperty(const PropertySheet* sheet, int nameID, float* out, int count, PropertySource* source,
                          const void** where = nullptr);
TextureProperty ResolveTextureProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where = nullptr);
ComputeBufferID ResolveBufferProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where = nullptr);
}

// A float given as a literal or as a float property (nameID -1: the literal).
struct ShaderFloatValue
{
    float constant = 0.0f;
    int nameID = -1;
};

// A colour given as one vector property, or four floats each a literal or a property.
struct ShaderVectorValue
{
    int nameID = -1;
    ShaderFloatValue components[4];
};

// Values of a packed buffer that came from properties which can change later,
// so a recorded draw can be patched.
struct ShaderPropertyTracker
{
    struct Entry
    {
        int nameID;
        const void* source; // null for a missing value
        int offset;         // bytes from the buffer base
    };
    struct TextureEntry
    {
        int nameID;
        int secondNameID;
        TextureID texture;
        int dimension;
        int offset;
        uint8_t bits; // 1: the texture, 2: its size data come from such a property
    };
    std::vector<Entry> floats, vectors, arrays, buffers;
    std::vector<TextureEntry> textures;
};

// Write a value's constant or its property's current value at the destination,
// tracking values from the global sheet, the builtin block or nowhere.
void WriteFloatValue(ShaderPropertyTracker* tracker, const ShaderFloatValue& value, float* destination, const void* base,
                     const Tintscript::PropertySheet* sheet);
void WriteVectorValue(ShaderPropertyTracker* tracker, const ShaderVectorValue& value, float* destination, const void* base,
                      const Tintscript::PropertySheet* sheet);
// Fills an 80-byte texture binding record from a texture property; false when the
// texture cannot be patched later (the property is missing).
struct TexEnvBinding;
bool WriteTextureValue(ShaderPropertyTracker* tracker, int nameID, int unit, TexEnvBinding* destination, const void* base,
                       const Tintscript::PropertySheet* sheet);
