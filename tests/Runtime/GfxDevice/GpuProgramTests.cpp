// Program kinds and the factory by renderer type, parameter lists, builtin
// parameter names and values, channel binding and buffered vertex streams.
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GfxDevice/VBO.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Keeps the text it was built from, so the test can see what the factory passed on after stripping
// a prefix.
class FakeProgram : public GpuProgram
{
public:
    explicit FakeProgram(const std::string& source)
        : source(source)
    {
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
    std::string source;
};

// The builder, not the test, sets the created flag, so a true flag shows that the factory passed
// its own output object through.
GpuProgram* BuildFake(const std::string& source, CreateGpuProgramOutput& output)
{
    output.created = true;
    return new FakeProgram(source);
}

struct FactoryCase
{
    int renderer;
    const char* text;
    // Says whether the text is accepted, not whether a program results: on the null renderer the
    // last two rows are usable and still build nothing.
    bool usable;
    const char* built; // source handed to the builder, null when nothing is built
};

// GLES texts lose their prefix before they reach the builder, while Metal text is passed on whole.
// "!!GLES3x" also begins with "!!GLES", so the longer prefix has to be recognised first; otherwise
// it would count as a GLES program with the source "3x".
const FactoryCase kFactoryCases[] = {
    {kGfxRendererOpenGLES20, "!!GLESvoid main(){}", true, "void main(){}"},
    {kGfxRendererOpenGLES20Alt, "!!GLESx", true, "x"},
    {kGfxRendererOpenGLES20, "!!GLES3x", false, nullptr},
    {kGfxRendererOpenGLES30, "!!GLES3x", true, "x"},
    {kGfxRendererOpenGLES30, "!!GLESx", false, nullptr},
    {kGfxRendererOpenGLES30, "metal_fs x", false, nullptr},
    {kGfxRendererMetal, "metal_fs x", true, "metal_fs x"},
    {kGfxRendererOpenGLES20, "!!ARBfp1.0", false, nullptr},
    {kGfxRendererOpenGLES20, "ps_2_0", false, nullptr},
    {kGfxRendererOpenGLES20, "sce_fp_abcd", false, nullptr},
    {kGfxRendererOpenGLES20, "agal_vs", false, nullptr},
    {kGfxRendererNull, "!!GLSL", true, nullptr},
    {kGfxRendererNull, "!!GLESx", true, nullptr},
};

class GpuProgramFactoryTest : public ::testing::TestWithParam<FactoryCase>
{
};

TEST_P(GpuProgramFactoryTest, ChoosesByKindAndRenderer)
{
    const FactoryCase& c = GetParam();
    RecordingGfxDevice device(c.renderer);
    // IsGpuProgramUsable takes only the text, so the renderer it judges by has to come from the
    // current device, which must be set first.
    SetGfxDevice(&device);
    SetGpuProgramBuilder(kGpuProgramGLES, &BuildFake);
    SetGpuProgramBuilder(kGpuProgramGLES3, &BuildFake);
    SetGpuProgramBuilder(kGpuProgramMetal, &BuildFake);

    EXPECT_EQ(IsGpuProgramUsable(c.text), c.usable);
    CreateGpuProgramOutput output;
    GpuProgram* program = device.CreateGpuProgram(c.text, output);
    if (c.built)
    {
        ASSERT_NE(program, nullptr);
        // The cast is valid because BuildFake is the builder registered for all three kinds.
        EXPECT_EQ(static_cast<FakeProgram*>(program)->source, c.built);
        EXPECT_TRUE(output.created);
    }
    else
    {
        EXPECT_EQ(program, nullptr);
    }
    // Has to cope with null as well, for the rows that build nothing, and leaves the caller's
    // pointer null either way.
    device.DestroySubProgram(program);
    EXPECT_EQ(program, nullptr);
    // Builders and the current device are global, and the device lives on this stack frame, so
    // both have to be unset before the test returns.
    SetGpuProgramBuilder(kGpuProgramGLES, nullptr);
    SetGpuProgramBuilder(kGpuProgramGLES3, nullptr);
    SetGpuProgramBuilder(kGpuProgramMetal, nullptr);
    SetGfxDevice(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GpuProgramFactoryTest, ::testing::ValuesIn(kFactoryCases),
                         [](const ::testing::TestParamInfo<FactoryCase>& info) { return "Case" + std::to_string(info.index); });
}

TEST(GpuProgramFactory, ErrorTextsGoToTheOutput)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    LogCapture log;
    CreateGpuProgramOutput empty;
    EXPECT_EQ(CreateGpuProgram("", empty), nullptr);
    ASSERT_TRUE(empty.errors);
    EXPECT_EQ(empty.errors->at(0).message, "Empty program string");
    EXPECT_EQ(empty.errors->at(0).line, -1);

    CreateGpuProgramOutput shortText, longText;
    CreateGpuProgram("abc", shortText);
    EXPECT_EQ(shortText.errors->at(0).message, "Unrecognized program string: abc ...");
    CreateGpuProgram("0123456789ABCDEF", longText);
    // The message quotes at most ten characters: "abc" appears whole, and the sixteen-character
    // text is cut after the 9.
    EXPECT_EQ(longText.errors->at(0).message, "Unrecognized program string: 0123456789 ...");

    CreateGpuProgramOutput error;
    EXPECT_EQ(CreateGpuProgram("!!error", error), nullptr);
    // For this text the output carries no error list; the problem shows only in the log, which is
    // checked below.
    EXPECT_FALSE(error.errors);
    EXPECT_FALSE(IsGpuProgramUsable("!!ATIfs1.0"));
    const std::vector<std::string> prints = log.Prints();
    // The messages are joined, so the checks depend neither on their order nor on how the text is
    // split into prints.
    std::string all;
    for (const std::string& p : prints)
        all += p;
    EXPECT_NE(all.find("Shader had programs with errors, disabling subshader"), std::string::npos);
    EXPECT_NE(all.find("@TODO: found ATIfs1.0 shader"), std::string::npos);
    SetGfxDevice(nullptr);
}

// The byte 0xE9 has to stay as it is, whatever the locale says about it. In the literal, z ends
// the hex escape because it is not a hex digit; a letter from a to f there would become part of
// the number.
TEST(GpuProgramFactory, ToUpperCopyTouchesOnlyAsciiLetters) { EXPECT_EQ(ToUpperCopy("texCoord1_\xe9z"), "TEXCOORD1_\xe9Z"); }

TEST(GpuProgramParameters, SizesOrderAndStates)
{
    GpuProgramParameters params;
    UsedPropertyNames used;
    // IDs follow the order in which names are first used, so B is named before A on purpose. This
    // holds only while no earlier test in the process has used either name.
    const int b = GetFastPropertyNameID("_GfxTestB");
    const int a = GetFastPropertyNameID("_GfxTestA");
    ASSERT_LT(b, a); // _GfxTestA was named second, so it has the larger ID
    EXPECT_TRUE(params.AddVectorParam("_GfxTestA", 0, 0, 4, -1, &used));
    EXPECT_TRUE(params.AddMatrixParam("_GfxTestB", 0, 4, 4, 4, -1, &used));
    EXPECT_EQ(params.GetValuesSize(), 84);
    EXPECT_TRUE(params.AddTextureParam(0, 0, "_GfxTestTex", 2, &used));
    EXPECT_TRUE(params.AddBufferParam(0, "_GfxTestBuf", &used));
    EXPECT_EQ(params.GetValuesSize(), 168);
    EXPECT_EQ(used.ids.size(), 4u);
    EXPECT_EQ(used.byteTotal, 168);

    // Builtins never enter the used set; per-object names fill slots only.
    EXPECT_TRUE(params.AddVectorParam("_Time", 0, 9, 4, -1, &used));
    EXPECT_TRUE(params.AddMatrixParam("glstate_matrix_mvp", 0, 12, 4, 4, -1, &used));
    EXPECT_EQ(used.ids.size(), 4u);
    EXPECT_EQ(params.GetInstanceParams().matrices[0].location, 12);
    // _Time adds four floats, 168 + 16 = 184. The per-object matrix only fills its slot and adds
    // nothing to the size.
    EXPECT_EQ(params.GetValuesSize(), 184);

    params.MakeReady();
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kReady);
    ASSERT_EQ(params.GetNameIndex().size(), 3u);
    // The list is now ordered by name ID: B comes before A although A was added first.
    EXPECT_EQ(params.GetValueParams()[0].nameID, b);
    EXPECT_EQ(params.GetValueParams()[1].nameID, a);
    // Starts at a wrong value, so that the -1 below proves the lookup wrote it; -1 marks a
    // parameter outside any constant buffer.
    int cb = 5;
    const GpuProgramParameters::ValueParameter* found = params.FindValueParam(a, &cb);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->columns, 4);
    EXPECT_EQ(cb, -1);
    EXPECT_EQ(params.FindValueParam(GetFastPropertyNameID("_GfxTestMissing")), nullptr);
    EXPECT_NE(params.FindTextureParam(GetFastPropertyNameID("_GfxTestTex"), 2), nullptr);
    // The lookup needs both name and dimension to match: the texture was added with 2, so asking
    // for 3 finds nothing.
    EXPECT_EQ(params.FindTextureParam(GetFastPropertyNameID("_GfxTestTex"), 3), nullptr);

    params.AddBufferParam(1, "_GfxTestBuf2", nullptr);
    // Adding a buffer leaves the lists ready, whereas adding a texture marks them as changed.
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kReady);
    params.AddTextureParam(1, 1, "_GfxTestTex2", 2, nullptr);
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kChanged);
}

TEST(GpuProgramParameters, ConstantBufferListsAndUnknownBuffer)
{
    LogCapture log;
    GpuProgramParameters params;
    const int cb = params.AddConstantBuffer(3, 64, 0);
    EXPECT_TRUE(params.AddVectorParam("_GfxCbVec", 0, 0, 4, cb, nullptr));
    // cb + 1 names a constant buffer that was not added, so the parameter is refused and logged.
    EXPECT_FALSE(params.AddVectorParam("_GfxCbVec2", 0, 0, 4, cb + 1, nullptr));
    EXPECT_TRUE(log.Contains("unknown constant buffer"));
    params.MakeReady();
    // Neither -1 nor a valid index, so a match with cb shows that the lookup filled it in.
    int outCb = -5;
    ASSERT_NE(params.FindValueParam(GetFastPropertyNameID("_GfxCbVec"), &outCb), nullptr);
    EXPECT_EQ(outCb, cb);
}

TEST(BuiltinShaderParams, LookupsSlotsAndChannels)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinVectorParam("glstate_light2_position", index));
    EXPECT_EQ(index, 10);
    EXPECT_TRUE(FindBuiltinMatrixParam("norva_World2Shadow0", index));
    EXPECT_EQ(index, 5);
    // Two names lead to the same slot, 5, so either spelling in a shader reaches the same matrix.
    EXPECT_TRUE(FindBuiltinMatrixParam("_World2Shadow", index));
    EXPECT_EQ(index, 5);
    EXPECT_FALSE(FindBuiltinTextureParam("nothing_here", index));
    EXPECT_STREQ(GetInstanceMatrixName(14), "_glesNormalMatrix");

    BuiltinInstanceParams slots;
    EXPECT_TRUE(SetInstanceVectorParam(slots, "norva_Scale", 3, 4, -1));
    // The name belongs to a vector, so it is refused as a matrix.
    EXPECT_FALSE(SetInstanceMatrixParam(slots, "norva_Scale", 3, 4, 4, -1));
    EXPECT_EQ(slots.vector.location, 3);

    EXPECT_EQ(GetVertexChannelByName("texcoord1"), 4);
    // Fails because there is no such channel and not because of its case: the lower-case and
    // mixed-case names around it are found.
    EXPECT_EQ(GetVertexChannelByName("TEXCOORD2"), -1);
    EXPECT_EQ(GetVertexChannelByName("Tangent"), 5);
}

TEST(BuiltinShaderParams, StartingValues)
{
    BuiltinShaderParamValues* values = new BuiltinShaderParamValues;
    InitBuiltinParamValues(*values);
    EXPECT_EQ(values->GetVector(8), Vector4f(1, 0, 0, 0));
    EXPECT_EQ(values->GetVector(0), Vector4f(0, 0, 0, 0));
    // This builtin matrix starts with 0, whereas the texture matrix below starts as identity and
    // is flagged as such.
    EXPECT_EQ(values->GetMatrix(0).m_Data[0], 0.0f);
    const BuiltinTexEnvParams& env = values->texEnvs[13];
    EXPECT_EQ(env.dimension, 5);
    EXPECT_EQ(env.samplerUnit, -1);
    EXPECT_EQ(env.identityMatrix, 1);
    EXPECT_EQ(env.d, -1);
    EXPECT_TRUE(env.matrix.IsIdentity(1e-6f));
    delete values;
}

TEST(ShaderChannelBinding, DirectMappingFollowsDefaultPairs)
{
    ShaderChannelBinding binding;
    EXPECT_TRUE(binding.IsDirectlyWired());
    EXPECT_EQ(binding.GetSourceForTarget(1), kUnboundChannel);
    binding.Bind(kShaderChannelVertex, 1);
    EXPECT_TRUE(binding.IsDirectlyWired());
    // Input 1 is the default partner of the vertex channel, so feeding input 2 as well breaks the
    // direct wiring. Unbinding it restores the direct state, which therefore has to follow the
    // current bindings and not just remember that one was once unusual.
    binding.Bind(kShaderChannelVertex, 2);
    EXPECT_FALSE(binding.IsDirectlyWired());
    binding.Unbind(2);
    EXPECT_TRUE(binding.IsDirectlyWired());
    EXPECT_EQ(binding.GetTargetMap(), 1u << 1);
    EXPECT_EQ(binding.GetSourceMap(), 1u);

    ShaderChannelBinding toZero;
    toZero.Bind(kShaderChannelNormal, 0);
    EXPECT_FALSE(toZero.IsDirectlyWired());
    // Input 0 does not show in the target map, although the normal channel's bit, 1 << 1 = 2, is
    // set in the source map.
    EXPECT_EQ(toZero.GetTargetMap(), 0u);
    EXPECT_EQ(toZero.GetSourceMap(), 2u);

    // The standard layouts: every channel to its default input stays direct.
    ShaderChannelBinding all;
    for (int c = 0; c < kShaderChannelCount; ++c)
        all.Bind(c, ShaderChannelBinding::GetDefaultTarget(c));
    EXPECT_TRUE(all.IsDirectlyWired());
    EXPECT_EQ(all.GetSourceMap(), 0x3Fu);
}

TEST(ShaderChannelBinding, OutOfRangeBindingsAreRefused)
{
    LogCapture log;
    ShaderChannelBinding binding;
    EXPECT_FALSE(binding.Bind(6, 1));
    EXPECT_FALSE(binding.Bind(0, 28));
    EXPECT_FALSE(binding.Bind(-1, 1));
    EXPECT_EQ(binding.GetSourceMap(), 0u);
    EXPECT_TRUE(binding.IsDirectlyWired());
    // One message for each refused call: a source past the last channel, a target of 28 and a
    // negative source. None of them leaves a trace in the maps.
    EXPECT_EQ(log.Count(), 3u);
}

namespace
{
// Drawing and updating are left empty, so that only the buffering inherited from BufferedVBO is
// exercised.
class TestBufferedVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void Draw(const ChannelAssigns&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
    void DrawCustomIndexed(const ChannelAssigns&, const void*, int, int, int, int, int) override {}
};
}

TEST(BufferedVBO, StreamPlacementReallocationAndMapping)
{
    std::vector<uint8_t> data(1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    VertexStreamSource source;
    source.data = data.data();
    source.vertexCount = 10;
    source.streams[0] = StreamInfo{1, 0, 12};
    // Stream 0 takes 10 * 12 = 120 bytes, so stream 1 follows directly at 120 in the source and
    // spans 10 * 20 = 200 bytes.
    source.streams[1] = StreamInfo{2, 120, 20};
    source.channels[0] = ChannelInfo{0, 0, 0, 3};
    source.channels[1] = ChannelInfo{1, 4, 0, 3};

    TestBufferedVBO vbo;
    vbo.SetStreamUsage(1, kStreamUsageDynamic);
    vbo.BufferAllVertexData(source);
    EXPECT_EQ(vbo.GetStream(0).offset, 0u);
    // Streams start at multiples of 16, so 120 becomes 128. The end, 128 + 200 = 328, is rounded
    // up to 336, and the allocation is 16 bytes larger, 352.
    EXPECT_EQ(vbo.GetStream(1).offset, 128u);
    EXPECT_EQ(vbo.GetDataSize(), 336u);
    EXPECT_EQ(vbo.GetAllocatedSize(), 352u);
    EXPECT_EQ(std::memcmp(vbo.GetStreamData(1), data.data() + 120, 200), 0);

    int stride = 0;
    EXPECT_EQ(vbo.GetChannelPointer(1, stride), vbo.GetStreamData(1) + 4);
    EXPECT_EQ(stride, 20);
    // No stream supplies channel 2: the pointer is null and the stride, still 20 from the call
    // before, is reset to 0.
    EXPECT_EQ(vbo.GetChannelPointer(2, stride), nullptr);
    EXPECT_EQ(stride, 0);

    uint8_t* before = vbo.GetStreamData(0);
    vbo.BufferAllVertexData(source);
    // Buffering the same layout again reuses the block, so the address stays the same.
    EXPECT_EQ(vbo.GetStreamData(0), before);

    VertexStreamData mapped;
    // Stream 0 was given no usage and cannot be mapped; stream 1 was made dynamic above and can.
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));
    EXPECT_FALSE(vbo.IsStreamMapped(0));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo.IsStreamMapped(1));
    EXPECT_EQ(mapped.stride, 20);
    EXPECT_EQ(mapped.vertexCount, 10);
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsStreamMapped(1));

    // Only the dynamic stream: a smaller copy, placed at offset 0.
    vbo.BufferVertexDataExceptKind0(source);
    EXPECT_EQ(vbo.GetStream(0).channelMask, 0u);
    EXPECT_EQ(vbo.GetStream(1).offset, 0u);
    // Only the 200 bytes of stream 1 are kept: rounded up to 208, plus the same 16 extra bytes,
    // gives 224.
    EXPECT_EQ(vbo.GetAllocatedSize(), 224u);
    vbo.UnloadSourceVertices();
    EXPECT_EQ(vbo.GetAllocatedSize(), 0u);
    // Once the vertices are unloaded there is nothing to map, even for the dynamic stream.
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1));
}
