// The scene of the lit-shader tests on the OpenGL ES devices (Mesa llvmpipe,
// headless): the builtin "Diffuse" shader on cubes and walls under real lights,
// with the helpers that place them and read the frame back. A suite of one
// device version builds on it through CameraGLESSuite.
#pragma once
#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/MeshAtRenderer.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/HeadlessGLContext.h"

constexpr int kSize = 256;
constexpr float kPi = 3.14159265f;

inline std::string ReadBuiltinShader(const char* file)
{
    std::ifstream in(std::string(NORVA_BUILTIN_SHADERS) + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Flat square faces of the given half size at that distance along their normals.
inline Mesh* NewFaces(const std::vector<Vector3f>& normals, float distance, float half)
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions, faceNormals;
    std::vector<uint16_t> indices;
    for (const Vector3f& n : normals)
    {
        // Two axes across the face, ordered so the winding faces outwards.
        const Vector3f u = std::fabs(n.x) > 0.5f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
        const Vector3f v = Cross(n, u);
        const uint16_t base = uint16_t(positions.size());
        for (int corner = 0; corner < 4; ++corner)
        {
            const float a = corner == 1 || corner == 2 ? half : -half, b = corner >= 2 ? half : -half;
            positions.push_back(n * distance + u * a + v * b);
            faceNormals.push_back(n);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
    BuildMesh(*mesh, positions, {indices}, (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0));
    mesh->SetNormals(faceNormals.data(), uint32_t(faceNormals.size()));
    return mesh;
}

// A cube of half size 0.5.
inline Mesh* NewLitCube() { return NewFaces({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 0.5f, 0.5f); }

class LightScene : public CameraTest
{
protected:
    // The lit material, the cube and the scene's settings; once the suite has its device.
    void MakeSceneObjects()
    {
        // "Diffuse" finds its caster pass and fallback among its dependencies, as in the resource file.
        vertexLit = MakeShader("Normal-VertexLit.shader", nullptr);
        diffuse = Material::CreateMaterial(MakeShader("Normal-Diffuse.shader", vertexLit), 0);
        objects = {vertexLit, diffuse->GetShader(), diffuse};
        diffuse->SetColor(GetFastPropertyNameID("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        cube = NewLitCube();
        objects.push_back(cube);
        renderSettings =
            static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        renderSettings->Reset();
        renderSettings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerInContext(kRenderSettings, renderSettings);
        quality = static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        SetManagerInContext(kQualitySettings, quality);
        quality->SetPixelLightCount(4);
        objects.push_back(renderSettings);
        objects.push_back(quality);
    }

    void TearDown() override
    {
        for (auto& renderer : renderers)
            if (renderer->sceneHandle >= 0)
                GetRendererScene().RemoveRenderer(renderer->sceneHandle);
        renderers.clear();
        CameraTest::TearDown();
        SetManagerInContext(kRenderSettings, nullptr);
        SetManagerInContext(kQualitySettings, nullptr);
        for (Object* object : objects)
            DestroyObject(object);
        objects.clear();
        GetRendererScene().NotifyInvisible();
        GetRendererScene().NotifyInvisible();
    }

    Shader* MakeShader(const char* file, Shader* dependency)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetBaked(true);
        if (dependency != nullptr)
            shader->GetDependencies().push_back(PPtr<Shader>(dependency));
        shader->SetScriptText(ReadBuiltinShader(file));
        shader->AwakeFromLoad(kInstantiateOrStateChangeAwake);
        return shader;
    }

    void AddCube(const Vector3f& position) { AddMesh(*cube, position); }

    void AddMesh(Mesh& mesh, const Vector3f& position)
    {
        renderers.emplace_back(new MeshAtRenderer(mesh, position, *diffuse));
        renderers.back()->sceneHandle = GetRendererScene().AddRenderer(*renderers.back());
    }

    Light& MakeLight(int type, const ColorRGBAf& color, float intensity)
    {
        GameObject& gameObject = MakeGameObject("Light", {"Transform", "Light"});
        Light& light = *static_cast<Light*>(gameObject.QueryComponentImplementation(kClassLight));
        light.SetType(type);
        light.SetColor(color);
        light.SetIntensity(intensity);
        return light;
    }

    void MakeCamera()
    {
        GameObject& gameObject = MakeGameObject("Cam", {"Transform", "Camera"});
        Camera& camera = *static_cast<Camera*>(gameObject.QueryComponentImplementation(kClassCamera));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetRenderingPath(kRenderPathForward);
    }

    // Hard shadows on: a wall facing the camera at z 10, a cube at z 7 between it
    // and a sun travelling along (1, 0, 1), whose shadow falls on x 2..4 of the wall.
    Light& MakeShadowedWallScene()
    {
        MakeCamera();
        quality->SetShadows(1);
        quality->SetShadowDistance(40.0f);
        Mesh* wall = NewFaces({{0, 0, -1}}, 0.0f, 6.0f);
        objects.push_back(wall);
        AddMesh(*wall, Vector3f(0.0f, 0.0f, 10.0f));
        AddCube(Vector3f(0.0f, 0.0f, 7.0f));
        Light& sun = MakeLight(kLightTypeDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
        TransformOf(sun).SetRotation(EulerToQuaternion(Vector3f(0.0f, kPi / 4.0f, 0.0f)));
        sun.SetShadows(kShadowHard);
        return sun;
    }

    // How receivers read the shadow map: one tap at the point or four taps half
    // a texel around it (averaged), each tap the nearest texel's comparison or
    // the bilinear blend of the comparisons of the four texels around it.
    enum class ShadowTaps
    {
        kOneNearest,
        kFourNearest,
        kFourBilinear
    };

    // The shadowed-wall scene with a second cube at (-1, 1, 7), on the first
    // one's top right edge: their shadows on the wall, x 2..4 by y -0.5..0.5 and
    // x 1..3 by y 0.5..1.5, make a step with an outer corner at (4, 0.5) and an
    // inner one at (3, 0.5).
    Light& MakeSteppedShadowScene()
    {
        Light& sun = MakeShadowedWallScene();
        AddCube(Vector3f(-1.0f, 1.0f, 7.0f));
        return sun;
    }

    // Renders the stepped-shadow scene and checks the wall around the step's
    // two corners pixel by pixel: the shadow term is computed from the map
    // texels each tap reads, and each pixel shows the ambient plus N.L = cos 45
    // times that term. The map's columns run along the sun's right axis and its
    // rows along world y, so each cube covers a rectangle of texels: those whose
    // centres lie inside its silhouette, drawn one texel inside each border of
    // the map (the map is drawn into the inset viewport while receivers read it
    // whole). Returns the shadow terms seen, in hundredths, with their pixel counts.
    std::map<int, int> ExpectShadowCornerTerms(ShadowTaps taps)
    {
        const std::vector<uint8_t> pixels = RenderFrame();
        const Matrix4x4f world2Shadow = BuiltinMatrix(BuiltinMatrixIndex("_World2Shadow"));
        const Vector4f offset = BuiltinVector(BuiltinVectorIndex("_ShadowOffsets0"));
        const float width = -0.5f / offset.x, height = -0.5f / offset.y;
        EXPECT_GT(width, 8.0f);
        EXPECT_GT(height, 8.0f);
        // u follows x and z only, v follows y only: a silhouette is a rectangle of the map.
        EXPECT_NEAR(world2Shadow.Get(0, 1), 0.0f, 1e-6f);
        EXPECT_NEAR(world2Shadow.Get(1, 0), 0.0f, 1e-6f);
        EXPECT_NEAR(world2Shadow.Get(1, 2), 0.0f, 1e-6f);
        struct Rectangle
        {
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        };
        std::vector<Rectangle> silhouettes;
        for (const Vector3f& centre : {Vector3f(0.0f, 0.0f, 7.0f), Vector3f(-1.0f, 1.0f, 7.0f)})
        {
            Rectangle r;
            for (int corner = 0; corner < 8; ++corner)
            {
                const Vector3f offsetToCorner(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
                const Vector3f s = world2Shadow.MultiplyPoint3(centre + offsetToCorner);
                const float texel[2] = {1.0f + s.x * (width - 2.0f), 1.0f + s.y * (height - 2.0f)};
                for (int axis = 0; axis < 2; ++axis)
                {
                    r.lo[axis] = std::min(r.lo[axis], texel[axis]);
                    r.hi[axis] = std::max(r.hi[axis], texel[axis]);
                }
            }
            silhouettes.push_back(r);
        }
        const int size[2] = {int(width), int(height)};
        // Whether texel (i, j) holds a cube; -1 when a centre is too near an edge to tell.
        const auto covered = [&](int i, int j) {
            const float centre[2] = {float(std::clamp(i, 0, size[0] - 1)) + 0.5f, float(std::clamp(j, 0, size[1] - 1)) + 0.5f};
            int result = 0;
            for (const Rectangle& r : silhouettes)
            {
                bool in = true;
                for (int axis = 0; axis < 2; ++axis)
                {
                    if (std::fabs(centre[axis] - r.lo[axis]) < 0.01f || std::fabs(centre[axis] - r.hi[axis]) < 0.01f)
                        return -1;
                    in = in && centre[axis] > r.lo[axis] && centre[axis] < r.hi[axis];
                }
                result |= in ? 1 : 0;
            }
            return result;
        };
        const auto tap = [&](float u, float v) {
            const float c[2] = {u * width, v * height};
            if (taps == ShadowTaps::kFourBilinear)
            {
                float lit = 0.0f;
                int first[2];
                float weight[2];
                for (int axis = 0; axis < 2; ++axis)
                {
                    first[axis] = int(std::floor(c[axis] - 0.5f));
                    weight[axis] = c[axis] - 0.5f - float(first[axis]);
                }
                for (int dj = 0; dj < 2; ++dj)
                    for (int di = 0; di < 2; ++di)
                    {
                        const int texel = covered(first[0] + di, first[1] + dj);
                        const float w = (di ? weight[0] : 1.0f - weight[0]) * (dj ? weight[1] : 1.0f - weight[1]);
                        if (texel < 0 && w > 0.0f)
                            return -1.0f;
                        lit += texel == 1 ? 0.0f : w;
                    }
                return lit;
            }
            // The nearest texel; a point within a hundredth of a texel of a texel boundary could go either way.
            int texel[2];
            for (int axis = 0; axis < 2; ++axis)
            {
                texel[axis] = int(std::floor(c[axis]));
                if (int(std::floor(c[axis] - 0.01f)) != texel[axis] || int(std::floor(c[axis] + 0.01f)) != texel[axis])
                    return -1.0f;
            }
            const int holds = covered(texel[0], texel[1]);
            if (holds < 0)
                return -1.0f;
            return holds == 1 ? 0.0f : 1.0f;
        };
        const float t = std::tan(30.0f * kPi / 180.0f);
        // Between the two corners, reaching past both.
        const int cornerX = int(kSize * 0.5f * (1.0f + 3.5f / (10.0f * t))),
                  cornerY = int(kSize * 0.5f * (1.0f + 0.5f / (10.0f * t)));
        std::map<int, int> terms;
        for (int y = cornerY - 20; y <= cornerY + 20; ++y)
            for (int x = cornerX - 20; x <= cornerX + 20; ++x)
            {
                const Vector3f s = world2Shadow.MultiplyPoint3(Unproject(x, y, 10.0f));
                float term = 0.0f;
                bool known = true;
                if (taps == ShadowTaps::kOneNearest)
                    term = tap(s.x, s.y);
                else
                    for (const auto& [du, dv] : {std::pair(-1, -1), std::pair(1, -1), std::pair(-1, 1), std::pair(1, 1)})
                    {
                        const float lit = tap(s.x + 0.5f * float(du) / width, s.y + 0.5f * float(dv) / height);
                        known = known && lit >= 0.0f;
                        term += 0.25f * lit;
                    }
                if (!known || term < 0.0f)
                    continue;
                const float expected = (0.1f + std::sqrt(0.5f) * term) * 255.0f;
                const uint8_t* p = Pixel(pixels, x, y);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(p[c], expected, 3.0f) << "pixel " << x << ", " << y << " channel " << c;
                ++terms[int(std::lround(term * 100.0f))];
            }
        return terms;
    }

    // A lamp at (-4, 0, 5) shining along (1, 0, 1) at the wall of z 10 past a cube
    // at (-1.5, 0, 7.5): the ray through the cube's centre ends at (1, 0, 10), in
    // the cube's shadow; (1, 2.5, 10) lies 7.5 from the lamp, above the shadow
    // (which reaches y 1.25 there), at N.L = 5 / 7.5 and attenuation 1 / (1 + 25 x 0.25).
    // Along the wall's column of x 1, from inside the shadow to above it, returns
    // how many pixels show a lamp term that is neither shadowed nor lit: a share
    // from 0.15 to 0.85 of it. The lamp's map is at a low resolution, its texels
    // pixels wide on the wall: the lowest for a spot, the next but one for a
    // point light (at 32 texels a face the four taps around the direction
    // reach far enough that the slanted wall shadows itself past the depth
    // margin). Without `unshadowedToo` the point in the shadow is not checked
    // once more without shadows.
    int ExpectLampShadow(int type, int shadows = kShadowHard, bool unshadowedToo = true)
    {
        MakeCamera();
        renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        quality->SetShadows(shadows == kShadowSoft ? 2 : 1);
        quality->SetShadowDistance(40.0f);
        Mesh* wall = NewFaces({{0, 0, -1}}, 0.0f, 6.0f);
        objects.push_back(wall);
        AddMesh(*wall, Vector3f(0.0f, 0.0f, 10.0f));
        AddCube(Vector3f(-1.5f, 0.0f, 7.5f));
        const Vector3f lampPosition(-4.0f, 0.0f, 5.0f);
        const float range = 15.0f, intensity = 4.0f;
        Light& lamp = MakeLight(type, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), intensity);
        lamp.SetRange(range);
        lamp.SetSpotAngle(90.0f);
        // A white cookie: the spot's light is its falloff alone.
        if (type == kLightTypeSpot)
            lamp.SetCookie(GetWhiteTexture());
        TransformOf(lamp).SetPosition(lampPosition);
        TransformOf(lamp).SetRotation(EulerToQuaternion(Vector3f(0.0f, kPi / 4.0f, 0.0f)));
        lamp.SetShadows(shadows);
        lamp.GetShadowSettingsForEdit().m_Resolution = type == kLightTypePoint ? 2 : 0;

        const auto pixelOf = [](const Vector3f& p) {
            const float t = std::tan(30.0f * kPi / 180.0f);
            return std::pair<int, int>(int(kSize * 0.5f * (1.0f + p.x / (p.z * t))),
                                       int(kSize * 0.5f * (1.0f + p.y / (p.z * t))));
        };
        // The lamp's term at a point of the wall, and the ambient plus it.
        const auto lampTerm = [&](const Vector3f& p) {
            const Vector3f toLamp = lampPosition - p;
            const float nDotL = Dot(Vector3f(0.0f, 0.0f, -1.0f), toLamp / Magnitude(toLamp));
            return intensity * nDotL * LightAttenuateNormalized(SqrMagnitude(toLamp) / (range * range));
        };
        const auto litValue = [&](const Vector3f& p) { return (0.1f + lampTerm(p)) * 255.0f; };
        const Vector3f shadowed(1.0f, 0.0f, 10.0f), lit(1.0f, 2.5f, 10.0f);
        const auto [sx, sy] = pixelOf(shadowed);
        const auto [lx, ly] = pixelOf(lit);
        const std::vector<uint8_t> pixels = RenderFrame();
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(Pixel(pixels, sx, sy)[c], 0.1f * 255.0f, 3.0f) << "shadowed, channel " << c;
            EXPECT_NEAR(Pixel(pixels, lx, ly)[c], litValue(lit), 3.0f) << "lit, channel " << c;
        }
        int between = 0;
        for (int y = sy; y <= ly; ++y)
        {
            const Vector3f p = Unproject(sx, y, 10.0f);
            const float share = (float(Pixel(pixels, sx, y)[0]) / 255.0f - 0.1f) / lampTerm(p);
            between += share > 0.15f && share < 0.85f;
        }
        // Without shadows the lamp reaches the shadowed point too.
        if (!unshadowedToo)
            return between;
        lamp.SetShadows(kShadowNone);
        const std::vector<uint8_t> unshadowed = RenderFrame();
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Pixel(unshadowed, sx, sy)[c], litValue(shadowed), 3.0f) << "unshadowed, channel " << c;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return between;
    }

    std::vector<uint8_t> RenderFrame()
    {
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        GfxDevice& device = GetGfxDevice();
        // The OpenGL ES 2 device binds its render target when it draws: the back buffer, here.
        if (device.GetRenderer() == kGfxRendererOpenGLES20)
            static_cast<GfxDeviceGLES20&>(device).ApplyRenderTargets();
        device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
        return pixels;
    }

    // The world point at depth z that pixel (x, y) of the camera at the origin sees.
    static Vector3f Unproject(int x, int y, float z)
    {
        const float t = std::tan(30.0f * kPi / 180.0f);
        return Vector3f(((float(x) + 0.5f) / (kSize * 0.5f) - 1.0f) * t * z, ((float(y) + 0.5f) / (kSize * 0.5f) - 1.0f) * t * z,
                        z);
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[(size_t(y) * kSize + x) * 4]; }

    Shader* vertexLit = nullptr;
    Material* diffuse = nullptr;
    Mesh* cube = nullptr;
    RenderSettings* renderSettings = nullptr;
    QualitySettings* quality = nullptr;
    std::vector<std::unique_ptr<MeshAtRenderer>> renderers;
    std::vector<Object*> objects;
};
