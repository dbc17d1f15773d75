// Cameras rendered for real on the OpenGL ES 2.0 device (Mesa llvmpipe,
// headless) through the render manager: opaque meshes at their projected
// pixels, transparent ones blended back to front, the six-sided sky around the
// camera, and only what culling kept reaches the frame. Expected values come
// from the scene: projections through the camera's field of view and blends of
// the materials' colours.
#include <GLES2/gl2.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowBlur.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/MeshAtRenderer.h"
#include "tests/Runtime/Camera/CameraGLESSuite.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/HeadlessGLContext.h"
#include "tests/Support/LogCapture.h"

namespace
{
constexpr int kSize = 256;
constexpr float kPi = 3.14159265f;

// One colour, unlit; transparent ones blend by alpha over what is behind.
std::string ColorShaderText(const char* name, bool transparent)
{
    std::string text = std::string("Shader \"") + name + "\" {\n" +
                       "Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                       "SubShader {\n";
    text += transparent ? "Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\nZWrite Off\n"
                          "Blend SrcAlpha OneMinusSrcAlpha\n"
                        : "Tags { \"RenderType\" = \"Opaque\" }\n";
    text +=
        "Pass {\nCull Off\nProgram \"vp\" {\nSubProgram \"gles \" {\n\"!!GLES\n"
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision mediump float;\n"
        "uniform lowp vec4 _Color;\n"
        "void main() { gl_FragData[0] = _Color; }\n"
        "#endif\n\"\n}\n}\n"
        "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }\n"
        "}\n}\nFallback Off\n}\n";
    return text;
}

const float kFaceColors[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};

// Six passes, pass i filling with face colour i.
std::string SkyShaderText()
{
    std::string text = "Shader \"Test/Sky\" {\nSubShader {\nTags { \"Queue\" = \"Background\" }\nCull Off\nZWrite Off\n";
    for (const float* color : kFaceColors)
    {
        char fragment[128];
        std::snprintf(fragment, sizeof(fragment), "void main() { gl_FragData[0] = vec4(%.1f, %.1f, %.1f, 1.0); }\n", color[0],
                      color[1], color[2]);
        text += std::string(
                    "Pass {\nProgram \"vp\" {\nSubProgram \"gles \" {\n\"!!GLES\n"
                    "#ifdef VERTEX\n"
                    "attribute vec4 _glesVertex;\n"
                    "uniform highp mat4 glstate_matrix_mvp;\n"
                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                    "#endif\n"
                    "#ifdef FRAGMENT\n"
                    "precision mediump float;\n") +
                fragment + "#endif\n\"\n}\n}\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }\n}\n";
    }
    return text + "}\nFallback Off\n}\n";
}

// A transparent-queue screen cover that shows a camera texture instead of
// itself: `body` computes gl_FragData[0] from `uv`, the pixel's place on the screen.
std::string ScreenTextureShaderText(const char* name, const char* texture, const char* body)
{
    return std::string("Shader \"") + name + "\" {\n" +
           "SubShader {\nTags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\n"
           "Pass {\nCull Off\nZTest Always\nZWrite Off\nProgram \"vp\" {\nSubProgram \"gles \" {\n\"!!GLES\n"
           "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "precision highp float;\n"
           "uniform highp sampler2D " +
           texture +
           ";\n"
           "uniform highp vec4 _ScreenParams;\n"
           "void main() { highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy; " +
           body +
           " }\n"
           "#endif\n\"\n}\n}\n"
           "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }\n"
           "}\n}\nFallback Off\n}\n";
}

// Diffuse light from a directional light, no ambient: forward in one
// FORWARDBASE pass; deferred as normals (world normal * 0.5 + 0.5) in the base
// pass and colour x the light buffer's light (stored doubled, as exp2(-light))
// in the final pass.
std::string LitShaderText()
{
    const std::string vertex =
        "attribute vec4 _glesVertex;\n"
        "attribute vec3 _glesNormal;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _Object2World;\n"
        "varying highp vec3 xlv_NORMAL;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;"
        " xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz; }\n";
    auto pass = [&](const char* lightMode, const std::string& fragment) {
        return std::string("Pass {\nTags { \"LightMode\" = \"") + lightMode +
               "\" }\nProgram \"vp\" {\nSubProgram \"gles \" {\n\"!!GLES\n#ifdef VERTEX\n" + vertex +
               "#endif\n#ifdef FRAGMENT\nprecision highp float;\nvarying highp vec3 xlv_NORMAL;\n" + fragment +
               "#endif\n\"\n}\n}\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }\n}\n";
    };
    return "Shader \"Test/Lit\" {\nProperties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           "SubShader {\nTags { \"RenderType\" = \"Opaque\" }\n" +
           pass("ForwardBase",
                "uniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
                "uniform lowp vec4 _LightColor0;\n"
                "void main() { gl_FragData[0] = vec4(_Color.rgb * _LightColor0.rgb"
                " * max(0.0, dot(normalize(xlv_NORMAL), normalize(_WorldSpaceLightPos0.xyz))), 1.0); }\n") +
           pass("PrePassBase", "void main() { gl_FragData[0] = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0); }\n") +
           pass("PrePassFinal",
                "uniform lowp vec4 _Color;\nuniform highp sampler2D _LightBuffer;\n"
                "uniform highp vec4 _ScreenParams;\n"
                "void main() { highp vec4 light = -log2(texture2D(_LightBuffer, gl_FragCoord.xy / "
                "_ScreenParams.xy));\n gl_FragData[0] = vec4(_Color.rgb * light.rgb * 0.5, 1.0); }\n") +
           "}\nFallback Off\n}\n";
}

// The shader with an OpenGL ES 3 copy of each "gles " program beside it: GLSL ES
// 3.00 with in and out for attribute and varying, texture() for texture2D() and
// an output variable for gl_FragData[0].
std::string WithGLES3(std::string text)
{
    auto replaceAll = [](std::string body, const std::string& from, const std::string& to) {
        for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
            body.replace(at, from.size(), to);
        return body;
    };
    const std::string open = "SubProgram \"gles \" {\n\"!!GLES\n", close = "\n\"\n}";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
    {
        const size_t bodyStart = at + open.size();
        const size_t end = text.find(close, bodyStart);
        const std::string body = text.substr(bodyStart, end - bodyStart);
        const size_t fragment = body.find("#ifdef FRAGMENT");
        std::string vertex = replaceAll(replaceAll(body.substr(0, fragment), "attribute ", "in "), "varying ", "out ");
        std::string pixel = replaceAll(replaceAll(body.substr(fragment), "varying ", "in "), "texture2D(", "texture(");
        pixel = replaceAll(pixel, "gl_FragData[0]", "_glesFragColor");
        const size_t precision = pixel.find('\n', pixel.find("precision ")) + 1;
        pixel.insert(precision, "out mediump vec4 _glesFragColor;\n");
        const std::string copy = "\nSubProgram \"gles3 \" {\n\"!!GLES3#version 300 es\n" + vertex + pixel + close;
        text.insert(end + close.size(), copy);
        at = end + close.size() + copy.size();
    }
    return replaceAll(text, "SubProgram \"gles \" { \"!!GLES\" }",
                      "SubProgram \"gles \" { \"!!GLES\" } SubProgram \"gles3 \" { \"!!GLES3\" }");
}

// A square of the given half size around the origin, perpendicular to `normal`
// and carrying it as its vertex normals.
Mesh* NewPlate(const Vector3f& normal, float half)
{
    const Vector3f n = Normalize(normal);
    const Vector3f u = Normalize(Cross(Vector3f(0, 1, 0), n));
    const Vector3f v = Cross(n, u);
    Mesh* mesh = NewMesh();
    const std::vector<Vector3f> positions = {(-u - v) * half, (u - v) * half, (u + v) * half, (-u + v) * half};
    const std::vector<Vector3f> normals(4, n);
    BuildMesh(*mesh, positions, {{0, 1, 2, 0, 2, 3}}, 1u << kShaderChannelNormal);
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    return mesh;
}

// A unit cube (half size 0.5) around the origin.
Mesh* NewCube()
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    BuildMesh(*mesh, corners,
              {{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3}});
    return mesh;
}

// A square of the given half size facing the camera (z = 0 plane).
Mesh* NewQuad(float half)
{
    Mesh* mesh = NewMesh();
    BuildMesh(*mesh, {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}}, {{0, 1, 2, 0, 2, 3}});
    return mesh;
}

class CameraGLESTest : public CameraTest
{
protected:
    // The OpenGL ES version of the context and device.
    virtual int Version() const { return 2; }
    std::string ForDevice(const std::string& shader) const { return Version() == 3 ? WithGLES3(shader) : shader; }

    void SetUp() override
    {
        CameraTest::SetUp();
        setenv("EGL_PLATFORM", "surfaceless", 0);
        // One context and device for the suite, as the player has one: what the engine
        // keeps between tests (builtin shaders' programs, meshes' buffers, the device's
        // view of the context's state) stays valid.
        if (context == nullptr)
            context.reset(new HeadlessGLContext(Version(), kSize, kSize));
        if (!context->IsValid())
            GTEST_SKIP() << "no EGL context: " << context->Error();
        if (!IsGfxDevice())
        {
            if (Version() == 3)
                RegisterGfxDeviceGLES30();
            else
                RegisterGfxDeviceGLES20();
            SetChosenRenderingInterface(Version());
            ASSERT_TRUE(InitializeGfxDevice());
            // The OpenGL ES 3 device draws to the back buffer the display registers.
            if (Version() == 3)
                backBuffer.Make(kSize);
            // Shaders kept from an earlier suite were built for its device; deleting their
            // programs, names this context never made, raises an error that is not the test's.
            Shader::ReloadAllShaders();
            while (glGetError() != GL_NO_ERROR)
            {
            }
        }
        device = &GetGfxDevice();
        gles2 = Version() == 2 ? static_cast<GfxDeviceGLES20*>(device) : nullptr;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
        GetRenderManager().SetCurrentViewPort(RoundRectToInt(GetRenderManager().GetWindowRect()));
    }

    void TearDown() override
    {
        for (auto& renderer : renderers)
            if (renderer->sceneHandle >= 0)
                GetRendererScene().RemoveRenderer(renderer->sceneHandle);
        renderers.clear();
        for (Object* object : objects)
            DestroyObject(object);
        objects.clear();
        CameraTest::TearDown();
        GetRendererScene().NotifyInvisible();
        GetRendererScene().NotifyInvisible();
        // Pooled temporary textures would carry one test's contents into the next.
        GetRenderBufferManager().Cleanup();
        RenderTexture::SetActive(nullptr);
    }
    static void TearDownTestSuite()
    {
        backBuffer.Destroy();
        if (IsGfxDevice())
            CleanupGfxDevice();
        context.reset();
    }

    Material& ColorMaterial(const char* name, const ColorRGBAf& color, bool transparent)
    {
        Material* material = Material::CreateMaterialFromText(ForDevice(ColorShaderText(name, transparent)), 0);
        objects.push_back(material->GetShader());
        objects.push_back(material);
        material->SetColor(GetFastPropertyNameID("_Color"), color);
        return *material;
    }

    Mesh& Keep(Mesh* mesh)
    {
        objects.push_back(mesh);
        return *mesh;
    }

    MeshAtRenderer& Add(Mesh& mesh, const Vector3f& position, Material& material)
    {
        renderers.emplace_back(new MeshAtRenderer(mesh, position, material));
        renderers.back()->sceneHandle = GetRendererScene().AddRenderer(*renderers.back());
        return *renderers.back();
    }

    // A camera at the origin facing +z, field of view 60, clearing to black.
    Camera& MakeBlackCamera()
    {
        GameObject& gameObject = MakeGameObject("Cam", {"Transform", "Camera"});
        Camera& camera = *static_cast<Camera*>(gameObject.QueryComponentImplementation(kClassCamera));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetRenderingPath(kRenderPathForward);
        return camera;
    }

    std::vector<uint8_t> RenderFrame()
    {
        device->ResetFrameStats();
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        if (gles2 != nullptr)
            gles2->ApplyRenderTargets();
        device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
        return pixels;
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[(size_t(y) * kSize + x) * 4]; }

    static void ExpectRGB(const uint8_t* p, int r, int g, int b, int tolerance = 2)
    {
        EXPECT_NEAR(p[0], r, tolerance);
        EXPECT_NEAR(p[1], g, tolerance);
        EXPECT_NEAR(p[2], b, tolerance);
    }

    // Where a world point lands on the 256 x 256 frame of the camera at the origin.
    static float ProjectX(float x, float z) { return kSize * 0.5f * (1.0f + x / (z * std::tan(30.0f * 3.14159265f / 180.0f))); }

    // The builtin resource file the build writes, for the hidden shaders.
    static void UseBuiltinResources()
    {
        GetPersistentManager().SetPathRemap("library/norva default resources", NORVA_BUILTIN_RESOURCES);
        GetBuiltinResourceManager().InitializeResources();
    }

    // The screen cover of ScreenTextureShaderText, nearer than everything else.
    void AddScreenCover(const char* name, const char* texture, const char* body)
    {
        Material* material = Material::CreateMaterialFromText(ForDevice(ScreenTextureShaderText(name, texture, body)), 0);
        ASSERT_NE(material, nullptr);
        objects.push_back(material->GetShader());
        objects.push_back(material);
        Add(Keep(NewQuad(2.0f)), Vector3f(0.0f, 0.0f, 1.5f), *material);
    }

    static inline std::unique_ptr<HeadlessGLContext> context;
    static inline GLES3BackBuffer backBuffer;
    GfxDevice* device = nullptr;
    GfxDeviceGLES20* gles2 = nullptr;
    std::vector<std::unique_ptr<MeshAtRenderer>> renderers;
    std::vector<Object*> objects;
};
}

TEST_F(CameraGLESTest, AnUnlitCubeShowsItsColourWhereItProjects)
{
    Camera& camera = MakeBlackCamera();
    Material& green = ColorMaterial("Test/Green", ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), false);
    Add(Keep(NewCube()), Vector3f(2.0f, 0.0f, 10.0f), green);
    const std::vector<uint8_t> pixels = RenderFrame();
    const int x = int(ProjectX(2.0f, 10.0f));
    ASSERT_EQ(x, 172);
    ExpectRGB(Pixel(pixels, x, 128), 0, 255, 0);
    // Past the cube's far edge (x 2.5 at its nearest face, z 9.5) and at the centre: the clear colour.
    ExpectRGB(Pixel(pixels, int(ProjectX(2.5f, 9.5f)) + 2, 128), 0, 0, 0);
    ExpectRGB(Pixel(pixels, 128, 128), 0, 0, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    (void)camera;
}

TEST_F(CameraGLESTest, TransparentQuadsBlendBackToFront)
{
    MakeBlackCamera();
    Material& red = ColorMaterial("Test/Red", ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f), true);
    Material& blue = ColorMaterial("Test/Blue", ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f), true);
    Mesh& quad = Keep(NewQuad(1.0f));
    // Added nearer first: the sort, not the order, must put blue (farther) first.
    Add(quad, Vector3f(0.0f, 0.0f, 5.0f), red);
    Add(quad, Vector3f(0.0f, 0.0f, 6.0f), blue);
    const std::vector<uint8_t> pixels = RenderFrame();
    // Blue over black: (0, 0, 128); red over that: (128, 0, 64).
    ExpectRGB(Pixel(pixels, 128, 128), 128, 0, 64);
}

TEST_F(CameraGLESTest, SixSidedSkyFacesFollowTheView)
{
    Camera& camera = MakeBlackCamera();
    camera.SetClearFlags(kCameraClearSkybox);
    Material* sky = Material::CreateMaterialFromText(SkyShaderText(), 0);
    objects.push_back(sky->GetShader());
    objects.push_back(sky);
    Skybox& skybox = *static_cast<Skybox*>(AddComponentByName(camera.GetGameObject(), "Skybox", nullptr));
    skybox.SetMaterial(sky);
    Material& green = ColorMaterial("Test/Cube", ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), false);
    Add(Keep(NewCube()), Vector3f(0.0f, 0.0f, 5.0f), green);

    // Facing +z, -z, +x, -x, +y, -y: every corner shows that face's pass colour.
    const Quaternionf views[6] = {
        Quaternionf::identity(),
        EulerToQuaternion(Vector3f(0, kPi, 0)),
        EulerToQuaternion(Vector3f(0, kPi * 0.5f, 0)),
        EulerToQuaternion(Vector3f(0, -kPi * 0.5f, 0)),
        EulerToQuaternion(Vector3f(-kPi * 0.5f, 0, 0)),
        EulerToQuaternion(Vector3f(kPi * 0.5f, 0, 0)),
    };
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        TransformOf(camera).SetRotation(views[face]);
        const std::vector<uint8_t> pixels = RenderFrame();
        const float* c = kFaceColors[face];
        for (int corner = 0; corner < 4; ++corner)
            ExpectRGB(Pixel(pixels, corner & 1 ? kSize - 3 : 2, corner & 2 ? kSize - 3 : 2), int(c[0] * 255), int(c[1] * 255),
                      int(c[2] * 255));
        // The cube in front of the first view hides the sky there.
        if (face == 0)
            ExpectRGB(Pixel(pixels, 128, 128), 128, 128, 128);
    }
}

namespace
{
// A render texture of side x side (a cube map when asked), created on the device.
RenderTexture* NewRenderTexture(int side, bool cube)
{
    RenderTexture* texture =
        static_cast<RenderTexture*>(ProduceObject(kClassRenderTexture, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->SetWidth(side);
    texture->SetHeight(side);
    texture->SetDepthFormat(kDepthFormat24);
    if (cube)
        texture->SetDimension(kTexDimCube);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture->Create() ? texture : nullptr;
}
}

// RenderWithShader's render: the camera's target texture receives the drawing in the
// replacement shader (red where the green cube projects, the camera's grey around it),
// and the screen keeps its blue.
TEST_F(CameraGLESTest, RenderWithShaderDrawsIntoTheTargetTexture)
{
    Camera& camera = MakeBlackCamera();
    Material& green = ColorMaterial("Test/Green", ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), false);
    Add(Keep(NewCube()), Vector3f(2.0f, 0.0f, 10.0f), green);
    std::string redText = ColorShaderText("Test/Red", false);
    const std::string fragment = "gl_FragData[0] = _Color;";
    redText.replace(redText.find(fragment), fragment.size(), "gl_FragData[0] = vec4(1.0, 0.0, 0.0, 1.0);");
    Material* red = Material::CreateMaterialFromText(ForDevice(redText), 0);
    ASSERT_NE(red, nullptr);
    objects.push_back(red->GetShader());
    objects.push_back(red);
    RenderTexture* target = NewRenderTexture(kSize, false);
    ASSERT_NE(target, nullptr);
    objects.push_back(target);
    camera.SetTargetTexture(target);
    camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    // Inside the frame, as a script's render is: the screen is cleared once, before it.
    device->BeginFrame();
    RenderTexture::SetActive(nullptr);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device->Clear(kGfxClearAll, blue, 1.0f, 0);

    camera.StandaloneRender(kRenderFlagSetRenderTarget, red->GetShader(), "");
    auto read = [&](RenderTexture* texture) {
        RenderTexture::SetActive(texture);
        if (gles2 != nullptr)
            gles2->ApplyRenderTargets();
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const std::vector<uint8_t> drawn = read(target);
    ExpectRGB(Pixel(drawn, int(ProjectX(2.0f, 10.0f)), 128), 255, 0, 0);
    ExpectRGB(Pixel(drawn, 128, 128), 128, 128, 128);
    const std::vector<uint8_t> screen = read(nullptr);
    ExpectRGB(Pixel(screen, int(ProjectX(2.0f, 10.0f)), 128), 0, 0, 255);
    ExpectRGB(Pixel(screen, 128, 128), 0, 0, 255);
    device->EndFrame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// RenderToCubemap from the origin: a green cube ahead (+z) fills the middle of the +z
// face only, the -z face shows the clear colour; into a cube map texture (read back
// into its pixels) and into a cube render texture's faces.
TEST_F(CameraGLESTest, RenderToCubemapDrawsTheFacesOfItsTarget)
{
    Camera& camera = MakeBlackCamera();
    Material& green = ColorMaterial("Test/Green", ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), false);
    Add(Keep(NewCube()), Vector3f(0.0f, 0.0f, 3.0f), green);
    const int kPositiveZ = 4, kNegativeZ = 5, kSide = 16;

    Cubemap* cubemap = static_cast<Cubemap*>(ProduceObject(kClassCubemap, 0, kMemTexture, kCreateObjectDefault));
    cubemap->Reset();
    objects.push_back(cubemap);
    ASSERT_TRUE(cubemap->InitTexture(kSide, kSide, kTexFormatARGB32, 0, 6));
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(cubemap, (1 << kPositiveZ) | (1 << kNegativeZ)));
    const ColorRGBAf ahead = cubemap->GetPixel(kPositiveZ, kSide / 2, kSide / 2);
    const ColorRGBAf behind = cubemap->GetPixel(kNegativeZ, kSide / 2, kSide / 2);
    EXPECT_NEAR(ahead.r, 0.0f, 0.01f);
    EXPECT_NEAR(ahead.g, 1.0f, 0.01f);
    EXPECT_NEAR(ahead.b, 0.0f, 0.01f);
    EXPECT_NEAR(behind.g, 0.0f, 0.01f);

    if (!GetGraphicsCaps().hasRenderToCubemap)
        return;
    RenderTexture* target = NewRenderTexture(kSide, true);
    ASSERT_NE(target, nullptr);
    objects.push_back(target);
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(target, (1 << kPositiveZ) | (1 << kNegativeZ)));
    for (int face : {kPositiveZ, kNegativeZ})
    {
        RenderTexture::SetActive(target, 0, face);
        if (gles2 != nullptr)
            gles2->ApplyRenderTargets();
        uint8_t pixel[4] = {};
        glReadPixels(kSide / 2, kSide / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        ExpectRGB(pixel, 0, face == kPositiveZ ? 255 : 0, 0);
    }
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CameraGLESTest, OnlyCulledInObjectsAreDrawn)
{
    MakeBlackCamera();
    Material& white = ColorMaterial("Test/White", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), false);
    Mesh& cube = Keep(NewCube());
    // 40 cubes on a grid in view at z 20; 60 beside, behind or beyond the far plane.
    std::vector<MeshAtRenderer*> inside, outside;
    for (int i = 0; i < 40; ++i)
        inside.push_back(&Add(cube, Vector3f(-9.0f + 2.0f * float(i % 10), -3.0f + 2.0f * float(i / 10), 20.0f), white));
    for (int i = 0; i < 60; ++i)
    {
        const float side = i % 3 == 0 ? 40.0f : i % 3 == 1 ? -40.0f : 0.0f;
        const float z = i % 3 == 2 ? -20.0f - float(i) : 20.0f + float(i % 7);
        outside.push_back(&Add(cube, Vector3f(side, float(i % 5), z), white));
    }
    const std::vector<uint8_t> pixels = RenderFrame();
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls), 40);
    for (MeshAtRenderer* renderer : inside)
        EXPECT_EQ(renderer->renders, 1);
    for (MeshAtRenderer* renderer : outside)
        EXPECT_EQ(renderer->renders, 0);
    // The first cube's centre is white, the space between two cubes black.
    ExpectRGB(Pixel(pixels, int(ProjectX(-9.0f, 20.0f)), int(ProjectX(-3.0f, 20.0f))), 255, 255, 255);
    ExpectRGB(Pixel(pixels, int(ProjectX(-8.0f, 20.0f)), int(ProjectX(-3.0f, 20.0f))), 0, 0, 0);
}

// Real mesh renderers of one material and light state share one batch: ten
// cubes in a row are one draw call, each at its projected place; a cube of
// another material ends the batch.
TEST_F(CameraGLESTest, MeshRenderersOfOneMaterialDrawInOneBatch)
{
    MakeBlackCamera();
    Material& white = ColorMaterial("Test/White", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), false);
    Material& red = ColorMaterial("Test/Red", ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), false);
    Mesh& cube = Keep(NewCube());
    std::vector<MeshRenderer*> row;
    for (int i = 0; i < 10; ++i)
    {
        MeshRenderer& renderer = MakeRenderer("Batched");
        renderer.SetSharedMesh(PPtr<Mesh>(&cube));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(0, &white);
        TransformOf(renderer).SetPosition(Vector3f(-9.0f + 2.0f * float(i), 0.0f, 20.0f));
        row.push_back(&renderer);
    }
    UpdateAllRenderers();
    std::vector<uint8_t> pixels = RenderFrame();
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls), 1);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const float x = -9.0f + 2.0f * float(i);
        ExpectRGB(Pixel(pixels, int(ProjectX(x, 20.0f)), kSize / 2), 255, 255, 255);
        ExpectRGB(Pixel(pixels, int(ProjectX(x + 1.0f, 20.0f)), kSize / 2), 0, 0, 0);
    }
    row[4]->SetMaterial(0, &red);
    pixels = RenderFrame();
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls), 2);
    ExpectRGB(Pixel(pixels, int(ProjectX(-1.0f, 20.0f)), kSize / 2), 255, 0, 0);
    ExpectRGB(Pixel(pixels, int(ProjectX(1.0f, 20.0f)), kSize / 2), 255, 255, 255);
}

// Depth written by the hidden depth shader: (far / (far - near)) (1 - near / z)
// at each opaque surface, 1 where nothing was drawn; transparent objects stay out.
TEST_F(CameraGLESTest, DepthTextureHoldsTheDepthOfOpaqueSurfaces)
{
    UseBuiltinResources();
    Camera& camera = MakeBlackCamera();
    camera.SetNear(1.0f);
    camera.SetFar(20.0f);
    camera.SetDepthTextureMode(kDepthTextureModeDepth);
    Material& grey = ColorMaterial("Test/Grey", ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), false);
    Material& glass = ColorMaterial("Test/Glass", ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f), true);
    // Left half at z 2, right half at z 4, a transparent square over the right half.
    const Vector3f towardsCamera(0.0f, 0.0f, -1.0f);
    Add(Keep(NewPlate(towardsCamera, 1.0f)), Vector3f(-1.0f, 0.0f, 2.0f), grey);
    Add(Keep(NewPlate(towardsCamera, 2.0f)), Vector3f(2.0f, 0.0f, 4.0f), grey);
    Add(Keep(NewQuad(0.5f)), Vector3f(0.5f, 0.0f, 3.0f), glass);
    AddScreenCover("Test/ShowDepth", "_CameraDepthTexture",
                   "gl_FragData[0] = vec4(texture2D(_CameraDepthTexture, uv).rrr, 1.0);");
    const std::vector<uint8_t> pixels = RenderFrame();
    auto expected = [](float z) { return int(std::lround(255.0f * (20.0f / 19.0f) * (1.0f - 1.0f / z))); };
    const int y = 128;
    ExpectRGB(Pixel(pixels, int(ProjectX(-1.0f, 2.0f)), y), expected(2.0f), expected(2.0f), expected(2.0f));
    ExpectRGB(Pixel(pixels, int(ProjectX(0.5f, 4.0f)), y), expected(4.0f), expected(4.0f), expected(4.0f));
    // Above both squares nothing was drawn: the cleared depth.
    ExpectRGB(Pixel(pixels, 128, 250), 255, 255, 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// On OpenGL ES 3 the deferred path copies the scene's depth buffer into the
// camera's depth texture (on ES 2 it draws the base passes a second time): a
// transparent cover drawn after the opaque deferred objects shows
// (far / (far - near)) (1 - near / z) at each plate.
class CameraGLES3Test : public CameraGLESTest
{
protected:
    int Version() const override { return 3; }
};

TEST_F(CameraGLES3Test, DeferredDepthIsCopiedIntoTheDepthTexture)
{
    UseBuiltinResources();
    Camera& camera = MakeBlackCamera();
    camera.SetNear(1.0f);
    camera.SetFar(20.0f);
    camera.SetRenderingPath(kRenderPathPrePass);
    ASSERT_EQ(camera.CalculateRenderingPath(), kRenderPathPrePass);
    Material* lit = Material::CreateMaterialFromText(ForDevice(LitShaderText()), 0);
    ASSERT_NE(lit, nullptr);
    objects.push_back(lit->GetShader());
    objects.push_back(lit);
    const Vector3f towardsCamera(0.0f, 0.0f, -1.0f);
    MeshAtRenderer& near = Add(Keep(NewPlate(towardsCamera, 1.0f)), Vector3f(-1.0f, 0.0f, 2.0f), *lit);
    MeshAtRenderer& far = Add(Keep(NewPlate(towardsCamera, 2.0f)), Vector3f(2.0f, 0.0f, 4.0f), *lit);
    AddScreenCover("Test/ShowDepth", "_CameraDepthTexture",
                   "gl_FragData[0] = vec4(texture2D(_CameraDepthTexture, uv).rrr, 1.0);");
    const std::vector<uint8_t> pixels = RenderFrame();
    auto expected = [](float z) { return int(std::lround(255.0f * (20.0f / 19.0f) * (1.0f - 1.0f / z))); };
    ExpectRGB(Pixel(pixels, int(ProjectX(-1.0f, 2.0f)), kSize / 2), expected(2.0f), expected(2.0f), expected(2.0f));
    ExpectRGB(Pixel(pixels, int(ProjectX(1.0f, 4.0f)), kSize / 2), expected(4.0f), expected(4.0f), expected(4.0f));
    ExpectRGB(Pixel(pixels, kSize / 2, 250), 255, 255, 255);
    // The base and final passes only: no second draw for the depth.
    EXPECT_EQ(near.renders, 2);
    EXPECT_EQ(far.renders, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Normals in view space, stereographic over 1.7777 in red and green; view depth
// over the far distance as blue + alpha / 255; the clear colour (0.5, 0.5, 1, 1)
// where nothing was drawn.
TEST_F(CameraGLESTest, DepthNormalsTextureHoldsViewNormalsAndLinearDepth)
{
    UseBuiltinResources();
    Camera& camera = MakeBlackCamera();
    camera.SetNear(1.0f);
    camera.SetFar(20.0f);
    camera.SetDepthTextureMode(kDepthTextureModeDepthNormals);
    Material& grey = ColorMaterial("Test/Grey", ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), false);
    // Facing the camera at z 4 on the left; turned 45 degrees about y at z 5 on the right.
    Add(Keep(NewPlate(Vector3f(0.0f, 0.0f, -1.0f), 1.0f)), Vector3f(-1.5f, 0.0f, 4.0f), grey);
    const Vector3f turned(0.70710678f, 0.0f, -0.70710678f);
    Add(Keep(NewPlate(turned, 1.0f)), Vector3f(1.5f, 0.0f, 5.0f), grey);
    AddScreenCover("Test/ShowDepthNormals", "_CameraDepthNormalsTexture",
                   "vec4 e = texture2D(_CameraDepthNormalsTexture, uv); gl_FragData[0] = vec4(e.rg, e.b + e.a / 255.0, 1.0);");
    const std::vector<uint8_t> pixels = RenderFrame();
    // The view looks down -z: world (x, y, z) has view normal (x, y, -z).
    auto encode = [](float x, float z) { return int(std::lround(255.0f * ((x / (1.0f - z) / 1.7777f) * 0.5f + 0.5f))); };
    ExpectRGB(Pixel(pixels, int(ProjectX(-1.5f, 4.0f)), 128), 128, 128, int(std::lround(255.0f * 4.0f / 20.0f)));
    ExpectRGB(Pixel(pixels, int(ProjectX(1.5f, 5.0f)), 128), encode(turned.x, turned.z), 128,
              int(std::lround(255.0f * 5.0f / 20.0f)));
    ExpectRGB(Pixel(pixels, 128, 250), 128, 128, 255);
}

// The deferred path lights a scene as the forward path does: one directional
// light on two plates, colour x light colour x the cosine between the plate's
// normal and the direction to the light, with nothing where nothing was drawn.
TEST_F(CameraGLESTest, DeferredLightingMatchesForward)
{
    UseBuiltinResources();
    Camera& camera = MakeBlackCamera();
    Material* lit = Material::CreateMaterialFromText(LitShaderText(), 0);
    ASSERT_NE(lit, nullptr);
    objects.push_back(lit->GetShader());
    objects.push_back(lit);
    const Vector3f facing(0.0f, 0.0f, -1.0f), turned(-0.70710678f, 0.0f, -0.70710678f);
    MeshAtRenderer& plate = Add(Keep(NewPlate(facing, 1.0f)), Vector3f(1.5f, 0.0f, 5.0f), *lit);
    Add(Keep(NewPlate(turned, 1.0f)), Vector3f(-1.5f, 0.0f, 5.0f), *lit);
    GameObject& sun = MakeGameObject("Sun", {"Transform", "Light"});
    Light& light = *static_cast<Light*>(sun.QueryComponentImplementation(kClassLight));
    light.SetType(kLightTypeDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.8f, 0.4f, 1.0f));
    light.SetIntensity(1.0f);
    // Shining along (sin 60, 0, cos 60).
    const float angle = kPi / 3.0f;
    TransformOf(light).SetRotation(EulerToQuaternion(Vector3f(0.0f, angle, 0.0f)));
    const Vector3f toLight(-std::sin(angle), 0.0f, -std::cos(angle));

    auto lightAt = [&](const Vector3f& normal, int channel) {
        const float color[3] = {1.0f, 0.8f, 0.4f};
        return int(std::lround(255.0f * color[channel] * std::max(0.0f, Dot(normal, toLight))));
    };
    auto check = [&](const std::vector<uint8_t>& pixels) {
        for (const auto& [normal, x] : {std::pair{facing, 1.5f}, std::pair{turned, -1.5f}})
            ExpectRGB(Pixel(pixels, int(ProjectX(x, 5.0f)), 128), lightAt(normal, 0), lightAt(normal, 1), lightAt(normal, 2), 3);
        ExpectRGB(Pixel(pixels, 128, 250), 0, 0, 0);
    };
    camera.SetRenderingPath(kRenderPathForward);
    const std::vector<uint8_t> forward = RenderFrame();
    check(forward);
    camera.SetRenderingPath(kRenderPathPrePass);
    ASSERT_EQ(camera.CalculateRenderingPath(), kRenderPathPrePass);
    const int forwardDraws = plate.renders;
    const std::vector<uint8_t> deferred = RenderFrame();
    check(deferred);
    // Base pass, the depth texture's second base pass on OpenGL ES 2, final pass.
    EXPECT_EQ(plate.renders - forwardDraws, 3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Two plates of one statically combined mesh share the deferred base and final
// passes' batches: one draw each (the second base pass of OpenGL ES 2's depth
// texture draws them one by one), and each plate shows colour x light x cos.
TEST_F(CameraGLESTest, StaticallyBatchedObjectsShareTheDeferredPasses)
{
    UseBuiltinResources();
    Camera& camera = MakeBlackCamera();
    camera.SetRenderingPath(kRenderPathPrePass);
    Material* lit = Material::CreateMaterialFromText(LitShaderText(), 0);
    ASSERT_NE(lit, nullptr);
    objects.push_back(lit->GetShader());
    objects.push_back(lit);
    // Both plates in the combined mesh's own space, at x -1.5 and 1.5, z 5.
    Mesh& combined = Keep(NewMesh());
    std::vector<Vector3f> positions;
    for (float x : {-1.5f, 1.5f})
        // Clockwise as the camera sees them: front faces.
        for (const Vector3f& corner : {Vector3f(1, -1, 0), Vector3f(-1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0)})
            positions.push_back(Vector3f(x, 0.0f, 5.0f) + corner);
    BuildMesh(combined, positions, {{0, 1, 2, 0, 2, 3}, {4, 5, 6, 4, 6, 7}}, 1u << kShaderChannelNormal);
    const std::vector<Vector3f> normals(8, Vector3f(0.0f, 0.0f, -1.0f));
    combined.SetNormals(normals.data(), uint32_t(normals.size()));
    for (int i = 0; i < 2; ++i)
    {
        MeshRenderer& renderer = MakeRenderer("Combined");
        renderer.SetSharedMesh(PPtr<Mesh>(&combined));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(0, lit);
        renderer.SetSubsetIndex(0, i);
        ASSERT_NE(renderer.GetStaticBatchIndex(), 0);
    }
    UpdateAllRenderers();
    GameObject& sun = MakeGameObject("Sun", {"Transform", "Light"});
    Light& light = *static_cast<Light*>(sun.QueryComponentImplementation(kClassLight));
    light.SetType(kLightTypeDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.8f, 0.4f, 1.0f));
    light.SetIntensity(1.0f);
    const float angle = kPi / 3.0f;
    TransformOf(light).SetRotation(EulerToQuaternion(Vector3f(0.0f, angle, 0.0f)));
    const std::vector<uint8_t> pixels = RenderFrame();
    // Base pass 1, depth texture 2, the light's quad 1, final pass 1, and the
    // copy of the camera's intermediate target to the screen 1 (unbatched: 8).
    EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls), 6);
    const float lambert = std::cos(angle);
    for (float x : {-1.5f, 1.5f})
        ExpectRGB(Pixel(pixels, int(ProjectX(x, 5.0f)), kSize / 2), int(std::lround(255.0f * lambert)),
                  int(std::lround(255.0f * 0.8f * lambert)), int(std::lround(255.0f * 0.4f * lambert)), 3);
    ExpectRGB(Pixel(pixels, kSize / 2, kSize / 2), 0, 0, 0);
}

// Point lights drawn deferred as their volume meshes: from outside (the volume
// marked in the stencil first) and from inside (its back faces where they lie
// behind the plate). A white plate lit by a white light of intensity 1 shows
// 255 x cos x the attenuation curve 1 / (1 + 25 t) at t = distance^2 / range^2,
// and nothing beyond the range.
TEST_F(CameraGLESTest, DeferredPointLightsLightThroughTheirVolumes)
{
    UseBuiltinResources();
    // The attenuation texture is one of them (made once per process, as CTest runs each test).
    InitializeBuiltinTextures();
    ASSERT_NE(GetAttenuationTexture(), nullptr);
    Camera& camera = MakeBlackCamera();
    camera.SetRenderingPath(kRenderPathPrePass);
    Material* lit = Material::CreateMaterialFromText(LitShaderText(), 0);
    ASSERT_NE(lit, nullptr);
    objects.push_back(lit->GetShader());
    objects.push_back(lit);
    GameObject& lamp = MakeGameObject("Lamp", {"Transform", "Light"});
    Light& light = *static_cast<Light*>(lamp.QueryComponentImplementation(kClassLight));
    light.SetType(kLightTypePoint);
    light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    light.SetIntensity(1.0f);
    const struct
    {
        const char* what;
        float plateZ, lightZ, range;
        std::vector<float> xs; // points of the plate, from the light's foot
        float beyond;          // a point past the range, or 0
    } rows[] = {{"outside the volume", 10.0f, 9.0f, 2.0f, {0.0f, 1.0f, 1.5f}, 2.5f},
                {"inside the volume", 2.0f, 1.0f, 1.5f, {0.0f, 0.5f, 1.0f}, 0.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        MeshAtRenderer& plate = Add(Keep(NewPlate(Vector3f(0.0f, 0.0f, -1.0f), 3.0f)), Vector3f(0.0f, 0.0f, row.plateZ), *lit);
        TransformOf(light).SetPosition(Vector3f(0.0f, 0.0f, row.lightZ));
        light.SetRange(row.range);
        const std::vector<uint8_t> pixels = RenderFrame();
        // The light stands 1 before the plate: cos = 1 / sqrt(1 + x^2), t = (1 + x^2) / range^2.
        for (float x : row.xs)
        {
            SCOPED_TRACE(x);
            const float t = (1.0f + x * x) / (row.range * row.range);
            const float attenuation =
                t > 1.0f ? 0.0f : 1.0f / (1.0f + 25.0f * t) * (t < 0.64f ? 1.0f : 1.0f - (t - 0.64f) / 0.36f);
            const int value = int(std::lround(255.0f * attenuation / std::sqrt(1.0f + x * x)));
            ExpectRGB(Pixel(pixels, int(ProjectX(x, row.plateZ)), kSize / 2), value, value, value, 3);
        }
        if (row.beyond > 0.0f)
            ExpectRGB(Pixel(pixels, int(ProjectX(row.beyond, row.plateZ)), kSize / 2), 0, 0, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GetRendererScene().RemoveRenderer(plate.sceneHandle);
        plate.sceneHandle = -1;
    }
}

// Without the light pass's hidden shader a deferred camera draws forward, with
// one error however many frames it draws.
TEST_F(CameraGLESTest, WithoutTheLightingShaderADeferredCameraDrawsForward)
{
    if (IsPrePassLightingAvailable())
        GTEST_SKIP() << "the builtin resources of an earlier test in this process are loaded";
    Camera& camera = MakeBlackCamera();
    camera.SetRenderingPath(kRenderPathPrePass);
    Material& green = ColorMaterial("Test/Green", ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), false);
    MeshAtRenderer& cube = Add(Keep(NewCube()), Vector3f(2.0f, 0.0f, 10.0f), green);
    LogCapture log;
    RenderFrame();
    const std::vector<uint8_t> pixels = RenderFrame();
    ExpectRGB(Pixel(pixels, 172, 128), 0, 255, 0);
    EXPECT_EQ(cube.renders, 2);
    EXPECT_EQ(log.Count(), 1u);
}

namespace
{
// The offset the blur set on its (rotated) material for tap i.
Vector4f BlurOffset(int i)
{
    std::vector<Object*> materials;
    FindAllDerivedObjects(kClassMaterial, &materials, false);
    for (Object* object : materials)
    {
        Material* material = static_cast<Material*>(object);
        if (material->GetShader() != nullptr && material->GetShader()->GetShaderName() == "Hidden/Shadow-ScreenBlurRotated")
            return material->GetPropertySheet()->GetVector(GetFastPropertyNameID(("_BlurOffsets" + std::to_string(i)).c_str()));
    }
    return Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
}
}

// Collected shadows (red) with depth (green): the left half shadowed, the right
// lit; at the top the right half lies deeper than the left. The blur averages
// taps that lie at the pixel's depth only, so the top edge stays sharp and the
// bottom one softens; its taps reach softness x 0.8 (the rotated shader) times
// the screen scale texels.
TEST_F(CameraGLESTest, ScreenShadowBlurSoftensEdgesOnlyWithinOneDepth)
{
    UseBuiltinResources();
    Camera& camera = MakeBlackCamera();
    GetRenderManager().SetCurrentCamera(&camera);
    RenderTexture* source =
        GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(source));
    const float shadowed[4] = {0.0f, 0.5f, 0.0f, 1.0f}, litNear[4] = {1.0f, 0.5f, 0.0f, 1.0f},
                litDeep[4] = {1.0f, 0.9f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, shadowed, 1.0f, 0);
    device->SetScissorRect(kSize / 2, 0, kSize / 2, kSize / 2);
    device->Clear(kGfxClearColor, litNear, 1.0f, 0);
    device->SetScissorRect(kSize / 2, kSize / 2, kSize / 2, kSize / 2);
    device->Clear(kGfxClearColor, litDeep, 1.0f, 0);
    device->DisableScissor();

    // Far 100 and fade 1: taps count within 0.04 of the pixel's depth.
    RenderTexture* blurred = BlurScreenShadowMap(source, 100.0f, 4.0f, 1.0f);
    ASSERT_NE(blurred, nullptr);
    ASSERT_NE(blurred, source);
    // 256 x 256 gives a screen scale below 1, raised to 1.
    const float texel = 1.0f / float(kSize);
    for (int i : {0, 5})
    {
        const Vector4f offset = BlurOffset(i);
        const float disc[2][2] = {{-0.957152f, -0.387798f}, {0.038728f, 0.890072f}};
        EXPECT_FLOAT_EQ(offset.x, 4.0f * 0.8f * texel * disc[i == 0 ? 0 : 1][0]) << i;
        EXPECT_FLOAT_EQ(offset.y, 4.0f * 0.8f * texel * disc[i == 0 ? 0 : 1][1]) << i;
    }
    RenderTexture::SetActive(blurred);
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    gles2->ApplyRenderTargets();
    device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
    const int edge = kSize / 2, bottom = kSize / 4, top = 3 * kSize / 4;
    // Away from the edge every tap agrees.
    EXPECT_EQ(Pixel(pixels, edge - 8, bottom)[0], 0);
    EXPECT_EQ(Pixel(pixels, edge + 8, bottom)[0], 255);
    // At one depth the pixel next to the edge takes between one and eight of
    // its nine taps from the other side (its taps leave gaps of at most 57
    // degrees, and reach at least 1.76 texels, whatever their rotation).
    EXPECT_GE(Pixel(pixels, edge - 1, bottom)[0], 255 / 9);
    EXPECT_LE(Pixel(pixels, edge - 1, bottom)[0], 255 * 8 / 9 + 1);
    EXPECT_GE(Pixel(pixels, edge, bottom)[0], 255 / 9);
    EXPECT_LE(Pixel(pixels, edge, bottom)[0], 255 * 8 / 9 + 1);
    // Across depths the edge stays as it was; depth is kept.
    EXPECT_EQ(Pixel(pixels, edge - 1, top)[0], 0);
    EXPECT_EQ(Pixel(pixels, edge, top)[0], 255);
    EXPECT_NEAR(Pixel(pixels, edge, top)[1], 0.9f * 255.0f, 1.0f);

    // A 1136 x 640 view doubles the taps' reach (its 2.3666 is limited to 2).
    GetRenderManager().SetCurrentViewPort(RectInt{0, 0, 1136, 640});
    RenderTexture* again =
        GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    RenderTexture* twice = BlurScreenShadowMap(again, 100.0f, 4.0f, 1.0f);
    EXPECT_FLOAT_EQ(BlurOffset(0).x, 2.0f * 4.0f * 0.8f * texel * -0.957152f);
    GetRenderBufferManager().ReleaseTempBuffer(twice);
    GetRenderBufferManager().ReleaseTempBuffer(blurred);
    GetRenderManager().SetCurrentCamera(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
