// The builtin shaders parsed, built and drawn on the OpenGL ES 2.0 and 3.0
// devices (Mesa llvmpipe, headless): every one builds with programs the driver links,
// the unlit shader draws its colour, the transparent one blends by alpha, and a
// shader text with a syntax error reports its line and draws as the error shader.
#include <GLES2/gl2.h>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/ShaderProgram.h"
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
    EXPECT_EQ(log.Console().find("Shader"), std::string::npos) << log.Console();
}
