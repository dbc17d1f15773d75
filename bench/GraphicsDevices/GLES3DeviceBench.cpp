// The GLES3 device on Mesa llvmpipe: 10,000 draws of a small mesh through the
// device's buffer and fixed-function program against the same draws in raw
// GLES 3 with the same generated program (its transform in a uniform block),
// and 50 programs loaded from the program binary cache against compiling and
// linking them from their texts. llvmpipe renders on the calling thread and
// both sides are timed by that thread's CPU clock, so other work on a shared
// machine does not tilt the ratios.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevices/gles/ProgramBinaryCacheGLES.h"
#include "bench/GraphicsDevices/DrawScene.h"
#include "bench/Support/TakingTurns.h"

namespace
{
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Fixture
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES30* device = nullptr;
    std::string folder;

    Fixture()
    {
        // Mesa's own shader cache starts empty in a folder of this run (switched
        // off, Mesa would offer no program binaries).
        char pattern[] = "/tmp/norva-gles3-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        folder = pattern;
        setenv("MESA_SHADER_CACHE_DIR", (folder + "/mesa").c_str(), 1);
        SetUserCachesDirectory(folder + "/caches");
        setenv("EGL_PLATFORM", "surfaceless", 0);
        setenv("LP_NUM_THREADS", "0", 1);
        context.reset(new HeadlessGLContext(3, 1024, 1024));
        if (!context->IsValid())
            return;
        RegisterGfxDeviceGLES30();
        SetChosenRenderingInterface(3);
        if (InitializeGfxDevice())
            device = static_cast<GfxDeviceGLES30*>(&GetGfxDevice());
    }
    ~Fixture()
    {
        if (IsGfxDevice())
            CleanupGfxDevice();
        context.reset();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Device and raw GL take turns in each iteration; the counters are their medians
// (seconds per 10,000 draws) and the ratio.
void BM_GLES3DrawsThroughDeviceBufferAgainstRawGL(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES 3 device");
    static const DrawScene scene;
    GfxDeviceGLES30& device = *f.device;

    // Raw GL runs the program the device generates for this state (the
    // transform in its uniform block), so the ratio is the device's own cost.
    DeviceSceneDraw deviceDraw(scene, device);
    const FixedFunctionState key = BuildFixedFunctionStateGLES(device.GetFixedFunctionDeviceState(), device.GetFogParams().mode);
    const RawSceneDraw raw(scene, GenerateFixedFunctionVertexShader(key, 300), GenerateFixedFunctionFragmentShader(key, 300));
    const GLuint program = raw.GetProgram();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const float white[4] = {1, 1, 1, 1};
    glUniform4fv(glGetUniformLocation(program, "_glesFFColor"), 1, white);
    const GLuint block = glGetUniformBlockIndex(program, "_ffTransform");
    GLint blockSize = 0, mvpOffset = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
    const char* mvpName = "glstate_matrix_mvp";
    GLuint mvpIndex = 0;
    glGetUniformIndices(program, 1, &mvpName, &mvpIndex);
    glGetActiveUniformsiv(program, 1, &mvpIndex, GL_UNIFORM_OFFSET, &mvpOffset);
    glUniformBlockBinding(program, block, 0);
    GLuint transform = 0;
    glGenBuffers(1, &transform);
    glBindBuffer(GL_UNIFORM_BUFFER, transform);
    glBufferData(GL_UNIFORM_BUFFER, blockSize, nullptr, GL_DYNAMIC_DRAW);

    std::vector<double> deviceTimes, rawTimes;
    for (auto _ : state)
    {
        deviceDraw.Prepare();
        double start = ThreadSeconds();
        deviceDraw.Draw();
        glFinish();
        deviceTimes.push_back(ThreadSeconds() - start);
        device.EndFrame();

        device.InvalidateState();
        start = ThreadSeconds();
        raw.Bind();
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, transform);
        raw.Draw([&](const Matrix4x4f& mvp) { glBufferSubData(GL_UNIFORM_BUFFER, mvpOffset, 64, mvp.GetPtr()); });
        glFinish();
        rawTimes.push_back(ThreadSeconds() - start);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    SetTurnCounters(state, "device", deviceTimes, "rawGL", rawTimes);
    state.SetItemsProcessed(int64_t(state.iterations()) * DrawScene::kDraws);
    glDeleteBuffers(1, &transform);
}
BENCHMARK(BM_GLES3DrawsThroughDeviceBufferAgainstRawGL)->Unit(benchmark::kMillisecond);

// Program text i of 50 (distinct constants make distinct programs); the salt
// keeps Mesa's own cache from ever having seen a text that is compiled.
std::string ProgramText(int i, const std::string& salt)
{
    return "!!GLES3\n#version 300 es\n// " + salt +
           "\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesColor;\nuniform mat4 glstate_matrix_mvp;\nout lowp vec4 v;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v = _glesColor * " +
           std::to_string(i + 1) + ".0 + sin(_glesVertex.x * " + std::to_string(i * 3 + 1) +
           ".0); }\n#endif\n#ifdef FRAGMENT\nin lowp vec4 v;\nuniform lowp vec4 _Tint;\nout lowp vec4 _glesFragColor;\n"
           "void main() { _glesFragColor = v * _Tint + vec4(" +
           std::to_string(i) + ".0 / 64.0); }\n#endif\n";
}

void BuildPrograms(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
    {
        CreateGpuProgramOutput output;
        std::unique_ptr<GpuProgram> program(GetGfxDevice().CreateGpuProgram(text, output));
    }
}

// Seconds per 50 programs: loaded from their cached binaries, against compiled
// and linked from their texts.
void BM_LoadCachedProgramsAgainstCompiling(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.device)
        return state.SkipWithError("no GLES 3 device");
    GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    if (!caps.hasProgramBinaryCache)
        return state.SkipWithError("no program binary cache");
    const std::string salt = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    std::vector<std::string> cached;
    for (int i = 0; i < 50; ++i)
        cached.push_back(ProgramText(i, "cached " + salt));
    BuildPrograms(cached);

    std::vector<double> loadTimes, compileTimes;
    int round = 0;
    for (auto _ : state)
    {
        double start = ThreadSeconds();
        BuildPrograms(cached);
        loadTimes.push_back(ThreadSeconds() - start);

        std::vector<std::string> fresh;
        for (int i = 0; i < 50; ++i)
            fresh.push_back(ProgramText(i, "fresh " + salt + " " + std::to_string(round)));
        ++round;
        caps.hasProgramBinaryCache = false;
        start = ThreadSeconds();
        BuildPrograms(fresh);
        compileTimes.push_back(ThreadSeconds() - start);
        caps.hasProgramBinaryCache = true;
    }
    SetTurnCounters(state, "load", loadTimes, "compile", compileTimes);
    state.SetItemsProcessed(int64_t(state.iterations()) * 50);
}
BENCHMARK(BM_LoadCachedProgramsAgainstCompiling)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
