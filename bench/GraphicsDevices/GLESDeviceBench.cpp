// The GLES2 device on Mesa llvmpipe: 10,000 state changes with redundant sets
// against the same sequence sent to GL unfiltered, and the read-back of a
// 1024x1024 frame against glReadPixels alone.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>
#include "Platform/GLES/GLContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"

namespace
{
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
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context.reset(new HeadlessGLContext(2, 1024, 1024));
        if (!context->IsValid())
            return;
        RegisterGfxDeviceGLES20();
        SetChosenRenderingInterface(2);
        if (!InitializeGfxDevice())
            return;
        device = static_cast<GfxDeviceGLES20*>(&GetGfxDevice());
        std::mt19937 rng(3);
        GfxBlendState b[3];
        b[1].srcBlend = 5; b[1].dstBlend = 10;
        b[2].srcBlend = 1; b[2].dstBlend = 1;
        GfxDepthState d[2];
        d[1].depthWrite = 0;
        int blend = 0, depth = 0;
        for (int i = 0; i < 10000; ++i)
        {
            if (rng() % 6 == 0)
                blend = int(rng() % 3);
            if (rng() % 10 == 0)
                depth = int(rng() % 2);
            blends.push_back(device->CreateBlendState(b[blend]));
            depths.push_back(device->CreateDepthState(d[depth]));
            blendDescs.push_back(b[blend]);
            depthDescs.push_back(d[depth]);
        }
    }
};

Fixture& GetFixture()
{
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
        f.device->InvalidateState();
        for (size_t i = 0; i < f.blends.size(); ++i)
        {
            f.device->SetBlendState(f.blends[i], 0.0f);
            f.device->SetDepthState(f.depths[i]);
        }
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}
BENCHMARK(BM_DeviceStateChangesFiltered)->Unit(benchmark::kMicrosecond);

// The same sequence, every set sent to GL as the state asks.
void BM_StateChangesUnfilteredGL(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES device");
    static const GLenum kFactors[11] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
                                        GL_ONE_MINUS_SRC_ALPHA};
    for (auto _ : state)
    {
        for (size_t i = 0; i < f.blendDescs.size(); ++i)
        {
            const GfxBlendState& b = f.blendDescs[i];
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            if (b.srcBlend == 1 && b.dstBlend == 0)
            {
                glDisable(GL_BLEND);
            }
            else
            {
                glBlendFuncSeparate(kFactors[b.srcBlend], kFactors[b.dstBlend], kFactors[b.srcBlendAlpha], kFactors[b.dstBlendAlpha]);
                glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
                glEnable(GL_BLEND);
            }
            const GfxDepthState& d = f.depthDescs[i];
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
        glReadPixels(0, 0, 1024, 1024, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_GlReadPixels1024)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
