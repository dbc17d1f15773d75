// Compute shaders on a recording device that reports compute support: binding
// tables, parameter writes with their dirty bits, dispatch, refused data; compute
// buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
// Records the compute calls with what they were given.
class ComputeDevice : public RecordingGfxDevice
{
public:
    // Hands out predictable handles, 100 for the first constant buffer and 101 for the second.
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* out) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = 100 + i;
        Record("CreateComputeConstantBuffers", {double(count)});
    }
    // Copies the data and bind points, because the tests look at them after Dispatch has returned.
    // There is one bind point per constant buffer, so count is also the length of that array.
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID*, uint32_t dirty, size_t size, const uint8_t* data,
                                      const uint32_t*, const uint32_t*, const int* bindPoints) override
    {
        lastDirty = dirty;
        lastData.assign(data, data + size);
        lastBindPoints.assign(bindPoints, bindPoints + count);
        Record("UpdateComputeConstantBuffers", {double(count), double(dirty)});
    }
    // Of the resource tables only the output bind points are kept, since they carry the flag that
    // tells a texture from a buffer. For the others the counts are recorded.
    void UpdateComputeResources(int textureCount, const uint32_t* textures, const int32_t*, int samplerCount, const uint32_t*,
                                int inputCount, const uint32_t*, const int32_t*, int outputCount, const uint32_t* outputBuffers,
                                const uint32_t* outputTextures, const uint32_t* outputBindPoints) override
    {
        lastOutputBindPoints.assign(outputBindPoints, outputBindPoints + outputCount);
        Record("UpdateComputeResources", {double(textureCount), double(samplerCount), double(inputCount), double(outputCount)});
    }
    void DispatchComputeProgram(ComputeProgram*, int x, int y, int z) override
    {
        Record("DispatchComputeProgram", {double(x), double(y), double(z)});
    }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t type) override
    {
        Record("CreateComputeBuffer", {double(id), double(count), double(stride), double(type)});
    }
    // The size is in bytes and is the only recorded argument, so the buffer tests read it as
    // args[0].
    void SetComputeBufferData(ComputeBufferID, const void*, size_t size) override
    {
        Record("SetComputeBufferData", {double(size)});
    }
    void GetComputeBufferData(ComputeBufferID, void*, size_t size) override { Record("GetComputeBufferData", {double(size)}); }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override
    {
        Record("CopyComputeBufferCount", {double(source), double(destination), double(offset)});
    }
    void DestroyComputeBuffer(ComputeBufferID id) override { Record("DestroyComputeBuffer", {double(id)}); }

    // These hold the arguments of the latest call only; a further dispatch overwrites them.
    uint32_t lastDirty = 0;
    std::vector<uint8_t> lastData;
    std::vector<int> lastBindPoints;
    std::vector<uint32_t> lastOutputBindPoints;
};

ComputeShaderResource Resource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

// Builds a constant buffer from pairs of parameter name and byte offset. Neither the offsets nor
// the size are checked here, which lets a test describe parameters that run past the end.
ComputeShaderCB Buffer(const char* name, int size, std::initializer_list<std::pair<const char*, int>> params)
{
    ComputeShaderCB cb;
    cb.name.Init(name);
    cb.byteSize = size;
    for (const auto& p : params)
    {
        ComputeShaderParam param;
        param.name.Init(p.first);
        param.offset = p.second;
        cb.params.push_back(param);
    }
    return cb;
}

// Replaces the base fixture's device with one that records compute calls and turns compute support
// on for the length of a test.
class ComputeShaderTest : public ShaderEngineTest
{
protected:
    void SetUp() override
    {
        ShaderEngineTest::SetUp();
        // The old device is detached before it is deleted, so the engine does not keep a pointer
        // to freed memory.
        SetGfxDevice(nullptr);
        delete device;
        compute = new ComputeDevice();
        // The inherited pointer must follow the swap, because the old device it named is gone. The
        // second pointer gives tests the recorder's own members.
        device = compute;
        SetGfxDevice(device);
        // The capabilities are shared state returned by reference, so a copy is taken before the
        // flag is changed and TearDown puts it back.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasComputeShaders = true;
    }
    void TearDown() override
    {
        GetGraphicsCaps() = savedCaps;
        ShaderEngineTest::TearDown();
    }
    // Buffers "Globals" (64 bytes) and "PerKernel" (16 bytes); one kernel reading the second.
    ComputeShader* MakeComputeShader()
    {
        ComputeShader* shader =
            Keep(static_cast<ComputeShader*>(ProduceObject(kClassComputeShader, 0, kMemBaseObject, kCreateObjectDefault)));
        // Stored back to back, the two buffers take bytes 0 to 63 and 64 to 79 of the constant
        // data, and bits 0 and 1 of the dirty mask. "_Tail" leaves room for only 8 bytes, "_Fits"
        // for exactly 16.
        shader->GetConstantBuffers().push_back(Buffer("Globals", 64, {{"_Tail", 56}, {"_Fits", 48}, {"_Shared", 0}}));
        shader->GetConstantBuffers().push_back(Buffer("PerKernel", 16, {{"_Shared", 4}}));
        ComputeShaderKernel kernel;
        kernel.name.Init("CSMain");
        // The kernel names its buffer instead of indexing it, so "Globals" remains a buffer that
        // this kernel does not bind.
        kernel.cbs.push_back(Resource("PerKernel", 3));
        // The same name is an input texture and an output, so a single SetTexture call has two
        // places to fill.
        kernel.textures.push_back(Resource("_Both", 0));
        kernel.outBuffers.push_back(Resource("_Both", 1));
        kernel.code = {1, 2, 3};
        shader->GetKernels().push_back(kernel);
        // Comes last, once the buffers and the kernel are in place, as it would after a read.
        shader->AwakeFromLoad(kDidLoadFromDisk);
        return shader;
    }
    ComputeDevice* compute = nullptr;
    GraphicsCaps savedCaps;
};
}

// A parameter is written whole or not at all, and only a successful write marks its buffer dirty.
TEST_F(ComputeShaderTest, ParametersThatDoNotFitWriteNothing)
{
    ComputeShader* shader = MakeComputeShader();
    EXPECT_EQ(shader->FindKernel(PropertyID("CSMain")), 0);
    EXPECT_EQ(shader->FindKernel(PropertyID("Missing")), -1);
    const uint8_t value[16] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    // Starting at 56, 16 bytes would end at 72, beyond the 64 of "Globals" and inside "PerKernel".
    // The write is refused, so the mask stays 0 and all 80 bytes stay zero.
    shader->SetParam(PropertyID("_Tail"), 16, value);
    EXPECT_EQ(shader->GetDirtyMask(), 0u);
    EXPECT_EQ(shader->GetConstantData(), std::vector<uint8_t>(80, 0));
    // Here 48 + 16 is exactly 64, so the value fits and bit 0 is set.
    shader->SetParam(PropertyID("_Fits"), 16, value);
    EXPECT_EQ(shader->GetDirtyMask(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(shader->GetConstantData().begin() + 48, shader->GetConstantData().begin() + 64),
              std::vector<uint8_t>(value, value + 16));
    // A parameter both buffers declare goes into both.
    const float f = 2.0f;
    shader->SetParam(PropertyID("_Shared"), 4, &f);
    EXPECT_EQ(shader->GetDirtyMask(), 3u);
    float stored = 0;
    // "PerKernel" begins after the 64 bytes of "Globals" and its "_Shared" is at offset 4, which
    // makes byte 68. Copying avoids reading a float through a byte pointer.
    std::memcpy(&stored, &shader->GetConstantData()[64 + 4], 4);
    EXPECT_EQ(stored, 2.0f);
}

// Follows bindings and dirty bits from the setters through a dispatch, then checks the dispatches
// that must be ignored.
TEST_F(ComputeShaderTest, DispatchUploadsOnlyTheKernelsBuffers)
{
    ComputeShader* shader = MakeComputeShader();
    // Held by reference, so the checks below see what the later SetTexture and SetBuffer calls
    // change.
    const ComputeShader::KernelBindings& bindings = shader->GetKernelBindings(0);
    // -1 marks a buffer that the kernel does not use; "PerKernel" has the bind point 3 given in
    // its resource.
    EXPECT_EQ(bindings.cbBindPoints[0], -1);
    EXPECT_EQ(bindings.cbBindPoints[1], 3);
    const float f = 1.0f;
    shader->SetParam(PropertyID("_Shared"), 4, &f);
    shader->SetTexture(0, PropertyID("_Both"), 7);
    EXPECT_EQ(bindings.textures[0], 7u);
    EXPECT_EQ(bindings.outTextures[0], 7u);
    // The output keeps its bind point 1, and the added flag says that a texture is bound there.
    // Binding a buffer to the same name afterwards removes the flag.
    EXPECT_EQ(bindings.outBindPoints[0], 1u | ComputeShader::kOutputIsTexture);
    shader->SetBuffer(0, PropertyID("_Both"), 9);
    EXPECT_EQ(bindings.outBindPoints[0], 1u);
    shader->SetTexture(5, PropertyID("_Both"), 7); // no such kernel: ignored

    // Forgets the calls made during setup, so the list below holds those of this dispatch alone.
    compute->calls.clear();
    shader->Dispatch(0, 4, 2, 1);
    EXPECT_EQ(compute->Names(),
              (std::vector<std::string>{"UpdateComputeConstantBuffers", "UpdateComputeResources", "DispatchComputeProgram"}));
    // The device receives the full mask 3 along with bind points of -1 and 3. Only bit 1 is
    // cleared afterwards, leaving 1, so "Globals" is still pending for a kernel that reads it.
    EXPECT_EQ(compute->lastDirty, 3u);
    EXPECT_EQ(compute->lastBindPoints, (std::vector<int>{-1, 3}));
    EXPECT_EQ(shader->GetDirtyMask(), 1u); // the buffer this kernel does not read stays dirty
    // There is only kernel 0, so this dispatch does nothing and the count stays at 1.
    shader->Dispatch(1, 1, 1, 1);
    EXPECT_EQ(compute->Count("DispatchComputeProgram"), 1);

    GetGraphicsCaps().hasComputeShaders = false;
    LogCapture log;
    shader->Dispatch(0, 1, 1, 1);
    EXPECT_TRUE(log.Contains("Platform does not support compute shaders"));
    EXPECT_EQ(compute->Count("DispatchComputeProgram"), 1);
}

// Saves shaders with bad tables and expects the read to drop all kernels with a message, leaving
// an object that can still be awoken.
TEST_F(ComputeShaderTest, DataTheTablesCannotHoldIsRefusedAtLoad)
{
    ComputeShader* source = MakeComputeShader();
    std::vector<uint8_t> good;
    // The unspoiled bytes are read back first, which shows that valid data is accepted. They are
    // also the source for the truncated case at the end.
    SerializeObjectToBytes(*source, good, 0);
    ComputeShader* loaded =
        Keep(static_cast<ComputeShader*>(ProduceObject(kClassComputeShader, 0, kMemBaseObject, kCreateObjectDefault)));
    DeserializeObjectFromBytes(*loaded, good, 0);
    EXPECT_EQ(loaded->GetKernels().size(), 1u);
    EXPECT_EQ(loaded->GetKernels()[0].code, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(loaded->GetConstantBuffers()[0].params[1].offset, 48);

    struct Case
    {
        const char* what;
        std::function<void(ComputeShader&)> spoil;
    };
    // Each row breaks one rule in an otherwise valid shader, so a refusal can be traced to that
    // row: two tables with too many entries, one negative offset and one negative size.
    const Case cases[] = {
        {"17 input buffers", [](ComputeShader& s) { s.GetKernels()[0].inBuffers.assign(17, Resource("_In", 0)); }},
        {"17 constant buffers", [](ComputeShader& s) { s.GetConstantBuffers().resize(17); }},
        {"a negative offset", [](ComputeShader& s) { s.GetConstantBuffers()[0].params[0].offset = -4; }},
        {"a negative size", [](ComputeShader& s) { s.GetConstantBuffers()[1].byteSize = -16; }},
    };
    for (const Case& c : cases)
    {
        ComputeShader* bad = MakeComputeShader();
        c.spoil(*bad);
        std::vector<uint8_t> bytes;
        // The writer stores the spoiled values as they are, which leaves the refusal to the read.
        SerializeObjectToBytes(*bad, bytes, 0);
        ComputeShader* read =
            Keep(static_cast<ComputeShader*>(ProduceObject(kClassComputeShader, 0, kMemBaseObject, kCreateObjectDefault)));
        LogCapture log;
        DeserializeObjectFromBytes(*read, bytes, 0);
        EXPECT_TRUE(log.Contains("has invalid kernel data")) << c.what;
        EXPECT_TRUE(read->GetKernels().empty()) << c.what;
        // Awakening after a refused read has to cope with empty tables and must not bring kernels
        // back.
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(read->GetKernelCount(), 0) << c.what;
    }

    // A code length past the end of the data.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 40);
    ComputeShader* cut =
        Keep(static_cast<ComputeShader*>(ProduceObject(kClassComputeShader, 0, kMemBaseObject, kCreateObjectDefault)));
    LogCapture log;
    DeserializeObjectFromBytes(*cut, truncated, 0);
    EXPECT_TRUE(cut->GetKernels().empty());
}

// Checks the byte counts that reach the device, which buffer types allow their counter to be
// copied, and what remains after a release.
TEST_F(ComputeShaderTest, BuffersMoveWholeElementsAndCountsOfCountedTypes)
{
    // 8 elements of 4 bytes make 32 bytes in total. The constructor also puts the buffer on the
    // list of live buffers.
    ComputeBuffer buffer(8, 4, 0);
    EXPECT_EQ(ComputeBuffer::GetFirstLive(), &buffer);
    uint8_t bytes[64] = {};
    buffer.SetData(bytes, 10);
    buffer.SetData(bytes, 64);
    buffer.GetData(bytes, 3);
    // Sizes are rounded down to whole elements and capped at the buffer: 10 bytes become 8, 64
    // become 32, and 3 become 0. The request for 0 bytes still reaches the device.
    EXPECT_EQ(compute->calls[compute->calls.size() - 3].args[0], 8.0);
    EXPECT_EQ(compute->calls[compute->calls.size() - 2].args[0], 32.0);
    EXPECT_EQ(compute->calls.back().args[0], 0.0);

    ComputeBuffer counted(4, 4, 2);
    // The first buffer was created with type 0, which has no counter, so copying from it is
    // refused. The second has type 2, and copying its count is passed on.
    ComputeBuffer::CopyCount(&buffer, &counted, 0);
    EXPECT_EQ(compute->Count("CopyComputeBufferCount"), 0);
    ComputeBuffer::CopyCount(&counted, &buffer, 12);
    EXPECT_EQ(compute->Count("CopyComputeBufferCount"), 1);
    ComputeBuffer::CopyCount(nullptr, &buffer, 0);
    // Release clears the handle and takes the buffer off the live list, so the older one is first
    // again.
    counted.Release();
    EXPECT_EQ(counted.GetBufferHandle(), 0);
    EXPECT_EQ(ComputeBuffer::GetFirstLive(), &buffer);
    buffer.SetData(bytes, 4);
    counted.SetData(bytes, 4); // released: nothing
    // The three are the writes of 10, 64 and 4 bytes to the live buffer; the released one adds
    // none.
    EXPECT_EQ(compute->Count("SetComputeBufferData"), 3);
}
