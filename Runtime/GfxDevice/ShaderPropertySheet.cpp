/*
 * Writes float, vector and texture values into a packed buffer, either from a stored constant or
 * by resolving a property by name through the sheet. When a tracker is passed, the resolver's
 * reported source decides whether the value is also noted, with its byte offset from the buffer
 * base, for later patching. The destination must therefore lie in the same buffer as the base.
 */
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

#include <cstring>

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
        // Without a name for the whole vector, each component may still name its own property,
        // which is then tracked as a float: component 2 gets an offset 8 bytes past the
        // destination.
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
    Tintscript::TexEnv* env = Tintscript::ResolveTexEnvProperty(sheet, nameID, kTexDimAny, &source);
    // Must run before the tracking below, which reads the texture ID and flags back from the
    // filled record.
    env->PrepareForDevice(unit, -1, sheet, *destination);
    if (tracker && Tracked(source))
        tracker->textures.push_back(ShaderPropertyTracker::TextureEntry{
            nameID, -1, destination->textureID, destination->flags & 15, OffsetFrom(base, destination), 3});
    return source != Tintscript::kSourceMissing;
}
