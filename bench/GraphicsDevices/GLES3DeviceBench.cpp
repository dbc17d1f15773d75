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

GLuint CompileAndLink(const std::string& vertexText, const std::string& fragmentText)
{
    const GLuint program = glCreateProgram();
    for (auto [kind, text] : {std::pair<GLenum, const std::string*>{GL_VERTEX_SHADER, &vertexText}, {GL_FRAGMENT_SHADER, &fragmentText}})
    {
        const GLuint shader = glCreateShader(kind);
        const char* source = text->c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "_glesVertex");
    glLinkProgram(program);
    return program;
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

    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 12};
    data.data = reinterpret_cast<const uint8_t*>(scene.positions);
    data.vertexCount = 4;
    data.dataSize = sizeof(scene.positions);
    IndexBufferData indexData;
    indexData.indices = scene.indices;
    indexData.count = 6;
    VBO* vbo = device.CreateVBO();
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(indexData);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 1);
    TextureCombiners* none = device.CreateTextureCombiners(0, nullptr, nullptr);

    // Raw GL runs the program the device generates for this state (the
    // transform in its uniform block), so the ratio is the device's own cost.
    device.SetTextureCombinersThreadable(none, nullptr, nullptr);
    vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    const FixedFunctionState key = BuildFixedFunctionStateGLES(device.GetFixedFunctionDeviceState(), device.GetFogParams().mode);
    const GLuint program = CompileAndLink(GenerateFixedFunctionVertexShader(key, 300), GenerateFixedFunctionFragmentShader(key, 300));
    glUseProgram(program);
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
    GLuint buffers[3];
    glGenBuffers(3, buffers);
    glBindBuffer(GL_UNIFORM_BUFFER, buffers[2]);
    glBufferData(GL_UNIFORM_BUFFER, blockSize, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(scene.positions), scene.positions, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(scene.indices), scene.indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    std::vector<double> deviceTimes, rawTimes;
    for (auto _ : state)
    {
        device.InvalidateState();
        device.SetProjectionMatrix(scene.projection);
        device.SetViewMatrix(Matrix4x4f());
        device.SetTextureCombinersThreadable(none, nullptr, nullptr);
        double start = ThreadSeconds();
        for (const Matrix4x4f& world : scene.worlds)
        {
            device.SetWorldMatrix(world);
            vbo->Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        glFinish();
        deviceTimes.push_back(ThreadSeconds() - start);
        device.EndFrame();

        device.InvalidateState();
        start = ThreadSeconds();
        glUseProgram(program);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, buffers[2]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glEnableVertexAttribArray(0);
        for (const Matrix4x4f& world : scene.worlds)
        {
            Matrix4x4f mvp = scene.projection;
            mvp *= world;
            glBufferSubData(GL_UNIFORM_BUFFER, mvpOffset, 64, mvp.GetPtr());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
        rawTimes.push_back(ThreadSeconds() - start);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    SetTurnCounters(state, "device", deviceTimes, "rawGL", rawTimes);
    state.SetItemsProcessed(int64_t(state.iterations()) * DrawScene::kDraws);

    glDeleteBuffers(3, buffers);
    glDeleteProgram(program);
    device.DeleteTextureCombiners(none);
    device.DeleteVBO(vbo);
    device.InvalidateState();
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
           "void main() { _glesFragColor = v * _Tint + vec4(" + std::to_string(i) + ".0 / 64.0); }\n#endif\n";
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
