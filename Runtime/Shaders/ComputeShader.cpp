// Compute shaders: stored kernels and constant buffers, their device objects,
// parameter writes and dispatch; compute buffers and their live list.
#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Head of a doubly linked list threaded through the buffers themselves. The constructor pushes at
// the front and Release unlinks. Nothing here locks it, so buffers must not be created and
// released concurrently.
ComputeBuffer* s_FirstLiveBuffer = nullptr;

// The code blob is stored as a byte vector; its type-tree node carries meta flag 1.
const uint32_t kCodeMetaFlag = 1;

// Sixteen entries pass and seventeen fail. CreateGpuPrograms relies on this, as it uses list
// positions directly as indexes into the fixed arrays.
template<class T>
bool FitsTable(const std::vector<T>& list)
{
    return list.size() <= size_t(ComputeShader::kMaxSlots);
}
}

template<class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(bindPoint);
}

template<class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    TRANSFER(sampler);
    TRANSFER(bindPoint);
}

// The order of these calls is the order of the stored fields, so moving one changes how existing
// binary data is read.
template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(cbs);
    TRANSFER(textures);
    TRANSFER(builtinSamplers);
    TRANSFER(inBuffers);
    TRANSFER(outBuffers);
    transfer.Transfer(code, "code", kCodeMetaFlag);
    // The code can have any byte length, so the stream is realigned before whatever follows it.
    transfer.Align();
}

template<class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(type);
    TRANSFER(offset);
    TRANSFER(arraySize);
    TRANSFER(rowCount);
    TRANSFER(colCount);
}

template<class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(byteSize);
    TRANSFER(params);
}

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

ComputeShader::~ComputeShader() { DestroyGpuPrograms(); }

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Kernels, "kernels");
    transfer.Transfer(m_ConstantBuffers, "constantBuffers");
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        // A reader that ran past its data may have filled the lists with rubbish, so that counts
        // as invalid too. Both lists are emptied together, after which FindKernel returns -1 for
        // every name.
        if (transfer.GetCachedReader().IsOutOfRange() || !ValidateLoadedData())
        {
            ErrorString(FormatString("Compute shader '%s' has invalid kernel data and is not used", GetName()));
            m_Kernels.clear();
            m_ConstantBuffers.clear();
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)
IMPLEMENT_ENGINE_CLASS(ComputeShader)

bool ComputeShader::ValidateLoadedData()
{
    if (!FitsTable(m_ConstantBuffers))
        return false;
    for (const ComputeShaderKernel& kernel : m_Kernels)
        if (!FitsTable(kernel.cbs) || !FitsTable(kernel.textures) || !FitsTable(kernel.builtinSamplers) ||
            !FitsTable(kernel.inBuffers) || !FitsTable(kernel.outBuffers))
            return false;
    for (const ComputeShaderCB& cb : m_ConstantBuffers)
    {
        // CreateGpuPrograms casts the size to unsigned, where -1 would become 4294967295 and wreck
        // the block's total.
        if (cb.byteSize < 0)
            return false;
        // Only negative offsets are refused here. One past the end of its buffer still loads, and
        // SetParam rejects it when a value is written.
        for (const ComputeShaderParam& param : cb.params)
            if (param.offset < 0)
                return false;
    }
    return true;
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Must come before the rebuild, because CreateGpuPrograms overwrites program pointers and
    // buffer IDs without freeing them.
    DestroyGpuPrograms();
    CreateGpuPrograms();
}

void ComputeShader::CreateGpuPrograms()
{
    // Data made from code is held to the same tables as loaded data.
    if (!ValidateLoadedData())
        return;
    // Without a device the bindings and the CPU copy are still built, so parameters and resources
    // can be set; the programs stay null.
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    m_Bindings.assign(m_Kernels.size(), KernelBindings());
    for (size_t k = 0; k < m_Kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = m_Kernels[k];
        KernelBindings& bindings = m_Bindings[k];
        if (device != nullptr)
            bindings.program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());
        // Zero is a usable bind point, so -1 marks a constant buffer this kernel does not use.
        // Dispatch tests for it when clearing dirty bits.
        std::fill(std::begin(bindings.cbBindPoints), std::end(bindings.cbBindPoints), -1);
        // Unlike the other kinds, these slots follow the shader's constant buffer list, not the
        // kernel's. A kernel that lists only the shader's second buffer, at bind point 0, gets -1,
        // 0, -1 and so on. If two buffers share a name, the first one takes the bind point.
        for (const ComputeShaderResource& cb : kernel.cbs)
            for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
                if (m_ConstantBuffers[i].name == cb.name)
                {
                    bindings.cbBindPoints[i] = cb.bindPoint;
                    break;
                }
        for (size_t i = 0; i < kernel.textures.size(); ++i)
            bindings.textureBindPoints[i] = kernel.textures[i].bindPoint;
        // Packs the bind point into the low 16 bits and the sampler above it: bind point 3 with
        // sampler 2 gives 0x20003. A bind point over 65535 would spill into the sampler.
        for (size_t i = 0; i < kernel.builtinSamplers.size(); ++i)
            bindings.samplers[i] =
                uint32_t(kernel.builtinSamplers[i].bindPoint) | (uint32_t(kernel.builtinSamplers[i].sampler) << 16);
        for (size_t i = 0; i < kernel.inBuffers.size(); ++i)
            bindings.inBindPoints[i] = kernel.inBuffers[i].bindPoint;
        // Held unsigned because bit 31 serves as the kOutputIsTexture flag, which SetTexture sets
        // and SetBuffer clears.
        for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
            bindings.outBindPoints[i] = uint32_t(kernel.outBuffers[i].bindPoint);
    }
    // Lays the constant buffers end to end in one block without padding. Sizes 64, 16 and 32 give
    // offsets 0, 64 and 80 and a total of 112.
    uint32_t total = 0;
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        m_Offsets[i] = total;
        m_Sizes[i] = uint32_t(m_ConstantBuffers[i].byteSize);
        total += m_Sizes[i];
    }
    m_Data.assign(total, 0);
    m_DirtyMask = 0;
    if (device != nullptr)
        device->CreateComputeConstantBuffers(int(m_ConstantBuffers.size()), m_Sizes, m_DeviceBuffers);
}

void ComputeShader::DestroyGpuPrograms()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        for (KernelBindings& bindings : m_Bindings)
            device.DestroyComputeProgram(bindings.program);
        device.DestroyComputeConstantBuffers(int(m_ConstantBuffers.size()), m_DeviceBuffers);
    }
    // Emptying the bindings makes GetKernelCount return 0, so SetTexture, SetBuffer and Dispatch
    // do nothing until the programs are created again.
    m_Bindings.clear();
    // Zeroed so that a later call, such as the destructor's, does not pass on IDs that were
    // already destroyed.
    std::fill(std::begin(m_DeviceBuffers), std::end(m_DeviceBuffers), 0);
    m_Data.clear();
    m_DirtyMask = 0;
}

// Searches the stored kernels, while the setters and Dispatch check the index against the
// bindings. An index found before CreateGpuPrograms has run is therefore ignored by them.
int ComputeShader::FindKernel(int nameID) const
{
    for (size_t i = 0; i < m_Kernels.size(); ++i)
        if (m_Kernels[i].name.index == nameID)
            return int(i);
    return -1;
}

void ComputeShader::SetParam(int nameID, int byteCount, const void* bytes)
{
    if (byteCount < 0 || (byteCount > 0 && bytes == nullptr))
        return;
    // The list can be edited through GetConstantBuffers, so the loop is held to the size of the
    // offset and size tables.
    const size_t buffers = std::min(m_ConstantBuffers.size(), size_t(kMaxSlots));
    for (size_t i = 0; i < buffers; ++i)
        for (const ComputeShaderParam& param : m_ConstantBuffers[i].params)
        {
            if (param.name.index != nameID)
                continue;
            // The block only covers the buffers made by CreateGpuPrograms.
            const int64_t size = m_Data.empty() ? 0 : int64_t(m_Sizes[i]);
            // The sum is made in 64 bits so that it cannot overflow. In a 64-byte buffer, 16 bytes
            // at offset 48 just fit, while 20 bytes would end at 68 and are refused. Buffers
            // written earlier in the loop keep the new value.
            if (param.offset < 0 || param.offset >= size || int64_t(param.offset) + byteCount > size)
                return;
            // One bit per constant buffer tells Dispatch what has changed. A write of zero bytes
            // at a valid offset also sets it.
            m_DirtyMask |= 1u << i;
            if (byteCount > 0)
                std::memcpy(&m_Data[m_Offsets[i] + uint32_t(param.offset)], bytes, size_t(byteCount));
        }
}

void ComputeShader::SetTexture(int kernel, int nameID, uint32_t texture)
{
    if (kernel < 0 || kernel >= GetKernelCount())
        return;
    const ComputeShaderKernel& k = m_Kernels[size_t(kernel)];
    KernelBindings& bindings = m_Bindings[size_t(kernel)];
    // A name may appear among both the input textures and the outputs, so both lists are searched,
    // and the first match in each is set.
    for (size_t i = 0; i < k.textures.size(); ++i)
        if (k.textures[i].name.index == nameID)
        {
            bindings.textures[i] = texture;
            break;
        }
    for (size_t i = 0; i < k.outBuffers.size(); ++i)
        if (k.outBuffers[i].name.index == nameID)
        {
            bindings.outTextures[i] = texture;
            // An output slot keeps a buffer and a texture side by side, and this bit tells which
            // one applies. Bind point 2 becomes 0x80000002.
            bindings.outBindPoints[i] |= kOutputIsTexture;
            break;
        }
}

void ComputeShader::SetBuffer(int kernel, int nameID, uint32_t buffer)
{
    if (kernel < 0 || kernel >= GetKernelCount())
        return;
    const ComputeShaderKernel& k = m_Kernels[size_t(kernel)];
    KernelBindings& bindings = m_Bindings[size_t(kernel)];
    for (size_t i = 0; i < k.inBuffers.size(); ++i)
        if (k.inBuffers[i].name.index == nameID)
        {
            bindings.inBuffers[i] = buffer;
            break;
        }
    for (size_t i = 0; i < k.outBuffers.size(); ++i)
        if (k.outBuffers[i].name.index == nameID)
        {
            bindings.outBuffers[i] = buffer;
            // Turns the slot back into a buffer output while keeping its bind point; the texture
            // set earlier stays stored but is no longer selected.
            bindings.outBindPoints[i] &= ~kOutputIsTexture;
            break;
        }
}

void ComputeShader::Dispatch(int kernel, int x, int y, int z)
{
    if (!GetGraphicsCaps().hasComputeShaders)
    {
        ErrorString("Platform does not support compute shaders");
        return;
    }
    if (kernel < 0 || kernel >= GetKernelCount() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const ComputeShaderKernel& k = m_Kernels[size_t(kernel)];
    const KernelBindings& bindings = m_Bindings[size_t(kernel)];
    // Constants and resources go to the device before the dispatch, so the kernel runs with the
    // values set up to this call.
    device.UpdateComputeConstantBuffers(int(m_ConstantBuffers.size()), m_DeviceBuffers, m_DirtyMask, m_Data.size(), m_Data.data(),
                                        m_Sizes, m_Offsets, bindings.cbBindPoints);
    device.UpdateComputeResources(int(k.textures.size()), bindings.textures, bindings.textureBindPoints,
                                  int(k.builtinSamplers.size()), bindings.samplers, int(k.inBuffers.size()), bindings.inBuffers,
                                  bindings.inBindPoints, int(k.outBuffers.size()), bindings.outBuffers, bindings.outTextures,
                                  bindings.outBindPoints);
    device.DispatchComputeProgram(bindings.program, x, y, z);
    // Only buffers this kernel binds are marked clean. With mask 3 and a kernel that binds just
    // buffer 1, bit 0 stays set for a later kernel that uses buffer 0.
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
        if (bindings.cbBindPoints[i] >= 0)
            m_DirtyMask &= ~(1u << i);
}

ComputeBuffer::ComputeBuffer(int count, int stride, uint32_t type)
    : m_Count(count)
    , m_Stride(stride)
    , m_Type(type)
{
    // Joins the live list even without a device; the handle then stays 0 and the data calls do
    // nothing.
    m_Next = s_FirstLiveBuffer;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    s_FirstLiveBuffer = this;
    m_Linked = true;
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        m_Handle = device.CreateComputeBufferID();
        // Negative values are raised to 0 because a direct cast to size_t would make them
        // enormous. The members keep the values as given.
        device.CreateComputeBuffer(m_Handle, size_t(std::max(count, 0)), size_t(std::max(stride, 0)), type);
    }
}

ComputeBuffer::~ComputeBuffer() { Release(); }

void ComputeBuffer::Release()
{
    if (m_Handle != 0 && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.DestroyComputeBuffer(m_Handle);
        device.FreeComputeBufferID(m_Handle);
    }
    m_Handle = 0;
    // Release may run twice, once by hand and once from the destructor. An unlinked buffer has no
    // previous neighbour, so without this check the second run would reset the list head to null
    // and lose the other live buffers.
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstLiveBuffer = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

ComputeBuffer* ComputeBuffer::GetFirstLive() { return s_FirstLiveBuffer; }

// Caps the request at the buffer's capacity, then rounds down to whole elements. With 10 elements
// of 12 bytes, a request for 50 bytes gives 48, 200 gives 120 and 8 gives 0.
size_t ComputeBuffer::TransferSize(size_t byteCount) const
{
    if (m_Stride <= 0 || m_Count <= 0)
        return 0;
    // Both factors are widened before multiplying, so a large buffer does not overflow int.
    const size_t capacity = size_t(m_Count) * size_t(m_Stride);
    const size_t size = std::min(capacity, byteCount);
    return size - size % size_t(m_Stride);
}

void ComputeBuffer::SetData(const void* bytes, size_t byteCount)
{
    if (bytes == nullptr || byteCount == 0 || m_Handle == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().SetComputeBufferData(m_Handle, bytes, TransferSize(byteCount));
}

void ComputeBuffer::GetData(void* bytes, size_t byteCount)
{
    if (bytes == nullptr || byteCount == 0 || m_Handle == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().GetComputeBufferData(m_Handle, bytes, TransferSize(byteCount));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr || source->m_Handle == 0 || destination->m_Handle == 0 || !IsGfxDevice())
        return;
    // Only the source's type is tested, since the count is read from it; the destination may be of
    // another type.
    if ((source->m_Type & kCountedTypes) == 0)
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_Handle, destination->m_Handle, destinationOffset);
}
