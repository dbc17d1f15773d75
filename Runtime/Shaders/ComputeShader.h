// Compute shaders (class 72): precompiled kernels with the constant buffers and
// resource slots they bind, a CPU copy of the constant buffers and dispatch;
// and compute buffers, the structured GPU buffers kernels read and write.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

class ComputeProgram;

struct ComputeShaderResource
{
    FastPropertyName name;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Only the name and the offset are read at run time.
struct ComputeShaderParam
{
    FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class ComputeShader : public NamedObject
{
    DECLARE_ENGINE_CLASS(ComputeShader, NamedObject)

public:
    // Entries of one kind per kernel, and constant buffers per shader.
    enum
    {
        kMaxSlots = 16
    };
    // Bit 31 of an output bind point: the slot holds a texture.
    static const uint32_t kOutputIsTexture = 0x80000000u;

    // One kernel's bindings: slot i of a kind is entry i of the kernel's list.
    struct KernelBindings
    {
        ComputeProgram* program = nullptr;
        int32_t cbBindPoints[kMaxSlots] = {};
        int32_t textureBindPoints[kMaxSlots] = {};
        uint32_t textures[kMaxSlots] = {};
        uint32_t samplers[kMaxSlots] = {};
        int32_t inBindPoints[kMaxSlots] = {};
        uint32_t inBuffers[kMaxSlots] = {};
        uint32_t outBindPoints[kMaxSlots] = {};
        uint32_t outBuffers[kMaxSlots] = {};
        uint32_t outTextures[kMaxSlots] = {};
    };

    ComputeShader(MemLabelId label, ObjectCreationMode mode);
    ~ComputeShader() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void CreateGpuPrograms();
    void DestroyGpuPrograms();
    int FindKernel(int nameID) const;
    // Copies the bytes into every constant buffer that declares the parameter; a
    // value that would not fit its buffer stops the whole call.
    void SetParam(int nameID, int byteCount, const void* bytes);
    void SetTexture(int kernel, int nameID, uint32_t texture);
    void SetBuffer(int kernel, int nameID, uint32_t buffer);
    void Dispatch(int kernel, int x, int y, int z);

    std::vector<ComputeShaderKernel>& GetKernels() { return m_Kernels; }
    std::vector<ComputeShaderCB>& GetConstantBuffers() { return m_ConstantBuffers; }
    int GetKernelCount() const { return int(m_Bindings.size()); }
    const KernelBindings& GetKernelBindings(int kernel) const { return m_Bindings[size_t(kernel)]; }
    const std::vector<uint8_t>& GetConstantData() const { return m_Data; }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    int GetBufferOffset(int index) const { return int(m_Offsets[index]); }
    ComputeBufferID GetDeviceBuffer(int index) const { return m_DeviceBuffers[index]; }

private:
    // Refuses data the fixed tables cannot hold or that cannot be right.
    bool ValidateLoadedData();

    std::vector<ComputeShaderKernel> m_Kernels;
    std::vector<ComputeShaderCB> m_ConstantBuffers;
    std::vector<KernelBindings> m_Bindings;
    std::vector<uint8_t> m_Data;
    uint32_t m_DirtyMask = 0;
    uint32_t m_Offsets[kMaxSlots] = {};
    uint32_t m_Sizes[kMaxSlots] = {};
    ComputeBufferID m_DeviceBuffers[kMaxSlots] = {};
};

// A structured GPU buffer: count elements of stride bytes.
class ComputeBuffer
{
public:
    // Type bits whose buffers keep a count that CopyCount can copy.
    enum
    {
        kCountedTypes = 2 | 4
    };

    ComputeBuffer(int count, int stride, uint32_t type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Destroys the device buffer and leaves the list of live buffers.
    void Release();
    // At most count x stride bytes, whole elements only.
    void SetData(const void* bytes, size_t byteCount);
    void GetData(void* bytes, size_t byteCount);
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

    int GetCount() const { return m_Count; }
    int GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    ComputeBufferID GetBufferHandle() const { return m_Handle; }
    // The live buffers, newest first.
    static ComputeBuffer* GetFirstLive();
    ComputeBuffer* GetNextLive() const { return m_Next; }

private:
    size_t TransferSize(size_t byteCount) const;

    int m_Count;
    int m_Stride;
    uint32_t m_Type;
    ComputeBufferID m_Handle = 0;
    ComputeBuffer* m_Previous = nullptr;
    ComputeBuffer* m_Next = nullptr;
    bool m_Linked = false;
};
