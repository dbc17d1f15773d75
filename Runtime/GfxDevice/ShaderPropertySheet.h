// The device side of shader property values: writing a render-state value or a
// texture binding from the sheets, and noting the values a recorded draw must
// patch later because they came from properties that can still change.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/ShaderProperties/ShaderValues.h"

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
// Fills an 80-byte texture binding record from the texture property's resolved
// environment (any dimension); false when the property was found nowhere.
bool WriteTextureValue(ShaderPropertyTracker* tracker, int nameID, int unit, TexEnvBinding* destination, const void* base,
                       const Tintscript::PropertySheet* sheet);
