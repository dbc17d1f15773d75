// What a GPU program reads: value, texture and buffer parameters, loose or in
// constant buffers, with a name index sorted once the list is ready.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace Tintscript
{
class PropertySheet;
struct ValueBinding;
}
struct ShaderPropertyTracker;

// Sorted set of ordinary property IDs a shader reads, with their byte total.
struct UsedPropertyNames
{
    std::vector<int32_t> ids;
    int byteTotal = 0;
};

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        int32_t nameID;
        int32_t index;
        int32_t arraySize;
        int32_t type;
        uint8_t rows;
        uint8_t columns;
    };
    struct NameIndexEntry
    {
        int32_t nameID;
        int16_t constantBuffer; // -1 for the loose list
        int16_t listIndex;
    };
    struct TextureParameter
    {
        int32_t nameID;
        int32_t index;
        int32_t samplerIndex;
        int32_t dimension;
    };
    struct BufferParameter
    {
        int32_t nameID;
        int32_t index;
    };
    struct ConstantBuffer
    {
        int32_t id = 0;
        std::vector<ValueParameter> values;
        int32_t size = 0;
        int32_t bindIndex = 0;
    };
    enum State : uint8_t
    {
        kNew = 0,
        kChanged = 1,
        kReady = 2
    };

    enum
    {
        kVectorBytes = 16,
        kMatrixBytes = 68,
        kTextureBytes = 80,
        kBufferBytes = 4,
        // Index entries hold 16-bit list positions.
        kMaxParamsPerList = 0x7FFF,
    };

    GpuProgramParameters();

    // Add* return false (reported, nothing added) when a list is full or the
    // constant buffer index is unknown. Names are resolved to property IDs.
    bool AddVectorParam(const char* name, int type, int index, int columns, int constantBuffer, UsedPropertyNames* usedNames);
    bool AddMatrixParam(const char* name, int type, int index, int rows, int columns, int constantBuffer,
                        UsedPropertyNames* usedNames);
    bool AddTextureParam(int index, int samplerIndex, const char* name, int dimension, UsedPropertyNames* usedNames);
    bool AddBufferParam(int index, const char* name, UsedPropertyNames* usedNames);
    // Appends a constant buffer and returns its index.
    int AddConstantBuffer(int id, int size, int bindIndex);
    // Drops every constant buffer with its values (a program re-reading its blocks).
    void ClearConstantBuffers();

    void MakeReady();
    // Writes the packed value buffer (values in name order, then 80-byte texture
    // records, then buffer handles) from the sheet and returns the end of the data.
    // The buffer must hold GetValuesSize() bytes.
    uint8_t* PrepareValues(const Tintscript::PropertySheet* sheet, uint8_t* buffer, const uint8_t* bufferBase,
                           ShaderPropertyTracker* tracker);
    // PrepareValues without a tracker through the binding the sheet keeps for
    // this list (made or remade when stale): loose 1-row floats and vectors are
    // read where they were found, the rest resolved as PrepareValues does. Main
    // thread only; a null sheet resolves everything.
    uint8_t* PrepareValuesBound(const Tintscript::PropertySheet* sheet, uint8_t* buffer);
    void MakeReadyIfChanged()
    {
        if (m_State == kChanged)
            MakeReady();
    }
    // Changes whenever the list is made ready again; no two lists share one.
    uint64_t GetSerial() const { return m_Serial; }

    const ValueParameter* FindValueParam(int nameID, int* outConstantBuffer = nullptr) const;
    const TextureParameter* FindTextureParam(int nameID, int dimension) const;

    int GetValuesSize() const { return m_ValuesSize; }
    State GetState() const { return m_State; }
    const std::vector<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const std::vector<NameIndexEntry>& GetNameIndex() const { return m_NameIndex; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const BuiltinInstanceParams& GetInstanceParams() const { return m_InstanceParams; }

private:
    bool AddValueParam(int nameID, const ValueParameter& param, int constantBuffer);
    uint8_t* PrepareTexturesAndBuffers(const Tintscript::PropertySheet* sheet, uint8_t* out, const uint8_t* bufferBase,
                                       ShaderPropertyTracker* tracker);
    void Bind(const Tintscript::PropertySheet& sheet, Tintscript::ValueBinding& binding) const;
    static void AddUsedName(UsedPropertyNames* usedNames, int nameID, int bytes);

    std::vector<ValueParameter> m_ValueParams;
    std::vector<NameIndexEntry> m_NameIndex;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferParameter> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinInstanceParams m_InstanceParams;
    int m_ValuesSize;
    State m_State;
    uint64_t m_Serial;
};
