// The device base on the recording device: redundant-state filtering, state
// caching, transforms and projection flip, light values, texture bindings,
// texture IDs, vertex-buffer walks, statistics and device creation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__, so both
// are asked. The heap test further down is skipped under it, because the sanitizer replaces malloc
// and the glibc counters would not see its blocks.
#define NORVA_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NORVA_TEST_UNDER_ASAN 1
#endif
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Each row sets one kind of state twice with the same object, then another.
struct RedundantCase
{
    // Serves twice: as the name counted in the recording and as the suffix of the generated test
    // name. It must match the recorded name exactly, differ from row to row and hold only letters,
    // digits and underscores.
    const char* call;
    // Plain function pointers, so the lambdas in the table cannot capture anything and work only
    // on the device they are given.
    void (*setSame)(RecordingGfxDevice&);
    void (*setOther)(RecordingGfxDevice&);
};

GfxBlendState Additive()
{
    GfxBlendState b;
    b.srcBlend = 1;
    b.dstBlend = 1;
    return b;
}

GfxDepthState NoWrite()
{
    GfxDepthState d;
    d.depthWrite = 0;
    return d;
}

// Each lambda asks for its state object anew on every call, so a repeat counts as redundant only
// if equal descriptions lead to the same state. The stencil row differs from the others: both of
// its entries use the same description and only the second argument goes from 3 to 4, which must
// count as a change too.
const RedundantCase kRedundantCases[] = {
    {"SetBlendState", [](RecordingGfxDevice& d) { d.SetBlendState(d.CreateBlendState(GfxBlendState()), 0.5f); },
     [](RecordingGfxDevice& d) { d.SetBlendState(d.CreateBlendState(Additive()), 0.5f); }},
    {"SetDepthState", [](RecordingGfxDevice& d) { d.SetDepthState(d.CreateDepthState(GfxDepthState())); },
     [](RecordingGfxDevice& d) { d.SetDepthState(d.CreateDepthState(NoWrite())); }},
    {"SetRasterState", [](RecordingGfxDevice& d) { d.SetRasterState(d.CreateRasterState(GfxRasterState())); },
     [](RecordingGfxDevice& d) {
         GfxRasterState r;
         r.cullMode = 0;
         d.SetRasterState(d.CreateRasterState(r));
     }},
    {"SetStencilState", [](RecordingGfxDevice& d) { d.SetStencilState(d.CreateStencilState(GfxStencilState()), 3); },
     [](RecordingGfxDevice& d) { d.SetStencilState(d.CreateStencilState(GfxStencilState()), 4); }},
};

class GfxDeviceStateTest : public ::testing::TestWithParam<RedundantCase>
{
};

TEST_P(GfxDeviceStateTest, SameStateTwiceIssuesOneCallAndInvalidateReapplies)
{
    const RedundantCase& c = GetParam();
    RecordingGfxDevice device;
    c.setSame(device);
    c.setSame(device);
    EXPECT_EQ(device.Count(c.call), 1);
    c.setOther(device);
    EXPECT_EQ(device.Count(c.call), 2);
    // Makes the device forget what is set. The next call repeats the state already in place and
    // would be dropped as redundant, yet it has to go through and raise the count from 2 to 3.
    device.InvalidateState();
    c.setOther(device);
    EXPECT_EQ(device.Count(c.call), 3);
}

INSTANTIATE_TEST_SUITE_P(States, GfxDeviceStateTest, ::testing::ValuesIn(kRedundantCases),
                         [](const ::testing::TestParamInfo<RedundantCase>& info) { return std::string(info.param.call); });
}

TEST(GfxDeviceBase, EqualDescriptionsGiveTheSameStateObject)
{
    RecordingGfxDevice device;
    // Compares addresses, not contents: two descriptions built separately with equal fields must
    // share one state object.
    EXPECT_EQ(device.CreateBlendState(Additive()), device.CreateBlendState(Additive()));
    EXPECT_NE(device.CreateBlendState(Additive()), device.CreateBlendState(GfxBlendState()));
    EXPECT_EQ(device.CreateDepthState(NoWrite()), device.CreateDepthState(NoWrite()));
}

TEST(GfxDeviceBase, BlendAlphaReferenceChangeIsNotRedundant)
{
    RecordingGfxDevice device;
    const DeviceBlendState* state = device.CreateBlendState(GfxBlendState());
    device.SetBlendState(state, 0.25f);
    // Same object, new alpha reference: the filter has to look at both arguments before it drops a
    // call.
    device.SetBlendState(state, 0.75f);
    EXPECT_EQ(device.Count("SetBlendState"), 2);
}

TEST(GfxDeviceBase, InvertProjectionNegatesOnceAndRestores)
{
    RecordingGfxDevice device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    // A perspective matrix holds 0 here, and negating 0 would not show. With 0.25 the test can see
    // that the flip reaches the last column of row 1 and not just the diagonal.
    projection.Get(1, 3) = 0.25f;
    device.SetProjectionMatrix(projection);
    // Has to refer to the matrix inside the device, not to a copy, because the checks below read
    // it again after each change of the flip.
    const Matrix4x4f& held = device.GetBuiltinParamValues().GetMatrix(kShaderMatProj);
    const float y = held.Get(1, 1);

    device.SetInvertProjectionMatrix(true);
    // Setting the flip a second time must not negate again, or the row would be back at its first
    // values and the -y check would fail. The x of the projection parameters follows the flip: -1
    // while it is on, 1 after it is off.
    device.SetInvertProjectionMatrix(true);
    EXPECT_FLOAT_EQ(held.Get(1, 1), -y);
    EXPECT_FLOAT_EQ(held.Get(1, 3), -0.25f);
    EXPECT_FLOAT_EQ(device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    EXPECT_FLOAT_EQ(held.Get(1, 1), y);
    EXPECT_FLOAT_EQ(held.Get(1, 3), 0.25f);
    EXPECT_FLOAT_EQ(device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x, 1.0f);
}

TEST(GfxDeviceBase, WorldMatrixAndTypeSplitsTheTypeBits)
{
    RecordingGfxDevice device;
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    // Type 6 is 2 + 4: the 2 is passed on as the first recorded argument, and the bit of value 4
    // becomes the flag 1 in the second.
    device.SetWorldMatrixAndType(m, 6);
    ASSERT_EQ(device.Names(), (std::vector<std::string>{"SetWorldMatrix", "SetNormalizationBackface"}));
    EXPECT_EQ(device.calls[1].args, (std::vector<double>{2, 1}));
    EXPECT_FLOAT_EQ(device.GetWorldMatrix().Get(2, 3), 3.0f);
}

TEST(GfxDeviceBase, InverseScaleVector)
{
    RecordingGfxDevice device;
    device.SetInverseScale(0.5f);
    EXPECT_EQ(device.GetBuiltinParamValues().GetVector(kShaderVecScale), Vector4f(0, 0, 0, 0.5f));
}

TEST(GfxDeviceBase, RecordingOperationsAreRefusedOutsideTheClient)
{
    LogCapture log;
    RecordingGfxDevice device;
    const ShaderVectorValue color;
    const ShaderFloatValue value;
    // The last argument is null in all four calls, so the refusal must come before anything is
    // written through it. Each refused call logs one message, which gives the count of 4, and none
    // of them reaches the recording.
    device.RecordSetBlendState(device.CreateBlendState(GfxBlendState()), value, nullptr);
    device.RecordSetColor(color, nullptr);
    device.RecordSetFixedFunctionMaterial(color, color, color, color, value, nullptr);
    device.RecordEnableFog(kFogLinear, value, value, value, color, nullptr);
    EXPECT_EQ(log.Count(), 4u);
    EXPECT_TRUE(log.Contains("GfxDevice does not support recording"));
    EXPECT_TRUE(device.calls.empty());
}

TEST(GfxDeviceBase, PointDirectionalAndSpotLightValues)
{
    RecordingGfxDevice device;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -10));
    device.SetViewMatrix(view);
    const BuiltinShaderParamValues& v = device.GetBuiltinParamValues();

    GfxVertexLight point;
    point.type = kLightPoint;
    point.position = Vector4f(1, 2, 3, 1);
    point.color = ColorRGBAf(0.5f, 0.25f, 1, 1);
    point.range = 4;
    point.quadAtten = 25;
    device.SetLight(0, point);
    // Positions are stored in view space: the view moves z by -10, so 3 becomes -7.
    EXPECT_EQ(v.GetVector(kShaderVecLight0Position), Vector4f(1, 2, -7, 1));
    EXPECT_EQ(v.GetVector(kShaderVecLight0Diffuse), Vector4f(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(v.GetVector(kShaderVecLight0SpotDirection), Vector4f(0, 0, 1, 0));
    // For a point light x and y are the fixed values -1 and 1, z is the quadratic attenuation as
    // given and w is the squared range, 4 * 4 = 16.
    EXPECT_EQ(v.GetVector(kShaderVecLight0Atten), Vector4f(-1, 1, 25, 16));

    GfxVertexLight sun;
    sun.type = kLightDirectional;
    // With w at 0 the translation of the view does not move the vector. It is stored negated, so
    // (0, 1, 0) becomes (0, -1, 0).
    sun.position = Vector4f(0, 1, 0, 0);
    device.SetLight(1, sun);
    EXPECT_EQ(v.GetVector(kShaderVecLight0Position + 1), Vector4f(0, -1, 0, 0));

    GfxVertexLight spot;
    spot.type = kLightSpot;
    spot.spotDirection = Vector3f(0, 0, 1);
    spot.spotAngle = 90.0f;
    spot.range = 2;
    device.SetLight(2, spot);
    // The angle is the full cone, so c is the cosine of its half, 45 degrees, and e the cosine of
    // its quarter, 22.5 degrees. The y value is 1 / (0.9239 - 0.7071), about 4.61, which scales
    // the falloff between the two. The spot direction is stored negated, like that of the
    // directional light.
    const float c = std::cos(3.14159265f / 4.0f), e = std::cos(3.14159265f / 8.0f);
    const Vector4f atten = v.GetVector(kShaderVecLight0Atten + 2);
    EXPECT_NEAR(atten.x, c, 1e-6);
    EXPECT_NEAR(atten.y, 1.0f / (e - c), 1e-4);
    EXPECT_EQ(atten.w, 4.0f);
    EXPECT_EQ(v.GetVector(kShaderVecLight0SpotDirection + 2), Vector4f(0, 0, -1, 0));

    // A tiny cone makes both cosines equal: 1, never a division by zero.
    spot.spotAngle = 1e-6f;
    device.SetLight(3, spot);
    EXPECT_EQ(v.GetVector(kShaderVecLight0Atten + 3).y, 1.0f);
}

TEST(GfxDeviceBase, TextureForUnitSetsTransformOnlyBelowUnitEight)
{
    RecordingGfxDevice device;
    TexEnvBinding binding;
    binding.textureID = 7;
    // Three values packed into one number: 2 in the low bits, 3 from bit 4 upwards and a flag at
    // 0x100. The texture call receives the 2, the transform call receives 2, 3 and the flag as 1.
    binding.flags = 2 | (3 << 4) | 0x100;
    SetTextureForUnit(device, 3, 1, binding);
    ASSERT_EQ(device.Names(), (std::vector<std::string>{"SetTexture", "SetTextureTransform"}));
    EXPECT_EQ(device.calls[0].args, (std::vector<double>{kShaderFragment, 3, 1, 7, 2, 0}));
    EXPECT_EQ(device.calls[1].args, (std::vector<double>{3, 2, 3, 1}));
    device.calls.clear();
    // Unit 8 still gets its texture but no transform. The recording is cleared first, so the calls
    // for unit 3 do not appear in the list.
    SetTextureForUnit(device, 8, 8, binding);
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"SetTexture"}));
}

TEST(GfxDeviceBase, TextureIDsAndNativeTextureMap)
{
    RecordingGfxDevice device;
    const TextureID a = device.CreateTextureID();
    const TextureID b = device.CreateTextureID();
    EXPECT_GE(a, 1);
    EXPECT_EQ(b, a + 1);
    // An ID with no native texture behind it gives 0 rather than an error.
    EXPECT_EQ(device.GetNativeTextureID(123456), 0u);
    device.UpdateExternalTexture(a, 11);
    // A second update replaces the first mapping, so the lookup gives 22 and not 11.
    device.UpdateExternalTexture(a, 22);
    EXPECT_EQ(device.GetNativeTextureID(a), 22u);
    EXPECT_EQ(device.RegisterNativeTexture(99), 99);
}

TEST(GfxDeviceBase, DeviceProjectionConversion)
{
    Matrix4x4f m;
    // Sixteen different values, none of them 0, so that a swapped, lost or wrongly scaled element
    // shows up in the comparison.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    Matrix4x4f same = m;
    // With the first flag true the matrix stays the same byte for byte, even though the last flag
    // asks for the flip.
    CalculateDeviceProjectionMatrix(same, true, true);
    EXPECT_EQ(std::memcmp(same.m_Data, m.m_Data, sizeof(m.m_Data)), 0);
    Matrix4x4f d = m;
    CalculateDeviceProjectionMatrix(d, false, true);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(d.Get(1, c), -m.Get(1, c));
        // Row 2 becomes the mean of rows 2 and 3, which moves clip depth from -w..w to 0..w: z =
        // -w gives 0.5 * -w + 0.5 * w = 0, and z = w stays w. Row 3 must come through unchanged,
        // as it supplies that w.
        EXPECT_FLOAT_EQ(d.Get(2, c), 0.5f * m.Get(2, c) + 0.5f * m.Get(3, c));
        EXPECT_FLOAT_EQ(d.Get(3, c), m.Get(3, c));
    }
}

TEST(GfxDeviceBase, VertexBufferListWalks)
{
    RecordingGfxDevice device;
    RecordingVBO* a = static_cast<RecordingVBO*>(device.CreateVBO());
    RecordingVBO* b = static_cast<RecordingVBO*>(device.CreateVBO());
    EXPECT_EQ(device.CountVertexBuffers(), 2);
    device.RecreateVertexBuffers();
    EXPECT_EQ(a->recreated + b->recreated, 2);
    // The walk also reaches the device's own dynamic buffer, although that one is not part of the
    // count: the count is 2 with a and b and falls to 0 once both are deleted.
    EXPECT_EQ(device.GetRecordingDynamicVBO().recreated, 1);
    device.ResetVertexBuffers();
    EXPECT_EQ(a->reset + b->reset, 2);
    // The counters of a and b are read only before this point, since the pointers must not be used
    // after the device has deleted them.
    device.DeleteVBO(a);
    EXPECT_EQ(device.CountVertexBuffers(), 1);
    device.DeleteVBO(b);
    EXPECT_EQ(device.CountVertexBuffers(), 0);
}

TEST(GfxDeviceBase, BaseBehavioursOfPluginHooksTargetsAndConfig)
{
    RecordingGfxDevice device;
    device.BeforePluginRender();
    device.AfterPluginRender();
    // One call from each hook: state set before the plugin code ran must not be taken as still in
    // place after it.
    EXPECT_EQ(device.Count("InvalidateState"), 2);

    RenderSurfaceHandle color = device.CreateRenderColorSurface(0, 8, 8, 1, 1, 2, 0, 0);
    device.SetRenderTargetsWithFlags(1, &color, nullptr, 2, 3, 0xFF);
    // The recorded call holds the target count and the values 2 and 3; the flags 0xFF do not
    // appear in it.
    EXPECT_EQ(device.calls.back().args, (std::vector<double>{1, 2, 3}));
    device.DestroyRenderSurface(color);
    // Destroying the surface clears the caller's own handle, so it cannot be passed on by mistake.
    EXPECT_EQ(color, nullptr);

    // The limit is inclusive and applies to width and height separately, which is why each is
    // exceeded by one on its own.
    const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
    EXPECT_TRUE(device.IsRenderTargetConfigValid(maxSize, maxSize, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(maxSize + 1, maxSize, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(maxSize, maxSize + 1, 0, 0));
}

TEST(GfxDeviceBase, ReservedHooksComputeSlotsAndCameraHandleDoNothing)
{
    RecordingGfxDevice device;
    device.ReservedHookA(1);
    device.ReservedHookB(2);
    device.ReservedHookC(3);
    device.ReservedHookD(4);
    device.ReservedHookE(5);
    EXPECT_EQ(device.ReservedQueryA(), 0);
    int handle = 42;
    EXPECT_EQ(device.SetCameraPlatformHandle(&handle), 0);
    EXPECT_TRUE(device.IsReadyToRender());

    // No constant buffers are made: every handle the caller passes comes back 0.
    const uint32_t sizes[3] = {16, 64, 256};
    ComputeBufferID buffers[3] = {7, 8, 9};
    device.CreateComputeConstantBuffers(3, sizes, buffers);
    EXPECT_EQ(buffers[0], 0);
    EXPECT_EQ(buffers[1], 0);
    EXPECT_EQ(buffers[2], 0);
    // A null output array has to be accepted even with a count of 2.
    device.CreateComputeConstantBuffers(2, sizes, nullptr);
    const uint8_t data[16] = {};
    const uint32_t offsets[3] = {};
    const int binds[3] = {};
    device.UpdateComputeConstantBuffers(3, buffers, 7, sizeof(data), data, sizes, offsets, binds);
    device.DestroyComputeConstantBuffers(3, buffers);
    device.CreateComputeBuffer(device.CreateComputeBufferID(), 4, 16, 0);
    device.DestroyComputeBuffer(1);
    device.UpdateComputeResources(0, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    // Comes last so that it covers all the calls above. The streamed name is evaluated only when
    // the check fails, and then the list has a first entry; on an empty list front() would be
    // undefined.
    EXPECT_TRUE(device.calls.empty()) << device.calls.front().name;
}

TEST(GfxDeviceBase, MaterialPropertiesAreCopied)
{
    RecordingGfxDevice device;
    GfxMaterialProperties block;
    block.values = {1, 2, 3};
    block.textures = {5};
    device.SetMaterialProperties(block);
    // Empties the caller's block after it was set; a device that kept only a reference would now
    // read no values.
    block.values.clear();
    EXPECT_EQ(device.GetPendingMaterialProperties().values, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(device.GetPendingMaterialProperties().textures, (std::vector<TextureID>{5}));
}

namespace
{
// Lives outside the test because the tick source is a plain function pointer and cannot carry any
// state of its own.
uint64_t s_FakeTicks = 0;
uint64_t FakeTicks() { return s_FakeTicks; }
}

TEST(GfxDeviceStats, PerFrameCountersSaveRestoreAndFrameTime)
{
    GfxDevice::SetTickSource(&FakeTicks);
    RecordingGfxDevice device;
    s_FakeTicks = 1000000000ull;
    device.BeginFrameStats();
    EXPECT_TRUE(device.GetFrameStats().IsInsideFrame());
    device.AddBatchingStats(10, 30, 4);
    // Half a billion ticks come out as 0.5 in the frame time, so ticks are nanoseconds and the
    // frame time is in seconds.
    s_FakeTicks += 500000000ull;
    device.EndFrameStats();
    EXPECT_DOUBLE_EQ(device.GetFrameStats().GetFrameTime(), 0.5);
    device.SaveStats();
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().GetCounter(GfxDeviceStats::kBatches), 0);
    device.AddBatchingStats(1, 1, 1);
    // Restoring replaces the counters and does not add to them: the batch recorded after the reset
    // disappears. Adding would give 2 batches and 5 draw calls instead of 1 and 4.
    device.RestoreStats();
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatches), 1);
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedDrawCalls), 4);
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedPrimitives), 10);
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedVertices), 30);
    EXPECT_DOUBLE_EQ(stats.GetFrameTime(), 0.5);
    // The tick source is static and outlives the device, so the fake clock has to be taken out, or
    // later tests in the same process would run on time that stands still.
    GfxDevice::SetTickSource(nullptr);
}

// The threaded device copies the real device's draw counters into its own; the
// shadow caster count is kept by the render loop on the threaded side and stays.
TEST(GfxDeviceStats, CopyingDrawStatsKeepsTheShadowCasterCount)
{
    GfxDeviceStats real, client;
    real.AddDrawCall(12, 24, 5);
    real.AddToCounter(GfxDeviceStats::kShadowCasters, 9);
    client.AddToCounter(GfxDeviceStats::kShadowCasters, 3);
    // Copying the shadow count as well would give 9 here instead of the client's own 3. A frame
    // reset, in contrast, does clear it.
    client.CopyDrawStats(real);
    EXPECT_EQ(client.GetCounter(GfxDeviceStats::kDrawCalls), 1);
    EXPECT_EQ(client.GetCounter(GfxDeviceStats::kTriangles), 12);
    EXPECT_EQ(client.GetCounter(GfxDeviceStats::kShadowCasters), 3);
    client.ResetFrameCounters();
    EXPECT_EQ(client.GetCounter(GfxDeviceStats::kShadowCasters), 0);
}

TEST(GfxDeviceStats, ScreenParams)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.GetScreenBytes(), 49152);
    stats.SetScreenParams(1024, 768, 4, 4, 4, 0);
    // 1024 * 768 pixels at 4 + 4 + 4 = 12 bytes each; a sample count of 0 is counted as one
    // sample.
    EXPECT_EQ(stats.GetScreenBytes(), 9437184);
    stats.SetScreenParams(1024, 768, 4, 4, 4, 4);
    // Only two of the three 4-byte parts grow with the samples: 4 + 4 * (4 + 4) = 36 bytes per
    // pixel.
    EXPECT_EQ(stats.GetScreenBytes(), 28311552);
    // A -1 keeps the earlier value, so the 4-byte parts and the 4 samples still apply and only the
    // size changes.
    stats.SetScreenParams(100, 10, -1, -1, -1, -1);
    EXPECT_EQ(stats.GetScreenWidth(), 100);
    EXPECT_EQ(stats.GetScreenBytes(), 100 * 10 * (4 + 4 * 8));
}

namespace
{
GfxDevice* MakeRecordingGLES2() { return new RecordingGfxDevice(kGfxRendererOpenGLES20); }
}

TEST(GfxDeviceSetup, CreationByRendererTypeAndAccessors)
{
    EXPECT_EQ(GetRendererForRenderingInterface(2), kGfxRendererOpenGLES20);
    EXPECT_EQ(GetRendererForRenderingInterface(3), kGfxRendererOpenGLES30);
    EXPECT_EQ(GetRendererForRenderingInterface(4), kGfxRendererMetal);
    // An interface number without a renderer of its own falls back to the null renderer.
    EXPECT_EQ(GetRendererForRenderingInterface(9), kGfxRendererNull);
    EXPECT_EQ(GetGfxDeviceCreationFlags(1, false, false, 0), 4);
    // The five results differ only in the lowest bit. A first argument of 8 sets it where 1 does
    // not; true as second argument or 2 as the last keeps it off, and 1 as the last turns it on
    // even against the others.
    EXPECT_EQ(GetGfxDeviceCreationFlags(8, false, false, 0), 5);
    EXPECT_EQ(GetGfxDeviceCreationFlags(8, true, false, 0), 4);
    EXPECT_EQ(GetGfxDeviceCreationFlags(8, false, false, 2), 4);
    EXPECT_EQ(GetGfxDeviceCreationFlags(1, true, true, 1), 5);

    SetChosenRenderingInterface(7);
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(IsGfxDevice());

    // The factory has to be registered before initialisation, which looks it up by the renderer
    // type of the chosen interface.
    RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES20, &MakeRecordingGLES2);
    SetChosenRenderingInterface(2);
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES20);
    // With no separate real device set, the accessor gives the current device. The destroy call
    // after it must not take that device away.
    EXPECT_EQ(&GetRealGfxDevice(), &GetGfxDevice());
    DestroyRealGfxDevice(); // none set: nothing happens
    EXPECT_TRUE(IsGfxDevice());
    CleanupGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    // The factory table is shared by the whole process, so the entry is taken out again for the
    // tests that follow.
    RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
}

// Device start-up sets the heap policy: a block of the size a software GL
// driver allocates per draw comes from the heap and, freed, stays mapped
// instead of going back to the kernel (and faulting in again next draw).
TEST(GfxDeviceSetup, StartKeepsDriverSizedBlocksInTheHeap)
{
#if !defined(__GLIBC__) || defined(NORVA_TEST_UNDER_ASAN)
    GTEST_SKIP() << "glibc's own allocator only";
#else
    SetChosenRenderingInterface(7);
    EXPECT_FALSE(InitializeGfxDevice()); // no device, the policy holds all the same
    const size_t bytes = 16u << 20;
    const size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(bytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, bytes);
    // hblkhd counts the bytes in blocks that were mapped on their own. If it has not grown, the 16
    // MB came from the heap; a block with its own mapping would be unmapped as soon as it is
    // freed.
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    // arena is the heap size obtained from the system. It is read before the free, since handing
    // memory back to the kernel would make it smaller.
    const size_t heap = mallinfo2().arena;
    std::free(block);
    EXPECT_EQ(mallinfo2().arena, heap);
#endif
}

TEST(GraphicsHelper, ClearThroughDeviceOrQuadAndProceduralDraws)
{
    RecordingGfxDevice* device = new RecordingGfxDevice();
    SetGfxDevice(device);
    // Static, so that a lambda without captures can write to it. It starts at -1, which lets the
    // later check for 0 prove that the hook ran.
    static int s_Pass = -1;
    ClearShaderHooksSlot().Fill({.applyClearShaderPass = [](int pass) {
        s_Pass = pass;
        return true;
    }});
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};

    device->SetViewport(0, 0, 64, 64);
    // Drops what the set-up recorded, so that the list holds only what the clear itself does.
    device->calls.clear();
    GraphicsHelper::Clear(kGfxClearAll, color, 1.0f, 0);
    EXPECT_EQ(device->Names(), (std::vector<std::string>{"Clear"}));

    // Moving the viewport's left edge to 1 switches the clear from the device call to a quad: four
    // vertices and no Clear in the recording.
    device->SetViewport(1, 0, 63, 64);
    device->calls.clear();
    GraphicsHelper::Clear(0, color, 1.0f, 0);
    EXPECT_EQ(s_Pass, 0);
    EXPECT_EQ(device->Count("Clear"), 0);
    EXPECT_EQ(device->Count("ImmediateVertex"), 4);
    EXPECT_TRUE(device->GetWorldMatrix().IsIdentity(1e-6f));

    LogCapture log;
    DrawProcedural(kPrimitiveTriangles, 6, 1);
    EXPECT_EQ(device->Count("DrawNullGeometry"), 1);
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls), 1);
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kVertices), 6);
    // Two instances are refused with a log message before any geometry is drawn, so the draw count
    // stays at 1.
    DrawProcedural(kPrimitiveTriangles, 6, 2);
    EXPECT_TRUE(log.Contains("Can't do instanced Graphics.DrawProcedural"));
    EXPECT_EQ(device->Count("DrawNullGeometry"), 1);

    ClearShaderHooksSlot().Clear();
    // The current device is a global pointer; it has to be unset before the delete, or later code
    // would reach a freed object.
    SetGfxDevice(nullptr);
    delete device;
}
