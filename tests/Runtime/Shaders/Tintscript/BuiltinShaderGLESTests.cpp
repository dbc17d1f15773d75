// The builtin shaders parsed, built and drawn on the OpenGL ES 2.0 and 3.0
// devices (Mesa llvmpipe, headless): every one builds with programs the driver links,
// the unlit shader draws its colour, the transparent one blends by alpha, and a
// shader text with a syntax error reports its line and draws as the error shader,
// and the terrain's splat passes blend their layers by the control map under the
// main and ambient light, in as many passes as the terrain's layers need.
#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
std::string ReadBuiltin(const char* file)
{
    std::ifstream in(std::string(NORVA_BUILTIN_SHADERS) + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The device of the GLES version the test is given, on a 128 x 64 target.
class BuiltinShaderGLESTest : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite() { CleanupEngine(); }

    void SetUp() override
    {
        saved = GetGLESCapabilities();
        if (!host.Start(GetParam(), 128, 64))
            GTEST_SKIP() << "no GLES " << GetParam() << " context";
        device = &GetGfxDevice();
        // Clip space is object space: the quads below cover the target.
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetWorldMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(identity);
        // Texture properties fall back to the builtin white texture.
        InitializeBuiltinTextures();
        if (setDefaultShader && Shader::GetDefault() == nullptr)
            Shader::SetDefault(MakeBuiltin("Internal-ErrorShader.shader"));
    }
    void TearDown() override
    {
        for (Object* object : made)
            DestroyObject(object);
        made.clear();
        SetActiveColorSpaceOverride(-2);
        host.Stop();
        GetGLESCapabilities() = saved;
    }

    std::vector<uint8_t> ReadPixels(int x, int y, int w, int h)
    {
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
        device->CaptureScreenshot(x, y, w, h, pixels.data());
        return pixels;
    }

    Shader* MakeBuiltin(const char* file) { return MakeShaderFromText(ReadBuiltin(file)); }

    Shader* MakeShaderFromText(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetScriptText(text);
        made.push_back(shader);
        return shader;
    }

    // A quad over the whole target with texture coordinates, through the
    // device's streaming buffer; clockwise, so that it faces the camera.
    void DrawQuad(const ShaderChannelBinding& channels)
    {
        DynamicVBO& vbo = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        ASSERT_TRUE(vbo.GetChunk(mask, 4, 0, kDrawQuadsNoIndices, &vertices, &indices));
        const float quad[20] = {-1, -1, 0, 0, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0};
        std::memcpy(vertices, quad, sizeof(quad));
        vbo.ReleaseChunk(4, 0);
        vbo.DrawChunk(channels);
    }

    // The same quad with one normal for all four corners.
    void DrawLitQuad(const ShaderChannelBinding& channels, const Vector3f& normal)
    {
        DynamicVBO& vbo = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
        ASSERT_TRUE(vbo.GetChunk(mask, 4, 0, kDrawQuadsNoIndices, &vertices, &indices));
        const float corners[4][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}};
        float* out = static_cast<float*>(vertices);
        for (const float* corner : corners)
        {
            const float vertex[8] = {corner[0], corner[1], 0, normal.x, normal.y, normal.z, corner[2], corner[3]};
            std::memcpy(out, vertex, sizeof(vertex));
            out += 8;
        }
        vbo.ReleaseChunk(4, 0);
        vbo.DrawChunk(channels);
    }

    // A 4 x 4 texture of one colour, sampled point-wise.
    Texture2D* MakeSolidTexture(const ColorRGBA32& color)
    {
        Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(texture);
        texture->Reset();
        made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
        const std::vector<ColorRGBA32> colors(16, color);
        texture->SetPixels32(0, colors.data(), int(colors.size()));
        texture->SetFilterMode(kTexFilterNearest);
        texture->UploadOnly();
        return texture;
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

    GLESDeviceHost host;
    GfxDevice* device = nullptr;
    GfxCapabilitiesGLES saved;
    std::vector<Object*> made;
    bool setDefaultShader = true;
};

std::string VersionName(const testing::TestParamInfo<int>& info) { return "GLES" + std::to_string(info.param); }

class BuiltinResourceFileTest : public BuiltinShaderGLESTest
{
protected:
    void SetUp() override
    {
        setDefaultShader = false;
        BuiltinShaderGLESTest::SetUp();
    }
};
}

INSTANTIATE_TEST_SUITE_P(Devices, BuiltinShaderGLESTest, ::testing::Values(2, 3), VersionName);
INSTANTIATE_TEST_SUITE_P(Devices, BuiltinResourceFileTest, ::testing::Values(2, 3), VersionName);

TEST_P(BuiltinShaderGLESTest, EveryBuiltinShaderBuildsWithProgramsTheDriverLinks)
{
    int files = 0;
    int checked = 0;
    // The lit shaders take their shadow caster from the vertex-lit one.
    Shader* vertexLit = MakeBuiltin("Normal-VertexLit.shader");
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(NORVA_BUILTIN_SHADERS))
    {
        if (entry.path().extension() != ".shader")
            continue;
        ++files;
        LogCapture log;
        Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
        made.push_back(shader);
        shader->Reset();
        shader->SetBaked(true);
        shader->GetDependencies().push_back(PPtr<Shader>(vertexLit));
        shader->SetScriptText(ReadBuiltin(entry.path().filename().c_str()));
        EXPECT_TRUE(shader->IsSupported()) << entry.path().filename() << "\n" << log.Console();
        const Tintscript::RuntimeShader* runtime = shader->GetRuntimeShaderIfParsed();
        ASSERT_NE(runtime, nullptr);
        for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
            for (Tintscript::RuntimePass* pass : runtime->GetSubShader(s).passes)
                for (int slot = 0; slot < Tintscript::kProgramSlotCount; ++slot)
                    if (Tintscript::Program* program = pass->state.GetProgram(slot))
                    {
                        EXPECT_TRUE(program->IsSupported()) << entry.path().filename() << " pass " << pass->name;
                        EXPECT_GT(program->GetSubProgramCount(), 0) << entry.path().filename();
                        // Each device runs the programs written for its GLSL ES version.
                        for (int i = 0; i < program->GetSubProgramCount(); ++i)
                        {
                            const GpuProgram* gpu = program->GetSubProgram(i)->GetGpuProgram();
                            ASSERT_NE(gpu, nullptr) << entry.path().filename() << " pass " << pass->name;
                            // (A fragment slot's own program may be empty: the vertex one holds both stages.)
                            const std::string& text = static_cast<const GlslGpuProgramGLES*>(gpu)->GetFragmentText();
                            if (!text.empty())
                            {
                                EXPECT_EQ(text.find("#version 300 es") != std::string::npos, GetParam() == 3)
                                    << entry.path().filename() << " pass " << pass->name;
                                ++checked;
                            }
                        }
                    }
        EXPECT_EQ(log.Console().find("GLSL error"), std::string::npos) << log.Console();
    }
    EXPECT_GE(files, 10);
    EXPECT_GT(checked, 10);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(BuiltinShaderGLESTest, UnlitDrawsItsColour)
{
    SetActiveColorSpaceOverride(0);
    Material* material = Material::CreateMaterial(MakeBuiltin("Unlit-Normal.shader"), 0);
    made.push_back(material);
    material->SetColor(PropertyID("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    ClearTo(0, 0, 1, 1);
    const ShaderChannelBinding* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    DrawQuad(*channels);
    for (const std::pair<int, int>& at : {std::pair<int, int>(2, 2), {64, 32}, {120, 60}})
    {
        std::vector<uint8_t> pixel = ReadPixels(at.first, at.second, 1, 1);
        ExpectPixel(pixel.data(), 255, 0, 0, 255);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(BuiltinShaderGLESTest, TransparentBlendsByItsAlpha)
{
    SetActiveColorSpaceOverride(0);
    Material* material = Material::CreateMaterial(MakeBuiltin("Unlit-Alpha.shader"), 0);
    made.push_back(material);
    material->SetColor(PropertyID("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f));
    ClearTo(0, 0, 0, 1);
    DrawQuad(*material->SetPass(0));
    // 0.5 x white + 0.5 x black = 127.5 per channel.
    std::vector<uint8_t> pixel = ReadPixels(64, 32, 1, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(pixel[size_t(c)], 128, 1) << c;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(BuiltinShaderGLESTest, SyntaxErrorsNameTheirLineAndDrawAsTheErrorShader)
{
    LogCapture log;
    Shader* broken = MakeShaderFromText("Shader \"Script/Broken\" {\n  SubShader {\n    Pass { Cull Sideways }\n  }\n}\n");
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_NE(log.Console().find("Shader error in 'Script/Broken': Parse error: syntax error at line 3\n"), std::string::npos)
        << log.Console();
    EXPECT_NE(log.Console().find("Unsupported: 'Script/Broken' - Setting to default shader."), std::string::npos)
        << log.Console();

    Material* material = Material::CreateMaterial(broken, 0);
    made.push_back(material);
    ClearTo(0, 0, 0, 1);
    DrawQuad(*material->SetPass(0));
    std::vector<uint8_t> pixel = ReadPixels(64, 32, 1, 1);
    ExpectPixel(pixel.data(), 255, 0, 255, 255);
}

TEST_P(BuiltinResourceFileTest, StartUpLoadsAndParsesEveryShaderOfTheFile)
{
    // The build writes the file into its Data folder, where the player finds it
    // beside a data folder of the build.
    InitializeBuiltinResourcePaths(NORVA_BUILD_FOLDER);
    LogCapture log;
    InitializeBuiltinResources();

    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassShader, &objects, true);
    std::map<std::string, Shader*> shaders;
    for (Object* object : objects)
        if (object->IsPersistent())
            shaders[static_cast<Shader*>(object)->GetShaderName()] = static_cast<Shader*>(object);
    const std::vector<const char*> names = {
        "Hidden/InternalErrorShader", "Hidden/InternalClear", "Diffuse", "VertexLit", "Unlit/Texture", "Unlit/Transparent",
        "Sprites/Default", "GUI/Text Shader", "Hidden/Internal-GUITexture", "RenderFX/Skybox", "RenderFX/Skybox Cubed",
        "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture", "Hidden/Internal-PrePassLighting",
        "Hidden/Internal-CombineDepthNormals", "Hidden/BlitCopy", "Hidden/Shadow-ScreenBlur", "Hidden/Shadow-ScreenBlurRotated",
        "Hidden/Internal-Flare", "Hidden/Internal-Halo",
        // The UI kit's batch shaders and their clipped forms.
        "UIKit/Plain", "UIKit/Premultiplied", "Hidden/UIKit/Plain 1", "Hidden/UIKit/Plain 2", "Hidden/UIKit/Plain 3",
        "Hidden/UIKit/Plain 4", "UIKit/Plain (SoftClip)",
        // The canvas shaders with their stencil properties.
        "UI/Default", "UI/Default Font",
        // The terrain's splat passes.
        "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
        // The terrain's tree billboards, their pictures and the near trees.
        "Hidden/TerrainEngine/BillboardTree", "Hidden/TerrainEngine/BillboardTree Imposter", "Nature/Terrain/Bending Tree",
        // The terrain's details by render mode.
        "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
        "Hidden/TerrainEngine/Details/WavingDoublePass",
        // The immediate-mode GUI's clipped, clipped-text and blit shaders.
        "Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText", "Hidden/Internal-GUITextureBlit"};
    for (const char* name : names)
    {
        ASSERT_EQ(shaders.count(name), 1u) << name;
        // The error shader is the default, which "supported" is measured against.
        if (std::string(name) != "Hidden/InternalErrorShader")
        {
            EXPECT_TRUE(shaders[name]->IsSupported()) << name;
        }
    }
    EXPECT_EQ(shaders.size(), names.size());
    EXPECT_EQ(Shader::GetDefault(), shaders["Hidden/InternalErrorShader"]);
    EXPECT_EQ(Shader::GetClearShader(), shaders["Hidden/InternalClear"]);
    EXPECT_EQ(Shader::GetClearShader()->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 8);
    // The diffuse shader's caster is the vertex-lit shader's own pass, found by UsePass
    // among its dependencies; its fallback follows its own sub-shader.
    Tintscript::RuntimeShader* diffuse = shaders["Diffuse"]->GetRuntimeShader();
    Tintscript::RuntimeShader* vertexLit = shaders["VertexLit"]->GetRuntimeShader();
    ASSERT_EQ(diffuse->GetSubShaderCount(), 2);
    EXPECT_EQ(&diffuse->GetSubShader(0).GetPass(1), &vertexLit->GetSubShader(0).GetPass(1));
    EXPECT_EQ(shaders["Diffuse"]->GetShadowCasterPass(0), &vertexLit->GetSubShader(0).GetPass(1));
    // The terrain's first pass finds its add pass and the distant patches' shader
    // among its own dependencies.
    Shader* firstPass = shaders["Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"];
    EXPECT_EQ(firstPass->GetDependency("AddPassShader"), shaders["Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"]);
    EXPECT_EQ(firstPass->GetDependency("BaseMapShader"), shaders["Diffuse"]);
    EXPECT_EQ(shaders["Nature/Terrain/Bending Tree"]->GetDependency("BillboardShader"),
              shaders["Hidden/TerrainEngine/BillboardTree Imposter"]);
    EXPECT_EQ(log.Console().find("Shader"), std::string::npos) << log.Console();
}

namespace
{
struct SplatLight
{
    Vector3f toLight; // a direction (w = 0)
    float color;      // grey
    float ambient;    // grey
};

// Four layer colours and the control weights over them, as stored bytes.
struct SplatCase
{
    ColorRGBA32 control;
    ColorRGBA32 addControl; // the add pass's weights over the same four layers
};

const ColorRGBA32 kLayers[4] = {ColorRGBA32(200, 40, 30, 255), ColorRGBA32(30, 180, 60, 255), ColorRGBA32(20, 50, 220, 255),
                                ColorRGBA32(250, 250, 250, 255)};

// albedo = sum of weight x layer colour, lit by ambient + colour x max(0, N.L),
// rounded to a byte per pass and the passes added (saturating).
int ExpectedChannel(const SplatCase& splat, const SplatLight& light, const Vector3f& normal, int channel, bool addPass)
{
    const Vector3f l = Normalize(light.toLight);
    const double lit = light.ambient + light.color * std::max(0.0, double(Dot(normal, l)));
    auto pass = [&](const ColorRGBA32& control) {
        const uint8_t weights[4] = {control.r, control.g, control.b, control.a};
        double albedo = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            const uint8_t layer[3] = {kLayers[k].r, kLayers[k].g, kLayers[k].b};
            albedo += weights[k] / 255.0 * (layer[channel] / 255.0);
        }
        return std::clamp(int(std::lround(albedo * lit * 255.0)), 0, 255);
    };
    return std::min(255, pass(splat.control) + (addPass ? pass(splat.addControl) : 0));
}
}

TEST_P(BuiltinShaderGLESTest, TerrainSplatPassesBlendTheirLayersUnderTheLight)
{
    SetActiveColorSpaceOverride(0);
    Shader* first = MakeBuiltin("TerrainSplat-FirstPass.shader");
    Shader* add = MakeBuiltin("TerrainSplat-AddPass.shader");
    ASSERT_TRUE(first->IsSupported());
    ASSERT_TRUE(add->IsSupported());
    // The terrain picks the passes by this tag and layers them by queue.
    EXPECT_EQ(first->GetRuntimeShader()->GetRenderQueue() + 1, add->GetRuntimeShader()->GetRenderQueue());
    Material* firstPass = Material::CreateMaterial(first, 0);
    Material* addPass = Material::CreateMaterial(add, 0);
    made.push_back(firstPass);
    made.push_back(addPass);
    EXPECT_EQ(firstPass->GetTag("SplatCount", false, ""), "4");
    EXPECT_EQ(addPass->GetTag("SplatCount", false, ""), "4");
    for (int k = 0; k < 4; ++k)
    {
        Texture2D* layer = MakeSolidTexture(kLayers[k]);
        const int id = PropertyID(("_Splat" + std::to_string(k)).c_str());
        firstPass->SetTexture(id, layer);
        addPass->SetTexture(id, layer);
    }

    const SplatCase splats[] = {
        {ColorRGBA32(255, 0, 0, 0), ColorRGBA32(0, 0, 0, 0)},
        {ColorRGBA32(64, 128, 63, 0), ColorRGBA32(0, 0, 0, 0)},
        {ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 0)},
        {ColorRGBA32(100, 0, 0, 0), ColorRGBA32(0, 0, 0, 155)},
        {ColorRGBA32(40, 40, 40, 40), ColorRGBA32(40, 0, 15, 40)},
        // Layer weights summing past one saturate, as the blend does.
        {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)},
    };
    const SplatLight lights[] = {
        {Vector3f(0, 0, -1), 0.8f, 0.2f},
        {Vector3f(0, 0.6f, -0.8f), 0.5f, 0.1f},
        // Behind the surface only the ambient light is left.
        {Vector3f(0.3f, 0, 1), 1.0f, 0.35f},
    };
    const Vector3f normal(0, 0, -1);
    static const int kLightPos = BuiltinVectorIndex("_WorldSpaceLightPos0");
    static const int kLightColor = BuiltinVectorIndex("_LightColor0");
    for (const SplatLight& light : lights)
        for (const SplatCase& splat : splats)
            for (bool withAddPass : {false, true})
            {
                const float ambient[4] = {light.ambient, light.ambient, light.ambient, 1.0f};
                device->SetAmbient(ambient);
                BuiltinVector(kLightPos) = Vector4f(light.toLight.x, light.toLight.y, light.toLight.z, 0.0f);
                BuiltinVector(kLightColor) = Vector4f(light.color, light.color, light.color, 1.0f);
                firstPass->SetTexture(PropertyID("_Control"), MakeSolidTexture(splat.control));
                addPass->SetTexture(PropertyID("_Control"), MakeSolidTexture(splat.addControl));
                ClearTo(1, 0, 1, 1);
                DrawLitQuad(*firstPass->SetPass(0), normal);
                if (withAddPass)
                    DrawLitQuad(*addPass->SetPass(0), normal);
                std::vector<uint8_t> pixel = ReadPixels(64, 32, 1, 1);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(pixel[size_t(c)], ExpectedChannel(splat, light, normal, c, withAddPass), 2)
                        << "channel " << c << " control " << int(splat.control.r) << "," << int(splat.control.g) << ","
                        << int(splat.control.b) << "," << int(splat.control.a) << " add pass " << withAddPass << " light "
                        << light.toLight.y << "," << light.toLight.z;
            }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The near tree shader: the texture times the tint, lit by the tree light
// slots and the ambient light (two lights: slots 2 and 3 black), and flattened
// onto the squash plane as the cross-fade ends.
TEST_P(BuiltinShaderGLESTest, BendingTreesAreLitByTheTreeLightSlotsAndSquashFlat)
{
    SetActiveColorSpaceOverride(0);
    Shader* tree = MakeBuiltin("TerrainBendingTree.shader");
    ASSERT_TRUE(tree->IsSupported());
    Material* material = Material::CreateMaterial(tree, 0);
    made.push_back(material);
    const ColorRGBA32 albedo(200, 150, 100, 255);
    material->SetTexture(PropertyID("_MainTex"), MakeSolidTexture(albedo));
    const ColorRGBAf tint(0.9f, 0.8f, 1.0f, 1.0f);
    material->SetColor(PropertyID("_Color"), tint);
    material->SetFloat(PropertyID("_Cutoff"), 0.5f);
    material->SetColor(PropertyID("_Scale"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetMatrix(PropertyID("_TerrainEngineBendTree"), Matrix4x4f());
    material->SetColor(PropertyID("_SquashPlaneNormal"), ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f));
    Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    const Vector3f directions[2] = {Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.6f, -0.8f)};
    const float colors[2][3] = {{0.6f, 0.5f, 0.4f}, {0.3f, 0.3f, 0.1f}};
    for (int j = 0; j < 4; ++j)
    {
        const Vector3f d = j < 2 ? directions[j] : Vector3f(0.0f, 0.0f, -1.0f);
        globals.SetVector(PropertyID(("_TerrainTreeLightDirections" + std::to_string(j)).c_str()), Vector4f(d.x, d.y, d.z, 0.0f));
        globals.SetVector(PropertyID(("_TerrainTreeLightColors" + std::to_string(j)).c_str()),
                          j < 2 ? Vector4f(colors[j][0], colors[j][1], colors[j][2], 1.0f) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    device->SetAmbient(ambient);
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    material->SetFloat(PropertyID("_SquashAmount"), 1.0f);
    ClearTo(1, 0, 1, 1);
    DrawLitQuad(*material->SetPass(0), normal);
    std::vector<uint8_t> pixel = ReadPixels(96, 32, 1, 1);
    const uint8_t* base = &albedo.r;
    const float* weight = &tint.r;
    for (int c = 0; c < 3; ++c)
    {
        float light = ambient[c];
        for (int j = 0; j < 2; ++j)
            light += colors[j][c] * std::max(0.0f, Dot(normal, directions[j]));
        const float expected = std::min(255.0f, float(base[c]) * weight[c] * light);
        EXPECT_NEAR(pixel[size_t(c)], expected, 3) << "channel " << c;
    }
    // Fully squashed onto the plane x = 0 the quad covers no pixel off that line.
    material->SetFloat(PropertyID("_SquashAmount"), 0.0f);
    ClearTo(1, 0, 1, 1);
    DrawLitQuad(*material->SetPass(0), normal);
    pixel = ReadPixels(96, 32, 1, 1);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Distant trees: a quad given at its foot opens along the billboard camera's
// right and up, shows the picture times the tree's tint, and is gone past the
// tree distance.
TEST_P(BuiltinShaderGLESTest, TreeBillboardsOpenFromTheirFootAndFadePastTheTreeDistance)
{
    SetActiveColorSpaceOverride(0);
    Shader* billboard = MakeBuiltin("TerrainBillboardTree.shader");
    ASSERT_TRUE(billboard->IsSupported());
    Material* material = Material::CreateMaterial(billboard, 0);
    made.push_back(material);
    material->SetTexture(PropertyID("_MainTex"), MakeSolidTexture(ColorRGBA32(40, 200, 120, 255)));
    material->SetColor(PropertyID("_TreeBillboardCameraRight"), ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f));
    material->SetColor(PropertyID("_TreeBillboardCameraUp"), ColorRGBAf(0.0f, 1.0f, 0.0f, 0.1f));
    material->SetColor(PropertyID("_TreeBillboardCameraPos"), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    // One tree at the centre: x from -0.5 to 0.5, y from -0.25 to 0.75.
    const Vector3f feet[4] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    const ColorRGBA32 tints[4] = {ColorRGBA32(255, 128, 255, 255), ColorRGBA32(255, 128, 255, 255),
                                  ColorRGBA32(255, 128, 255, 255), ColorRGBA32(255, 128, 255, 255)};
    const Vector2f uv0[4] = {Vector2f(0, -1), Vector2f(1, -1), Vector2f(0, 1), Vector2f(1, 1)};
    const Vector2f uv1[4] = {Vector2f(-0.5f, -0.25f), Vector2f(0.5f, -0.25f), Vector2f(-0.5f, 0.75f), Vector2f(0.5f, 0.75f)};
    mesh->SetVertices(feet, 4);
    mesh->SetColors32(tints, 4);
    mesh->SetUv(0, uv0, 4);
    mesh->SetUv(1, uv1, 4);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndices(quad, 6, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    const struct
    {
        float squaredTreeDistance;
        int x, y;
        bool covered;
    } cases[] = {{100.0f, 64, 40, true}, {100.0f, 64, 8, false}, {100.0f, 110, 40, false}, {-1.0f, 64, 40, false}};
    for (const auto& c : cases)
    {
        material->SetColor(PropertyID("_TreeBillboardDistances"), ColorRGBAf(c.squaredTreeDistance, 0.0f, 0.0f, 0.0f));
        ClearTo(1, 0, 1, 1);
        DrawMeshRaw(*material->SetPass(0), *mesh, 0);
        const std::vector<uint8_t> pixel = ReadPixels(c.x, c.y, 1, 1);
        const std::vector<int> expected = c.covered ? std::vector<int>{40, 100, 120} : std::vector<int>{255, 0, 255};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixel[size_t(k)], expected[size_t(k)], 2) << c.x << "," << c.y << " distance " << c.squaredTreeDistance;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace
{
// A detail quad x -0.5 .. 0.5, y -0.5 .. 0.5 of one vertex colour; with
// tangents, all four corners sit on the centre and open by their tangents.
Mesh* MakeDetailQuad(std::vector<Object*>& made, const ColorRGBA32& color, bool billboard)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    const Vector2f corners[4] = {Vector2f(-0.5f, -0.5f), Vector2f(0.5f, -0.5f), Vector2f(-0.5f, 0.5f), Vector2f(0.5f, 0.5f)};
    Vector3f positions[4];
    Vector4f tangents[4];
    Vector2f uv[4];
    ColorRGBA32 colors[4];
    for (int i = 0; i < 4; ++i)
    {
        positions[i] = billboard ? Vector3f(0.0f, 0.0f, 0.0f) : Vector3f(corners[i].x, corners[i].y, 0.0f);
        tangents[i] = Vector4f(corners[i].x, corners[i].y + 0.25f, 0.0f, 0.0f);
        uv[i] = Vector2f(corners[i].x + 0.5f, corners[i].y + 0.5f);
        colors[i] = color;
    }
    mesh->SetVertices(positions, 4);
    mesh->SetColors32(colors, 4);
    mesh->SetUv(0, uv, 4);
    if (billboard)
        mesh->SetTangents(tangents, 4);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndices(quad, 6, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    return mesh;
}
}

// Grass: the texture times the vertex colour, tinted by the waving tint as far
// as the colour's alpha says, cut out below the cutoff, swayed by the wave and
// gone past the detail distance.
TEST_P(BuiltinShaderGLESTest, WavingGrassIsTintedCutOutSwayedAndGonePastItsDistance)
{
    SetActiveColorSpaceOverride(0);
    Shader* grass = MakeBuiltin("TerrainDetailWaving.shader");
    ASSERT_TRUE(grass->IsSupported());
    Material* material = Material::CreateMaterial(grass, 0);
    made.push_back(material);
    const ColorRGBA32 texel(250, 200, 100, 255);
    Texture2D* opaque = MakeSolidTexture(texel);
    Texture2D* clear = MakeSolidTexture(ColorRGBA32(250, 200, 100, 80));
    material->SetFloat(PropertyID("_Cutoff"), 0.375f);
    const float tint[3] = {0.3f, 0.4f, 0.2f};
    material->SetColor(PropertyID("_WavingTint"), ColorRGBAf(tint[0], tint[1], tint[2], 1.0f));
    material->SetColor(PropertyID("_CameraPosition"), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    const ColorRGBA32 vertex(200, 100, 50, 0);
    struct Case
    {
        const char* name;
        uint8_t weight; // the vertex colour's alpha
        bool cutOut;    // the texture's alpha is below the cutoff
        float wave[4];  // phase, speed, amount, squared distance
        int x;          // the pixel of row 32 looked at
        bool covered;
    };
    const Case cases[] = {
        {"untinted", 0, false, {0.0f, 0.0f, 0.0f, 10.0f}, 64, true},
        {"tinted", 255, false, {0.0f, 0.0f, 0.0f, 10.0f}, 64, true},
        {"cut out", 0, true, {0.0f, 0.0f, 0.0f, 10.0f}, 64, false},
        {"past the distance", 0, false, {0.0f, 0.0f, 0.0f, 0.25f}, 64, false},
        // Phase a quarter turn: sin 1, so x moves by amount x 0.01 x weight = 0.5 (32 pixels).
        {"swayed off", 255, false, {0.25f, 0.0f, 50.0f, 10.0f}, 40, false},
        {"swayed on", 255, false, {0.25f, 0.0f, 50.0f, 10.0f}, 110, true},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = MakeDetailQuad(made, ColorRGBA32(vertex.r, vertex.g, vertex.b, c.weight), false);
        material->SetTexture(PropertyID("_MainTex"), c.cutOut ? clear : opaque);
        material->SetColor(PropertyID("_WaveAndDistance"), ColorRGBAf(c.wave[0], c.wave[1], c.wave[2], c.wave[3]));
        ClearTo(1, 0, 1, 1);
        DrawMeshRaw(*material->SetPass(0), *mesh, 0);
        const std::vector<uint8_t> pixel = ReadPixels(c.x, 32, 1, 1);
        const uint8_t* base = &texel.r;
        const uint8_t* colour = &vertex.r;
        for (int k = 0; k < 3; ++k)
        {
            const float scale = c.weight != 0 ? 2.0f * tint[k] : 1.0f;
            const float expected = c.covered ? float(base[k]) * float(colour[k]) / 255.0f * scale : (k == 1 ? 0.0f : 255.0f);
            EXPECT_NEAR(pixel[size_t(k)], expected, 3) << c.name << " channel " << k;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Billboard grass: the four corners of an instance stand on its foot and open
// along the camera's right and up by their tangents; with no up (a camera
// looking straight down) the quad covers nothing.
TEST_P(BuiltinShaderGLESTest, BillboardGrassOpensAlongTheCameraAxesFromItsFoot)
{
    SetActiveColorSpaceOverride(0);
    Shader* grass = MakeBuiltin("TerrainDetailBillboardWaving.shader");
    ASSERT_TRUE(grass->IsSupported());
    Material* material = Material::CreateMaterial(grass, 0);
    made.push_back(material);
    const ColorRGBA32 texel(60, 220, 90, 255);
    material->SetTexture(PropertyID("_MainTex"), MakeSolidTexture(texel));
    material->SetFloat(PropertyID("_Cutoff"), 0.375f);
    material->SetColor(PropertyID("_WavingTint"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    material->SetColor(PropertyID("_CameraPosition"), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    material->SetColor(PropertyID("_WaveAndDistance"), ColorRGBAf(0.0f, 0.0f, 0.0f, 10.0f));
    Mesh* mesh = MakeDetailQuad(made, ColorRGBA32(255, 255, 255, 0), true);
    const struct
    {
        float up;
        int x, y;
        bool covered;
    } cases[] = {
        // Opened: x -0.5 .. 0.5 (pixels 32 .. 96), y -0.25 .. 0.75 (rows 24 .. 56).
        {1.0f, 64, 40, true},
        {1.0f, 64, 16, false},
        {1.0f, 100, 40, false},
        {0.0f, 64, 40, false},
    };
    for (const auto& c : cases)
    {
        material->SetColor(PropertyID("_CameraRight"), ColorRGBAf(c.up, 0.0f, 0.0f, 0.0f));
        material->SetColor(PropertyID("_CameraUp"), ColorRGBAf(0.0f, c.up, 0.0f, 0.0f));
        ClearTo(1, 0, 1, 1);
        DrawMeshRaw(*material->SetPass(0), *mesh, 0);
        const std::vector<uint8_t> pixel = ReadPixels(c.x, c.y, 1, 1);
        const std::vector<int> expected = c.covered ? std::vector<int>{texel.r, texel.g, texel.b} : std::vector<int>{255, 0, 255};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixel[size_t(k)], expected[size_t(k)], 2) << c.x << "," << c.y << " up " << c.up;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The imposter's picture of a tree kind: the mesh through the bend matrix,
// the texture times the colour lit by the tree light slots and the ambient,
// cut out below the cutoff.
TEST_P(BuiltinShaderGLESTest, TheImposterDrawsAKindLitByTheTreeLightSlotsAndCutOut)
{
    SetActiveColorSpaceOverride(0);
    Shader* imposter = MakeBuiltin("TerrainBillboardTreeImposter.shader");
    ASSERT_TRUE(imposter->IsSupported());
    Material* material = Material::CreateMaterial(imposter, 0);
    made.push_back(material);
    const ColorRGBA32 albedo(180, 220, 90, 255);
    const ColorRGBAf color(1.0f, 0.75f, 0.5f, 1.0f);
    material->SetColor(PropertyID("_Color"), color);
    material->SetFloat(PropertyID("_Cutoff"), 0.5f);
    // Half the size, moved right by half the target: the quad covers x 0 .. 1 (pixels 64 .. 128).
    Matrix4x4f bend;
    bend.SetScale(Vector3f(0.5f, 1.0f, 1.0f));
    bend.SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    material->SetMatrix(PropertyID("_TerrainEngineBendTree"), bend);
    Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    const Vector3f directions[4] = {Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.6f, 0.0f, -0.8f), Vector3f(0.0f, 0.0f, 1.0f),
                                    Vector3f(0.0f, 0.0f, -1.0f)};
    const float colors[4][3] = {{0.4f, 0.3f, 0.2f}, {0.2f, 0.3f, 0.3f}, {0.9f, 0.9f, 0.9f}, {0.0f, 0.0f, 0.0f}};
    for (int j = 0; j < 4; ++j)
    {
        const Vector3f& d = directions[j];
        globals.SetVector(PropertyID(("_TerrainTreeLightDirections" + std::to_string(j)).c_str()), Vector4f(d.x, d.y, d.z, 0.0f));
        globals.SetVector(PropertyID(("_TerrainTreeLightColors" + std::to_string(j)).c_str()),
                          Vector4f(colors[j][0], colors[j][1], colors[j][2], 1.0f));
    }
    const float ambient[4] = {0.15f, 0.1f, 0.05f, 1.0f};
    device->SetAmbient(ambient);
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    const struct
    {
        uint8_t alpha;
        int x;
        bool covered;
    } cases[] = {{255, 96, true}, {255, 32, false}, {100, 96, false}};
    for (const auto& c : cases)
    {
        material->SetTexture(PropertyID("_MainTex"), MakeSolidTexture(ColorRGBA32(albedo.r, albedo.g, albedo.b, c.alpha)));
        ClearTo(1, 0, 1, 1);
        DrawLitQuad(*material->SetPass(0), normal);
        const std::vector<uint8_t> pixel = ReadPixels(c.x, 32, 1, 1);
        const uint8_t* base = &albedo.r;
        const float* weight = &color.r;
        for (int k = 0; k < 3; ++k)
        {
            // Slot 2 faces away: it adds nothing.
            float light = ambient[k];
            for (int j = 0; j < 4; ++j)
                light += colors[j][k] * std::max(0.0f, Dot(normal, directions[j]));
            const float expected = c.covered ? std::min(255.0f, float(base[k]) * weight[k] * light) : (k == 1 ? 0.0f : 255.0f);
            EXPECT_NEAR(pixel[size_t(k)], expected, 3) << c.x << " alpha " << int(c.alpha) << " channel " << k;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(BuiltinShaderGLESTest, TerrainSplatMaterialsTakeFourLayersAPassFromTheBuiltinShaders)
{
    // As the builtin resource file holds them: the first pass finds the add
    // pass and the base-map shader among its own dependencies.
    Shader* vertexLit = MakeBuiltin("Normal-VertexLit.shader");
    Shader* diffuse = MakeBuiltin("Normal-Diffuse.shader");
    diffuse->SetBaked(true);
    diffuse->GetDependencies().push_back(PPtr<Shader>(vertexLit));
    diffuse->SetScriptText(ReadBuiltin("Normal-Diffuse.shader"));
    Shader* add = MakeBuiltin("TerrainSplat-AddPass.shader");
    Shader* first = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(first);
    first->Reset();
    first->SetBaked(true);
    first->GetDependencies() = {PPtr<Shader>(add), PPtr<Shader>(diffuse)};
    first->SetScriptText(ReadBuiltin("TerrainSplat-FirstPass.shader"));
    Material* materialTemplate = Material::CreateMaterial(first, 0);
    made.push_back(materialTemplate);
    std::vector<Texture2D*> layers;
    for (int i = 0; i < 6; ++i)
        layers.push_back(MakeSolidTexture(ColorRGBA32(uint8_t(40 * i), 100, 200, 255)));

    const struct
    {
        int layers, passes, warnings;
    } cases[] = {{0, 1, 0}, {6, 2, 0}, {128, 32, 0}, {130, 32, 1}};
    for (const auto& c : cases)
    {
        TerrainData* data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        made.push_back(data);
        std::vector<SplatPrototype> prototypes(size_t(c.layers));
        for (int i = 0; i < c.layers; ++i)
        {
            prototypes[size_t(i)].texture = PPtr<Texture2D>(layers[size_t(i % 6)]);
            prototypes[size_t(i)].tileSize = Vector2f(8.0f, 4.0f);
        }
        data->GetSplatDatabase().SetSplatPrototypes(prototypes);
        LogCapture log;
        SplatMaterials materials{PPtr<TerrainData>(data)};
        int passes = 0;
        Material* const* pass = materials.GetSplatMaterials(materialTemplate, &passes);
        ASSERT_EQ(passes, c.passes) << c.layers << " layers";
        // Drawing again warns no more.
        materials.GetSplatMaterials(materialTemplate, &passes);
        int warnings = 0;
        for (const CapturedLogEntry& entry : log.Entries())
            warnings += entry.message.find("only the first 128 are drawn") != std::string::npos ? 1 : 0;
        EXPECT_EQ(warnings, c.warnings) << c.layers << " layers\n" << log.Console();
        EXPECT_EQ(pass[0]->GetShader(), first);
        for (int p = 1; p < passes; ++p)
        {
            EXPECT_EQ(pass[p]->GetShader(), add) << p;
            // Each add pass draws after the one before it.
            EXPECT_EQ(pass[p]->GetActualRenderQueue(), add->GetRuntimeShader()->GetRenderQueue() + p) << p;
        }
        const int control = PropertyID("_Control");
        if (c.layers == 0)
        {
            EXPECT_EQ(pass[0]->GetTexture(control), nullptr);
            EXPECT_EQ(pass[0]->GetTexture(PropertyID("_Splat0")), nullptr);
            continue;
        }
        for (int p = 0; p < passes; ++p)
            EXPECT_EQ(pass[p]->GetTexture(control), data->GetSplatDatabase().GetAlphaTexture(p)) << p;
        if (c.layers == 6)
        {
            // Layers 4 and 5 in the add pass's first two channels, tiled over the
            // terrain's size (the default heightmap's).
            EXPECT_EQ(pass[1]->GetTexture(PropertyID("_Splat0")), layers[4]);
            EXPECT_EQ(pass[1]->GetTexture(PropertyID("_Splat1")), layers[5]);
            const Vector3f size = data->GetHeightmap().GetSize();
            const Vector2f scale = pass[1]->GetTextureScale(PropertyID("_Splat1"));
            EXPECT_FLOAT_EQ(scale.x, size.x / 8.0f);
            EXPECT_FLOAT_EQ(scale.y, size.z / 4.0f);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
