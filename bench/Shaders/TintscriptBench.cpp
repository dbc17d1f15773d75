// The builtin shader set parsed and built into runtime shaders, taking turns
// within each iteration with its anchor, the driver's work on the same GLSL:
// glCompileShader of both halves and glLinkProgram of every GLES program of the
// set on Mesa llvmpipe (its shader cache off). Two sides are measured: the
// parse and build on the recording device (programs made by a stand-in, so only
// the language and the build count; target at most 0.1 of the driver), and the
// full load on the GLES 2 device, which compiles and links the programs itself
// (target at most 1.2 of the driver alone; the median of the ratios paired
// within each iteration, the two sides alternating which goes first).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GLSLProgramText.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/Tintscript/TintscriptParser.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Support/RecordingGfxDevice.h"
#include "tests/Support/SilentLog.h"
#include "tests/Support/StandInGpuProgram.h"

namespace
{
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Fixture
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDevice* gles = nullptr;
    RecordingGfxDevice recording{kGfxRendererOpenGLES20};
    std::vector<std::string> sources;
    // The GLES programs of the set, each as the device splits it.
    std::vector<std::pair<std::string, std::string>> stages;
    std::vector<PPtr<Shader>> dependencies;

    Fixture()
    {
        // Every compile is real: no cache of Mesa's, none of the device's.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        unsetenv("NORVA_CACHES_PATH");
        SilenceEngineLog();
        if (!InitializeEngine())
            return;
        if ((gles = StartHeadlessGLES2(context, 64, 64)) == nullptr)
            return;

        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(NORVA_BUILTIN_SHADERS))
            if (entry.path().extension() == ".shader")
                sources.push_back(ReadFile(entry.path()));
        CollectStages();

        // The diffuse shader takes its caster pass from the vertex-lit one.
        Shader* vertexLit = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
        vertexLit->Reset();
        vertexLit->SetScriptText(ReadFile(std::filesystem::path(NORVA_BUILTIN_SHADERS) / "Normal-VertexLit.shader"));
        dependencies.push_back(PPtr<Shader>(vertexLit));
    }

    void CollectStages()
    {
        const bool highp = GetGLESCapabilities().defaultHighpFragment;
        for (const std::string& source : sources)
        {
            Tintscript::ShaderErrors errors;
            std::unique_ptr<Tintscript::ParserShader> parsed =
                Tintscript::ParseShaderSource(source.data(), source.size(), kGfxRendererOpenGLES20, errors);
            for (const std::unique_ptr<Tintscript::ParserSubShader>& subShader : parsed->subShaders)
                for (const std::unique_ptr<Tintscript::ParserBasePass>& base : subShader->passes)
                {
                    if (base->GetKind() != Tintscript::kParserPassNormal)
                        continue;
                    for (const std::unique_ptr<Tintscript::ParserProgram>& program :
                         static_cast<Tintscript::ParserPass&>(*base).programs)
                        for (size_t i = 0; program && i < program->subPrograms.size(); ++i)
                        {
                            const std::string body = program->subPrograms[i]->text.substr(6);
                            if (body.empty())
                                continue;
                            std::string shared = body;
                            const std::string vertex = ExtractIfdefSection("VERTEX", body, shared);
                            const std::string fragment = ExtractIfdefSection("FRAGMENT", shared, shared);
                            stages.emplace_back(shared + vertex, InsertDefaultPrecision(shared + fragment, highp));
                        }
                }
        }
    }

    // Parses and builds the whole set on the current device; destroys what was made.
    int BuildAll()
    {
        int built = 0;
        for (const std::string& source : sources)
        {
            Tintscript::ShaderErrors errors;
            Tintscript::ParserShader* parsed = nullptr;
            Tintscript::RuntimeShader* shader = Tintscript::ParseAndBuildShader(source.data(), source.size(), dependencies, true,
                                                                                parsed, errors, kGfxRendererOpenGLES20, nullptr);
            built += shader != nullptr ? 1 : 0;
            delete shader;
            Tintscript::DestroyParserShader(parsed);
        }
        return built;
    }

    // The driver alone: both halves compiled, the program linked, all deleted.
    void CompileAndLinkAll()
    {
        for (const std::pair<std::string, std::string>& stage : stages)
        {
            const GLuint program = glCreateProgram();
            const GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
            const char* texts[2] = {stage.first.c_str(), stage.second.c_str()};
            for (int i = 0; i < 2; ++i)
            {
                glShaderSource(shaders[i], 1, &texts[i], nullptr);
                glCompileShader(shaders[i]);
                glAttachShader(program, shaders[i]);
            }
            glLinkProgram(program);
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            benchmark::DoNotOptimize(linked);
            glDeleteShader(shaders[0]);
            glDeleteShader(shaders[1]);
            glDeleteProgram(program);
        }
        glFinish();
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_BuiltinShadersAgainstTheDriver(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.gles == nullptr)
        return state.SkipWithError("no GLES device");
    std::vector<double> recorded, driver, loaded;
    int iteration = 0;
    for (auto _ : state)
    {
        // The language and the build alone: the recording device, programs stood in for.
        SetGfxDevice(&f.recording);
        SetGpuProgramBuilder(kGpuProgramGLES, &BuildStandInGpuProgram);
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        const int builtOnRecording = f.BuildAll();
        recorded.push_back(Seconds(start));

        SetGfxDevice(f.gles);
        RegisterGlslGpuProgramGLES();
        // The driver and the full load take turns at going first, so that neither
        // always meets the driver's state after the other.
        int builtOnDevice = 0;
        for (int side = 0; side < 2; ++side)
        {
            start = std::chrono::steady_clock::now();
            if ((side == 0) == (iteration % 2 == 0))
            {
                f.CompileAndLinkAll();
                driver.push_back(Seconds(start));
            }
            else
            {
                builtOnDevice = f.BuildAll();
                glFinish();
                loaded.push_back(Seconds(start));
            }
        }
        ++iteration;
        if (builtOnRecording != int(f.sources.size()) || builtOnDevice != int(f.sources.size()))
            return state.SkipWithError("a builtin shader did not build");
    }
    SetTurnCounters(state, "recording_s", recorded, "driver_s", driver);
    state.counters["recording_ratio"] = state.counters["ratio"];
    state.counters["gles2_s"] = benchmark::Counter(Median(loaded));
    // Paired within each iteration: the machine's drift between iterations cancels.
    std::vector<double> paired;
    for (size_t i = 0; i < loaded.size() && i < driver.size(); ++i)
        paired.push_back(driver[i] > 0.0 ? loaded[i] / driver[i] : 0.0);
    state.counters["gles2_ratio"] = benchmark::Counter(Median(paired));
    state.counters.erase("ratio");
    state.counters["programs"] = benchmark::Counter(double(f.stages.size()));
}
BENCHMARK(BM_BuiltinShadersAgainstTheDriver)->Unit(benchmark::kMillisecond)->Iterations(30);
}

BENCHMARK_MAIN();
