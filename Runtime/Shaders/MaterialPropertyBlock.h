// Material property blocks: a flat list of property values that overrides a
// material's for one renderer or one draw, with all values back to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

struct GfxMaterialProperties;

class MaterialPropertyBlock
{
public:
    struct Property
    {
        int32_t nameID;
        uint8_t rows;
        uint8_t columns;
        uint8_t textureDimension; // 0 for values that are no texture
        int32_t arraySize;
        int32_t offset; // index of the first value word
    };

    MaterialPropertyBlock() = default;
    ~MaterialPropertyBlock();
    MaterialPropertyBlock(const MaterialPropertyBlock& other);
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other);

    // A block over the caller's arrays, which it never frees (copied if it grows).
    void InitFromArrays(const Property* properties, size_t propertyCount, const uint32_t* values, size_t valueCount);

    // Appends an entry (no check for the name) with rows x columns x array size words.
    void AddProperty(int nameID, const void* words, int rows, int columns, int arraySize);
    // The first entry of the name: its component is set when the shape matches (else
    // an error and no change); a new entry otherwise.
    void SetFloat(int nameID, float value, int columns, int component);
    // The same after gamma-to-linear conversion in linear space, whatever the component.
    void SetColorComponent(int nameID, float value, int columns, int component);
    void SetVector(int nameID, const Vector4f& value);
    // r, g and b to linear space when the project renders in it.
    void SetColor(int nameID, const ColorRGBAf& color);
    void SetMatrix(int nameID, const Matrix4x4f& matrix);
    void SetTexture(int nameID, int dimension, uint32_t textureID);
    void AddTexture(int nameID, int dimension, uint32_t textureID);
    void AddColor(int nameID, const ColorRGBAf& color);

    // The words of the first entry with that name and shape, or null.
    const uint32_t* Find(int nameID, int rows, int columns) const;
    // The colour given (converted back from linear space); false when absent.
    bool GetColor(int nameID, ColorRGBAf& out) const;
    // The first texture entry's device texture ID; 0 when none.
    uint32_t GetTexture(int nameID) const;
    // Forgets every entry; the memory stays for the next ones.
    void Clear();
    // The entries as the device takes them: vectors padded to four words,
    // matrices as sixteen, textures by ID; arrays give their first element.
    void FillGfxProperties(GfxMaterialProperties& out) const;

    size_t GetPropertyCount() const { return m_PropertyCount; }
    const Property* GetProperties() const { return m_Properties; }
    size_t GetValueCount() const { return m_ValueCount; }
    const uint32_t* GetValues() const { return m_Values; }

private:
    // Set or add an entry of a shape; the words it owns, or null on a shape conflict.
    uint32_t* SetEntry(int nameID, int rows, int columns, int textureDimension, bool& added);
    Property& AppendProperty();
    uint32_t* AppendValues(size_t count);
    void Free();

    Property* m_Properties = nullptr;
    size_t m_PropertyCount = 0;
    size_t m_PropertyCapacity = 0;
    bool m_OwnsProperties = true;
    uint32_t* m_Values = nullptr;
    size_t m_ValueCount = 0;
    size_t m_ValueCapacity = 0;
    bool m_OwnsValues = true;
};
