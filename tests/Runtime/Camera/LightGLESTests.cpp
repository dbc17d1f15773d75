// Lights drawn for real on the OpenGL ES 2.0 device (Mesa llvmpipe, headless):
// a cube with the builtin "Diffuse" shader under a directional light (base
// pass) and a point light (additive pass). Expected colours come from the
// lighting equation at the world point each pixel sees: ambient, N.L of the
// directional light, and N.L times the attenuation curve of the point light.
#include <GLES2/gl2.h>
#include <cmath>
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
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraGLES2Suite.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/HeadlessGLContext.h"

namespace
{
constexpr int kSize = 256;
constexpr float kPi = 3.14159265f;

class MeshAtRenderer : public BaseRenderer
{
public:
    MeshAtRenderer(Mesh& mesh, const Vector3f& position, Material& material)
        : BaseRenderer(kRendererMesh)
        , m_Mesh(mesh)
        , m_Material(material.GetInstanceID())
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        const AABB& local = mesh.GetLocalAABB();
        m_TransformInfo.localAABB = local;
        m_TransformInfo.worldAABB = AABB(local.m_Center + position, local.m_Extent);
    }
    void Render(int subset, const ChannelAssigns& channels) override { DrawMeshRaw(channels, m_Mesh, subset); }
    void UpdateTransformInfo() override {}
    // It draws its own mesh, one draw each: never through the mesh renderers' batch.
    int GetBatchRendererKind() const override { return kRendererUnknown; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterial(int) const override { return m_Material; }
    void SetSceneHandle(int index) override { sceneHandle = index; }

    int sceneHandle = -1;

private:
    Mesh& m_Mesh;
    InstanceID m_Material;
};

std::string ReadBuiltinShader(const char* file)
{
    std::ifstream in(std::string(NORVA_BUILTIN_SHADERS) + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Flat square faces of the given half size at that distance along their normals.
Mesh* NewFaces(const std::vector<Vector3f>& normals, float distance, float half)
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
Mesh* NewLitCube() { return NewFaces({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 0.5f, 0.5f); }

class LightGLESTest : public CameraGLES2Suite<LightGLESTest, kSize>
{
protected:
    void SetUp() override
    {
        CameraGLES2Suite::SetUp();
        if (IsSkipped())
            return;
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

    // A lamp at (-4, 0, 5) shining along (1, 0, 1) at the wall of z 10 past a cube
    // at (-1.5, 0, 7.5): the ray through the cube's centre ends at (1, 0, 10), in
    // the cube's shadow; (1, 2.5, 10) lies 7.5 from the lamp, above the shadow
    // (which reaches y 1.25 there), at N.L = 5 / 7.5 and attenuation 1 / (1 + 25 x 0.25).
    void ExpectLampShadow(int type)
    {
        MakeCamera();
        renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        quality->SetShadows(1);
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
        lamp.SetShadows(kShadowHard);

        const auto pixelOf = [](const Vector3f& p) {
            const float t = std::tan(30.0f * kPi / 180.0f);
            return std::pair<int, int>(int(kSize * 0.5f * (1.0f + p.x / (p.z * t))),
                                       int(kSize * 0.5f * (1.0f + p.y / (p.z * t))));
        };
        // The ambient plus the lamp's term at a point of the wall.
        const auto litValue = [&](const Vector3f& p) {
            const Vector3f toLamp = lampPosition - p;
            const float nDotL = Dot(Vector3f(0.0f, 0.0f, -1.0f), toLamp / Magnitude(toLamp));
            return (0.1f + intensity * nDotL * LightAttenuateNormalized(SqrMagnitude(toLamp) / (range * range))) * 255.0f;
        };
        const Vector3f shadowed(1.0f, 0.0f, 10.0f), lit(1.0f, 2.5f, 10.0f);
        const auto [sx, sy] = pixelOf(shadowed);
        const auto [lx, ly] = pixelOf(lit);
        const std::vector<uint8_t> pixels = RenderFrame();
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(Pixel(pixels, sx, sy)[c], 0.1f * 255.0f, 3.0f) << "shadowed, channel " << c;
            EXPECT_NEAR(Pixel(pixels, lx, ly)[c], litValue(lit), 3.0f) << "lit, channel " << c;
        }
        // Without shadows the lamp reaches the shadowed point too.
        lamp.SetShadows(kShadowNone);
        const std::vector<uint8_t> unshadowed = RenderFrame();
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Pixel(unshadowed, sx, sy)[c], litValue(shadowed), 3.0f) << "unshadowed, channel " << c;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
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

// The point light's share at a point: N.L times the attenuation curve.
float PointTerm(const Vector3f& point, const Vector3f& normal, const Vector3f& light, float range)
{
    const Vector3f toLight = light - point;
    const float distance = Magnitude(toLight);
    return std::max(0.0f, Dot(normal, toLight / distance)) * LightAttenuateNormalized(distance * distance / (range * range));
}
}

TEST_F(LightGLESTest, DirectionalAndPointLightOnACube)
{
    MakeCamera();
    ASSERT_EQ(GetRenderSettingsPtr(), renderSettings);
    renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    AddCube(Vector3f(0.0f, 0.0f, 5.0f));

    // Travelling along +z tilted by 60 degrees about x: N.L = cos 60 on the front face.
    Light& sun = MakeLight(kLightTypeDirectional, ColorRGBAf(1.0f, 0.6f, 0.2f, 1.0f), 1.0f);
    TransformOf(sun).SetRotation(EulerToQuaternion(Vector3f(kPi / 3.0f, 0.0f, 0.0f)));
    const Vector3f lamp(0.0f, 0.0f, 3.5f);
    const float range = 2.0f;
    Light& point = MakeLight(kLightTypePoint, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f);
    point.SetRange(range);
    TransformOf(point).SetPosition(lamp);

    const std::vector<uint8_t> pixels = RenderFrame();
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    // The centre and points across the front face (z 4.5), and the clear colour beside the cube.
    for (int x : {128, 118, 138, 146})
    {
        SCOPED_TRACE(x);
        const Vector3f world = Unproject(x, 128, 4.5f);
        const float blue = PointTerm(world, normal, lamp, range);
        const float expected[3] = {0.1f + 1.0f * 0.5f, 0.1f + 0.6f * 0.5f, 0.1f + 0.2f * 0.5f + blue};
        const uint8_t* p = Pixel(pixels, x, 128);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], std::min(expected[c], 1.0f) * 255.0f, 3.0f) << "channel " << c;
    }
    const uint8_t* outside = Pixel(pixels, 4, 128);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LightGLESTest, WithoutLightsTheCubeShowsOnlyTheAmbient)
{
    MakeCamera();
    renderSettings->SetAmbientLight(ColorRGBAf(0.4f, 0.2f, 0.6f, 1.0f));
    AddCube(Vector3f(0.0f, 0.0f, 5.0f));
    const std::vector<uint8_t> pixels = RenderFrame();
    const uint8_t* p = Pixel(pixels, 128, 128);
    EXPECT_NEAR(p[0], 0.2f * 255.0f, 2.0f);
    EXPECT_NEAR(p[1], 0.1f * 255.0f, 2.0f);
    EXPECT_NEAR(p[2], 0.3f * 255.0f, 2.0f);
}

TEST_F(LightGLESTest, ADirectionalLightsHardShadowDarkensTheWallBehindTheCube)
{
    renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    Light& sun = MakeShadowedWallScene();
    ASSERT_NEAR(sun.GetWorldForward().x, std::sqrt(0.5f), 1e-5f);

    const std::vector<uint8_t> pixels = RenderFrame();
    // The wall at (3, 0, 10) is in the shadow: ambient only; at (3, 2, 10) it is lit with N.L = cos 45.
    const auto pixelOf = [](float x, float y, float z) {
        const float t = std::tan(30.0f * kPi / 180.0f);
        return std::pair<int, int>(int(kSize * 0.5f * (1.0f + x / (z * t))), int(kSize * 0.5f * (1.0f + y / (z * t))));
    };
    const auto [sx, sy] = pixelOf(3.0f, 0.0f, 10.0f);
    const auto [lx, ly] = pixelOf(3.0f, 2.0f, 10.0f);
    const float lit = (0.1f + std::sqrt(0.5f)) * 255.0f;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(Pixel(pixels, sx, sy)[c], 0.1f * 255.0f, 3.0f) << "shadowed, channel " << c;
        EXPECT_NEAR(Pixel(pixels, lx, ly)[c], lit, 3.0f) << "lit, channel " << c;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LightGLESTest, AShadowMapDestroyedByThePoolIsNoLongerBoundForLaterDraws)
{
    MakeShadowedWallScene();
    RenderFrame();

    // The frame's map went back to the pool; an old enough one is destroyed.
    GetRenderBufferManager().GarbageCollect(0);
    const Tintscript::TexEnv* env = Tintscript::GetGlobalPropertySheet().GetTexEnv(GetFastPropertyNameID("_ShadowMapTexture"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetTexture(), nullptr);
    // A receiver drawn now would bind the default texture, not a dead handle.
    EXPECT_EQ(env->GetTextureHandle(), 0);
}

// The lamp of LampScene: a pixel of the wall in the cube's shadow shows the
// ambient only, one above the shadow the ambient plus the lamp's term.
TEST_F(LightGLESTest, ASpotLightsHardShadowDarkensTheWallBehindTheCube) { ExpectLampShadow(kLightTypeSpot); }

TEST_F(LightGLESTest, APointLightsHardShadowDarkensTheWallBehindTheCube) { ExpectLampShadow(kLightTypePoint); }

// The sun's shadow edge on the wall, where the shadow of the cube's top face
// (y 0.5) ends, along the column of x 3. The map's rows run along world y, so
// the edge is a row boundary of the map: rows whose centres lie below it hold
// the cube. The map is drawn one texel inside each border, so the edge lies at
// texel 1 + v (H - 2) while receivers read texel v H, one texel (point
// filtering): two values across the edge. Soft shadows are off on OpenGL ES 2,
// so a soft light's edge is the same hard one.
TEST_F(LightGLESTest, ASoftShadowEdgeStaysHardOnGLES2)
{
    renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    Light& sun = MakeShadowedWallScene();
    quality->SetShadows(2);
    // The lowest resolution: wide texels, each spanning several pixels.
    sun.GetShadowSettingsForEdit().m_Resolution = 0;
    EXPECT_FALSE(GetSoftShadowsEnabled());

    const float t = std::tan(30.0f * kPi / 180.0f);
    const int column = int(kSize * 0.5f * (1.0f + 3.0f / (10.0f * t)));
    const float shadowedValue = 0.1f * 255.0f, litValue = (0.1f + std::sqrt(0.5f)) * 255.0f;
    for (int shadows : {int(kShadowHard), int(kShadowSoft)})
    {
        SCOPED_TRACE(shadows == kShadowHard ? "hard" : "soft");
        sun.SetShadows(shadows);
        const std::vector<uint8_t> pixels = RenderFrame();
        const Matrix4x4f world2Shadow = BuiltinMatrix(BuiltinMatrixIndex("_World2Shadow"));
        const float height = -0.5f / BuiltinVector(BuiltinVectorIndex("_ShadowOffsets0")).y;
        ASSERT_GT(height, 8.0f);
        const float edgeV = world2Shadow.MultiplyPoint3(Vector3f(0.0f, 0.5f, 7.0f)).y;
        const float shadowedV = world2Shadow.MultiplyPoint3(Vector3f(3.0f, 0.0f, 10.0f)).y;
        const float edge = 1.0f + edgeV * (height - 2.0f);
        const bool belowIsShadowed = shadowedV < edgeV;
        // 1 when the texel row read at v holds the wall, 0 when it holds the cube.
        const auto light = [&](float v) { return ((std::floor(v * height) + 0.5f > edge) == belowIsShadowed) ? 1.0f : 0.0f; };
        int shadowedRows = 0, litRows = 0;
        for (int y = 120; y < 180; ++y)
        {
            SCOPED_TRACE(y);
            const float v = world2Shadow.MultiplyPoint3(Unproject(column, y, 10.0f)).y;
            // A texel boundary within a hundredth of a texel of the pixel's point could go either way.
            const float nudge = 0.01f / height;
            if (light(v - nudge) != light(v + nudge))
                continue;
            const float expected = light(v) == 1.0f ? litValue : shadowedValue;
            const uint8_t* p = Pixel(pixels, column, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], expected, 3.0f) << "channel " << c;
            shadowedRows += light(v) == 0.0f;
            litRows += light(v) == 1.0f;
        }
        EXPECT_GT(shadowedRows, 0);
        EXPECT_GT(litRows, 0);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
