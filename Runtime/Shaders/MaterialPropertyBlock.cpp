// Material property blocks: entries and value words in growable arrays that may
// start over memory the block does not own.
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/NorvaPropertySheet.h"

namespace
{
// Grows an array (capacity doubling from 1). Memory the block does not own is
// copied into a block of its own before anything is written.
template<class T>
T* Grow(T* data, size_t count, size_t& capacity, bool& owned, size_t needed)
{
    // Borrowed memory falls through even when it has room, so that the first write lands in a
    // copy. Owned memory with room comes back unchanged, null included when nothing is needed.
    if (owned && needed <= capacity)
        return data;
    // Zero has to become 1 because doubling it would never reach the needed size. From capacity 3
    // with 7 needed the loop gives 3, 6, 12.
    size_t newCapacity = capacity == 0 ? 1 : capacity;
    while (newCapacity < needed || newCapacity < count)
        newCapacity *= 2;
    T* grown = static_cast<T*>(NORVA_MALLOC(kMemDynamicArray, newCapacity * sizeof(T)));
    if (count > 0)
        std::memcpy(grown, data, count * sizeof(T));
    if (owned && data != nullptr)
        NORVA_FREE(kMemDynamicArray, data);
    // The caller must store the returned pointer in the member it passed: the flag and capacity
    // already describe the new memory, and an owned old array is gone.
    owned = true;
    capacity = newCapacity;
    return grown;
}

uint32_t FloatBits(float value)
{
    // Copying the bytes keeps the bit pattern without an aliasing cast: 1.0f becomes 0x3F800000.
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}
}

MaterialPropertyBlock::~MaterialPropertyBlock() { Free(); }

MaterialPropertyBlock::MaterialPropertyBlock(const MaterialPropertyBlock& other) { *this = other; }

MaterialPropertyBlock& MaterialPropertyBlock::operator=(const MaterialPropertyBlock& other)
{
    // Clear below would zero the counts that are about to be read, and the block would lose its
    // entries.
    if (this == &other)
        return *this;
    Clear();
    // A count of 0 tells Grow that no old entries need moving. Owned memory that is large enough
    // is reused, and a borrowed array is left untouched in favour of new memory.
    m_Properties = Grow(m_Properties, 0, m_PropertyCapacity, m_OwnsProperties, other.m_PropertyCount);
    // Offsets are indexes and not pointers, so the copied entries stay right for the new value
    // array.
    if (other.m_PropertyCount > 0)
        std::memcpy(m_Properties, other.m_Properties, other.m_PropertyCount * sizeof(Property));
    m_PropertyCount = other.m_PropertyCount;
    m_Values = Grow(m_Values, 0, m_ValueCapacity, m_OwnsValues, other.m_ValueCount);
    if (other.m_ValueCount > 0)
        std::memcpy(m_Values, other.m_Values, other.m_ValueCount * sizeof(uint32_t));
    m_ValueCount = other.m_ValueCount;
    return *this;
}

void MaterialPropertyBlock::Free()
{
    if (m_OwnsProperties && m_Properties != nullptr)
        NORVA_FREE(kMemDynamicArray, m_Properties);
    if (m_OwnsValues && m_Values != nullptr)
        NORVA_FREE(kMemDynamicArray, m_Values);
    // Null pointers, zero counts and true flags together are the state of a newly constructed
    // block.
    m_Properties = nullptr;
    m_Values = nullptr;
    m_PropertyCount = m_PropertyCapacity = m_ValueCount = m_ValueCapacity = 0;
    m_OwnsProperties = m_OwnsValues = true;
}

// The caller's arrays must stay alive while the block reads them. Entries and words are borrowed
// separately, and each array is replaced by a copy at its own first write.
void MaterialPropertyBlock::InitFromArrays(const Property* properties, size_t propertyCount, const uint32_t* values,
                                           size_t valueCount)
{
    Free();
    // The const is dropped only to fit the member: the writing methods go through Grow first,
    // which never returns borrowed memory.
    m_Properties = const_cast<Property*>(properties);
    m_PropertyCount = m_PropertyCapacity = propertyCount;
    m_OwnsProperties = false;
    m_Values = const_cast<uint32_t*>(values);
    m_ValueCount = m_ValueCapacity = valueCount;
    m_OwnsValues = false;
}

// The fields of the new entry are unset and the caller fills all of them. The reference lasts
// until the entries next grow.
MaterialPropertyBlock::Property& MaterialPropertyBlock::AppendProperty()
{
    m_Properties = Grow(m_Properties, m_PropertyCount, m_PropertyCapacity, m_OwnsProperties, m_PropertyCount + 1);
    return m_Properties[m_PropertyCount++];
}

uint32_t* MaterialPropertyBlock::AppendValues(size_t count)
{
    m_Values = Grow(m_Values, m_ValueCount, m_ValueCapacity, m_OwnsValues, m_ValueCount + count);
    uint32_t* words = m_Values + m_ValueCount;
    m_ValueCount += count;
    return words;
}

// The words must not point into this block's own values, since growing can free those before they
// are copied. Rows and columns have to fit in 8 bits.
void MaterialPropertyBlock::AddProperty(int nameID, const void* words, int rows, int columns, int arraySize)
{
    const size_t count = size_t(rows) * size_t(columns) * size_t(arraySize);
    Property& property = AppendProperty();
    property.nameID = nameID;
    property.rows = uint8_t(rows);
    property.columns = uint8_t(columns);
    property.textureDimension = 0;
    property.arraySize = arraySize;
    // Taken before AppendValues moves the count on: with 5 words stored, a vector gets offset 5
    // and the count then becomes 9.
    property.offset = int32_t(m_ValueCount);
    uint32_t* out = AppendValues(count);
    if (count > 0)
        std::memcpy(out, words, count * sizeof(uint32_t));
}

// The first entry of the name decides, even if a later one has the right shape. The returned words
// may be written until the values next grow.
uint32_t* MaterialPropertyBlock::SetEntry(int nameID, int rows, int columns, int textureDimension, bool& added)
{
    added = false;
    // Needing no more than the current count leaves owned memory alone but copies borrowed
    // entries, because the loop may change a texture dimension in place.
    m_Properties = Grow(m_Properties, m_PropertyCount, m_PropertyCapacity, m_OwnsProperties, m_PropertyCount);
    for (size_t i = 0; i < m_PropertyCount; ++i)
    {
        Property& property = m_Properties[i];
        if (property.nameID != nameID)
            continue;
        if (property.rows != rows || property.columns != columns || property.arraySize != 1)
        {
            ErrorString("The material property is different from already stored property.");
            return nullptr;
        }
        // Zero never clears a dimension that is already stored.
        if (textureDimension != 0)
            property.textureDimension = uint8_t(textureDimension);
        // The values must be owned before the pointer is formed, as the caller writes through it.
        m_Values = Grow(m_Values, m_ValueCount, m_ValueCapacity, m_OwnsValues, m_ValueCount);
        return m_Values + property.offset;
    }
    added = true;
    Property& property = AppendProperty();
    property.nameID = nameID;
    property.rows = uint8_t(rows);
    property.columns = uint8_t(columns);
    property.textureDimension = uint8_t(textureDimension);
    property.arraySize = 1;
    property.offset = int32_t(m_ValueCount);
    uint32_t* words = AppendValues(size_t(rows) * size_t(columns));
    // SetFloat fills a single component, so the others need a value: component 2 of 4 gives 0, 0,
    // value, 0.
    std::memset(words, 0, size_t(rows) * size_t(columns) * sizeof(uint32_t));
    return words;
}

void MaterialPropertyBlock::SetFloat(int nameID, float value, int columns, int component)
{
    // Tested before SetEntry, so a bad component neither adds an entry nor reports a shape
    // conflict.
    if (columns < 1 || component < 0 || component >= columns)
        return;
    bool added = false;
    if (uint32_t* words = SetEntry(nameID, 1, columns, 0, added))
        words[component] = FloatBits(value);
}

void MaterialPropertyBlock::SetColorComponent(int nameID, float value, int columns, int component)
{
    SetFloat(nameID, IsLinearColorSpace() ? GammaToLinearSpace(value) : value, columns, component);
}

void MaterialPropertyBlock::SetVector(int nameID, const Vector4f& value)
{
    bool added = false;
    if (uint32_t* words = SetEntry(nameID, 1, 4, 0, added))
        std::memcpy(words, &value.x, 4 * sizeof(uint32_t));
}

void MaterialPropertyBlock::SetColor(int nameID, const ColorRGBAf& color)
{
    // The block keeps the converted colour, and GetColor undoes the conversion. The entry has the
    // same 1x4 shape as a vector, so SetVector can overwrite it.
    const ColorRGBAf value = ColorToActiveSpace(color);
    SetVector(nameID, Vector4f(value.r, value.g, value.b, value.a));
}

void MaterialPropertyBlock::SetMatrix(int nameID, const Matrix4x4f& matrix)
{
    bool added = false;
    if (uint32_t* words = SetEntry(nameID, 4, 4, 0, added))
        std::memcpy(words, matrix.GetPtr(), 16 * sizeof(uint32_t));
}

// A texture is a 1x1 entry whose word is the ID, so a single float of that name becomes a texture.
// GetTexture finds it only when the dimension is not 0.
void MaterialPropertyBlock::SetTexture(int nameID, int dimension, uint32_t textureID)
{
    bool added = false;
    if (uint32_t* words = SetEntry(nameID, 1, 1, dimension, added))
        words[0] = textureID;
}

void MaterialPropertyBlock::AddTexture(int nameID, int dimension, uint32_t textureID)
{
    AddProperty(nameID, &textureID, 1, 1, 1);
    // AddProperty stores dimension 0, so the mark goes on afterwards, on the entry just appended.
    m_Properties[m_PropertyCount - 1].textureDimension = uint8_t(dimension);
}

void MaterialPropertyBlock::AddColor(int nameID, const ColorRGBAf& color)
{
    const ColorRGBAf value = ColorToActiveSpace(color);
    AddProperty(nameID, value.GetPtr(), 1, 4, 1);
}

// Entries of another shape are passed over, unlike in SetEntry. The array size is not compared, so
// an array yields its first element.
const uint32_t* MaterialPropertyBlock::Find(int nameID, int rows, int columns) const
{
    for (size_t i = 0; i < m_PropertyCount; ++i)
    {
        const Property& property = m_Properties[i];
        if (property.nameID == nameID && property.rows == rows && property.columns == columns)
            return m_Values + property.offset;
    }
    return nullptr;
}

bool MaterialPropertyBlock::GetColor(int nameID, ColorRGBAf& out) const
{
    const uint32_t* words = Find(nameID, 1, 4);
    if (words == nullptr)
        return false;
    ColorRGBAf stored;
    std::memcpy(stored.GetPtr(), words, 4 * sizeof(uint32_t));
    out = ColorFromActiveSpace(stored);
    return true;
}

uint32_t MaterialPropertyBlock::GetTexture(int nameID) const
{
    for (size_t i = 0; i < m_PropertyCount; ++i)
    {
        const Property& property = m_Properties[i];
        if (property.nameID == nameID && property.textureDimension != 0)
            return m_Values[property.offset];
    }
    return 0;
}

void MaterialPropertyBlock::Clear()
{
    // Ownership is left as it is: a borrowed block stays borrowed until something is added.
    m_PropertyCount = 0;
    m_ValueCount = 0;
}

void MaterialPropertyBlock::FillGfxProperties(GfxMaterialProperties& out) const
{
    out.entries.clear();
    out.values.clear();
    out.textures.clear();
    for (size_t i = 0; i < m_PropertyCount; ++i)
    {
        const Property& p = m_Properties[i];
        GfxMaterialProperties::Entry entry;
        entry.nameID = p.nameID;
        // Indexes count the words written so far: a float, a texture and a 4x4 matrix get 0, 4 and
        // 5, and 21 words in all.
        entry.valueIndex = int32_t(out.values.size());
        const uint32_t* words = m_Values + p.offset;
        if (p.textureDimension != 0)
        {
            entry.textureDimension = p.textureDimension;
            out.values.push_back(words[0]);
            out.textures.push_back(TextureID(words[0]));
        }
        else
        {
            entry.kind = p.rows > 1 ? 4 : 1;
            const size_t size = p.rows > 1 ? 16 : 4;
            // Limits the copy to one element of an array. A 1x2 entry gives 2 words, and the
            // resize below adds 2 zeros.
            const size_t have = std::min(size, size_t(p.rows) * size_t(p.columns));
            out.values.insert(out.values.end(), words, words + have);
            out.values.resize(size_t(entry.valueIndex) + size, 0u);
        }
        out.entries.push_back(entry);
    }
}
