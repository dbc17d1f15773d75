// Frame time of a terrain's trees and grass on Mesa's llvmpipe at 640 x 480:
// 10,000 trees of one kind (a lit 12-triangle trunk-and-crown box) on a 512 m
// terrain, those within 50 m of the camera drawn as their mesh and the rest as
// billboards of the imposter, plus 20,000 grass quads of one detail patch
// grid, the camera standing still and turning slowly (so that the imposter
// redraws now and then, as it does in play). The ground itself is not drawn.
// The anchor is Godot 3 (GLES2 renderer, on a private Xvfb display) drawing
// the same near trees as a MultiMeshInstance of the same mesh, and the same
// far billboards and grass quads as MultiMeshInstances of quads with the same
// textures; its median frame beside ours, the two measured in turns.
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
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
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
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "bench/Support/GodotRun.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/RenderManagers.h"
#include "bench/Support/TakingTurns.h"

namespace
{
// The same size is also spelled out as the literal "640x480" in the call to GodotMedianMs, so a
// change here must be made there too, or the two sides would fill different numbers of pixels.
constexpr int kWidth = 640, kHeight = 480;
constexpr float kSide = 512.0f;
// kTrees must stay kTreeGrid squared: TreePlace derives the row as k / kTreeGrid, and a row past
// 99 would give a normalized z above 1, off the terrain.
constexpr int kTrees = 10000, kTreeGrid = 100;                              // 100 x 100 trees, 5.12 m apart
// A detail cell is 512 m / 512 = 1 m wide, so a cell index is also a distance in metres. The grass
// comes to 100 * 100 * 2 = 20,000 quads.
constexpr int kDetailResolution = 512, kGrassSide = 100, kGrassPerCell = 2; // 100 x 100 cells of 2 quads
constexpr int kFrames = 120;
constexpr int kRounds = 5;
// This one distance counts the near trees, sets the terrain's switch from mesh to billboard and
// splits the trees in Godot's script, which keeps the two workloads alike.
constexpr float kBillboardDistance = 50.0f;
const Vector3f kCamera(20.0f, 6.0f, 20.0f);

// Tree k's normalized place (the grid, nudged so that rows do not line up).
Vector3f TreePlace(int k)
{
    // Tree 205 falls in column 5 of row 2. The nudge is at most 0.2 of a cell, about 1 m, so a
    // coordinate stays between 0.003 and 0.997 and no tree leaves the terrain. Godot's script
    // repeats this formula, so the two must change together.
    const int x = k % kTreeGrid, z = k / kTreeGrid;
    return Vector3f((float(x) + 0.5f + 0.2f * std::sin(float(k))) / float(kTreeGrid), 0.0f,
                    (float(z) + 0.5f + 0.2f * std::cos(float(k))) / float(kTreeGrid));
}
// The camera turns 30 degrees about the diagonal over the frames.
float Yaw(int frame) { return 0.785398f + 0.5236f * (float(frame) / float(kFrames) - 0.5f); }

// Reads in binary, so the bytes arrive unaltered. A file that cannot be opened yields an empty
// string and no error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a shader object by hand from a source file in the builtin folder. The dependencies and
// the text are put in place first, because AwakeFromLoad comes last and works on what the object
// holds by then. The dependencies must therefore be made before the shader that lists them.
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

// Makes a 16 x 16 texture of one colour. With clearBottom the first 32 of its 256 texels, two
// rows, get alpha 0, so an eighth of a grass quad is transparent. Godot's images start at the top
// row, which is why its script clears y >= 14 to get the same two rows at the foot.
Texture2D* SolidTexture(const ColorRGBA32& color, bool clearBottom)
{
    Texture2D* texture = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1);
    std::vector<ColorRGBA32> texels(256, color);
    if (clearBottom)
        for (int i = 0; i < 32; ++i)
            texels[size_t(i)].a = 0;
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    texture->Apply();
    return texture;
}

// A box 1 m wide and 6 m tall standing on its foot: 8 corners, 12 triangles.
Mesh* TreeMesh()
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    std::vector<Vector3f> corners, normals;
    std::vector<Vector2f> uv;
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i choose the corner: bit 0 the side in x, bit 1 foot or top, bit 2 the side
        // in z. Corner 6 is binary 110 and gives (-0.5, 6, 0.5). The triangle list below relies on
        // this numbering.
        const Vector3f c((i & 1) ? 0.5f : -0.5f, (i & 2) ? 6.0f : 0.0f, (i & 4) ? 0.5f : -0.5f);
        corners.push_back(c);
        // The normal points away from the box's middle at (0, 3, 0), so the three sides meeting at
        // a corner can share one vertex and 8 vertices are enough. Corner 6 gets (-0.5, 3, 0.5)
        // normalized, about (-0.16, 0.97, 0.16).
        normals.push_back(Normalize(Vector3f(c.x, c.y - 3.0f, c.z)));
        uv.emplace_back((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f);
    }
    mesh->SetVertices(corners.data(), 8);
    mesh->SetNormals(normals.data(), 8);
    mesh->SetUv(0, uv.data(), 8);
    // Two triangles a side, in the order low z, high z, foot, top, low x, high x. They all wind
    // the same way: the cross product of a triangle's first two edges points out of the box. A new
    // triangle must keep this, or back-face culling would treat it differently from its
    // neighbours.
    const uint16_t triangles[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    // The bounds come from the vertices, so this has to follow SetVertices.
    mesh->RecalculateBounds();
    return mesh;
}

// Holds the engine's side of the comparison: Start builds the scene once, and Frame then draws it
// as often as asked, changing only the clock and the camera's rotation. Frame uses device, camera
// and the managers without checks, so it may be called only after Start has returned true.
struct NorvaScene
{
    // Declared first and so destroyed last: the terrain instance goes before the GL context does.
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    Transform* camera = nullptr;
    std::unique_ptr<TerrainInstance> terrain;
    int nearTrees = 0;

    // Returns false when the engine, the GL device or the terrain manager is not to be had. The
    // order matters: the engine comes before any object is produced, the device before textures
    // and shaders, and the managers before the code that looks them up.
    bool Start()
    {
        if (!InitializeEngine() || (device = StartHeadlessGLES2(context, kWidth, kHeight)) == nullptr)
            return false;
        InitializeBuiltinTextures();
        StartRenderManagers(kWidth, kHeight);
        // Frame calls GetTimeManager().Update(), so a time manager has to be registered in the
        // context before the first frame.
        auto* time = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->ResetTime();
        SetManagerInContext(kTimeManager, time);
        auto* mapper = static_cast<ScriptMapper*>(ProduceObject(kClassScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        mapper->Reset();
        SetManagerInContext(kScriptMapper, mapper);

        // The shaders as the builtin resource file holds them, found by name as a project lists them.
        Shader* imposter = MakeShader("TerrainBillboardTreeImposter.shader", {});
        // The imposter shader is passed as a dependency of the tree shader, so it is made first.
        // It is not given to the mapper, unlike the four shaders below, which are registered under
        // their names.
        Shader* tree = MakeShader("TerrainBendingTree.shader", {imposter});
        mapper->AddShader(MakeShader("TerrainBillboardTree.shader", {}), "Hidden/TerrainEngine/BillboardTree");
        mapper->AddShader(MakeShader("TerrainDetailBillboardWaving.shader", {}),
                          "Hidden/TerrainEngine/Details/BillboardWavingDoublePass");
        mapper->AddShader(MakeShader("TerrainDetailVertexlit.shader", {}), "Hidden/TerrainEngine/Details/Vertexlit");
        mapper->AddShader(MakeShader("TerrainDetailWaving.shader", {}), "Hidden/TerrainEngine/Details/WavingDoublePass");

        // Colour and texture size match the bark in Godot's script, so the near trees cost both
        // sides the same kind of texturing.
        Material* bark = Material::CreateMaterial(tree, 0);
        bark->SetTexture(GetFastPropertyNameID("_MainTex"), SolidTexture(ColorRGBA32(90, 140, 60, 255), false));
        GameObject* prefab = CreateGameObject("Tree", {"Transform", "MeshFilter", "MeshRenderer"});
        static_cast<MeshFilter*>(prefab->QueryComponentImplementation(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(TreeMesh()));
        auto* renderer = static_cast<Renderer*>(prefab->QueryComponentImplementation(kClassRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, bark);

        TerrainData* data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        // 129 samples a side over 512 m are 4 m apart. No heights are written.
        data->GetHeightmap().SetResolution(129);
        data->GetHeightmap().SetSize(Vector3f(kSide, 60.0f, kSide));
        TreePrototype kind;
        kind.prefab = PPtr<GameObject>(prefab);
        data->GetTreeDatabase().SetTreePrototypes({kind});
        std::vector<TreeInstance>& trees = data->GetTreeDatabase().GetInstances();
        for (int k = 0; k < kTrees; ++k)
        {
            TreeInstance instance;
            instance.position = TreePlace(k);
            trees.push_back(instance);
            const Vector3f p = Scale(instance.position, Vector3f(kSide, 0.0f, kSide));
            const float dx = p.x - kCamera.x, dz = p.z - kCamera.z;
            // Counts by horizontal distance only, leaving out the camera's height, as Godot's
            // script does. Tree 0 stands at (2.56, 3.58) m, so dx is -17.44 and dz -16.42; their
            // squares sum to about 574, below 2500, and it counts as near. The count is only
            // reported; the terrain gets its own switching distance below.
            nearTrees += dx * dx + dz * dz < kBillboardDistance * kBillboardDistance ? 1 : 0;
        }
        // The instances were pushed straight into the database's vector, so it is told of them
        // once the list is complete.
        data->GetTreeDatabase().UpdateTreeInstances();

        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(SolidTexture(ColorRGBA32(120, 200, 80, 255), true));
        grass.renderMode = kDetailBillboardWaving;
        // Equal minimum and maximum leave no spread in size, so the quads match the fixed 0.5 x
        // 0.5 m ones in Godot's script.
        grass.minWidth = grass.maxWidth = 0.5f;
        grass.minHeight = grass.maxHeight = 0.5f;
        DetailDatabase& details = data->GetDetailDatabase();
        details.SetDetailPrototypes({grass});
        details.SetDetailResolution(kDetailResolution, 16);
        // The cells in front of the camera, within the detail distance.
        const std::vector<int> counts(size_t(kGrassSide) * kGrassSide, kGrassPerCell);
        // Fills cells 20 to 119 on both axes with two quads each, for prototype 0. The patch
        // begins at the camera's own x and z of 20 m and spreads along the diagonal it looks down.
        // Its far corner is about 141 m away, inside the 200 m detail distance set below. Godot's
        // script has the same 20 written into its grass loop.
        details.SetLayers(20, 20, kGrassSide, kGrassSide, 0, counts.data());

        GameObject* ground = CreateGameObject("Terrain", {"Transform"});
        terrain = std::make_unique<TerrainInstance>(ground);
        terrain->SetTerrainData(PPtr<TerrainData>(data));
        // The flags name trees and details alone, which leaves the ground out of the measured
        // frame.
        terrain->SetRenderFlags(kTerrainDrawTrees | kTerrainDrawDetails);
        terrain->SetTreeBillboardDistance(kBillboardDistance);
        // With no cross-fade a tree is either mesh or billboard, like the hard split in Godot's
        // script.
        terrain->SetTreeCrossFadeLength(0.0f);
        // The terrain's diagonal is about 724 m, so neither this distance nor the camera's far
        // plane of 2000 m cuts off a tree.
        terrain->SetTreeDistance(2000.0f);
        terrain->SetDetailObjectDistance(200.0f);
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
        camera->SetPosition(kCamera);
        GameObject* sun = CreateGameObject("Sun", {"Transform", "Light"});
        Light& light = *static_cast<Light*>(sun->QueryComponentImplementation(kClassLight));
        light.SetType(kLightTypeDirectional);
        light.SetShadows(kShadowNone);
        // The angles are in radians; Godot's script negates both for its mirrored space.
        static_cast<Transform*>(sun->QueryComponentImplementation(kClassTransform))
            ->SetRotation(EulerToQuaternion(Vector3f(0.8f, 0.5f, 0.0f)));
        return true;
    }

    // The triangles drawn in each frame: what the trees, billboards and grass amount to.
    std::vector<double> triangles;

    // Draws one frame in the player's order: clock, camera, renderer update, then the cameras. The
    // statistics are reset before drawing and read after it, so the count belongs to this frame
    // alone.
    void Frame(int frame)
    {
        GetTimeManager().Update();
        // A fixed pitch of 0.1 radians, about 6 degrees, with the yaw of this frame: 30 degrees at
        // frame 0, 45 at frame 60. The script computes the same yaw and negates both angles.
        camera->SetRotation(EulerToQuaternion(Vector3f(0.1f, Yaw(frame), 0.0f)));
        device->ResetFrameStats();
        UpdateAllRenderers();
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        device->ApplyRenderTargets();
        // GL may queue commands and return early. Waiting here puts the drawing itself, done by
        // llvmpipe on the CPU, inside the time of the frame that asked for it.
        glFinish();
        triangles.push_back(double(device->GetFrameStats().GetCounter(GfxDeviceStats::kTriangles)));
    }
};

// Shared between main, which hands these three to the runner, and the benchmark, which takes a
// null scene to mean that there is nothing to measure.
NorvaScene* s_Scene = nullptr;
std::string s_Scratch;
std::string s_GodotDisplay;

// Godot's project: the same trees (the same box, mesh near and quads far, by
// the same distance), the same grass quads on the same cells and the same
// camera path, mirrored in z into Godot's right-handed space; frame times from
// one _process to the next after 10 frames of warming up, the median printed
// in microseconds, then quit.
bool WriteGodotProject(const std::string& folder)
{
    // An existing folder is no error and the files are overwritten, so the project can be written
    // again over an earlier one.
    std::filesystem::create_directories(folder);
    WriteGodotProjectFiles(folder, kWidth, kHeight, "Spatial");
    // The vertex step joins the camera's axes to the instance's position, so a quad faces the
    // camera whatever the instance's own rotation. The fragment step drops texels below half
    // alpha, which cuts out the cleared rows of the grass, and tints by the instance's colour. The
    // temporary stream closes the file at the end of the statement.
    std::ofstream(folder + "/quad.shader") << "shader_type spatial;\nrender_mode cull_disabled;\nuniform sampler2D tex;\n"
                                              "void vertex() {\n\tMODELVIEW_MATRIX = INV_CAMERA_MATRIX * "
                                              "mat4(CAMERA_MATRIX[0], CAMERA_MATRIX[1], CAMERA_MATRIX[2], WORLD_MATRIX[3]);\n}\n"
                                              "void fragment() {\n\tvec4 t = texture(tex, UV);\n\tif (t.a < 0.5) discard;\n"
                                              "\tALBEDO = t.rgb * COLOR.rgb;\n}\n";
    // snprintf cuts off what does not fit, and the end of the script holds the printing of the
    // median and the quit, so the buffer must grow with the script.
    char script[8192];
    // The arguments follow the order of the constants at the top, and %% becomes the script's
    // modulo. A box is centred on its origin, so y = 3 stands it on the ground. An interval is
    // stored from frames = 11 on, and that first one spans the frame set up with f = 0. At frames
    // = 130 there are 120 of them, covering f = 0 to 119; they are sorted and entry 60 is printed.
    std::snprintf(
        script, sizeof(script),
        "extends Spatial\n"
        "const TREES = %d\nconst GRID = %d\nconst SIDE = %f\nconst NEAR = %f\nconst FRAMES = %d\n"
        "const CX = %f\nconst CY = %f\nconst CZ = %f\nconst GRASS = %d\nconst PER = %d\nconst CELL = %f\n"
        "var times = []\nvar last = 0\nvar frames = 0\nvar camera\n"
        "func solid(c, clear_bottom):\n"
        "\tvar image = Image.new()\n\timage.create(16, 16, false, Image.FORMAT_RGBA8)\n\timage.lock()\n"
        "\tfor y in range(16):\n\t\tfor x in range(16):\n"
        "\t\t\tvar a = 0.0 if clear_bottom and y >= 14 else 1.0\n"
        "\t\t\timage.set_pixel(x, y, Color(c.r, c.g, c.b, a))\n"
        "\timage.unlock()\n\tvar t = ImageTexture.new()\n\tt.create_from_image(image, 0)\n\treturn t\n"
        "func quads(count, w, h, texture):\n"
        "\tvar quad = QuadMesh.new()\n\tquad.size = Vector2(w, h)\n"
        "\tvar m = ShaderMaterial.new()\n\tm.shader = load(\"res://quad.shader\")\n\tm.set_shader_param(\"tex\", texture)\n"
        "\tquad.material = m\n\tvar mm = MultiMesh.new()\n\tmm.transform_format = MultiMesh.TRANSFORM_3D\n"
        "\tmm.color_format = MultiMesh.COLOR_8BIT\n\tmm.mesh = quad\n\tmm.instance_count = count\n\treturn mm\n"
        "func _ready():\n"
        "\tvar box = CubeMesh.new()\n\tbox.size = Vector3(1, 6, 1)\n"
        "\tvar bark = SpatialMaterial.new()\n\tbark.albedo_texture = solid(Color8(90, 140, 60), false)\n\tbox.material = bark\n"
        "\tvar near = []\n\tvar far = []\n"
        "\tfor k in range(TREES):\n"
        "\t\tvar x = ((k %% GRID) + 0.5 + 0.2 * sin(k)) / GRID * SIDE\n"
        "\t\tvar z = ((k / GRID) + 0.5 + 0.2 * cos(k)) / GRID * SIDE\n"
        "\t\tif (x - CX) * (x - CX) + (z - CZ) * (z - CZ) < NEAR * NEAR:\n\t\t\tnear.append(Vector3(x, 3, -z))\n"
        "\t\telse:\n\t\t\tfar.append(Vector3(x, 3, -z))\n"
        "\tvar meshes = MultiMesh.new()\n\tmeshes.transform_format = MultiMesh.TRANSFORM_3D\n\tmeshes.mesh = box\n"
        "\tmeshes.instance_count = near.size()\n"
        "\tfor i in range(near.size()):\n\t\tmeshes.set_instance_transform(i, Transform(Basis(), near[i]))\n"
        "\tvar a = MultiMeshInstance.new()\n\ta.multimesh = meshes\n\tadd_child(a)\n"
        "\tvar boards = quads(far.size(), 6.0, 6.0, solid(Color8(90, 140, 60), false))\n"
        "\tfor i in range(far.size()):\n\t\tboards.set_instance_transform(i, Transform(Basis(), far[i]))\n"
        "\t\tboards.set_instance_color(i, Color(1, 1, 1))\n"
        "\tvar b = MultiMeshInstance.new()\n\tb.multimesh = boards\n\tadd_child(b)\n"
        "\tvar grass = quads(GRASS * GRASS * PER, 0.5, 0.5, solid(Color8(120, 200, 80), true))\n"
        "\tvar g = 0\n"
        "\tfor r in range(GRASS):\n\t\tfor c in range(GRASS):\n\t\t\tfor i in range(PER):\n"
        "\t\t\t\tvar x = (20 + c + randf()) * CELL\n\t\t\t\tvar z = (20 + r + randf()) * CELL\n"
        "\t\t\t\tgrass.set_instance_transform(g, Transform(Basis(), Vector3(x, 0.25, -z)))\n"
        "\t\t\t\tgrass.set_instance_color(g, Color(0.8, 0.9, 0.6))\n\t\t\t\tg += 1\n"
        "\tvar gi = MultiMeshInstance.new()\n\tgi.multimesh = grass\n\tadd_child(gi)\n"
        "\tvar sun = DirectionalLight.new()\n\tsun.rotation = Vector3(-0.8, -0.5, 0)\n\tadd_child(sun)\n"
        "\tcamera = Camera.new()\n\tcamera.fov = 60\n\tcamera.far = 2000\n\tadd_child(camera)\n\tcamera.current = true\n"
        "func _process(_delta):\n"
        "\tvar now = OS.get_ticks_usec()\n"
        "\tif frames > 10:\n\t\ttimes.append(now - last)\n"
        "\tlast = now\n"
        "\tvar f = int(max(frames - 10, 0)) %% FRAMES\n"
        "\tvar yaw = 0.785398 + 0.5236 * (float(f) / FRAMES - 0.5)\n"
        "\tcamera.transform = Transform(Basis(Vector3(0, 1, 0), -yaw) * Basis(Vector3(1, 0, 0), -0.1), Vector3(CX, CY, -CZ))\n"
        "\tframes += 1\n"
        "\tif times.size() >= FRAMES:\n\t\ttimes.sort()\n\t\tprint(\"MEDIAN_US \", times[times.size() / 2])\n"
        "\t\tget_tree().quit()\n",
        kTrees, kTreeGrid, kSide, kBillboardDistance, kFrames, kCamera.x, kCamera.y, kCamera.z, kGrassSide, kGrassPerCell,
        kSide / float(kDetailResolution));
    std::ofstream(folder + "/main.gd") << script;
    return std::filesystem::exists(folder + "/main.gd");
}

void BM_TerrainTreesAndGrass(benchmark::State& state)
{
    if (s_Scene == nullptr)
    {
        state.SkipWithError("no EGL context, engine or terrain");
        return;
    }
    // Five frames outside the measurement let first-use work such as uploads settle. Their
    // triangle counts still go into the list whose median is reported.
    for (int i = 0; i < 5; ++i)
        s_Scene->Frame(i);
    std::vector<double> frames, godotRounds;
    const std::string project = s_Scratch + "/godot-trees";
    WriteGodotProject(project);
    // The runner gets one callable that draws a single engine frame and one that runs the whole
    // Godot project and returns its median, and fills the two lists that the report compares.
    FramesAgainstGodot(
        state, kFrames, [](int i) { s_Scene->Frame(i); },
        [&] { return GodotMedianMs(project, s_GodotDisplay, s_Scratch, "640x480"); }, frames, godotRounds);
    state.counters["near_trees"] = s_Scene->nearTrees;
    state.counters["median_triangles"] = Median(s_Scene->triangles);
    ReportAgainstGodot(state, frames, godotRounds, "trees and grass", 1.0);
}
// The count is fixed at five rounds instead of being searched for by the library. Manual time
// makes it report the time set for each round rather than the clock around the loop, which also
// spans Godot's turns.
BENCHMARK(BM_TerrainTreesAndGrass)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
}

int main(int argc, char** argv)
{
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-terrain-trees-bench", s_Scratch, s_GodotDisplay, s_Scene);
}
