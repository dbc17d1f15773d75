// The threaded client device in front of the GLES3 device on Mesa llvmpipe,
// against the same calls made on that device directly (the calling thread
// takes the device's context for its turn): small state commands per second
// until the render worker has run them all, and a frame of 10,000 draws until
// the frame is finished. Both sides take turns in every iteration on the one
// device and context; llvmpipe renders on the thread that draws, and each turn
// is timed by the wall clock, since the client's turn spans two threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedVBO.h"
#include "bench/GraphicsDevices/DrawScene.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Support/HeadlessGLContext.h"

namespace
{
GLESContext* s_Context = nullptr;
void MakeContextCurrent() { GLESContext::SetCurrent(s_Context); }
void ReleaseContext() { GLESContext::SetCurrent(nullptr); }

GfxDevice* CreateDeviceWithContextHandlers()
{
    // As the device's registered factory makes it.
    DetectCapsGLES30(GetGLESCapabilities());
    GfxDeviceGLES30* device = new GfxDeviceGLES30();
    device->SetContextHandlers(&MakeContextCurrent, &ReleaseContext, nullptr);
    return device;
}

struct Fixture
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceClient* client = nullptr;
    GfxDevice* real = nullptr;

    Fixture()
    {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        setenv("LP_NUM_THREADS", "0", 1);
        context.reset(new HeadlessGLContext(3, 256, 256));
        if (!context->IsValid())
            return;
        s_Context = context->GetContext();
        RegisterGfxDeviceGLES30();
        RegisterRealGfxDeviceFactory(kGfxRendererOpenGLES30, &CreateDeviceWithContextHandlers);
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES30, kGfxClientThreaded, 0, nullptr);
        if (device == nullptr)
            return;
        client = static_cast<GfxDeviceClient*>(device);
        real = client->GetRealDevice();
    }
    ~Fixture()
    {
        if (IsGfxDevice())
            CleanupGfxDevice();
        context.reset();
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One round of eight small state commands, all of them changes.
struct StateRound
{
    const DeviceBlendState* blends[2];
    const DeviceDepthState* depths[2];
    const DeviceRasterState* rasters[2];
    Matrix4x4f worlds[2];

    void Run(GfxDevice& device, int i) const
    {
        const int k = i & 1;
        const float color[4] = {float(k), 0.5f, 0.25f, 1.0f};
        device.SetViewport(k, 0, 256, 256);
        device.SetColor(color);
        device.SetBlendState(blends[k], 0.5f);
        device.SetDepthState(depths[k]);
        device.SetRasterState(rasters[k]);
        device.SetNormalizationBackface(k, k != 0);
        device.SetFixedFunctionLighting(k != 0, false, 0);
        device.SetWorldMatrix(worlds[k]);
    }
};
const int kCommandsPerRound = 8;
const int kRounds = 25000;

// The state objects of the client and the real device's own for the same descriptions.
void MakeStates(GfxDevice& device, StateRound& round)
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    for (int k = 0; k < 2; ++k)
    {
        blend.alphaTest = uint8_t(k == 0 ? 8 : 5);
        depth.depthFunc = uint8_t(k == 0 ? 4 : 2);
        raster.cullMode = k == 0 ? 2 : 0;
        round.blends[k] = device.CreateBlendState(blend);
        round.depths[k] = device.CreateDepthState(depth);
        round.rasters[k] = device.CreateRasterState(raster);
        round.worlds[k].SetTranslate(Vector3f(float(k), 0.0f, 0.0f));
    }
}
}

// 200,000 state commands per turn: through the client until the worker has
// run them (a CPU fence), and on the device directly.
void BM_ClientStateCommandsAgainstTheDeviceDirectly(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.client == nullptr)
        return state.SkipWithError("no GLES 3 device");
    GfxDeviceClient& client = *f.client;
    StateRound viaClient, direct;
    MakeStates(client, viaClient);
    client.AcquireThreadOwnership();
    MakeStates(*f.real, direct);
    client.ReleaseThreadOwnership();

    std::vector<double> clientRates, directRates;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i)
            viaClient.Run(client, i);
        client.WaitOnCPUFence(client.InsertCPUFence());
        clientRates.push_back(double(kRounds * kCommandsPerRound) / Since(start));

        client.AcquireThreadOwnership();
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i)
            direct.Run(*f.real, i);
        directRates.push_back(double(kRounds * kCommandsPerRound) / Since(start));
        client.ReleaseThreadOwnership();
    }
    SetTurnCounters(state, "clientCommandsPerSecond", clientRates, "directCommandsPerSecond", directRates);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRounds * kCommandsPerRound);
}
BENCHMARK(BM_ClientStateCommandsAgainstTheDeviceDirectly)->Unit(benchmark::kMillisecond);

namespace
{
// The draw scene on one device: its buffer and stages, the transforms, and
// every draw with its world matrix; finished when the frame is.
struct FrameDraw
{
    GfxDevice* device = nullptr;
    VBO* vbo = nullptr;
    TextureCombiners* none = nullptr;
    ChannelAssigns channels;

    void Frame(const DrawScene& scene) const
    {
        device->InvalidateState();
        device->SetProjectionMatrix(scene.projection);
        device->SetViewMatrix(Matrix4x4f());
        device->SetTextureCombiners(none, nullptr);
        for (const Matrix4x4f& world : scene.worlds)
        {
            device->SetWorldMatrix(world);
            vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        device->FinishRendering();
    }
};
}

// A frame of 10,000 draws through the client against the same frame on the
// device directly (with the client's buffer and stages, as the worker draws them).
void BM_ClientFrameOf10000DrawsAgainstTheDeviceDirectly(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.client == nullptr)
        return state.SkipWithError("no GLES 3 device");
    static const DrawScene scene;
    GfxDeviceClient& client = *f.client;
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 12};
    data.data = reinterpret_cast<const uint8_t*>(scene.positions);
    data.vertexCount = 4;
    data.dataSize = sizeof(scene.positions);
    IndexBufferData indexData;
    indexData.indices = scene.indices;
    indexData.count = 6;

    FrameDraw viaClient;
    viaClient.device = &client;
    viaClient.vbo = client.CreateVBO();
    viaClient.vbo->UpdateVertexData(data);
    viaClient.vbo->UpdateIndexData(indexData);
    viaClient.none = client.CreateTextureCombiners(0, nullptr, nullptr);
    viaClient.channels.Bind(kShaderChannelVertex, 1);
    // One frame first: the device builds its program for the state.
    viaClient.Frame(scene);

    client.AcquireThreadOwnership();
    FrameDraw direct = viaClient;
    direct.device = f.real;
    direct.vbo = static_cast<ThreadedVBO*>(viaClient.vbo)->GetRealVBO();
    direct.none = static_cast<ClientDeviceTextureCombiners*>(viaClient.none)->realCombiners;
    client.ReleaseThreadOwnership();

    std::vector<double> clientTimes, directTimes;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        viaClient.Frame(scene);
        clientTimes.push_back(Since(start));

        client.AcquireThreadOwnership();
        start = std::chrono::steady_clock::now();
        direct.Frame(scene);
        directTimes.push_back(Since(start));
        client.ReleaseThreadOwnership();
    }
    SetTurnCounters(state, "client", clientTimes, "direct", directTimes);
    state.SetItemsProcessed(int64_t(state.iterations()) * DrawScene::kDraws);
    client.DeleteTextureCombiners(viaClient.none);
    client.DeleteVBO(viaClient.vbo);
}
BENCHMARK(BM_ClientFrameOf10000DrawsAgainstTheDeviceDirectly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
