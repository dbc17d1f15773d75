// Cloth drawn on the OpenGL ES 2.0 device (Mesa llvmpipe, headless): a 10 x 10
// interactive cloth pinned to a bar hangs for 100 frames, then its triangles
// cover the pixels their simulated corners project to, in the mesh's colour,
// and nothing else is drawn; a skinned cloth, skinned for cloth by its
// renderer, drapes from its held row and its renderer draws it so.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Filters/Mesh/VertexColorGLESTest.h"

namespace
{
const int kSize = 128;
const int kGrid = 10;
const float kSpacing = 0.1f;

class ClothRendererGLESTest : public VertexColorGLESTest
{
protected:
    ClothRendererGLESTest()
        : VertexColorGLESTest(kSize, kSize)
    {
    }
    void TearDown() override
    {
        VertexColorGLESTest::TearDown();
        if (m_Mesh != nullptr)
            DestroyObjectHighLevel(m_Mesh, true);
    }

    // The grid in the local XZ plane, every vertex red.
    Mesh& GridMesh()
    {
        m_Mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> points, up;
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i)
            {
                points.push_back(Vector3f(float(i) * kSpacing, 0.0f, float(j) * kSpacing));
                up.push_back(Vector3f(0.0f, 1.0f, 0.0f));
            }
        std::vector<uint16_t> triangles;
        for (int j = 0; j + 1 < kGrid; ++j)
            for (int i = 0; i + 1 < kGrid; ++i)
            {
                const uint16_t a = uint16_t(j * kGrid + i), b = uint16_t(a + 1), c = uint16_t(a + kGrid), d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        const std::vector<ColorRGBA32> red(points.size(), ColorRGBA32(255, 0, 0, 255));
        m_Mesh->SetVertices(points.data(), uint32_t(points.size()));
        m_Mesh->SetNormals(up.data(), uint32_t(up.size()));
        m_Mesh->SetColors32(red.data(), uint32_t(red.size()));
        m_Mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(m_Mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, kMeshIndices16Bit));
        return *m_Mesh;
    }

    std::vector<uint8_t> ReadPixels()
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        device->ApplyRenderTargets();
        device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
        return pixels;
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, float x, float y)
    {
        const int px = std::clamp(int((x + 1.0f) * 0.5f * kSize), 0, kSize - 1);
        const int py = std::clamp(int((y + 1.0f) * 0.5f * kSize), 0, kSize - 1);
        return &pixels[(size_t(py) * kSize + px) * 4];
    }

    Mesh* m_Mesh = nullptr;
};

float Cross2(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
}

TEST_F(ClothRendererGLESTest, APinnedClothHangsAHundredFramesAndCoversItsProjectedTriangles)
{
    if (!Ready())
        return;
    GameObject& cameraObject = MakeGameObject("Cam", {"Transform", "Camera"});
    Camera& camera = *static_cast<Camera*>(cameraObject.QueryComponentImplementation(kClassCamera));
    // Camera space is clip space: the expected pixels follow from the view alone.
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    device->SetViewMatrix(view);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(identity);

    // A thin bar along the first row; the grid turned to hang down from it.
    const Vector3f top(-0.45f, 0.6f, 0.5f);
    GameObject& bar = MakeGameObject("Bar", {"Transform", "BoxCollider"});
    static_cast<Transform*>(bar.QueryTransform())->SetPosition(top + Vector3f(0.45f, 0.0f, 0.0f));
    BoxCollider& box = *static_cast<BoxCollider*>(bar.QueryComponentImplementation(kClassBoxCollider));
    box.SetSize(Vector3f(1.2f, 0.02f, 0.02f));
    GameObject& clothObject = MakeGameObject("Cloth", {"Transform"});
    Transform& clothTransform = *static_cast<Transform*>(clothObject.QueryTransform());
    clothTransform.SetPosition(top);
    clothTransform.SetRotation(Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));
    AddComponentsByNames(clothObject, {"InteractiveCloth", "ClothRenderer"});
    InteractiveCloth& cloth = *static_cast<InteractiveCloth*>(clothObject.QueryComponentImplementation(kClassInteractiveCloth));
    ClothRenderer& renderer = *static_cast<ClothRenderer*>(clothObject.QueryComponentImplementation(kClassClothRenderer));
    cloth.SetThickness(0.02f);
    cloth.SetMesh(&GridMesh());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ASSERT_TRUE(cloth.AttachToCollider(&box, false, false));

    for (int frame = 0; frame < 100; ++frame)
        GetPhysicsManager().FixedUpdate(1.0f / 60.0f);
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
    {
        const Vector3f& p = cloth.GetPositionBuffer()[i];
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }

    device->SetWorldMatrix(identity);
    renderer.Render(0, *output.channelBinding);
    const std::vector<uint8_t> pixels = ReadPixels();

    // Every triangle's projected centre (those a few pixels across) is red.
    ASSERT_EQ(cloth.GetRenderIndexCount(), uint32_t((kGrid - 1) * (kGrid - 1) * 6));
    const Vector3f* positions = cloth.GetRenderPositions();
    const uint16_t* indices = cloth.GetRenderIndices();
    int checked = 0;
    float minX = 1.0f, maxX = -1.0f, minY = 1.0f, maxY = -1.0f;
    for (uint32_t t = 0; t < cloth.GetRenderIndexCount() / 3; ++t)
    {
        const Vector3f a = view.MultiplyPoint3(positions[indices[t * 3]]);
        const Vector3f b = view.MultiplyPoint3(positions[indices[t * 3 + 1]]);
        const Vector3f c = view.MultiplyPoint3(positions[indices[t * 3 + 2]]);
        for (const Vector3f& p : {a, b, c})
        {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Half the area in pixels: only triangles of some size have a centre pixel of their own.
        if (std::fabs(Cross2(a, b, c)) * 0.5f * (kSize * kSize / 4.0f) < 12.0f)
            continue;
        const Vector3f centre = (a + b + c) / 3.0f;
        const uint8_t* p = At(pixels, centre.x, centre.y);
        EXPECT_EQ(p[0], 255) << t;
        EXPECT_EQ(p[1], 0) << t;
        EXPECT_EQ(p[2], 0) << t;
        ++checked;
    }
    EXPECT_GT(checked, 100);
    // The cloth hangs: its free edge well below the bar.
    EXPECT_LT(minY, 0.6f - 0.7f);
    // Outside the projected cloth nothing is drawn.
    const float margin = 4.0f / kSize;
    for (const Vector3f& outside : {Vector3f(minX - margin, 0.0f, 0.0f), Vector3f(maxX + 2.0f * margin, 0.0f, 0.0f),
                                    Vector3f(0.0f, maxY + 2.0f * margin, 0.0f), Vector3f(0.0f, minY - margin, 0.0f)})
    {
        const uint8_t* p = At(pixels, outside.x, outside.y);
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << outside.x << " " << outside.y;
    }
}

TEST_F(ClothRendererGLESTest, ASkinnedClothDrapesFromItsHeldRowAndIsDrawnWhereItHangs)
{
    if (!Ready())
        return;
    GameObject& cameraObject = MakeGameObject("Cam", {"Transform", "Camera"});
    Camera& camera = *static_cast<Camera*>(cameraObject.QueryComponentImplementation(kClassCamera));
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    device->SetViewMatrix(view);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(identity);

    // The horizontal red grid, skinned to one bone (its own transform): seen
    // edge-on from the camera until the cloth lets it hang.
    Mesh& mesh = GridMesh();
    std::vector<BoneInfluence> weights(mesh.GetVertexCount());
    for (BoneInfluence& w : weights)
        w = BoneInfluence{{1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}};
    ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), uint32_t(weights.size())));
    Matrix4x4f bind;
    bind.SetIdentity();
    mesh.SetBindposes(&bind, 1);
    const Vector3f root(-0.45f, 0.6f, 0.5f);
    GameObject& skinned = MakeGameObject("Skinned", {"Transform", "SkinnedMeshRenderer"});
    static_cast<Transform*>(skinned.QueryTransform())->SetPosition(root);
    SkinnedMeshRenderer& renderer =
        *static_cast<SkinnedMeshRenderer*>(skinned.QueryComponentImplementation(kClassSkinnedMeshRenderer));
    renderer.SetMesh(&mesh);
    const InstanceID bone = skinned.QueryTransform()->GetInstanceID();
    renderer.SetBones(&bone, 1);
    AddComponentsByNames(skinned, {"SkinnedCloth"});
    SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(skinned.QueryComponentImplementation(kClassSkinnedCloth));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // The first row stays where the skinning puts it, the rest may fall 2 m away.
    std::vector<ClothConstrainCoefficients> coefficients(cloth.GetCoefficients().size());
    for (size_t i = 0; i < coefficients.size(); ++i)
    {
        coefficients[i].maxDistance = i < size_t(kGrid) ? 0.0f : 2.0f;
        coefficients[i].collisionSphereRadius = 0.0f;
    }
    cloth.SetCoefficients(coefficients.data());
    cloth.Advance(1.0f);

    for (int frame = 0; frame < 60; ++frame)
        GetPhysicsManager().UpdateClothScenes(1.0f / 30.0f, 1.0f / 60.0f);
    EXPECT_EQ(renderer.GetCloth(), &cloth);

    Matrix4x4f world;
    world.SetTranslate(root);
    device->SetWorldMatrix(world);
    renderer.Render(0, *output.channelBinding);
    const std::vector<uint8_t> pixels = ReadPixels();

    // The simulated particles are the drawn vertices: relative to the root, in
    // world orientation (the root does not turn).
    const std::vector<Vector3f>& simulated = cloth.GetPositionBuffer();
    float lowest = 1.0f;
    int checked = 0;
    for (int j = 0; j + 1 < kGrid; ++j)
        for (int i = 0; i + 1 < kGrid; ++i)
        {
            const int a = j * kGrid + i, b = a + 1, c = a + kGrid, d = c + 1;
            const Vector3f pa = view.MultiplyPoint3(simulated[size_t(a)] + root);
            const Vector3f pb = view.MultiplyPoint3(simulated[size_t(b)] + root);
            const Vector3f pc = view.MultiplyPoint3(simulated[size_t(c)] + root);
            const Vector3f pd = view.MultiplyPoint3(simulated[size_t(d)] + root);
            lowest = std::min({lowest, pa.y, pb.y, pc.y, pd.y});
            const Vector3f triangles[2][3] = {{pa, pc, pb}, {pb, pc, pd}};
            for (const auto& t : triangles)
            {
                if (std::fabs(Cross2(t[0], t[1], t[2])) * 0.5f * (kSize * kSize / 4.0f) < 12.0f)
                    continue;
                const Vector3f centre = (t[0] + t[1] + t[2]) / 3.0f;
                const uint8_t* p = At(pixels, centre.x, centre.y);
                EXPECT_EQ(p[0], 255) << i << " " << j;
                EXPECT_EQ(p[1] + p[2], 0) << i << " " << j;
                ++checked;
            }
        }
    // Draped: the free edge hangs well below the held row, and much of it shows.
    EXPECT_LT(lowest, 0.6f - 0.5f);
    EXPECT_GT(checked, 50);
}
