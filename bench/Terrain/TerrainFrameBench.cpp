// Frame time of a 120-frame flight over a 513 x 513 terrain of four surface
// layers (one control map, one pass), lit by a directional light, seen at
// 640 x 480 on Mesa's llvmpipe: the camera's render of each frame up to the
// finished image (glFinish). The terrain is held at its finest level
// everywhere, so that it draws the whole grid: 524,288 triangles. The anchor
// is Godot 3 (GLES2 renderer, on a private Xvfb display) drawing the same grid
// as one ArrayMesh with a four-layer control-map shader, flying the same path
// at the same size; its median frame is reported beside ours as the ratio,
// the two measured in turns.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "bench/Support/GodotRun.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/RenderManagers.h"
#include "bench/Support/TakingTurns.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480;
constexpr int kResolution = 513;
constexpr float kSide = 512.0f, kHeightScale = 60.0f;
constexpr int kControl = 256, kLayerTexture = 64;
constexpr float kTiling = 16.0f; // metres a layer texture spans
constexpr int kFlightFrames = 120;
constexpr int kRounds = 5;

// The surface, one formula for both sides: heights as fractions of the scale.
float Height(int x, int z)
{
    return 0.45f + 0.25f * std::sin(float(x) / 37.0f) * std::cos(float(z) / 53.0f) + 0.1f * std::sin(float(x + z) / 11.0f);
}
// Layer weights at a control texel (they sum to one).
void Weights(int x, int y, float* w)
{
    const float a = 0.5f + 0.5f * std::sin(float(x) / 20.0f), b = 0.5f + 0.5f * std::cos(float(y) / 27.0f);
    w[0] = a * b;
    w[1] = (1.0f - a) * b;
    w[2] = a * (1.0f - b);
    w[3] = (1.0f - a) * (1.0f - b);
}
// Layer k's texel: a two-tone check of its colour.
ColorRGBA32 LayerTexel(int k, int x, int y)
{
    static const uint8_t kColours[4][3] = {{150, 120, 70}, {70, 140, 50}, {120, 120, 120}, {220, 220, 230}};
    const int shade = ((x / 8 + y / 8) % 2) != 0 ? 30 : 0;
    return ColorRGBA32(uint8_t(kColours[k][0] - shade), uint8_t(kColours[k][1] - shade), uint8_t(kColours[k][2] - shade), 255);
}
// The flight: along the diagonal at 80 m towards the far corner, looking ahead
// and 25 degrees down.
Vector3f FlightPosition(int frame) { return Vector3f(40.0f + 2.2f * float(frame), 80.0f, 40.0f + 2.2f * float(frame)); }
const float kYaw = 0.785398f, kPitch = 0.436332f;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Shader* MakeShader(const char* file, std::vector<Shader*> dependencies)
{
    Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetBaked(true);
    for (Shader* dependency : dependencies)
        shader->GetDependencies().push_back(PPtr<Shader>(dependency));
    shader->SetScriptText(ReadFile(std::string(NORVA_BUILTIN_SHADERS) + "/" + file));
    shader->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return shader;
}

struct NorvaScene
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    Transform* camera = nullptr;
    std::unique_ptr<TerrainInstance> terrain;

    bool Start()
    {
        if (!InitializeEngine() || (device = StartHeadlessGLES2(context, kWidth, kHeight)) == nullptr)
            return false;
        InitializeBuiltinTextures();
        QualitySettings* quality = StartRenderManagers(kWidth, kHeight);
        quality->SetPixelLightCount(4);
        // The terrain keeps one renderer set per camera by the rendered frame.
        auto* time = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->ResetTime();
        SetManagerInContext(kTimeManager, time);

        // The splat passes as the builtin resource file holds them, through a material template.
        Shader* vertexLit = MakeShader("Normal-VertexLit.shader", {});
        Shader* diffuse = MakeShader("Normal-Diffuse.shader", {vertexLit});
        Shader* addPass = MakeShader("TerrainSplat-AddPass.shader", {});
        Shader* firstPass = MakeShader("TerrainSplat-FirstPass.shader", {addPass, diffuse});
        Material* splatTemplate = Material::CreateMaterial(firstPass, 0);

        TerrainData* data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(kResolution);
        map.SetSize(Vector3f(kSide, kHeightScale, kSide));
        std::vector<float> heights(size_t(kResolution) * kResolution);
        for (int z = 0; z < kResolution; ++z)
            for (int x = 0; x < kResolution; ++x)
                heights[size_t(x) + size_t(z) * kResolution] = Height(x, z);
        if (!map.SetHeights(0, 0, kResolution, kResolution, heights.data(), false))
            return false;
        std::vector<SplatPrototype> layers(4);
        for (int k = 0; k < 4; ++k)
        {
            Texture2D* texture = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
            texture->Reset();
            texture->InitTexture(kLayerTexture, kLayerTexture, kTexFormatRGBA32, kTextureCreateMipMaps, 1);
            std::vector<ColorRGBA32> texels(size_t(kLayerTexture) * kLayerTexture);
            for (int y = 0; y < kLayerTexture; ++y)
                for (int x = 0; x < kLayerTexture; ++x)
                    texels[size_t(x + y * kLayerTexture)] = LayerTexel(k, x, y);
            texture->SetPixels32(0, texels.data(), int(texels.size()));
            texture->Apply();
            layers[size_t(k)].texture = PPtr<Texture2D>(texture);
            layers[size_t(k)].tileSize = Vector2f(kTiling, kTiling);
        }
        SplatDatabase& splats = data->GetSplatDatabase();
        splats.SetSplatPrototypes(layers);
        splats.SetAlphamapResolution(kControl);
        std::vector<float> weights(size_t(kControl) * kControl * 4);
        for (int y = 0; y < kControl; ++y)
            for (int x = 0; x < kControl; ++x)
                Weights(x, y, &weights[size_t(x + y * kControl) * 4]);
        splats.SetAlphamaps(0, 0, kControl, kControl, weights.data());

        GameObject* ground = CreateGameObject("Terrain", {"Transform"});
        terrain = std::make_unique<TerrainInstance>(ground);
        terrain->SetTerrainData(PPtr<TerrainData>(data));
        terrain->SetMaterialTemplate(splatTemplate->GetInstanceID());
        // The finest level everywhere: the whole grid is drawn, as Godot draws it.
        terrain->SetHeightmapPixelError(0.001f);
        terrain->SetBasemapDistance(100000.0f);
        terrain->SetCastShadows(false);
        terrain->OnEnable();
        ITerrainManager* manager = GetITerrainManager();
        if (manager == nullptr)
            return false;
        manager->AddTerrainAndSetActive(terrain.get());

        GameObject* cameraObject = CreateGameObject("Camera", {"Transform", "Camera"});
        Camera& view = *static_cast<Camera*>(cameraObject->QueryComponentImplementation(kClassCamera));
        view.SetClearFlags(kCameraClearSolidColor);
        view.SetRenderingPath(kRenderPathForward);
        view.SetFov(60.0f);
        view.SetFar(2000.0f);
        camera = static_cast<Transform*>(cameraObject->QueryComponentImplementation(kClassTransform));
        camera->SetRotation(EulerToQuaternion(Vector3f(kPitch, kYaw, 0.0f)));
        GameObject* sun = CreateGameObject("Sun", {"Transform", "Light"});
        Light& light = *static_cast<Light*>(sun->QueryComponentImplementation(kClassLight));
        light.SetType(kLightTypeDirectional);
        light.SetShadows(kShadowNone);
        static_cast<Transform*>(sun->QueryComponentImplementation(kClassTransform))
            ->SetRotation(EulerToQuaternion(Vector3f(0.8f, 0.5f, 0.0f)));
        return true;
    }

    // The triangles drawn in each frame of the flight.
    std::vector<double> triangles;

    void Frame(int frame)
    {
        GetTimeManager().Update();
        camera->SetPosition(FlightPosition(frame));
        device->ResetFrameStats();
        UpdateAllRenderers();
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        device->ApplyRenderTargets();
        glFinish();
        triangles.push_back(double(device->GetFrameStats().GetCounter(GfxDeviceStats::kTriangles)));
    }
};

NorvaScene* s_Scene = nullptr;
std::string s_Scratch;
std::string s_GodotDisplay;

// Godot's project: the same grid (vertices, normals from central differences,
// the same diagonal), control map, layers, light, camera and flight, built by
// a script, mirrored in z into Godot's right-handed space (front faces
// clockwise, as Godot takes them); frame times from one _process to the next after 10 frames of
// warming up, the median printed in microseconds, then quit.
bool WriteGodotProject(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    WriteGodotProjectFiles(folder, 640, 480, "Spatial");
    std::ofstream(folder + "/splat.shader")
        << "shader_type spatial;\n"
           "uniform sampler2D control;\nuniform sampler2D layer0;\nuniform sampler2D layer1;\n"
           "uniform sampler2D layer2;\nuniform sampler2D layer3;\nuniform float tiling;\n"
           "void fragment() {\n"
           "\tvec4 c = texture(control, UV);\n\tvec2 t = UV * tiling;\n"
           "\tALBEDO = c.r * texture(layer0, t).rgb + c.g * texture(layer1, t).rgb + c.b * texture(layer2, t).rgb"
           " + c.a * texture(layer3, t).rgb;\n}\n";
    char script[8192];
    std::snprintf(
        script, sizeof(script),
        "extends Spatial\n"
        "const N = %d\nconst SIDE = %f\nconst SCALE = %f\nconst CONTROL = %d\nconst TEX = %d\nconst FRAMES = %d\n"
        "var times = []\nvar last = 0\nvar frames = 0\nvar camera\n"
        "func height(x, z):\n"
        "\treturn SCALE * (0.45 + 0.25 * sin(x / 37.0) * cos(z / 53.0) + 0.1 * sin((x + z) / 11.0))\n"
        "func layer_image(k):\n"
        "\tvar colours = [Color8(150, 120, 70), Color8(70, 140, 50), Color8(120, 120, 120), Color8(220, 220, 230)]\n"
        "\tvar image = Image.new()\n\timage.create(TEX, TEX, false, Image.FORMAT_RGBA8)\n\timage.lock()\n"
        "\tfor y in range(TEX):\n\t\tfor x in range(TEX):\n"
        "\t\t\tvar c = colours[k]\n\t\t\tif (x / 8 + y / 8) %% 2 != 0:\n\t\t\t\tc = Color(c.r - 30.0 / 255, c.g - 30.0 / 255, "
        "c.b - 30.0 / 255)\n"
        "\t\t\timage.set_pixel(x, y, c)\n"
        "\timage.unlock()\n\timage.generate_mipmaps()\n"
        "\tvar texture = ImageTexture.new()\n\ttexture.create_from_image(image)\n\treturn texture\n"
        "func _ready():\n"
        "\tvar step = SIDE / (N - 1)\n"
        "\tvar vertices = PoolVector3Array()\n\tvar normals = PoolVector3Array()\n\tvar uvs = PoolVector2Array()\n"
        "\tvertices.resize(N * N)\n\tnormals.resize(N * N)\n\tuvs.resize(N * N)\n"
        "\tfor z in range(N):\n\t\tfor x in range(N):\n"
        "\t\t\tvar i = x + z * N\n"
        "\t\t\tvertices[i] = Vector3(x * step, height(x, z), -z * step)\n"
        "\t\t\tvar dx = (height(x + 1, z) - height(x - 1, z)) / (2.0 * step)\n"
        "\t\t\tvar dz = (height(x, z + 1) - height(x, z - 1)) / (2.0 * step)\n"
        "\t\t\tnormals[i] = Vector3(-dx, 1.0, dz).normalized()\n"
        "\t\t\tuvs[i] = Vector2(float(x) / (N - 1), float(z) / (N - 1))\n"
        "\tvar indices = PoolIntArray()\n\tindices.resize((N - 1) * (N - 1) * 6)\n\tvar k = 0\n"
        "\tfor z in range(N - 1):\n\t\tfor x in range(N - 1):\n"
        "\t\t\tvar a = x + z * N\n"
        "\t\t\tindices[k] = a\n\t\t\tindices[k + 1] = a + N + 1\n\t\t\tindices[k + 2] = a + 1\n"
        "\t\t\tindices[k + 3] = a\n\t\t\tindices[k + 4] = a + N\n\t\t\tindices[k + 5] = a + N + 1\n\t\t\tk += 6\n"
        "\tvar arrays = []\n\tarrays.resize(Mesh.ARRAY_MAX)\n"
        "\tarrays[Mesh.ARRAY_VERTEX] = vertices\n\tarrays[Mesh.ARRAY_NORMAL] = normals\n"
        "\tarrays[Mesh.ARRAY_TEX_UV] = uvs\n\tarrays[Mesh.ARRAY_INDEX] = indices\n"
        "\tvar mesh = ArrayMesh.new()\n\tmesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, arrays)\n"
        "\tvar control = Image.new()\n\tcontrol.create(CONTROL, CONTROL, false, Image.FORMAT_RGBA8)\n\tcontrol.lock()\n"
        "\tfor y in range(CONTROL):\n\t\tfor x in range(CONTROL):\n"
        "\t\t\tvar a = 0.5 + 0.5 * sin(x / 20.0)\n\t\t\tvar b = 0.5 + 0.5 * cos(y / 27.0)\n"
        "\t\t\tcontrol.set_pixel(x, y, Color(a * b, (1 - a) * b, a * (1 - b), (1 - a) * (1 - b)))\n"
        "\tcontrol.unlock()\n\tvar control_texture = ImageTexture.new()\n\tcontrol_texture.create_from_image(control)\n"
        "\tvar material = ShaderMaterial.new()\n\tmaterial.shader = load(\"res://splat.shader\")\n"
        "\tmaterial.set_shader_param(\"control\", control_texture)\n"
        "\tfor l in range(4):\n\t\tmaterial.set_shader_param(\"layer\" + str(l), layer_image(l))\n"
        "\tmaterial.set_shader_param(\"tiling\", SIDE / %f)\n"
        "\tvar ground = MeshInstance.new()\n\tground.mesh = mesh\n\tground.material_override = material\n\tadd_child(ground)\n"
        "\tvar sun = DirectionalLight.new()\n\tsun.rotation = Vector3(-0.8, -0.5, 0)\n\tadd_child(sun)\n"
        "\tcamera = Camera.new()\n\tcamera.fov = 60\n\tcamera.far = 2000\n\tadd_child(camera)\n\tcamera.current = true\n"
        "func _process(_delta):\n"
        "\tvar now = OS.get_ticks_usec()\n"
        "\tif frames > 10:\n\t\ttimes.append(now - last)\n"
        "\tlast = now\n"
        "\tvar f = int(max(frames - 10, 0)) %% FRAMES\n"
        "\tcamera.transform = Transform(Basis(Vector3(0, 1, 0), -%f) * Basis(Vector3(1, 0, 0), -%f),"
        " Vector3(40.0 + 2.2 * f, 80.0, -(40.0 + 2.2 * f)))\n"
        "\tframes += 1\n"
        "\tif times.size() >= FRAMES:\n\t\ttimes.sort()\n\t\tprint(\"MEDIAN_US \", times[times.size() / 2])\n"
        "\t\tget_tree().quit()\n",
        kResolution, kSide, kHeightScale, kControl, kLayerTexture, kFlightFrames, kTiling, kYaw, kPitch);
    std::ofstream(folder + "/main.gd") << script;
    return std::filesystem::exists(folder + "/main.gd");
}

// Our flight and Godot's run in turns, the order alternating between rounds;
// the figures are the median of all our frames against the median of Godot's
// run medians.
void BM_TerrainFlight(benchmark::State& state)
{
    if (s_Scene == nullptr)
    {
        state.SkipWithError("no EGL context, engine or terrain");
        return;
    }
    for (int i = 0; i < 5; ++i)
        s_Scene->Frame(i);
    std::vector<double> frames, godotRounds;
    const std::string project = s_Scratch + "/godot-terrain";
    WriteGodotProject(project);
    FramesAgainstGodot(
        state, kFlightFrames, [](int i) { s_Scene->Frame(i); },
        [&] { return GodotMedianMs(project, s_GodotDisplay, s_Scratch, "640x480"); }, frames, godotRounds);
    // What the terrain draws after culling and level of detail; Godot draws the whole grid.
    state.counters["median_triangles"] = Median(s_Scene->triangles);
    state.counters["max_triangles"] = *std::max_element(s_Scene->triangles.begin(), s_Scene->triangles.end());
    ReportAgainstGodot(state, frames, godotRounds, "terrain flight", 1.0);
}
BENCHMARK(BM_TerrainFlight)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
}

int main(int argc, char** argv)
{
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-terrain-frame-bench", s_Scratch, s_GodotDisplay, s_Scene);
}
