#include "Runtime/GfxDevice/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace Tintscript
{
namespace
{
template<class Map>
const typename Map::mapped_type* Find(const Map& map, int nameID)
{
    typename Map::const_iterator found = map.find(nameID);
    return found != map.end() ? &found->second : nullptr;
}

// The sheet, then the global sheet; source local or global.
template<class T, class Lookup>
const T* FindInSheets(const PropertySheet* sheet, int nameID, PropertySource& source, Lookup lookup)
{
    if (sheet != nullptr)
        if (const T* value = lookup(*sheet, nameID))
        {
            source = kSourceLocal;
            return value;
        }
    if (const T* value = lookup(GetGlobalProperties(), nameID))
    {
        source = kSourceGlobal;
        return value;
    }
    return nullptr;
}

bool IsBuiltinOf(int nameID, uint32_t kind)
{
    return nameID != -1 && (uint32_t(nameID) & kShaderPropBuiltinMask) == kind;
}

const Vector4f* BuiltinVector(int nameID)
{
    const uint32_t index = uint32_t(nameID) & kShaderPropBuiltinIndexMask;
    if (!IsGfxDevice() || !IsBuiltinOf(nameID, kShaderPropBuiltinVector) || index > BuiltinShaderParamNames::kVectorCount)
        return nullptr;
    return &GetRealGfxDevice().GetBuiltinParamValues().GetVector(int(index));
}

const Matrix4x4f* BuiltinMatrix(int nameID)
{
    const uint32_t index = uint32_t(nameID) & kShaderPropBuiltinIndexMask;
    if (!IsGfxDevice() || !IsBuiltinOf(nameID, kShaderPropBuiltinMatrix) || index >= BuiltinShaderParamNames::kMatrixCount)
        return nullptr;
    return &GetRealGfxDevice().GetBuiltinParamValues().GetMatrix(int(index));
}

void Report(PropertySource* out, PropertySource source)
{
    if (out)
        *out = source;
}

void ReportWhere(const void** out, const void* where)
{
    if (out)
        *out = where;
}
}

void PropertySheet::Clear()
{
    m_Floats.clear();
    m_Vectors.clear();
    m_Arrays.clear();
    m_Textures.clear();
    m_Buffers.clear();
}

const float* PropertySheet::FindFloat(int nameID) const { return Find(m_Floats, nameID); }
const Vector4f* PropertySheet::FindVector(int nameID) const { return Find(m_Vectors, nameID); }
const std::vector<float>* PropertySheet::FindArray(int nameID) const { return Find(m_Arrays, nameID); }
const TextureProperty* PropertySheet::FindTexture(int nameID) const { return Find(m_Textures, nameID); }
const ComputeBufferID* PropertySheet::FindBuffer(int nameID) const { return Find(m_Buffers, nameID); }

PropertySheet& GetGlobalProperties()
{
    static PropertySheet s_Global;
    return s_Global;
}

float ResolveFloatProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where)
{
    PropertySource found = kSourceMissing;
    if (nameID == -1)
        found = kSourceNone;
    else if (const float* value = FindInSheets<float>(sheet, nameID, found, [](const PropertySheet& s, int id) { return s.FindFloat(id); }))
    {
        Report(source, found);
        ReportWhere(where, value);
        return *value;
    }
    else if (const Vector4f* builtin = BuiltinVector(nameID))
    {
        Report(source, kSourceBuiltin);
        ReportWhere(where, builtin);
        return builtin->x;
    }
    Report(source, nameID == -1 ? kSourceNone : kSourceMissing);
    ReportWhere(where, nullptr);
    return 0.0f;
}

Vector4f ResolveVectorProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where)
{
    PropertySource found = kSourceMissing;
    if (nameID != -1)
    {
        if (const Vector4f* value = FindInSheets<Vector4f>(sheet, nameID, found, [](const PropertySheet& s, int id) { return s.FindVector(id); }))
        {
            Report(source, found);
            ReportWhere(where, value);
            return *value;
        }
        if (const Vector4f* builtin = BuiltinVector(nameID))
        {
            Report(source, kSourceBuiltin);
            ReportWhere(where, builtin);
            return *builtin;
        }
    }
    Report(source, nameID == -1 ? kSourceNone : kSourceMissing);
    ReportWhere(where, nullptr);
    return Vector4f(0, 0, 0, 0);
}

void ResolveArrayProperty(const PropertySheet* sheet, int nameID, float* out, int count, PropertySource* source, const void** where)
{
    std::fill(out, out + count, 0.0f);
    PropertySource found = kSourceMissing;
    if (nameID != -1)
    {
        if (const std::vector<float>* value =
                FindInSheets<std::vector<float>>(sheet, nameID, found, [](const PropertySheet& s, int id) { return s.FindArray(id); }))
        {
            std::copy_n(value->begin(), std::min<size_t>(value->size(), size_t(count)), out);
            Report(source, found);
            ReportWhere(where, value);
            return;
        }
        if (const Matrix4x4f* builtin = BuiltinMatrix(nameID))
        {
            std::copy_n(builtin->GetPtr(), std::min(count, 16), out);
            Report(source, kSourceBuiltin);
            ReportWhere(where, builtin);
            return;
        }
    }
    Report(source, nameID == -1 ? kSourceNone : kSourceMissing);
    ReportWhere(where, nullptr);
}

TextureProperty ResolveTextureProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where)
{
    PropertySource found = kSourceMissing;
    if (nameID != -1)
        if (const TextureProperty* value =
                FindInSheets<TextureProperty>(sheet, nameID, found, [](const PropertySheet& s, int id) { return s.FindTexture(id); }))
        {
            Report(source, found);
            ReportWhere(where, value);
            return *value;
        }
    Report(source, nameID == -1 ? kSourceNone : kSourceMissing);
    ReportWhere(where, nullptr);
    return TextureProperty();
}

ComputeBufferID ResolveBufferProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where)
{
    PropertySource found = kSourceMissing;
    if (nameID != -1)
        if (const ComputeBufferID* value =
                FindInSheets<ComputeBufferID>(sheet, nameID, found, [](const PropertySheet& s, int id) { return s.FindBuffer(id); }))
        {
            Report(source, found);
            ReportWhere(where, value);
            return *value;
        }
    Report(source, nameID == -1 ? kSourceNone : kSourceMissing);
    ReportWhere(where, nullptr);
    return 0;
}
}

namespace
{
bool Tracked(Tintscript::PropertySource source)
{
    return source == Tintscript::kSourceGlobal || source == Tintscript::kSourceBuiltin || source == Tintscript::kSourceMissing;
}

int OffsetFrom(const void* base, const void* at)
{
    return int(static_cast<const uint8_t*>(at) - static_cast<const uint8_t*>(base));
}
}

void WriteFloatValue(ShaderPropertyTracker* tracker, const ShaderFloatValue& value, float* destination, const void* base,
                     const Tintscript::PropertySheet* sheet)
{
    if (value.nameID == -1)
    {
        *destination = value.constant;
        return;
    }
    Tintscript::PropertySource source;
    const void* where = nullptr;
    *destination = Tintscript::ResolveFloatProperty(sheet, value.nameID, &source, &where);
    if (tracker && Tracked(source))
        tracker->floats.push_back(ShaderPropertyTracker::Entry{value.nameID, where, OffsetFrom(base, destination)});
}

void WriteVectorValue(ShaderPropertyTracker* tracker, const ShaderVectorValue& value, float* destination, const void* base,
                      const Tintscript::PropertySheet* sheet)
{
    if (value.nameID == -1)
    {
        for (int i = 0; i < 4; ++i)
            WriteFloatValue(tracker, value.components[i], destination + i, base, sheet);
        return;
    }
    Tintscript::PropertySource source;
    const void* where = nullptr;
    const Vector4f v = Tintscript::ResolveVectorProperty(sheet, value.nameID, &source, &where);
    std::memcpy(destination, &v, sizeof(float) * 4);
    if (tracker && Tracked(source))
        tracker->vectors.push_back(ShaderPropertyTracker::Entry{value.nameID, where, OffsetFrom(base, destination)});
}

bool WriteTextureValue(ShaderPropertyTracker* tracker, int nameID, int unit, TexEnvBinding* destination, const void* base,
                       const Tintscript::PropertySheet* sheet)
{
    Tintscript::PropertySource source;
    const Tintscript::TextureProperty texture = Tintscript::ResolveTextureProperty(sheet, nameID, &source);
    *destination = TexEnvBinding();
    destination->textureID = texture.texture;
    destination->samplerUnit = unit;
    destination->flags = uint16_t((texture.dimension & 15) | 0x100);
    destination->matrix.SetIdentity();
    if (tracker && Tracked(source))
        tracker->textures.push_back(ShaderPropertyTracker::TextureEntry{nameID, -1, texture.texture, texture.dimension,
                                                                        OffsetFrom(base, destination), 3});
    return source != Tintscript::kSourceMissing;
}
