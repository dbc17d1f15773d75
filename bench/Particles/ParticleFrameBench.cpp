// Frame time of 10,000 billboard particles in 10 systems (1,000 each: a sphere
// of radius 1, speed 1, lifetime 2 s, size 0.3, one soft-disc texture times the
// particle colour, alpha blended) seen by one camera at 640 x 960 on Mesa's
// llvmpipe: the particles' update (on four workers) and the camera's render up
// to the finished image (glFinish). The anchor is Godot 3 (GLES2 renderer, on a
// private Xvfb display) drawing the same emitters as CPUParticles with the same
// texture, colour and blending from the same camera at the same size; its
// median frame (from one _process to the next, vsync off) is reported beside
// ours as the ratio, the two measured in turns. Target: at most 1.0x.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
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
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/AddComponent.h"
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
constexpr int kWidth = 640, kHeight = 960;
constexpr int kSystems = 10, kPerSystem = 1000;
constexpr float kLifetime = 2.0f, kSpeed = 1.0f, kSize = 0.3f, kRadius = 1.0f;
constexpr float kColour[4] = {1.0f, 0.8f, 0.5f, 0.8f};
// Distance in front of the camera. The Godot script negates it, because Godot's cameras look down
// negative Z.
constexpr float kDepth = 14.0f;
constexpr int kTextureSide = 32;
// Timed frames in each Godot run. The script sorts them and prints the one at index 30.
constexpr int kGodotFrames = 60;
// 7 rounds of 16 frames put 112 frames behind our median.
constexpr int kRounds = 7, kFramesPerRound = 16;
constexpr int kWorkers = 4;

// Emitter s of the 2 x 5 grid in front of the camera.
Vector3f EmitterPosition(int s) { return Vector3f(float(s % 2) * 4.0f - 2.0f, float(s / 2) * 3.0f - 6.0f, kDepth); }

// The soft disc: white, alpha falling from 1 at the centre to 0 at the rim.
float DiscAlpha(int x, int y)
{
    // Samples at the texel's centre, mapped to -1..1: x = 0 gives 0.5 / 16 - 1 = -0.96875 and x =
    // 16 gives 0.03125. The four middle texels therefore reach about 0.956 rather than 1, and the
    // corners, at distance 1.37, clamp to 0. The Godot script repeats this formula, so a change
    // here must be made there too.
    const float dx = (float(x) + 0.5f) / (kTextureSide * 0.5f) - 1.0f;
    const float dy = (float(y) + 0.5f) / (kTextureSide * 0.5f) - 1.0f;
    return std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
}

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty variable is reported as "unset", the same as a missing one.
std::string LlvmpipeThreads()
{
    const char* given = std::getenv("LP_NUM_THREADS");
    return given != nullptr && *given != '\0' ? given : "unset";
}

std::string Load()
{
    // Starts at zero, so a failed getloadavg prints 0.00.
    double load[1] = {0.0};
    getloadavg(load, 1);
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", load[0]);
    return text;
}

// Our side of the comparison. Start must return true before Frame is called, since Frame uses the
// device and scheduler that Start sets up. The scheduler is declared after the context, so it is
// destroyed first.
struct NorvaScene
{
    std::unique_ptr<HeadlessGLContext> context;
    std::unique_ptr<JobScheduler> scheduler;
    GfxDeviceGLES20* device = nullptr;
    std::vector<ParticleSystem*> systems;

    bool Start()
    {
        // The engine is initialised before the context and device are made, and a failure of
        // either leaves the rest of the scene unbuilt.
        if (!InitializeEngine() || (device = StartHeadlessGLES2(context, kWidth, kHeight)) == nullptr)
            return false;
        scheduler.reset(new JobScheduler(kWorkers, 8, -1));
        InitializeBuiltinTextures();
        StartRenderManagers(kWidth, kHeight);

        // The shader is built by hand from its source text: the text goes in before AwakeFromLoad,
        // and the material is created from the shader after that.
        Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetBaked(true);
        shader->SetScriptText(ReadFile(std::string(NORVA_BUILTIN_SHADERS) + "/Sprites-Default.shader"));
        shader->AwakeFromLoad(kInstantiateOrStateChangeAwake);
        Material* material = Material::CreateMaterial(shader, 0);
        Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(texture);
        texture->Reset();
        texture->InitTexture(kTextureSide, kTextureSide, kTexFormatRGBA32);
        std::vector<ColorRGBA32> pixels(size_t(kTextureSide) * kTextureSide);
        // Colour stays white and alpha alone shapes the disc. Adding 0.5 rounds to the nearest
        // byte: a middle texel's 0.9558 * 255 = 243.73 becomes 244.
        for (int y = 0; y < kTextureSide; ++y)
            for (int x = 0; x < kTextureSide; ++x)
                pixels[size_t(y) * kTextureSide + x] = ColorRGBA32(255, 255, 255, uint8_t(DiscAlpha(x, y) * 255.0f + 0.5f));
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        texture->Apply();
        material->SetTexture(GetFastPropertyNameID("_MainTex"), texture);

        GameObject* cameraObject = CreateGameObject("Camera", {"Transform", "Camera"});
        Camera& camera = *static_cast<Camera*>(cameraObject->QueryComponentImplementation(kClassCamera));
        // The clear colour, field of view and far plane are repeated as literals in the Godot
        // project, so both sides must be changed together or the two stop drawing the same view.
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        camera.SetRenderingPath(kRenderPathForward);
        camera.SetFov(60.0f);
        camera.SetFar(100.0f);

        for (int s = 0; s < kSystems; ++s)
        {
            GameObject* object = CreateGameObject("Particles", {"Transform", "ParticleSystem"});
            static_cast<Transform*>(object->QueryComponentImplementation(kClassTransform))->SetPosition(EmitterPosition(s));
            ParticleSystem& system = *static_cast<ParticleSystem*>(object->QueryComponentImplementation(kClassParticleSystem));
            // Stopped and emptied before it is configured, so no particle emitted under the
            // default settings stays in the measured pool.
            system.Stop();
            system.Clear(true);
            // Seeds 77 to 86 give each system its own random stream, and the same one in every
            // run.
            system.GetSettings().randomSeed = 77u + uint32_t(s);
            InitialModule& initial = system.m_InitialModule;
            initial.startLifetime.SetScalar(kLifetime);
            initial.startSpeed.SetScalar(kSpeed);
            initial.startSize.SetScalar(kSize);
            initial.startRotation.SetScalar(0.0f);
            initial.startColor.SetMaxColor(ColorRGBAf(kColour[0], kColour[1], kColour[2], kColour[3]));
            // The cap that emission runs into: the rate set below is 1.25 * 1000 / 2 = 625
            // particles a second, which over a 2 s lifetime would make 1,250.
            initial.maxNumParticles = kPerSystem;
            system.m_ShapeModule.type = kShapeSphere;
            system.m_ShapeModule.radius = kRadius;
            // More than the cap's worth a lifetime: every system stays at its cap of
            // 1,000 (a frame in four one short), as Godot's fixed pool of 1,000 draws.
            system.m_EmissionModule.rate.SetScalar(1.25f * float(kPerSystem) / kLifetime);
            // Passes the seed chosen above to the initial and shape modules. This has to follow
            // the assignment of randomSeed and come before Play starts emission.
            system.m_InitialModule.ResetSeed(system.GetSettings());
            system.m_ShapeModule.ResetSeed(system.GetSettings());
            system.Play(true);
            // All ten systems share this one material, and with it the disc texture.
            system.GetRenderer()->SetMaterial(0, material);
            systems.push_back(&system);
        }
        return true;
    }

    // Runs one complete frame: simulate, update the renderers, draw, then wait for the image. The
    // order matters, because the renderers must see the particles of the finished update and the
    // cameras draw what the renderers were updated with.
    void Frame()
    {
        // Clears the counters at the start, so after the last frame they hold that frame's draw
        // calls and not a running sum.
        device->ResetFrameStats();
        // A fixed step instead of measured time keeps the simulation independent of the machine's
        // speed: the 150 warm-up frames are 2.5 s of particle time, longer than the 2 s lifetime.
        ParticleSystem::BeginUpdateAll(1.0f / 60.0f, scheduler.get());
        ParticleSystem::EndUpdateAll();
        UpdateAllRenderers();
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        device->ApplyRenderTargets();
        // Blocks until GL has carried out all commands. Without it the timing would stop at
        // submission and miss rasterisation still under way in llvmpipe.
        glFinish();
    }

    size_t Count() const
    {
        size_t n = 0;
        for (const ParticleSystem* system : systems)
            n += system->GetParticleCount();
        return n;
    }
};

// Shared between main and the benchmark. A null scene makes the benchmark skip, and an empty
// display leaves out the Godot figure while ours is still taken.
NorvaScene* s_Scene = nullptr;
std::string s_Scratch;
std::string s_GodotDisplay;

// Godot's project: the same emitters as CPUParticles, the same disc texture made
// pixel by pixel, an unshaded, vertex-coloured, alpha-blended billboard material;
// frame times from one _process to the next after the particles filled up,
// printed as the median in microseconds, then quit.
bool WriteGodotProject(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    // The size and clear colour are literals here and must be kept equal to kWidth, kHeight and
    // the camera's background colour.
    WriteGodotProjectFiles(folder, 640, 960, "Spatial", "environment/default_clear_color=Color( 0.2, 0.4, 0.6, 1 )\n");
    char script[4096];
    // The arguments must follow the order of the format's placeholders, and "%%" yields GDScript's
    // modulo sign. The buffer has to hold the whole script, as snprintf cuts off anything longer.
    // In the script, the first 151 _process calls are not timed; they also give "last" a valid
    // value before the first difference is taken.
    std::snprintf(
        script, sizeof(script),
        "extends Spatial\n"
        "var times = []\nvar last = 0\nvar frames = 0\n"
        "func _ready():\n"
        "\tvar image = Image.new()\n\timage.create(%d, %d, false, Image.FORMAT_RGBA8)\n\timage.lock()\n"
        "\tfor y in range(%d):\n\t\tfor x in range(%d):\n"
        "\t\t\tvar dx = (x + 0.5) / %f - 1.0\n\t\t\tvar dy = (y + 0.5) / %f - 1.0\n"
        "\t\t\timage.set_pixel(x, y, Color(1, 1, 1, clamp(1.0 - sqrt(dx * dx + dy * dy), 0.0, 1.0)))\n"
        "\timage.unlock()\n"
        "\tvar texture = ImageTexture.new()\n\ttexture.create_from_image(image, Texture.FLAG_FILTER)\n"
        "\tvar material = SpatialMaterial.new()\n\tmaterial.flags_unshaded = true\n\tmaterial.flags_transparent = true\n"
        "\tmaterial.vertex_color_use_as_albedo = true\n\tmaterial.albedo_texture = texture\n"
        "\tmaterial.params_billboard_mode = SpatialMaterial.BILLBOARD_PARTICLES\n"
        "\tmaterial.params_cull_mode = SpatialMaterial.CULL_DISABLED\n"
        "\tvar quad = QuadMesh.new()\n\tquad.size = Vector2(%f, %f)\n\tquad.material = material\n"
        "\tfor s in range(%d):\n"
        "\t\tvar p = CPUParticles.new()\n\t\tp.amount = %d\n\t\tp.lifetime = %f\n\t\tp.mesh = quad\n"
        "\t\tp.emission_shape = CPUParticles.EMISSION_SHAPE_SPHERE\n\t\tp.emission_sphere_radius = %f\n"
        "\t\tp.spread = 180\n\t\tp.initial_velocity = %f\n\t\tp.gravity = Vector3(0, 0, 0)\n"
        "\t\tp.color = Color(%f, %f, %f, %f)\n"
        "\t\tp.translation = Vector3((s %% 2) * 4.0 - 2.0, (s / 2) * 3.0 - 6.0, -%f)\n"
        "\t\tadd_child(p)\n"
        "\tvar camera = Camera.new()\n\tcamera.fov = 60\n\tcamera.far = 100\n\tadd_child(camera)\n"
        "\tcamera.current = true\n"
        "func _process(_delta):\n"
        "\tvar now = OS.get_ticks_usec()\n"
        "\tif frames > 150:\n\t\ttimes.append(now - last)\n"
        "\tlast = now\n\tframes += 1\n"
        "\tif times.size() >= %d:\n\t\ttimes.sort()\n\t\tprint(\"MEDIAN_US \", times[times.size() / 2])\n"
        "\t\tget_tree().quit()\n",
        kTextureSide, kTextureSide, kTextureSide, kTextureSide, kTextureSide * 0.5f, kTextureSide * 0.5f, kSize, kSize, kSystems,
        kPerSystem, kLifetime, kRadius, kSpeed, kColour[0], kColour[1], kColour[2], kColour[3], kDepth, kGodotFrames);
    // The temporary stream closes at the end of this statement, so the script is flushed to disk
    // before Godot is started.
    std::ofstream(folder + "/main.gd") << script;
    return std::filesystem::exists(folder + "/main.gd");
}

// Godot's median frame in milliseconds; -1 when it did not report one.
double GodotFrameMs()
{
    // Without a display Godot cannot be run, so this returns before writing any project files.
    if (s_GodotDisplay.empty())
        return -1.0;
    // Every round uses the same folder and writes the project again.
    const std::string project = s_Scratch + "/godot-particles";
    if (!WriteGodotProject(project))
        return -1.0;
    return GodotMedianMs(project, s_GodotDisplay, s_Scratch, "640x960");
}

// Sorts the caller's vector in place and needs at least one value. An even count gives the upper
// of the two middle values: for 16 frames, index 8, the ninth smallest.
double Median(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Our frames and Godot's runs in turns, the order alternating between rounds;
// the figures are the median of all our frames against the median of Godot's
// run medians.
void BM_Frame_Particles(benchmark::State& state)
{
    if (s_Scene == nullptr)
    {
        state.SkipWithError("no EGL context or engine");
        return;
    }
    // Filled up: past one lifetime of emission.
    for (int i = 0; i < 150; ++i)
        s_Scene->Frame();
    std::vector<double> frames, ourRounds, godotRounds;
    int round = 0;
    for (auto _ : state)
    {
        // Times one block of 16 frames and returns its median in milliseconds. The frames are kept
        // twice: pooled for the overall median, and as a block median for the spread between
        // rounds.
        auto ourBlock = [&] {
            std::vector<double> block;
            for (int i = 0; i < kFramesPerRound; ++i)
            {
                // The clock covers Frame including its glFinish; storing the result falls outside
                // the measured span.
                const auto start = std::chrono::steady_clock::now();
                s_Scene->Frame();
                block.push_back(1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            frames.insert(frames.end(), block.begin(), block.end());
            const double median = Median(block);
            ourRounds.push_back(median);
            return median;
        };
        // A run without a figure returns -1 and is left out, so it cannot distort the median. If
        // no run succeeds, the list stays empty and the benchmark ends without a ratio.
        auto godotRun = [&] {
            const double godot = GodotFrameMs();
            if (godot > 0.0)
                godotRounds.push_back(godot);
        };
        const double ours = TakeGodotTurns(round, ourBlock, godotRun);
        // SetIterationTime takes seconds: a block median of 20 ms is passed as 0.020.
        state.SetIterationTime(ours / 1000.0);
    }
    // Reorders the pooled frames, which is harmless as their sequence is not used again.
    const double median = Median(frames);
    state.counters["median_ms"] = median;
    state.counters["min_round_ms"] = *std::min_element(ourRounds.begin(), ourRounds.end());
    state.counters["max_round_ms"] = *std::max_element(ourRounds.begin(), ourRounds.end());
    state.counters["particles"] = double(s_Scene->Count());
    // The draw calls of the last frame rendered, since Frame resets the counters each time.
    state.counters["draw_calls"] = s_Scene->device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls);
    state.SetLabel("load " + Load() + ", LP_NUM_THREADS=" + LlvmpipeThreads());
    if (godotRounds.empty())
    {
        // Replaces the label set just above, so the missing anchor shows in the result line.
        state.SetLabel("no Godot 3 figure; load " + Load() + ", LP_NUM_THREADS=" + LlvmpipeThreads());
        return;
    }
    // The median of the Godot runs' own medians, at most seven of them.
    const double godot = Median(godotRounds);
    state.counters["godot3_median_ms"] = godot;
    state.counters["godot3_min_round_ms"] = *std::min_element(godotRounds.begin(), godotRounds.end());
    state.counters["godot3_max_round_ms"] = *std::max_element(godotRounds.begin(), godotRounds.end());
    // Below 1 means our frame is the faster one: 18 ms against 20 ms gives 0.9.
    state.counters["ratio_to_godot3"] = median / godot;
    std::fprintf(
        stderr,
        "%zu particles in %d systems at %dx%d: median %.2f ms (rounds %.2f-%.2f), Godot 3 %.2f ms, ratio %.2f (target at "
        "most 1.0), load %s, LP_NUM_THREADS=%s\n",
        s_Scene->Count(), kSystems, kWidth, kHeight, median, state.counters["min_round_ms"].value,
        state.counters["max_round_ms"].value, godot, median / godot, Load().c_str(), LlvmpipeThreads().c_str());
}

// The fixed iteration count makes each iteration one round and stops the library from choosing its
// own number, which would launch Godot that many times. Manual time reports the value given to
// SetIterationTime, so Godot's run is not counted as ours.
BENCHMARK(BM_Frame_Particles)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
}

int main(int argc, char** argv)
{
    // The display string repeats the window size and adds the colour depth, so it has to change
    // along with kWidth and kHeight.
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-particle-frame-bench", s_Scratch, s_GodotDisplay, s_Scene, "640x960x24");
}
