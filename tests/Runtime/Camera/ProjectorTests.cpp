// Projectors on the recording device: their queue positions, the repair of
// degenerate volumes, which objects they redraw with which passes, and the
// matrices the shaders get.
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"

namespace
{
// Tests a Projector from its place in the render queue to the matrices its shaders receive. The
// fixture builds projectors on game objects and materials from shader text, and keeps what it
// creates in one list so that TearDown can destroy it before the base class shuts down. Apart from
// the queue test, the tests set the projector's fields directly and call the step they check,
// without rendering a whole frame. The redraw test has to cull with a camera first, because the
// projector chooses its objects from those results.
class ProjectorTest : public CameraRenderTest
{
protected:
    // Shaders and materials go while their device is still there.
    void TearDown() override
    {
        for (Object* object : made)
            DestroyObject(object);
        made.clear();
        CameraRenderTest::TearDown();
    }

    Projector& MakeProjector(const char* name = "Projector")
    {
        GameObject& gameObject = MakeGameObject(name, {"Transform", "Projector"});
        return *static_cast<Projector*>(gameObject.QueryComponentImplementation(kClassProjector));
    }

    // The shader is an object of its own, created along with the material, so both are recorded
    // for TearDown.
    Material& MaterialOf(const std::string& text)
    {
        Material* material = Material::CreateMaterialFromText(text, 0);
        made.push_back(material->GetShader());
        made.push_back(material);
        return *material;
    }

    // Searches the render manager's queue and entry pairs for this very object; -1 means it is not
    // registered.
    static int QueueOf(const Renderable* renderable)
    {
        for (const auto& [queue, entry] : GetRenderManager().GetRenderables())
            if (entry == renderable)
                return queue;
        return -1;
    }

    // The matrix times a point (w = 1), all four rows.
    static Vector4f Transform(const Matrix4x4f& m, const Vector3f& p)
    {
        // The fourth row is kept because callers divide x and y by w, which changes with depth
        // under a perspective projection.
        Vector4f out;
        float* o = &out.x;
        for (int row = 0; row < 4; ++row)
            o[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
        return out;
    }

    // A unit cube given by its centre: Box(0, 0, 10) spans z 9.5 to 10.5.
    static AABB Box(float x, float y, float z) { return AABB(Vector3f(x, y, z), Vector3f(0.5f, 0.5f, 0.5f)); }

    std::vector<Object*> made;
};
}

TEST_F(ProjectorTest, TheGeometryQueueRegistersAfterTheOpaqueObjects)
{
    Projector& projector = MakeProjector();
    // A projector that was given no material registers at the same position as one with a Geometry
    // shader.
    EXPECT_EQ(QueueOf(&projector), 2501);
    struct Case
    {
        const char* queue;
        int registered;
    };
    // Only the Geometry shader gets the special position 2501. AlphaTest stays at 2450, ahead of
    // it, and the other two also keep their own queue numbers.
    for (const Case& c : {Case{"Geometry", 2501}, Case{"AlphaTest", 2450}, Case{"Transparent", 3000}, Case{"Background", 1000}})
    {
        projector.m_Material =
            &MaterialOf(std::string("Shader \"Test/Queue\" { SubShader { Tags { \"Queue\" = \"") + c.queue + "\" } Pass { } } }");
        // The queue is taken when the projector joins the render manager.
        projector.SetEnabled(false);
        // Seeing it gone first proves that the next position comes from a new registration and is
        // not left over from the previous case.
        EXPECT_EQ(QueueOf(&projector), -1);
        projector.SetEnabled(true);
        EXPECT_EQ(QueueOf(&projector), c.registered) << c.queue;
    }
}

TEST_F(ProjectorTest, DegenerateVolumesAreRepaired)
{
    Projector& projector = MakeProjector();
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane, fov, aspect, size;
        float fixedNear, fixedFar, fixedFov, fixedAspect, fixedSize;
    };
    // In perspective the near plane is at least 0.01 and the far plane at least 0.01 beyond it, so
    // near 5 and far 1 become 5 and 5.01. An orthographic volume may have negative or reversed
    // planes and needs only a gap of 0.01, whose direction is kept: -3 and -3.005 become -3 and
    // -3.01, while 2 and 1 stay. Field of view, aspect and size keep their sign but are at least
    // 1e-8 in magnitude, with zero becoming positive.
    const Case cases[] = {
        {false, 0.001f, 50.0f, 60.0f, 1.0f, 10.0f, 0.01f, 50.0f, 60.0f, 1.0f, 10.0f},
        {false, 5.0f, 5.0f, 60.0f, 1.0f, 10.0f, 5.0f, 5.01f, 60.0f, 1.0f, 10.0f},
        {false, 5.0f, 1.0f, 1e-9f, -1e-9f, 0.0f, 5.0f, 5.01f, 1e-8f, -1e-8f, 1e-8f},
        {true, -3.0f, -3.005f, 60.0f, 2.0f, -1e-10f, -3.0f, -3.01f, 60.0f, 2.0f, -1e-8f},
        {true, 2.0f, 2.0f, 60.0f, 2.0f, 3.0f, 2.0f, 2.01f, 60.0f, 2.0f, 3.0f},
        {true, 2.0f, 1.0f, 60.0f, 2.0f, 3.0f, 2.0f, 1.0f, 60.0f, 2.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        // Every input field is written for each case, so repairs made in one case do not carry
        // over to the next.
        projector.m_Orthographic = c.orthographic;
        projector.m_NearClipPlane = c.nearPlane;
        projector.m_FarClipPlane = c.farPlane;
        projector.m_FieldOfView = c.fov;
        projector.m_AspectRatio = c.aspect;
        projector.m_OrthographicSize = c.size;
        projector.CheckConsistency();
        // The comparison is relative to the size of the values. A fixed tolerance such as 1e-6
        // would accept 0 where 1e-8 is expected.
        EXPECT_FLOAT_EQ(projector.m_NearClipPlane, c.fixedNear) << c.nearPlane << " " << c.farPlane;
        EXPECT_FLOAT_EQ(projector.m_FarClipPlane, c.fixedFar) << c.nearPlane << " " << c.farPlane;
        EXPECT_FLOAT_EQ(projector.m_FieldOfView, c.fixedFov);
        EXPECT_FLOAT_EQ(projector.m_AspectRatio, c.fixedAspect);
        EXPECT_FLOAT_EQ(projector.m_OrthographicSize, c.fixedSize);
    }
}

TEST_F(ProjectorTest, ObjectsInsideTheVolumeAreRedrawnWithEveryPass)
{
    Camera& camera = MakeCamera("Cam");
    Projector& projector = MakeProjector();
    projector.m_Material = &MaterialOf("Shader \"Test/Projected\" { SubShader { Pass { } Pass { } } }");
    // Bit 3 stands for layer 3, which rules out only the fifth case.
    projector.m_IgnoreLayers = 1u << 3;
    const InstanceID plain = MaterialOf("Shader \"Test/Plain\" { SubShader { Pass { } } }").GetInstanceID();
    const InstanceID ignoring =
        MaterialOf("Shader \"Test/Ignoring\" { SubShader { Tags { \"IgnoreProjector\" = \"True\" } Pass { } } }").GetInstanceID();
    struct Case
    {
        AABB bounds;
        int layer;
        std::vector<InstanceID> materials;
        int renders;
    };
    // The expected count is the two projector passes times the slots whose shader accepts
    // projectors, so two plain slots give 4. The projector stands at the origin with its default
    // volume, looking along +z. At z 10.5 that volume reaches about 6 units sideways, far short of
    // the box that starts at x 29.5.
    const std::vector<Case> cases = {
        {Box(0, 0, 10), 0, {plain}, 2},           // inside: both passes
        {Box(1, -1, 30), 0, {plain, plain}, 4},   // inside, two slots
        {Box(0, 0, 8), 0, {ignoring}, 0},         // a shader that ignores projectors
        {Box(1, 1, 20), 0, {plain, ignoring}, 2}, // the ignoring slot is passed over
        {Box(0, 0, 12), 3, {plain}, 0},           // an ignored layer
        {Box(30, 0, 10), 0, {plain}, 0},          // beside the volume
        {Box(0, 0, 150), 0, {plain}, 0},          // beyond its far plane
    };
    // The camera stands back and sees every object.
    camera.SetFar(500.0f);
    // From z -100 a far plane of 500 reaches z 400, past the farthest box at 150.
    TransformOf(camera).SetPosition(Vector3f(0.0f, 0.0f, -100.0f));
    std::vector<CountingRenderer*> renderers;
    for (const Case& c : cases)
    {
        CountingRenderer& renderer = AddSceneRenderer(c.bounds, c.layer);
        renderer.materials = c.materials;
        renderers.push_back(&renderer);
    }
    CullResults results;
    camera.Cull(results);
    // With every object in the camera's results, a count of zero below must be the projector's own
    // decision and not the camera's.
    ASSERT_EQ(results.nodes.size(), cases.size());
    // RenderRenderable receives only the cull results, so the camera it draws for is set on the
    // render manager beforehand.
    GetRenderManager().SetCurrentCamera(&camera);
    projector.RenderRenderable(results);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(renderers[i]->renders, cases[i].renders) << i;

    // The last redrawn object's matrices: its centre lies on the volume's axis,
    // at the middle of the texture, a tenth of the way to the far plane.
    const Matrix4x4f& texture = BuiltinMatrix(BuiltinMatrixIndex("_Projector"));
    // The last object redrawn is the box centred at (1, 1, 20), so its local origin lands there.
    // With a 60 degree field of view, u is 0.5 + 0.5 * (1 / 20) / tan(30 degrees), about 0.543,
    // and v is the same because the aspect is 1.
    const Vector4f centre = Transform(texture, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(centre.x / centre.w, 0.5f + 0.5f * (1.0f / 20.0f) / std::tan(30.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_NEAR(centre.y / centre.w, 0.5f + 0.5f * (1.0f / 20.0f) / std::tan(30.0f * 3.14159265f / 180.0f), 1e-5f);
    const Matrix4x4f& distance = BuiltinMatrix(BuiltinMatrixIndex("_ProjectorDistance"));
    // Depth is measured from the projector itself: 20 of 100 gives 0.2.
    EXPECT_NEAR(distance.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f)).x, 20.0f / 100.0f, 1e-6f);
    const Matrix4x4f& clip = BuiltinMatrix(BuiltinMatrixIndex("_ProjectorClip"));
    // Here the ramp starts at the near plane, 0 at 0.1 and 1 at 100, so depth 20 gives 19.9 /
    // 99.9, about 0.199.
    EXPECT_NEAR(clip.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f)).x, (20.0f - 0.1f) / (100.0f - 0.1f), 1e-6f);

    // A camera that does not draw the projector's layer gets nothing.
    for (CountingRenderer* renderer : renderers)
        renderer->renders = 0;
    // Clears layer 0, the projector's layer. The earlier cull results are reused and still list
    // every object, so the zeros below come from the projector's check of the camera's mask.
    camera.SetCullingMask(~1u);
    projector.RenderRenderable(results);
    for (CountingRenderer* renderer : renderers)
        EXPECT_EQ(renderer->renders, 0);
}

TEST_F(ProjectorTest, AnOrthographicVolumeCoversItsSizeTimesTheAspect)
{
    Projector& projector = MakeProjector();
    projector.m_Orthographic = true;
    projector.m_OrthographicSize = 2.0f;
    projector.m_AspectRatio = 2.0f;
    projector.m_NearClipPlane = 1.0f;
    projector.m_FarClipPlane = 9.0f;
    Projector::Matrices matrices;
    // The projector has not been moved from the origin, so the world points below are also points
    // in its own space.
    projector.CalculateMatrices(matrices);
    struct Case
    {
        Vector3f world;
        float u, v;
    };
    // u spans x in -4..4, v spans y in -2..2.
    for (const Case& c : {Case{Vector3f(0, 0, 5), 0.5f, 0.5f}, Case{Vector3f(4, 2, 3), 1.0f, 1.0f},
                          Case{Vector3f(-4, -2, 8), 0.0f, 0.0f}, Case{Vector3f(2, -1, 1), 0.75f, 0.25f}})
    {
        // The size is half the height and the aspect widens it to 4 across: x 2 gives 0.5 + 0.5 *
        // 2 / 4 = 0.75, and y -1 gives 0.5 - 0.5 * 1 / 2 = 0.25. The points differ in z to show
        // that depth does not shift u or v.
        const Vector4f p = Transform(matrices.texture, c.world);
        EXPECT_NEAR(p.x / p.w, c.u, 1e-6f);
        EXPECT_NEAR(p.y / p.w, c.v, 1e-6f);
    }
}
