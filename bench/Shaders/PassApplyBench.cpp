// Applying a warm material pass on the GLES2 device (Mesa llvmpipe): the
// program's variant comes from its cache, its device states from the pass's
// cache, and its eight colour properties are read from the material's sheet at
// every draw (through the value binding the sheet keeps for the program). The
// anchor issues the same device calls (fog, programs with their values, fixed-
// function lighting and material, colour, the four state objects) with the same
// values from a prepared array, taking turns with the pass in each iteration.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/TakingTurns.h"

namespace
{
// Per iteration: kRounds turns of kChunk draws each side. Short turns timed in
// the thread's CPU time keep a busy machine's preemptions out of both sides.
const int kChunk = 1000;
const int kRounds = 50;

const char kEightColors[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "uniform vec4 _C0; uniform vec4 _C1; uniform vec4 _C2; uniform vec4 _C3;\n"
    "uniform vec4 _C4; uniform vec4 _C5; uniform vec4 _C6; uniform vec4 _C7;\n"
    "void main() { gl_FragColor = _C0 + _C1 + _C2 + _C3 + _C4 + _C5 + _C6 + _C7; }\n"
    "#endif\n";

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

struct Scene
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    Material* material = nullptr;
    Tintscript::RuntimePass* pass = nullptr;

    Scene()
    {
        if (!InitializeEngine() || (device = StartHeadlessGLES2(context, 64, 64)) == nullptr)
            return;

        Tintscript::Program* program = new Tintscript::Program(1, Tintscript::kVertexProgramSlot);
        program->AddSubProgram(new Tintscript::SubProgram(kEightColors), 0, 0);
        pass = new Tintscript::RuntimePass(Tintscript::kPassNormal);
        pass->state.AttachProgram(Tintscript::kVertexProgramSlot, program);
        program->Release();
        Tintscript::RuntimeShader* runtime = new Tintscript::RuntimeShader();
        Tintscript::RuntimeSubShader* subShader = new Tintscript::RuntimeSubShader();
        subShader->passes.push_back(pass);
        subShader->validPassCount = 1;
        runtime->subShaders.push_back(subShader);
        for (int i = 0; i < 8; ++i)
        {
            const int id = GetFastPropertyNameID(("_C" + std::to_string(i)).c_str());
            runtime->GetPropertyDefaults().MarkColorProperty(id);
            runtime->GetPropertyDefaults().SetVector(id, Vector4f(0.1f * float(i), 0, 0, 1));
        }
        Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        Tintscript::SetCurrentShaderName("Bench/EightColors");
        shader->PostLoad(runtime);
        shader->CacheShadowPasses();
        material = Material::CreateMaterial(shader, 0);
        material->SetPass(0); // warm: variant chosen, device states made
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// What the pass sends the device, captured once from a real application.
struct PreparedCalls
{
    GpuProgram* programs[kShaderTypeCount] = {};
    GpuProgramParameters* parameters[kShaderTypeCount] = {};
    std::vector<uint8_t> values;
    const uint8_t* valuePointers[kShaderTypeCount] = {};
    Vector4f color, ambient, diffuse, specular, emission;
    float shininess = 0.0f;
    const Tintscript::PassDeviceStates* states = nullptr;
};

PreparedCalls Prepare(Scene& scene)
{
    PreparedCalls calls;
    Tintscript::SubProgram* sub = scene.pass->state.GetProgram(Tintscript::kVertexProgramSlot)->GetSubProgram(0);
    calls.programs[kShaderVertex] = sub->GetGpuProgram();
    calls.parameters[kShaderVertex] = &sub->GetParameters(0);
    calls.values.resize(size_t(sub->GetParameters(0).GetValuesSize()));
    sub->GetParameters(0).PrepareValues(scene.material->GetPropertySheet(), calls.values.data(), calls.values.data(), nullptr);
    calls.valuePointers[kShaderVertex] = calls.values.data();
    const Tintscript::PassState& pass = scene.pass->state;
    const auto constant = [](const Tintscript::VectorValue& v) {
        return Vector4f(v.components[0].constant, v.components[1].constant, v.components[2].constant, v.components[3].constant);
    };
    calls.color = constant(pass.constantColor);
    calls.ambient = constant(pass.ambient);
    calls.diffuse = constant(pass.diffuse);
    calls.specular = constant(pass.specular);
    calls.emission = constant(pass.emission);
    calls.shininess = pass.shininess.constant;
    calls.states = &scene.pass->state.GetDeviceStates()[0];
    return calls;
}

void BM_ApplyWarmPassAgainstPreparedDeviceCalls(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.device == nullptr)
        return state.SkipWithError("no GLES device");
    const PreparedCalls calls = Prepare(scene);
    GfxDeviceGLES20& device = *scene.device;
    std::vector<double> own, anchor;
    for (auto _ : state)
    {
        double ownSeconds = 0.0, anchorSeconds = 0.0;
        for (int round = 0; round < kRounds; ++round)
        {
            double start = ThreadSeconds();
            for (int i = 0; i < kChunk; ++i)
                benchmark::DoNotOptimize(scene.material->SetPass(0));
            ownSeconds += ThreadSeconds() - start;

            start = ThreadSeconds();
            for (int i = 0; i < kChunk; ++i)
            {
                device.DisableFog();
                device.SetShadersThreadable(calls.programs, calls.parameters, calls.valuePointers);
                device.SetFixedFunctionLighting(false, false, 0);
                device.SetFixedFunctionMaterial(&calls.ambient.x, &calls.diffuse.x, &calls.specular.x, &calls.emission.x,
                                                calls.shininess);
                device.SetColor(&calls.color.x);
                device.SetBlendState(calls.states->blend, 0.0f);
                device.SetDepthState(calls.states->depth);
                device.SetRasterState(calls.states->raster);
                device.SetStencilState(calls.states->stencil, 0);
                benchmark::ClobberMemory();
            }
            anchorSeconds += ThreadSeconds() - start;
        }
        own.push_back(ownSeconds);
        anchor.push_back(anchorSeconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRounds * kChunk * 2);
    SetTurnCounters(state, "pass", own, "prepared", anchor);
}
BENCHMARK(BM_ApplyWarmPassAgainstPreparedDeviceCalls)->Unit(benchmark::kMillisecond)->Iterations(30);
}

BENCHMARK_MAIN();
