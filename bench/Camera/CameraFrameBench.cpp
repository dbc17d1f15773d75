// Frame time of a grid of lit cubes (one mesh, one "Diffuse" material, one
// directional light, no shadows) seen by one camera at 640 x 480 on Mesa's
// llvmpipe, for 1,000 and 10,000 mesh renderers: the cameras' render of the
// frame up to the finished image (glFinish). The anchor is Godot 3 (GLES2
// renderer, on a private Xvfb display) drawing the same grid from the same
// camera at the same size in the same run; its median frame (from one
// _process to the next, vsync off) is reported beside ours as the ratio, the
// two measured in turns.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/RenderManagers.h"
#include "bench/Support/GodotRun.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480;
constexpr float kSpacing = 1.5f;
constexpr int kGodotFrames = 60;
// Rounds of the interleaved measurement, and our frames in each.
constexpr int kRounds = 7, kFramesPerRound = 8;

// The grid: side x side cubes on a plane facing the camera, far enough away to
// fit the 60-degree view (4:3) with a margin.
int GridSide(int count) { return int(std::ceil(std::sqrt(double(count)))); }
float GridDistance(int count)
{
    return 1.1f * (float(GridSide(count)) * kSpacing * 0.5f) / std::tan(30.0f * 3.14159265f / 180.0f);
}
Vector3f GridPosition(int index, int count)
{
    const int side = GridSide(count);
    const float half = float(side - 1) * kSpacing * 0.5f;
    return Vector3f(float(index % side) * kSpacing - half, float(index / side) * kSpacing - half, GridDistance(count));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Shader* MakeShader(const char* file, Shader* dependency)
{
    Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetBaked(true);
    if (dependency != nullptr)
        shader->GetDependencies().push_back(PPtr<Shader>(dependency));
    shader->SetScriptText(ReadFile(std::string(NORVA_BUILTIN_SHADERS) + "/" + file));
    shader->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return shader;
}

struct NorvaScene
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    Material* material = nullptr;
    Mesh* cube = nullptr;
    std::vector<GameObject*> cubes;

    bool Start()
    {
        if (!InitializeEngine() || (device = StartHeadlessGLES2(context, kWidth, kHeight)) == nullptr)
            return false;
        InitializeBuiltinTextures();
        QualitySettings* quality = StartRenderManagers(kWidth, kHeight);
        quality->SetPixelLightCount(4);

        Shader* vertexLit = MakeShader("Normal-VertexLit.shader", nullptr);
        material = Material::CreateMaterial(MakeShader("Normal-Diffuse.shader", vertexLit), 0);
        material->SetColor(GetFastPropertyNameID("_Color"), ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f));
        cube = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        cube->Reset();
        cube->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (!BuildPrimitiveMesh(*cube, "cube"))
            return false;

        GameObject* camera = CreateGameObject("Camera", {"Transform", "Camera"});
        Camera& view = *static_cast<Camera*>(camera->QueryComponentImplementation(kClassCamera));
        view.SetClearFlags(kCameraClearSolidColor);
        view.SetRenderingPath(kRenderPathForward);
        view.SetFov(60.0f);
        view.SetFar(1000.0f);
        GameObject* sun = CreateGameObject("Sun", {"Transform", "Light"});
        Light& light = *static_cast<Light*>(sun->QueryComponentImplementation(kClassLight));
        light.SetType(kLightTypeDirectional);
        light.SetShadows(kShadowNone);
        static_cast<Transform*>(sun->QueryComponentImplementation(kClassTransform))
            ->SetRotation(EulerToQuaternion(Vector3f(0.6f, 0.5f, 0.0f)));
        return true;
    }

    void SetCubeCount(int count)
    {
        for (GameObject* object : cubes)
            DestroyObjectHighLevel(object, false);
        cubes.clear();
        for (int i = 0; i < count; ++i)
        {
            GameObject* object = CreateGameObject("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
            static_cast<Transform*>(object->QueryComponentImplementation(kClassTransform))->SetPosition(GridPosition(i, count));
            static_cast<MeshFilter*>(object->QueryComponentImplementation(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
            auto* renderer = static_cast<MeshRenderer*>(object->QueryComponentImplementation(kClassMeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(0, material);
            cubes.push_back(object);
        }
    }

    void Frame()
    {
        device->ResetFrameStats();
        UpdateAllRenderers();
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        device->ApplyRenderTargets();
        glFinish();
    }
};

NorvaScene* s_Scene = nullptr;
std::string s_Scratch;
std::string s_GodotDisplay;

// Godot's project: the same grid, material colour, light and camera built by a
// script, frame times from one _process to the next after 10 frames, printed
// as the median in microseconds, then quit.
bool WriteGodotProject(const std::string& folder, int count)
{
    std::filesystem::create_directories(folder);
    WriteGodotProjectFiles(folder, 640, 480, "Spatial");
    const int side = GridSide(count);
    char script[2048];
    std::snprintf(script, sizeof(script),
                  "extends Spatial\n"
                  "var times = []\nvar last = 0\nvar frames = 0\n"
                  "func _ready():\n"
                  "\tvar mesh = CubeMesh.new()\n\tmesh.size = Vector3(1, 1, 1)\n"
                  "\tvar material = SpatialMaterial.new()\n\tmaterial.albedo_color = Color(0.8, 0.6, 0.4)\n"
                  "\tfor i in range(%d):\n"
                  "\t\tvar cube = MeshInstance.new()\n\t\tcube.mesh = mesh\n\t\tcube.material_override = material\n"
                  "\t\tcube.translation = Vector3((i %% %d) * %f - %f, (i / %d) * %f - %f, -%f)\n"
                  "\t\tadd_child(cube)\n"
                  "\tvar sun = DirectionalLight.new()\n\tsun.rotation = Vector3(-0.6, 0.5, 0)\n\tadd_child(sun)\n"
                  "\tvar camera = Camera.new()\n\tcamera.fov = 60\n\tcamera.far = 1000\n\tadd_child(camera)\n"
                  "\tcamera.current = true\n"
                  "func _process(_delta):\n"
                  "\tvar now = OS.get_ticks_usec()\n"
                  "\tif frames > 10:\n\t\ttimes.append(now - last)\n"
                  "\tlast = now\n\tframes += 1\n"
                  "\tif times.size() >= %d:\n\t\ttimes.sort()\n\t\tprint(\"MEDIAN_US \", times[times.size() / 2])\n"
                  "\t\tget_tree().quit()\n",
                  count, side, kSpacing, float(side - 1) * kSpacing * 0.5f, side, kSpacing, float(side - 1) * kSpacing * 0.5f,
                  GridDistance(count), kGodotFrames);
    std::ofstream(folder + "/main.gd") << script;
    return std::filesystem::exists(folder + "/main.gd");
}

// Godot's median frame in milliseconds for the grid; -1 when it did not report one.
double GodotGridMedianMs(int count)
{
    const std::string project = s_Scratch + "/godot-" + std::to_string(count);
    return WriteGodotProject(project, count) ? GodotMedianMs(project, s_GodotDisplay, s_Scratch, "640x480") : -1.0;
}

// The median of a list (sorted in place).
double Median(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Our frames and Godot's runs in turns, so that a change of the machine's load
// falls on both: each round draws a block of our frames and runs Godot once,
// the order alternating between rounds. The figures are the median of all our
// frames against the median of Godot's run medians; the ranges are the lowest
// and highest round medians of each.
void BM_Frame_Cubes(benchmark::State& state)
{
    const int count = int(state.range(0));
    if (s_Scene == nullptr)
    {
        state.SkipWithError("no EGL context or engine");
        return;
    }
    s_Scene->SetCubeCount(count);
    for (int i = 0; i < 5; ++i)
        s_Scene->Frame();
    std::vector<double> frames, ourRounds, godotRounds;
    int round = 0;
    for (auto _ : state)
    {
        auto ourBlock = [&] {
            std::vector<double> block;
            for (int i = 0; i < kFramesPerRound; ++i)
            {
                const auto start = std::chrono::steady_clock::now();
                s_Scene->Frame();
                block.push_back(1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            frames.insert(frames.end(), block.begin(), block.end());
            const double median = Median(block);
            ourRounds.push_back(median);
            return median;
        };
        auto godotRun = [&] {
            const double godot = GodotGridMedianMs(count);
            if (godot > 0.0)
                godotRounds.push_back(godot);
        };
        const double ours = TakeGodotTurns(round, ourBlock, godotRun);
        state.SetIterationTime(ours / 1000.0);
    }
    const double median = Median(frames);
    state.counters["median_ms"] = median;
    state.counters["min_round_ms"] = *std::min_element(ourRounds.begin(), ourRounds.end());
    state.counters["max_round_ms"] = *std::max_element(ourRounds.begin(), ourRounds.end());
    state.counters["draw_calls"] = s_Scene->device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls);
    if (godotRounds.empty())
    {
        state.SetLabel("no Godot 3 figure");
        return;
    }
    const double godotLow = *std::min_element(godotRounds.begin(), godotRounds.end());
    const double godotHigh = *std::max_element(godotRounds.begin(), godotRounds.end());
    const double godot = Median(godotRounds);
    state.counters["godot3_median_ms"] = godot;
    state.counters["godot3_min_round_ms"] = godotLow;
    state.counters["godot3_max_round_ms"] = godotHigh;
    state.counters["ratio_to_godot3"] = median / godot;
    std::fprintf(stderr,
                 "%d cubes: median %.2f ms (rounds %.2f-%.2f), Godot 3 %.2f ms (rounds %.2f-%.2f), ratio %.2f (target at "
                 "most 1.0)\n",
                 count, median, state.counters["min_round_ms"].value, state.counters["max_round_ms"].value, godot, godotLow,
                 godotHigh, median / godot);
}

BENCHMARK(BM_Frame_Cubes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
}

int main(int argc, char** argv)
{
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-camera-frame-bench", s_Scratch, s_GodotDisplay, s_Scene);
}
