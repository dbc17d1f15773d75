// Projectors, halos and lens flares drawn for real on the OpenGL ES 2.0 device
// (Mesa llvmpipe, headless), through the builtin halo and flare shaders. The
// expected pixels come from the scene: the projector's footprint on a wall, the
// halo's disc and falloff where a pixel's ray meets it, and the flare's quad
// around its source, each projected through the camera.
#include <GLES2/gl2.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/ShaderProperties/TexEnv.h"
#include "tests/Runtime/Camera/MeshAtRenderer.h"
#include "tests/Runtime/Camera/CameraGLESSuite.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/HeadlessGLContext.h"

namespace
{
constexpr int kSize = 256;
constexpr float kPi = 3.14159265f;
const float kTanHalfView = std::tan(30.0f * kPi / 180.0f);

std::string ReadBuiltinShader(const char* file)
{
    std::ifstream in(std::string(NORVA_BUILTIN_SHADERS) + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Red added wherever the projector's texture coordinates fall inside its volume.
const char* kProjectedRedShader = R"(Shader "Test/ProjectedRed" {
    SubShader {
        Pass {
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Projector;
varying highp vec4 xlv_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _Projector * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision highp float;
varying highp vec4 xlv_UV;
void main()
{
    vec2 uv = xlv_UV.xy / xlv_UV.w;
    float inside = step(0.0, uv.x) * step(uv.x, 1.0) * step(0.0, uv.y) * step(uv.y, 1.0) * step(0.0, xlv_UV.w);
    gl_FragData[0] = vec4(0.5 * inside, 0.0, 0.0, 0.0);
}
#endif
"
                }
            }
            Program "fp" {
                SubProgram "gles " { "!!GLES" }
            }
        }
    }
}
)";

class SceneEffectsGLESTest : public CameraGLES2Suite<SceneEffectsGLESTest, kSize>
{
protected:
    void SetUp() override
    {
        CameraGLESSuite::SetUp();
        if (IsSkipped())
            return;
        mapper = Keep(static_cast<ScriptMapper*>(ProduceObject(kClassScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
        SetManagerInContext(kScriptMapper, mapper);
        mapper->AddShader(MakeShader(ReadBuiltinShader("Internal-Halo.shader")), "Hidden/Internal-Halo");
        mapper->AddShader(MakeShader(ReadBuiltinShader("Internal-Flare.shader")), "Hidden/Internal-Flare");
        renderSettings =
            Keep(static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault)));
        renderSettings->Reset();
        SetManagerInContext(kRenderSettings, renderSettings);
        renderSettings->AwakeFromLoad(kDefaultAwakeFromLoad);
        halos = Keep(static_cast<HaloManager*>(ProduceObject(kClassHaloManager, 0, kMemBaseObject, kCreateObjectDefault)));
        halos->Reset();
        halos->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerInContext(kHaloManager, halos);
    }

    void TearDown() override
    {
        for (auto& renderer : renderers)
            if (renderer->sceneHandle >= 0)
                GetRendererScene().RemoveRenderer(renderer->sceneHandle);
        renderers.clear();
        CameraTest::TearDown();
        for (Material* hidden : {GetHaloMaterial(), FlareManager::Get().GetMaterial()})
            if (hidden != nullptr)
                DestroyObject(hidden);
        FlareManager::Destroy();
        SetManagerInContext(kRenderSettings, nullptr);
        SetManagerInContext(kHaloManager, nullptr);
        SetManagerInContext(kScriptMapper, nullptr);
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObject(*it);
        objects.clear();
        GetRendererScene().NotifyInvisible();
        GetRendererScene().NotifyInvisible();
    }

    template<class T>
    T* Keep(T* object)
    {
        objects.push_back(object);
        return object;
    }

    Light& MakeSpot(const char* name)
    {
        GameObject& gameObject = MakeGameObject(name, {"Transform", "Light"});
        Light& spot = *static_cast<Light*>(gameObject.QueryComponentImplementation(kClassLight));
        spot.SetType(kLightTypeSpot);
        return spot;
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = Keep(static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault)));
        shader->Reset();
        shader->SetScriptText(text);
        shader->AwakeFromLoad(kInstantiateOrStateChangeAwake);
        return shader;
    }

    Camera& MakeCamera(const std::vector<const char*>& components = {"Transform", "Camera"})
    {
        GameObject& gameObject = MakeGameObject("Cam", components);
        Camera& camera = *static_cast<Camera*>(gameObject.QueryComponentImplementation(kClassCamera));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetRenderingPath(kRenderPathForward);
        return camera;
    }

    // A square facing the camera at the depth, half size given, drawn in a fixed grey.
    void AddGreyWall(float z, float half)
    {
        // Across the face: u = x, v = n x u = -y, wound to face the camera.
        Mesh* mesh = Keep(NewMesh());
        std::vector<Vector3f> corners;
        for (int corner = 0; corner < 4; ++corner)
        {
            const float a = corner == 1 || corner == 2 ? half : -half, b = corner >= 2 ? half : -half;
            corners.emplace_back(a, -b, 0.0f);
        }
        BuildMesh(*mesh, corners, {{0, 1, 2, 0, 2, 3}});
        Material* grey = Keep(Material::CreateMaterial(
            MakeShader("Shader \"Test/Grey\" { SubShader { Pass { Color (0.25, 0.25, 0.25, 1) } } }"), 0));
        renderers.emplace_back(new MeshAtRenderer(*mesh, Vector3f(0.0f, 0.0f, z), *grey));
        renderers.back()->sceneHandle = GetRendererScene().AddRenderer(*renderers.back());
    }

    Texture2D& WhiteTexture()
    {
        Texture2D* texture =
            Keep(static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault)));
        texture->InitTexture(4, 4, kTexFormatRGBA32);
        std::fill(texture->GetRawImageData(), texture->GetRawImageData() + 4 * 4 * 4, uint8_t(255));
        texture->UploadOnly();
        return *texture;
    }

    std::vector<uint8_t> RenderFrame()
    {
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        device->ApplyRenderTargets();
        device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
        return pixels;
    }

    // The pixel a world point projects to, for the camera at the origin looking down +z.
    static std::pair<int, int> PixelOf(const Vector3f& p)
    {
        return {int(kSize * 0.5f * (1.0f + p.x / (p.z * kTanHalfView))), int(kSize * 0.5f * (1.0f + p.y / (p.z * kTanHalfView)))};
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[(size_t(y) * kSize + x) * 4]; }

    static void ExpectColour(const std::vector<uint8_t>& pixels, std::pair<int, int> at, float r, float g, float b,
                             float tolerance)
    {
        const uint8_t* p = Pixel(pixels, at.first, at.second);
        EXPECT_NEAR(p[0], r, tolerance) << at.first << ", " << at.second;
        EXPECT_NEAR(p[1], g, tolerance) << at.first << ", " << at.second;
        EXPECT_NEAR(p[2], b, tolerance) << at.first << ", " << at.second;
    }

    ScriptMapper* mapper = nullptr;
    RenderSettings* renderSettings = nullptr;
    HaloManager* halos = nullptr;
    std::vector<std::unique_ptr<MeshAtRenderer>> renderers;
    std::vector<Object*> objects;
};
}

TEST_F(SceneEffectsGLESTest, AProjectorAddsItsMaterialInsideItsFootprint)
{
    MakeCamera();
    AddGreyWall(10.0f, 6.0f);
    GameObject& gameObject = MakeGameObject("Projector", {"Transform", "Projector"});
    Projector& projector = *static_cast<Projector*>(gameObject.QueryComponentImplementation(kClassProjector));
    // Beside the camera, looking the same way with a 20 degree square view.
    TransformOf(projector).SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    projector.m_FieldOfView = 20.0f;
    projector.m_NearClipPlane = 1.0f;
    projector.m_FarClipPlane = 20.0f;
    projector.m_Material = Keep(Material::CreateMaterial(MakeShader(kProjectedRedShader), 0));
    projector.SetEnabled(false);
    projector.SetEnabled(true);

    const std::vector<uint8_t> pixels = RenderFrame();
    // The footprint on the wall at z 10: x and y within tan(10 degrees) x 10 of (2, 0).
    const float half = std::tan(10.0f * kPi / 180.0f) * 10.0f;
    const float grey = 0.25f * 255.0f, lit = 0.75f * 255.0f;
    struct Case
    {
        float x, y;
        bool inside;
    };
    for (const Case& c :
         {Case{2.0f, 0.0f, true}, Case{2.0f + half - 0.3f, half - 0.3f, true}, Case{2.0f - half + 0.3f, 0.0f, true},
          Case{2.0f + half + 0.3f, 0.0f, false}, Case{2.0f, -half - 0.3f, false}, Case{-2.0f, 0.0f, false}})
    {
        SCOPED_TRACE(c.x);
        ExpectColour(pixels, PixelOf(Vector3f(c.x, c.y, 10.0f)), c.inside ? lit : grey, grey, grey, 2.0f);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneEffectsGLESTest, AHaloIsAFallingOffDiscAroundItsPoint)
{
    MakeCamera();
    GameObject& gameObject = MakeGameObject("Glow", {"Transform", "Halo"});
    Halo& halo = *static_cast<Halo*>(gameObject.QueryComponentImplementation(kClassHalo));
    halo.SetColor(ColorRGBA32(255, 128, 0, 255));
    halo.SetSize(1.0f);
    TransformOf(halo).SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    const std::vector<uint8_t> pixels = RenderFrame();

    // The builtin falloff (1 - d) over d = dx^2 + dy^2, its texels taken half a texel early.
    const auto falloff = [](float u, float v) {
        const float dx = 2.0f * (u - 1.0f / 128.0f) - 1.0f, dy = 2.0f * (v - 1.0f / 128.0f) - 1.0f;
        return std::max(0.0f, 1.0f - dx * dx - dy * dy);
    };
    // Pixels along the row through the centre hit the fan's triangle (C, T, ... L)
    // that spans C = (0, 0, 5 - 0.333) and L = (-1, 0, 5); a pixel's ray meets its
    // edge C-L where the texture coordinate runs from (0.5, 0.5) to (0, 0.5).
    const Vector3f c(0.0f, 0.0f, 5.0f - 0.333f), l(-1.0f, 0.0f, 5.0f);
    for (int x : {128, 120, 112, 104, 96})
    {
        SCOPED_TRACE(x);
        // The ray through the pixel centre in the plane y = 0, and where it crosses C-L.
        const float slope = ((float(x) + 0.5f) / (kSize * 0.5f) - 1.0f) * kTanHalfView; // x / z along the ray
        const float s = (c.x - slope * c.z) / ((c.x - l.x) - slope * (c.z - l.z));
        const float u = 0.5f - 0.5f * std::clamp(s, 0.0f, 1.0f);
        const float f = falloff(u, 0.5f);
        ExpectColour(pixels, {x, 128}, 255.0f * f, 128.0f * f, 0.0f, 4.0f);
    }
    // Beyond the disc's square the background shows.
    ExpectColour(pixels, PixelOf(Vector3f(1.3f, 0.0f, 5.0f)), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectColour(pixels, PixelOf(Vector3f(0.0f, -1.3f, 5.0f)), 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneEffectsGLESTest, ALensFlareIsDrawnAroundItsSourceByACameraWithAFlareLayer)
{
    Camera& camera = MakeCamera({"Transform", "Camera", "FlareLayer"});
    Flare* flare = Keep(static_cast<Flare*>(ProduceObject(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault)));
    flare->Reset();
    flare->SetTexture(&WhiteTexture());
    flare->SetTextureLayout(2);
    FlareElement& element = flare->GetElements()[0];
    element.m_Size = 20.0f;
    element.m_Zoom = false;
    element.m_UseLightColor = false;
    element.m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    GameObject& source = MakeGameObject("Source", {"Transform", "LensFlare"});
    LensFlare& lens = *static_cast<LensFlare*>(source.QueryComponentImplementation(kClassLensFlare));
    TransformOf(lens).SetPosition(Vector3f(1.0f, 0.5f, 10.0f));
    lens.SetFlare(flare);
    // Faded in: one second at fade speed 3.
    FlareManager::Get().Update(camera, 1.0f);

    const std::vector<uint8_t> pixels = RenderFrame();
    // s = 20 x -10 x 0.01 = -2: the square x -1..3, y -1.5..2.5 at depth 10, in the
    // element's colour (bytes truncated) added to the black background.
    struct Case
    {
        float x, y;
        bool inside;
    };
    for (const Case& c : {Case{1.0f, 0.5f, true}, Case{-0.8f, -1.3f, true}, Case{2.8f, 2.3f, true}, Case{-1.3f, 0.5f, false},
                          Case{3.3f, 0.5f, false}, Case{1.0f, 2.8f, false}})
    {
        SCOPED_TRACE(c.x);
        ExpectColour(pixels, PixelOf(Vector3f(c.x, c.y, 10.0f)), c.inside ? 255.0f : 0.0f, c.inside ? 127.0f : 0.0f,
                     c.inside ? 63.0f : 0.0f, 1.0f);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The light texture the global sheet holds after a light's shader set-up.
static Tintscript::BindableTexture* BoundLightTexture(const Light& light)
{
    light.SetLightShaderProps(1.0f);
    const Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(GetFastPropertyNameID("_LightTexture0"));
    return env != nullptr ? env->GetTexture() : nullptr;
}

// Before the resource file answers there is no default cookie: a spot without a
// cookie binds white instead of keeping the cookie of the spot drawn before it.
TEST_F(SceneEffectsGLESTest, ASpotWithoutAnyCookieKeepsNoOtherLightsTexture)
{
    Texture2D* cookie = Keep(static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault)));
    cookie->InitTexture(4, 4, kTexFormatAlpha8);
    Light& withCookie = MakeSpot("Cookie");
    withCookie.SetCookie(cookie);
    Light& plain = MakeSpot("Plain");
    ASSERT_EQ(renderSettings->GetSpotCookie(), nullptr);
    EXPECT_EQ(BoundLightTexture(withCookie), static_cast<Tintscript::BindableTexture*>(cookie));
    EXPECT_EQ(BoundLightTexture(plain), static_cast<Tintscript::BindableTexture*>(GetWhiteTexture()));
}

// Last in the suite: from here on the builtin resource file answers.
TEST_F(SceneEffectsGLESTest, TheResourceFileCarriesTheSpotCookieAndTheAttenuationCurve)
{
    // Set up before the default cookie can be found.
    Light& early = MakeSpot("Early");
    GetPersistentManager().SetPathRemap("library/norva default resources", NORVA_BUILTIN_RESOURCES);
    GetBuiltinResourceManager().InitializeResources();

    Texture2D* cookie = renderSettings->GetSpotCookie();
    ASSERT_NE(cookie, nullptr);
    EXPECT_STREQ(cookie->GetName(), "Soft.psd");
    ASSERT_EQ(cookie->GetDataWidth(), 64);
    ASSERT_EQ(cookie->GetDataHeight(), 64);
    EXPECT_EQ(cookie->GetTextureFormat(), kTexFormatAlpha8);
    const uint8_t* texels = cookie->GetRawImageData();
    // 1 - d^2 at the texel centres: 0.5 / 32 from the middle, and outside the disc in a corner.
    EXPECT_EQ(texels[32 * 64 + 32], uint8_t(255.0f * (1.0f - 2.0f * (0.5f / 32.0f) * (0.5f / 32.0f)) + 0.5f));
    EXPECT_EQ(texels[0], 0);
    // A spot light without a cookie of its own takes it.
    GameObject& gameObject = MakeGameObject("Spot", {"Transform", "Light"});
    Light& spot = *static_cast<Light*>(gameObject.QueryComponentImplementation(kClassLight));
    spot.SetType(kLightTypeSpot);
    EXPECT_EQ(spot.GetLightTexture(), cookie);
    // So do a spot set up before it was found, and a spot whose own cookie is gone.
    EXPECT_EQ(BoundLightTexture(early), static_cast<Tintscript::BindableTexture*>(cookie));
    Texture2D* own = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    own->InitTexture(4, 4, kTexFormatAlpha8);
    Light& lost = MakeSpot("Lost");
    lost.SetCookie(own);
    EXPECT_EQ(BoundLightTexture(lost), static_cast<Tintscript::BindableTexture*>(own));
    DestroyObject(own);
    EXPECT_EQ(BoundLightTexture(lost), static_cast<Tintscript::BindableTexture*>(cookie));

    // Attenuation 1, 1/17 and 0 at squared distances 0, 0.64 and 1.
    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_STREQ(attenuation->GetName(), "Attenuation");
    ASSERT_EQ(attenuation->GetDataWidth(), 1024);
    const uint8_t* curve = attenuation->GetRawImageData();
    for (int i : {0, 100, 655, 900, 1023})
        EXPECT_EQ(curve[i], uint8_t(LightAttenuateNormalized(float(i) / 1024.0f) * 255.0f + 0.5f)) << i;
    EXPECT_EQ(curve[0], 255);
    EXPECT_EQ(curve[655], 15); // 255 / 17
    EXPECT_EQ(curve[1023], 0);
    // A point light without a cookie is shaped by it.
    spot.SetType(kLightTypePoint);
    EXPECT_EQ(spot.GetLightTexture(), attenuation);
}
