// The GLES2 device on Mesa llvmpipe: 10,000 state changes with redundant sets
// against the same sequence sent to GL unfiltered, the read-back of a 1024x1024
// frame against glReadPixels alone, 512x512 texture uploads (native and
// converted) against glTexImage2D alone, and 10,000 draws of a small mesh
// through the device's buffer and fixed-function program against the same
// draws in raw GL with the same generated program.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <chrono>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "bench/GraphicsDevices/DrawScene.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/TakingTurns.h"

namespace
{
// Prepares one headless device and a seeded list of 10,000 blend and depth steps, which the
// benchmarks below share through GetFixture. State changes, read-back and uploads run as separate
// benchmarks for device and GL, to be compared by their rates, while the draw benchmark alternates
// both sides within an iteration. Device and raw GL use the same context, so code that changes GL
// directly may have to invalidate the device's record of the state before the device is used
// again. Without a device the lists stay empty and each benchmark skips itself.
struct Fixture
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    std::vector<const DeviceBlendState*> blends;
    std::vector<const DeviceDepthState*> depths;
    std::vector<GfxBlendState> blendDescs;
    std::vector<GfxDepthState> depthDescs;

    Fixture()
    {
        if ((device = StartHeadlessGLES2(context, 1024, 1024)) == nullptr)
            return;
        std::mt19937 rng(3);
        GfxBlendState b[3];
        // By the kFactors table below, 5 and 10 are source alpha and one minus source alpha, and 1
        // and 1 add source to destination.
        b[1].srcBlend = 5;
        b[1].dstBlend = 10;
        b[2].srcBlend = 1;
        b[2].dstBlend = 1;
        GfxDepthState d[2];
        d[1].depthWrite = 0;
        int blend = 0, depth = 0;
        for (int i = 0; i < 10000; ++i)
        {
            // One step in six draws a new blend, and a third of those draws repeat the old one, so
            // about 1 in 9 steps changes it. Depth changes in about 1 in 20. The remaining sets
            // are redundant.
            if (rng() % 6 == 0)
                blend = int(rng() % 3);
            if (rng() % 10 == 0)
                depth = int(rng() % 2);
            // The four lists grow together: index i names the same step as a device object and as
            // the description that the unfiltered benchmark reads.
            blends.push_back(device->CreateBlendState(b[blend]));
            depths.push_back(device->CreateDepthState(d[depth]));
            blendDescs.push_back(b[blend]);
            depthDescs.push_back(d[depth]);
        }
    }
};

Fixture& GetFixture()
{
    // Built once, since the library may call a benchmark function several times while it settles
    // the iteration count.
    static Fixture fixture;
    return fixture;
}

void BM_DeviceStateChangesFiltered(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES device");
    for (auto _ : state)
    {
        // Each pass starts from invalidated state, so the end of the last pass cannot make the
        // first sets of this one redundant.
        f.device->InvalidateState();
        for (size_t i = 0; i < f.blends.size(); ++i)
        {
            f.device->SetBlendState(f.blends[i], 0.0f);
            f.device->SetDepthState(f.depths[i]);
        }
        glFinish();
    }
    // 10,000 steps of two sets each. The unfiltered benchmark counts the same number, so their
    // item rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}
BENCHMARK(BM_DeviceStateChangesFiltered)->Unit(benchmark::kMicrosecond);

// The same sequence, every set sent to GL as the state asks.
void BM_StateChangesUnfilteredGL(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES device");
    // Indexed by the factor values in GfxBlendState, so the order is fixed and values must lie in
    // 0 to 10.
    static const GLenum kFactors[11] = {GL_ZERO,
                                        GL_ONE,
                                        GL_DST_COLOR,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_SRC_ALPHA_SATURATE,
                                        GL_ONE_MINUS_SRC_ALPHA};
    for (auto _ : state)
    {
        for (size_t i = 0; i < f.blendDescs.size(); ++i)
        {
            const GfxBlendState& b = f.blendDescs[i];
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // Source times one plus destination times zero is the source itself, so blending is
            // switched off instead.
            if (b.srcBlend == 1 && b.dstBlend == 0)
            {
                glDisable(GL_BLEND);
            }
            else
            {
                glBlendFuncSeparate(kFactors[b.srcBlend], kFactors[b.dstBlend], kFactors[b.srcBlendAlpha],
                                    kFactors[b.dstBlendAlpha]);
                glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
                glEnable(GL_BLEND);
            }
            const GfxDepthState& d = f.depthDescs[i];
            // Test and function are the same in each step and only the mask varies. With the
            // colour mask and blend calls, a blended step sends 7 GL calls and an unblended one 5.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
        }
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}
BENCHMARK(BM_StateChangesUnfilteredGL)->Unit(benchmark::kMicrosecond);

void BM_CaptureScreenshot1024(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES device");
    // 1024x1024 is the size the fixture asked for its context; the 4 MiB buffer is allocated
    // outside the timed loop.
    std::vector<uint8_t> pixels(1024 * 1024 * 4);
    for (auto _ : state)
    {
        f.device->CaptureScreenshot(0, 0, 1024, 1024, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_CaptureScreenshot1024)->Unit(benchmark::kMicrosecond);

void BM_GlReadPixels1024(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES device");
    std::vector<uint8_t> pixels(1024 * 1024 * 4);
    for (auto _ : state)
    {
        // Reading into client memory returns only when the pixels are there, so no glFinish is
        // needed.
        glReadPixels(0, 0, 1024, 1024, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_GlReadPixels1024)->Unit(benchmark::kMicrosecond);

const std::vector<uint8_t>& TexelData()
{
    // Filled once and shared by the device and GL uploads, so they send the same bytes. Values
    // wrap at 256: index 37 gives 259, stored as 3.
    static std::vector<uint8_t> texels = [] {
        std::vector<uint8_t> t(512 * 512 * 4);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = uint8_t(i * 7);
        return t;
    }();
    return texels;
}

// Both formats passed in take 4 bytes per pixel, so one 512x512 buffer serves either and the byte
// rates compare.
void DeviceUpload(benchmark::State& state, int format)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES device");
    const std::vector<uint8_t>& texels = TexelData();
    // One texture for the whole run: the loop uploads into the same id again, and creating and
    // deleting it is not timed.
    const TextureID id = f.device->CreateTextureID();
    for (auto _ : state)
    {
        f.device->UploadTexture2D(id, 2, texels.data(), int(texels.size()), 512, 512, format, 1, 0, 0, 0, 0);
        glFinish();
    }
    f.device->DeleteTexture(id);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texels.size()));
}

void BM_DeviceUploadTexture2D512(benchmark::State& state) { DeviceUpload(state, kTexFormatRGBA32); }
BENCHMARK(BM_DeviceUploadTexture2D512)->Unit(benchmark::kMicrosecond);

// ARGB32 has no GL form: converted on the CPU to RGBA32 first.
void BM_DeviceUploadConvertedARGB512(benchmark::State& state) { DeviceUpload(state, kTexFormatARGB32); }
BENCHMARK(BM_DeviceUploadConvertedARGB512)->Unit(benchmark::kMicrosecond);

void BM_GlTexImage2D512(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES device");
    const std::vector<uint8_t>& texels = TexelData();
    GLuint name = 0;
    glGenTextures(1, &name);
    // Unit, binding and alignment are set once before the loop, so an iteration holds only the
    // upload and the wait for it.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
    // The active unit and binding were changed without the device's knowledge, so its record of
    // them must be dropped before the next benchmark uses it.
    f.device->InvalidateState();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texels.size()));
}
BENCHMARK(BM_GlTexImage2D512)->Unit(benchmark::kMicrosecond);

// Device and raw GL take turns in each iteration; the counters are their medians
// (seconds per 10,000 draws) and the ratio.
void BM_DrawsThroughDeviceBufferAgainstRawGL(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES device");
    // Both drawing objects keep a reference to the scene, so it must outlive them.
    static const DrawScene scene;
    GfxDeviceGLES20& device = *f.device;

    // Raw GL runs the program the device generates for this state, so the
    // ratio is the device's own cost per draw.
    DeviceSceneDraw deviceDraw(scene, device);
    // Read after deviceDraw is constructed, because its constructor sets the stages and draws
    // once; earlier, the key could describe another state.
    const FixedFunctionState key = BuildFixedFunctionStateGLES(device.GetFixedFunctionDeviceState(), device.GetFogParams().mode);
    // GLSL ES gives fragment shaders no default float precision, hence the added line. The
    // constructor leaves the program in use, which the glUniform4fv call below depends on.
    const RawSceneDraw raw(scene, GenerateFixedFunctionVertexShader(key, 200),
                           "precision mediump float;\n" + GenerateFixedFunctionFragmentShader(key, 200));
    const float white[4] = {1, 1, 1, 1};
    glUniform4fv(glGetUniformLocation(raw.GetProgram(), "_glesFFColor"), 1, white);
    const GLint mvpLocation = glGetUniformLocation(raw.GetProgram(), "glstate_matrix_mvp");

    std::vector<double> deviceTimes, rawTimes;
    for (auto _ : state)
    {
        // Resetting the state happens before the clock starts; the timed part is the draws and the
        // wait for them.
        deviceDraw.Prepare();
        auto start = std::chrono::steady_clock::now();
        deviceDraw.Draw();
        glFinish();
        deviceTimes.push_back(Seconds(start));

        // Drops the device's record before raw GL changes state behind it. Neither this call nor
        // the next counts in the raw time.
        device.InvalidateState();
        device.ApplyRenderTargets();
        start = std::chrono::steady_clock::now();
        raw.Bind();
        // One matrix upload per draw. GLES 2 accepts only GL_FALSE for the transpose argument.
        raw.Draw([&](const Matrix4x4f& mvp) { glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.GetPtr()); });
        glFinish();
        rawTimes.push_back(Seconds(start));
        // Bind enabled this array directly in GL; it is switched off so that the device's next
        // turn does not find it on.
        glDisableVertexAttribArray(0);
    }
    SetTurnCounters(state, "device", deviceTimes, "rawGL", rawTimes);
    // Counts one side's draws, while an iteration's time covers both sides, so the comparison lies
    // in the turn counters and not in the item rate.
    state.SetItemsProcessed(int64_t(state.iterations()) * DrawScene::kDraws);
}
BENCHMARK(BM_DrawsThroughDeviceBufferAgainstRawGL)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
