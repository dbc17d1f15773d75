// The managed ComputeShader, ComputeBuffer, RuntimeUndo and TextAsset calls on
// the recording device with compute support switched on (and off for the
// dispatch message): what reaches the device, byte for byte counted, and the
// natives that finalizers leave to the main thread.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// Pairs a resource name with the slot it binds to, for a kernel's lists of constant buffers,
// textures and input buffers.
ComputeShaderResource Resource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

// Offsets are bytes from the start of this buffer and are not checked against size, which lets
// MakeShader place a parameter beyond the end on purpose.
ComputeShaderCB Buffer(const char* name, int size, std::initializer_list<std::pair<const char*, int>> params)
{
    ComputeShaderCB cb;
    cb.name.Init(name);
    cb.byteSize = size;
    for (const auto& [paramName, offset] : params)
    {
        ComputeShaderParam param;
        param.name.Init(paramName);
        param.offset = offset;
        cb.params.push_back(param);
    }
    return cb;
}

// The recording device with its compute calls recorded too: byte counts, not contents.
class ComputeRecordingDevice : public RecordingGfxDevice
{
public:
    // Arguments are recorded as doubles in the order id, count, stride, type; the tests index into
    // that order, so a change here must be carried over to them.
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t type) override
    {
        Record("CreateComputeBuffer", {double(id), double(count), double(stride), double(type)});
    }
    void DestroyComputeBuffer(ComputeBufferID id) override { Record("DestroyComputeBuffer", {double(id)}); }
    // The data pointer is dropped and the size lands at index 1, where Sizes looks for it.
    void SetComputeBufferData(ComputeBufferID id, const void*, size_t size) override
    {
        Record("SetComputeBufferData", {double(id), double(size)});
    }
    // Nothing is written to the destination, so the caller's memory keeps its contents; only the
    // requested size can be tested.
    void GetComputeBufferData(ComputeBufferID id, void*, size_t size) override
    {
        Record("GetComputeBufferData", {double(id), double(size)});
    }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override
    {
        Record("CopyComputeBufferCount", {double(source), double(destination), double(offset)});
    }
    // The program is ignored, so a kernel needs no code that could really run, and the three group
    // counts are recorded at indices 0 to 2.
    void DispatchComputeProgram(ComputeProgram*, int x, int y, int z) override
    {
        Record("DispatchComputeProgram", {double(x), double(y), double(z)});
    }
};

class ComputeBindings : public RenderBindingsTest
{
protected:
    // The base fixture sets up first with its own device; the compute device then takes its place,
    // so calls made by the scenarios land in compute.calls and not in device.calls.
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        SetGfxDevice(&compute);
        caps->hasComputeShaders = true;
    }
    void TearDown() override
    {
        // Objects are destroyed while the compute device is still installed, so whatever they
        // release goes to the device they were used with. The base device is put back before the
        // base fixture tears down.
        for (Object* object : made)
            DestroyObject(object);
        // Buffers still alive keep their handles; none of them reaches the device again.
        SetGfxDevice(&device);
        RenderBindingsTest::TearDown();
    }

    // "First" (16 bytes) holds "_Shared" at 0 and "_Spill" at 16, past its end;
    // "Second" (32 bytes) holds "_Floats" at 0 (two), "_Spill" at 8, "_Shared" at 12
    // and "_Vector" at 16. Kernel "Main" reads "Second", "_Tex" and "_Data".
    ComputeShader& MakeShader()
    {
        auto* shader = static_cast<ComputeShader*>(ProduceObject(kClassComputeShader, 0, kMemBaseObject, kCreateObjectDefault));
        // Registered at once, so TearDown destroys the shader even when a test stops at a failed
        // assertion.
        made.push_back(shader);
        // The order of the two buffers fixes the layout of the constant data: "First" takes bytes
        // 0 to 15 and "Second" bytes 16 to 47. The offsets in ParametersAndResources rest on it.
        shader->GetConstantBuffers().push_back(Buffer("First", 16, {{"_Shared", 0}, {"_Spill", 16}}));
        shader->GetConstantBuffers().push_back(
            Buffer("Second", 32, {{"_Floats", 0}, {"_Spill", 8}, {"_Shared", 12}, {"_Vector", 16}}));
        ComputeShaderKernel kernel;
        kernel.name.Init("Main");
        kernel.cbs.push_back(Resource("Second", 1));
        kernel.textures.push_back(Resource("_Tex", 0));
        kernel.inBuffers.push_back(Resource("_Data", 2));
        kernel.code = {1, 2, 3};
        shader->GetKernels().push_back(kernel);
        // Comes last, when the buffers and the kernel are filled in, as it would after a load from
        // disk.
        shader->AwakeFromLoad(kDidLoadFromDisk);
        return *shader;
    }

    // The offset is in bytes and must leave room for four of them; with MakeShader's 48 bytes the
    // last valid one is 44. Copying the bytes avoids reading a float through a pointer of another
    // type.
    float FloatAt(const ComputeShader& shader, size_t offset)
    {
        float value = 0.0f;
        std::memcpy(&value, &shader.GetConstantData()[offset], sizeof(value));
        return value;
    }

    // The arguments of each call of the name, in order.
    std::vector<std::vector<double>> ArgsOf(const char* name)
    {
        std::vector<std::vector<double>> args;
        for (const RecordedCall& call : compute.calls)
            if (call.name == name)
                args.push_back(call.args);
        return args;
    }

    // The second argument (the byte count) of each call of the name, in order.
    std::vector<double> Sizes(const char* name)
    {
        // Meant for calls recorded with at least two arguments, since index 1 is read without a
        // check.
        std::vector<double> sizes;
        for (const RecordedCall& call : compute.calls)
            if (call.name == name)
                sizes.push_back(call.args[1]);
        return sizes;
    }

    // Walks the global list of live buffers, which may hold some made elsewhere, so the tests
    // compare two counts and do not expect an absolute number.
    int LiveBuffers()
    {
        int count = 0;
        for (ComputeBuffer* buffer = ComputeBuffer::GetFirstLive(); buffer != nullptr; buffer = buffer->GetNextLive())
            ++count;
        return count;
    }

    ComputeRecordingDevice compute;
    // A fixture member, so it is constructed before SetUp turns compute support on, and the tests
    // can switch that support off through it.
    ScopedGraphicsCaps caps;
    std::vector<Object*> made;
};

TEST_F(ComputeBindings, ReleasedBufferReleasesOnceThenRaises)
{
    ASSERT_EQ(Run("ComputeBindingScenarios", "BufferBasics"), "");
    ASSERT_EQ(compute.Count("CreateComputeBuffer"), 1);
    // The id is compared with itself, so any id passes; what is checked is 10 elements, a stride
    // of 4 and type 0.
    for (const std::vector<double>& args : ArgsOf("CreateComputeBuffer"))
        EXPECT_EQ(args, (std::vector<double>{args[0], 10, 4, 0}));
    EXPECT_EQ(compute.Count("DestroyComputeBuffer"), 1);
}

TEST_F(ComputeBindings, RefusedBuffersMakeNothing)
{
    // One buffer does reach the device in this scenario. An unchanged live count afterwards shows
    // that neither it nor a refused one is left in the list.
    const int live = LiveBuffers();
    ASSERT_EQ(Run("ComputeBindingScenarios", "RefusedBuffers"), "");
    EXPECT_EQ(compute.Count("CreateComputeBuffer"), 1);
    EXPECT_EQ(LiveBuffers(), live);
}

TEST_F(ComputeBindings, TransfersCopyWholeStrides)
{
    ASSERT_EQ(Run("ComputeBindingScenarios", "TransfersCopyWholeStrides"), "");
    // Byte counts in call order: four uploads, then a single read-back. A refused transfer that
    // still reached the device would add an entry and fail the comparison.
    EXPECT_EQ(Sizes("SetComputeBufferData"), (std::vector<double>{40, 12, 8, 8}));
    EXPECT_EQ(Sizes("GetComputeBufferData"), (std::vector<double>{40}));
}

TEST_F(ComputeBindings, CopyCountNeedsACounter)
{
    ASSERT_EQ(Run("ComputeBindingScenarios", "CopyCountNeedsACounter"), "");
    ASSERT_EQ(compute.Count("CopyComputeBufferCount"), 1);
    // Only the destination offset is checked; the ids of source and destination vary and are left
    // out.
    for (const std::vector<double>& args : ArgsOf("CopyComputeBufferCount"))
        EXPECT_EQ(args[2], 4.0);
}

TEST_F(ComputeBindings, ParametersAndResources)
{
    ComputeShader& shader = MakeShader();
    ASSERT_EQ(Run("ComputeBindingScenarios", "ShaderCalls", ObjectToScriptingObject(&shader)), "");
    // "_Shared" fits both buffers; "_Spill" lies outside the first, so neither got it.
    EXPECT_EQ(FloatAt(shader, 0), 2.5f);
    // "Second" starts at byte 16, so its "_Shared" at 12 is read at byte 28.
    EXPECT_EQ(FloatAt(shader, 16 + 12), 2.5f);
    // "_Spill" would fit here, as bytes 8 to 11 of 32, yet it stays zero because the same name
    // fails in "First": a parameter is written to all the buffers that hold it or to none.
    EXPECT_EQ(FloatAt(shader, 16 + 8), 0.0f);
    // First and fourth component of "_Vector", which fills bytes 32 to 47 of the whole data.
    EXPECT_EQ(FloatAt(shader, 16 + 16), 1.0f);
    EXPECT_EQ(FloatAt(shader, 16 + 28), 4.0f);
    // The two floats of "_Floats" lie side by side, four bytes apart, with no padding up to a
    // 16-byte register.
    EXPECT_EQ(FloatAt(shader, 16 + 0), 1.0f);
    EXPECT_EQ(FloatAt(shader, 16 + 4), 2.0f);
    const ComputeShader::KernelBindings& bindings = shader.GetKernelBindings(0);
    // Index 0 is the kernel's only texture and only input buffer; a non-zero handle shows that the
    // script's resource was bound there.
    EXPECT_NE(bindings.textures[0], 0u);
    EXPECT_NE(bindings.inBuffers[0], 0u);
}

TEST_F(ComputeBindings, DispatchWithAndWithoutComputeSupport)
{
    ComputeShader& shader = MakeShader();
    ASSERT_EQ(Run("ComputeBindingScenarios", "Dispatch", ObjectToScriptingObject(&shader)), "");
    ASSERT_EQ(compute.Count("DispatchComputeProgram"), 1);
    for (const std::vector<double>& args : ArgsOf("DispatchComputeProgram"))
        EXPECT_EQ(args, (std::vector<double>{4, 2, 1}));
    EXPECT_EQ(LogCount("Platform does not support compute shaders"), 0);

    caps->hasComputeShaders = false;
    // Drops the first run's dispatch, so the zero expected below speaks for the second run alone.
    compute.calls.clear();
    ASSERT_EQ(Run("ComputeBindingScenarios", "Dispatch", ObjectToScriptingObject(&shader)), "");
    EXPECT_EQ(compute.Count("DispatchComputeProgram"), 0);
    // Three messages against one dispatch in the supported run: the support check also answers
    // calls that do not get as far as the device when compute is available.
    EXPECT_EQ(LogCount("Platform does not support compute shaders"), 3);
}

TEST_F(ComputeBindings, DestroyedShaderAndAssetRaise)
{
    ComputeShader& shader = MakeShader();
    // The wrappers are taken while the native objects still exist, because the scenarios need
    // managed receivers that outlive them.
    ScriptingObjectPtr shaderWrapper = ObjectToScriptingObject(&shader);
    auto* asset = static_cast<TextAsset*>(ProduceObject(kClassTextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    ScriptingObjectPtr assetWrapper = ObjectToScriptingObject(asset);
    // Forgets the shader before it is destroyed by hand; otherwise TearDown would destroy it a
    // second time through a dangling pointer.
    made.clear();
    DestroyObject(&shader);
    DestroyObject(asset);
    EXPECT_EQ(Run("DestroyedReceiverScenarios", "DestroyedComputeShaderRaises", shaderWrapper), "");
    EXPECT_EQ(Run("DestroyedReceiverScenarios", "DestroyedTextAssetRaises", assetWrapper), "");
}

TEST_F(ComputeBindings, RuntimeUndoAcceptsAnything) { EXPECT_EQ(Run("ComputeBindingScenarios", "UndoDoesNothing"), ""); }

TEST_F(ComputeBindings, TextAssetStopsAtTheFirstZeroByte)
{
    auto* asset = static_cast<TextAsset*>(ProduceObject(kClassTextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(asset);
    // The explicit length of 5 keeps the zero byte and what follows it; built from the literal
    // alone, the string would end after "ab".
    asset->SetScript(std::string("ab\0cd", 5), true);
    EXPECT_EQ(Run("ComputeBindingScenarios", "TextAssetContents", ObjectToScriptingObject(asset)), "");
}

// The finalizer thread only queues: the device and the list of live buffers
// are left to the main thread, which frees them when the loop drains the queue.
TEST_F(ComputeBindings, FinalizedNativesAreFreedOnTheMainThread)
{
    // Empties the queue of anything left by earlier tests, so that what is counted below was
    // queued by this scenario.
    ReleaseQueuedWrapperNatives();
    ASSERT_EQ(Run("ComputeBindingScenarios", "AbandonToTheFinalizer"), "");
    // If the collector had finalized nothing, the checks below would have nothing to prove, so the
    // test stops here.
    ASSERT_GT(GetQueuedWrapperNativeCount(), 0) << "the collector finalized nothing";
    EXPECT_EQ(compute.Count("DestroyComputeBuffer"), 0);
    // Finalized buffers are still in the live list at this point and leave it only when the queue
    // is drained.
    const int liveBefore = LiveBuffers();
    ReleaseQueuedWrapperNatives();
    EXPECT_EQ(GetQueuedWrapperNativeCount(), 0);
    // Taken from the live list and not from the queue's count, so it covers compute buffers alone,
    // whatever other natives were queued. Each one freed must match one destroy call on the
    // device.
    const int freed = liveBefore - LiveBuffers();
    EXPECT_GT(freed, 0);
    EXPECT_EQ(compute.Count("DestroyComputeBuffer"), freed);
}
}
