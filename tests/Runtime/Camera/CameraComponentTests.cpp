// The camera component: defaults, values corrected on load, the aspect from the
// pixel rect, the rendering path in use, validity, matrices and conversions.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"

namespace
{
// Each test takes a camera from MakeCamera, changes it through its setters and compares the
// derived values its getters return. Part of the input lies outside the camera: the window rect,
// the graphics caps and the render manager's current camera feed the aspect, the rendering path
// and the immediate draws. A test therefore sets those before it reads the value that depends on
// them. Where one camera serves several steps, earlier settings stay in force until they are
// overwritten or reset.
class CameraComponentTest : public CameraRenderTest
{
};
}

// No setter runs between MakeCamera and the checks, so these are the values a new camera starts
// with.
TEST_F(CameraComponentTest, ResetGivesTheDefaults)
{
    Camera& camera = MakeCamera("Cam");
    EXPECT_EQ(camera.GetClearFlags(), 1u);
    // The colour parts equal whole byte steps: 49 / 255 = 0.19215687 and 5 / 255 = 0.019607844.
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().r, 0.19215687f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().a, 0.019607844f);
    EXPECT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_EQ(camera.GetFov(), 60.0f);
    EXPECT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_EQ(camera.GetRenderingPath(), -1);
    // All 32 bits are set, one per layer, so a new camera leaves no layer out.
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(camera.GetUseOcclusionCulling());
}

TEST_F(CameraComponentTest, AspectFollowsThePixelRectAndAZeroHeightGivesOne)
{
    Camera& camera = MakeCamera("Cam");
    SetWindow(200.0f, 100.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    // Half of the 200 wide window over its full height is 100 x 100, so the aspect drops from 2 to
    // 1.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    // A height of 0 would make width / height a division by zero; the aspect is then 1.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(camera.GetAspect(), 1.0f);
    // An explicit aspect stays until reset.
    camera.SetAspect(3.0f);
    SetWindow(100.0f, 100.0f);
    EXPECT_EQ(camera.GetAspect(), 3.0f);
    // The rect still has zero height here, so the computed aspect that replaces the explicit 3 is
    // 1.
    camera.ResetAspect();
    EXPECT_EQ(camera.GetAspect(), 1.0f);
}

// Values go out through the setters, into bytes and back, and are checked only after
// AwakeFromLoad, so the expectations hold for the whole load and not for one step of it.
TEST_F(CameraComponentTest, LoadCorrectsNearAndFarAndThePath)
{
    struct Case
    {
        float nearPlane, farPlane;
        bool orthographic;
        int path;
        float expectNear, expectFar;
        int expectPath;
    };
    // Perspective raises a near plane of 0.001 to 0.01, while orthographic keeps it. A far plane
    // of 5 behind a near plane of 10 becomes near + 0.01 = 10.01. The path is held within -1 to 2,
    // so 7 gives 2 and -5 gives -1.
    const Case cases[] = {
        {0.001f, 100.0f, false, 1, 0.01f, 100.0f, 1},
        {10.0f, 5.0f, false, 2, 10.0f, 10.01f, 2},
        {0.001f, 100.0f, true, 7, 0.001f, 100.0f, 2},
        {0.5f, 100.0f, false, -5, 0.5f, 100.0f, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nearPlane);
        Camera& loaded = MakeCamera("Loaded");
        loaded.SetNear(c.nearPlane);
        loaded.SetFar(c.farPlane);
        loaded.SetOrthographic(c.orthographic);
        loaded.SetRenderingPath(c.path);
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(loaded, bytes, 0);
        // Reset puts the defaults back first, so whatever the getters return later came from the
        // bytes and not from the setters above.
        loaded.Reset();
        DeserializeObjectFromBytes(loaded, bytes, 0);
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(loaded.GetNear(), c.expectNear);
        EXPECT_FLOAT_EQ(loaded.GetFar(), c.expectFar);
        EXPECT_EQ(loaded.GetRenderingPath(), c.expectPath);
    }
}

TEST_F(CameraComponentTest, TheOldOrthographicFieldNameIsRenamedOnLoad)
{
    // Files that stored "is ortho graphic" read into the field the type tree names "orthographic".
    const FieldNameConversionMap* conversions = GetFieldNameConversions();
    ASSERT_NE(conversions, nullptr);
    // The key pairs the class name with the stored field name; the entry found holds the names to
    // read it into.
    auto found = conversions->find(std::make_pair("Camera", "is ortho graphic"));
    ASSERT_NE(found, conversions->end());
    EXPECT_EQ(found->second.count("orthographic"), 1u);
    Camera& camera = MakeCamera("Cam");
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &camera, int(sizeof(Camera)));
    camera.TransferTypeTree(transfer);
    // The tree built from a live camera has the new name only. The old one exists just in the
    // conversion map, so both must change together if the field is renamed again.
    EXPECT_NE(FindTypeTreeNodeByPath(tree, "orthographic"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "is ortho graphic"), nullptr);
}

// The path asked for is lowered step by step when a condition fails: 2 needs deferred lighting and
// a perspective camera and falls to 1, and 1 falls to 0 at shader level 10. Path 0 has nothing
// below it and stays.
TEST_F(CameraComponentTest, RenderingPathInUse)
{
    ScopedGraphicsCaps caps;
    caps->hasDeferredLighting = true;
    caps->hasRenderToTexture = true;
    caps->shaderLevel = 30;
    Camera& camera = MakeCamera("Cam");
    camera.SetRenderingPath(2);
    EXPECT_EQ(camera.CalculateRenderingPath(), 2);
    camera.SetOrthographic(true);
    EXPECT_EQ(camera.CalculateRenderingPath(), 1);
    // Perspective is restored before the cap is cleared, so the next fall to 1 is due to the
    // missing deferred lighting alone.
    camera.SetOrthographic(false);
    caps->hasDeferredLighting = false;
    EXPECT_EQ(camera.CalculateRenderingPath(), 1);
    camera.SetRenderingPath(1);
    caps->shaderLevel = 10;
    EXPECT_EQ(camera.CalculateRenderingPath(), 0);
    camera.SetRenderingPath(0);
    EXPECT_EQ(camera.CalculateRenderingPath(), 0);
}

TEST_F(CameraComponentTest, ValidToRender)
{
    struct Case
    {
        Rectf viewport;
        float nearPlane, farPlane, fov;
        bool orthographic;
        float size;
        bool valid;
    };
    // Rects starting at x = 1 or ending at x = 0 share no area with the 0 to 1 window, and a width
    // of 0.000001 counts as empty. Near must be less than far. A negative near plane fails in
    // perspective but passes in orthographic. The field of view matters in the perspective row
    // with 0, the size in the orthographic row with 0.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), 0.3f, 1000.0f, 60.0f, false, 5.0f, true},
        {Rectf(1, 0, 1, 1), 0.3f, 1000.0f, 60.0f, false, 5.0f, false},
        {Rectf(-1, 0, 1, 1), 0.3f, 1000.0f, 60.0f, false, 5.0f, false},
        {Rectf(0, 0, 0.000001f, 1), 0.3f, 1000.0f, 60.0f, false, 5.0f, false},
        {Rectf(0, 0, 1, 1), 10.0f, 10.0f, 60.0f, false, 5.0f, false},
        {Rectf(0, 0, 1, 1), -1.0f, 10.0f, 60.0f, false, 5.0f, false},
        {Rectf(0, 0, 1, 1), -1.0f, 10.0f, 60.0f, true, 5.0f, true},
        {Rectf(0, 0, 1, 1), 0.3f, 10.0f, 0.0f, false, 5.0f, false},
        {Rectf(0, 0, 1, 1), 0.3f, 10.0f, 60.0f, true, 0.0f, false},
    };
    Camera& camera = MakeCamera("Cam");
    // Every row sets all six values, so one camera can be reused without anything carrying over
    // from the row before.
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetFov(c.fov);
        camera.SetOrthographic(c.orthographic);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(camera.IsValidToRender(), c.valid);
    }
}

TEST_F(CameraComponentTest, MatricesAndScreenPoints)
{
    // A square window gives an aspect of 1, so the 60 degree field of view holds across the width
    // too, and half the width is 128 pixels.
    SetWindow(256.0f, 256.0f);
    Camera& camera = MakeCamera("Cam");
    // At the origin facing +z: camera space looks down -z.
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    EXPECT_EQ(view.Get(2, 2), -1.0f);
    EXPECT_EQ(view.Get(0, 0), 1.0f);

    // A point at (2, 0, 10) lands 2/10 / tan(30 degrees) of the half width right of the centre.
    const Vector3f screen = camera.WorldToScreenPoint(Vector3f(2.0f, 0.0f, 10.0f));
    // 0.2 / tan(30 degrees) = 0.3464, and 128 + 128 * 0.3464 is about 172.3.
    const float expected = 128.0f + 128.0f * 0.2f / std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(screen.x, expected, 1e-3f);
    EXPECT_NEAR(screen.y, 128.0f, 1e-3f);
    // The z of a screen point is the distance in front of the camera in world units, which is what
    // lets ScreenToWorldPoint find the same point again.
    EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
    const Vector3f back = camera.ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, 2.0f, 1e-3f);
    EXPECT_NEAR(back.z, 10.0f, 1e-3f);
    const Vector3f viewport = camera.WorldToViewportPoint(Vector3f(0.0f, 0.0f, 5.0f));
    EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
    EXPECT_NEAR(viewport.y, 0.5f, 1e-5f);

    const Ray ray = camera.ViewportPointToRay(Vector3f(0.5f, 0.5f, 0.0f));
    EXPECT_NEAR(ray.m_Direction.z, 1.0f, 1e-5f);
    // The ray starts on the near plane, 0.3 in front of the camera, and not at the camera itself.
    EXPECT_NEAR(ray.m_Origin.z, 0.3f, 1e-4f);

    // Moving the transform marks the view dirty.
    TransformOf(camera).SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    // Camera and point both moved 5 along z, so the point is still 10 in front and lands on the
    // same pixel; a stale view matrix would put it elsewhere.
    EXPECT_NEAR(camera.WorldToScreenPoint(Vector3f(2.0f, 0.0f, 15.0f)).x, expected, 1e-3f);
}

TEST_F(CameraComponentTest, ObliqueProjectionLeavesTheSkyboxProjection)
{
    Camera& camera = MakeCamera("Cam");
    Matrix4x4f implicit;
    camera.GetSkyboxProjectionMatrix(0.003f, implicit);
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // This term makes the clip depth depend on x, which tilts the near plane. The skybox then
    // keeps the projection it had before the custom matrix was set.
    oblique.Get(2, 0) = 0.1f;
    camera.SetProjectionMatrix(oblique);
    Matrix4x4f sky;
    camera.GetSkyboxProjectionMatrix(0.003f, sky);
    EXPECT_TRUE(CompareApproximately(sky, implicit, 1e-6f));

    // A plain custom frustum serves the skybox at the new near plane.
    Matrix4x4f frustum;
    // The edges scale with the near plane: 0.25 / 0.5 halves -0.2, 0.1, 0.3 and -0.1 to -0.1,
    // 0.05, 0.15 and -0.05. The far plane stays at 1000.
    frustum.SetFrustum(-0.2f, 0.1f, 0.3f, -0.1f, 0.5f, 1000.0f);
    camera.SetProjectionMatrix(frustum);
    camera.GetSkyboxProjectionMatrix(0.25f, sky);
    Matrix4x4f expected;
    expected.SetFrustum(-0.1f, 0.05f, 0.15f, -0.05f, 0.25f, 1000.0f);
    EXPECT_TRUE(CompareApproximately(sky, expected, 1e-4f));
    // Near and far of a symmetric custom projection come from the matrix.
    frustum.SetFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 100.0f);
    camera.SetProjectionMatrix(frustum);
    EXPECT_NEAR(camera.GetProjectionNear(), 0.5f, 1e-3f);
    EXPECT_NEAR(camera.GetProjectionFar(), 100.0f, 1e-1f);
    camera.ResetProjectionMatrix();
    camera.GetSkyboxProjectionMatrix(0.003f, sky);
    EXPECT_TRUE(CompareApproximately(sky, implicit, 1e-6f));
}

// Meshes drawn immediately at a world matrix see the scene through the camera
// being rendered, which the cameras' module answers.
TEST_F(CameraComponentTest, ImmediateDrawsSeeTheRenderingCamerasView)
{
    Camera& camera = MakeCamera("Cam");
    TransformOf(camera).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f view;
    // Without a current camera there is no view to give, and the call reports that by returning
    // false.
    GetRenderManager().SetCurrentCamera(nullptr);
    EXPECT_FALSE(GetCurrentCameraWorldToCamera(view));
    GetRenderManager().SetCurrentCamera(&camera);
    ASSERT_TRUE(GetCurrentCameraWorldToCamera(view));
    const Matrix4x4f& expected = camera.GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(view.GetPtr()[i], expected.GetPtr()[i]) << i;
    // The camera's own position is the origin of its view space, so its depth there is 0.
    EXPECT_FLOAT_EQ(view.MultiplyPoint3(Vector3f(1.0f, 2.0f, 3.0f)).z, 0.0f);
    GetRenderManager().SetCurrentCamera(nullptr);
}
