// Line and trail renderers over the real camera module on the recording
// device: the strip's vertices against values computed from the points, point
// editing and its errors, bounds in world and local space, and the trail's
// sampling, ageing and autodestruct driven by an injected game clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Checks the geometry of camera-facing strips and the line and trail renderers that draw them. The
// plain tests call BuildCameraFacingStrip through Build; the fixture's tests make scene objects,
// run Renderer::ProcessPendingUpdates so that scene membership and trail samples catch up, and
// read the drawn vertices back from the recording device. Both ways give the vertices in this
// 24-byte layout, whose field order must match what the strip builder writes. Trail tests move
// time by writing ExpectedTime.
struct StripVertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};

// Each point gives two vertices, 2i and 2i + 1, one on either edge of the ribbon, so three points
// need room for six. The parameters are taken by value because the pointers set here lead to local
// storage; the caller's copy never sees them.
std::vector<StripVertex> Build(LineParameters parameters, const std::vector<Vector3f>& points)
{
    std::vector<StripVertex> vertices(points.size() * 2);
    MinMaxAABB bounds;
    parameters.outVertices = vertices.data();
    parameters.bounds = &bounds;
    BuildCameraFacingStrip(parameters, points.data(), int(points.size()));
    return vertices;
}

// A camera looking down -z in its own space: the view matrix flips z only.
LineParameters FacingParameters()
{
    LineParameters parameters;
    parameters.viewMatrix.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // White at both ends, so a test sets just the colours it looks at. The widths keep their
    // defaults, which come to 1 in the first test below.
    parameters.startColor = ColorRGBA32(255, 255, 255, 255);
    parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    return parameters;
}

// The game clock of the trail tests, in seconds. It outlives a single test, so SetUp puts it back
// to zero.
float ExpectedTime = 0.0f;
double InjectedTime() { return ExpectedTime; }

class LineRendererTest : public CameraTest
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        // Installed before a test makes its trail, so that samples are stamped with the injected
        // time from the first one on.
        RenderingTimeHooksSlot().Fill({.getCurrentTime = &InjectedTime});
        ExpectedTime = 0.0f;
    }
    void TearDown() override
    {
        // The current camera is dropped before its object is destroyed, and the objects go before
        // the time hook and the device they use.
        GetRenderManager().SetCurrentCamera(nullptr);
        CameraTest::TearDown();
        RenderingTimeHooksSlot().Clear();
        SetGfxDevice(nullptr);
    }

    // T has to be the class that className names, since the cast is unchecked.
    template<class T>
    T& Make(const char* name, const char* className)
    {
        GameObject& gameObject = MakeGameObject(name, {"Transform"});
        return *static_cast<T*>(AddComponentByName(gameObject, className, nullptr));
    }

    Camera& MakeCurrentCamera()
    {
        GameObject& gameObject = MakeGameObject("Cam", {"Transform", "Camera"});
        Camera& camera = *static_cast<Camera*>(gameObject.QueryComponentImplementation(kClassCamera));
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }

    // Call this after a draw that succeeded. Tests mark "nothing drawn" with a vertex count of -1,
    // which would become a huge size here.
    std::vector<StripVertex> Drawn()
    {
        RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();
        std::vector<StripVertex> vertices(size_t(vbo.vertexCount));
        std::memcpy(vertices.data(), vbo.vertices.data(), vertices.size() * sizeof(StripVertex));
        return vertices;
    }

    RecordingGfxDevice device;
    ShaderChannelBinding channels;
};
}

TEST(CameraFacingStrip, TwoPointsMakeOneQuadWithTheirTextureCoordinates)
{
    const std::vector<StripVertex> v = Build(FacingParameters(), {Vector3f(0, 0, 2), Vector3f(1, 0, 2)});
    // u is the fraction along the line, and v is 1 on the first edge and 0 on the second.
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[size_t(i)].uv[0], uv[i][0]) << i;
        EXPECT_EQ(v[size_t(i)].uv[1], uv[i][1]) << i;
    }
    // Camera-space P = (0, 0, -2), segment E = (-1, 0, 0): P x E = (0, 2, 0),
    // so the ribbon spreads along y by half the width on either side.
    EXPECT_FLOAT_EQ(v[0].position[1], -0.5f);
    EXPECT_FLOAT_EQ(v[1].position[1], 0.5f);
    EXPECT_FLOAT_EQ(v[0].position[2], -2.0f);
    // Vertex 3 is the second edge of the second point. The spread is along y alone, so x stays
    // that of the point.
    EXPECT_FLOAT_EQ(v[3].position[0], 1.0f);
}

TEST(CameraFacingStrip, WidthsTaperAndSightLineSegmentsHaveNoWidth)
{
    LineParameters parameters = FacingParameters();
    parameters.startWidth = 2.0f;
    parameters.endWidth = 0.0f;
    std::vector<StripVertex> v = Build(parameters, {Vector3f(0, 0, 2), Vector3f(1, 0, 2)});
    // At the start the edges lie at y = -1 and y = 1, a full width of 2. At the end the width is 0
    // and both edges meet.
    EXPECT_FLOAT_EQ(v[1].position[1] - v[0].position[1], 2.0f);
    EXPECT_EQ(v[2].position[1], v[3].position[1]);

    // A segment along the view ray: both vertices of the first point sit on it.
    v = Build(FacingParameters(), {Vector3f(0.5f, 0.25f, 1), Vector3f(1.0f, 0.5f, 2)});
    // The second point is twice the first, so the segment is parallel to the sight line and P x E
    // is zero: there is no direction to spread in. The 12 bytes compared are the three position
    // floats.
    EXPECT_EQ(std::memcmp(v[0].position, v[1].position, 12), 0);
    EXPECT_FLOAT_EQ(v[0].position[0], 0.5f);
}

TEST(CameraFacingStrip, ColoursRunFromStartToEndOrThroughTheTable)
{
    LineParameters parameters = FacingParameters();
    parameters.startColor = ColorRGBA32(255, 0, 0, 255);
    parameters.endColor = ColorRGBA32(0, 0, 255, 255);
    std::vector<StripVertex> v = Build(parameters, {Vector3f(0, 0, 2), Vector3f(1, 0, 2), Vector3f(2, 0, 2)});
    // The middle of three points is at t = 0.5, where red has fallen and blue has risen to 127.5,
    // rounded to 128. Vertices 2 and 3 both belong to that point.
    const uint8_t middle[4] = {128, 0, 128, 255};
    EXPECT_EQ(std::memcmp(v[2].color, middle, 4), 0);
    EXPECT_EQ(std::memcmp(v[3].color, middle, 4), 0);

    // Five keys: t = 0.5 starts the third key; t = 1 stays just short of the fifth.
    const ColorRGBA32 table[5] = {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(40, 0, 0, 0), ColorRGBA32(80, 0, 0, 0),
                                  ColorRGBA32(120, 0, 0, 0), ColorRGBA32(255, 0, 0, 0)};
    // The table takes precedence over the red and blue still set as end colours: the first vertex
    // now has red 0, not 255.
    parameters.colorTable = table;
    v = Build(parameters, {Vector3f(0, 0, 2), Vector3f(1, 0, 2), Vector3f(2, 0, 2)});
    EXPECT_EQ(v[0].color[0], 0);
    // t = 0.5 is f = 131071: key 1 at fraction 255, 40 + (40 * 255 >> 8) = 79.
    EXPECT_EQ(v[2].color[0], 79);
    // f = 262143: key 3, fraction 255: 120 + (135 * 255 >> 8) = 254.
    EXPECT_EQ(v[4].color[0], 254);
}

TEST_F(LineRendererTest, PointsAreEditedWithinTheirCount)
{
    LineRenderer& line = Make<LineRenderer>("Line", "LineRenderer");
    ASSERT_EQ(line.GetVertexCount(), 2);
    EXPECT_TRUE(line.GetUseWorldSpace());
    EXPECT_EQ(line.GetParameters().startColor, ColorRGBA32(255, 255, 255, 255));
    // A new renderer enters the scene in the pending-update pass, so the check has to come after
    // it.
    Renderer::ProcessPendingUpdates();
    EXPECT_TRUE(line.IsInScene());

    LogCapture log;
    // With two points the valid indices are 0 and 1. The refused write leaves the last point at
    // its default, (0, 0, 1).
    line.SetPosition(2, Vector3f(5, 5, 5));
    EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index out of bounds!"));
    EXPECT_EQ(line.GetPositions()[1], Vector3f(0, 0, 1));

    // A negative count is reported and then treated as zero. Without points the line leaves the
    // scene at once, with no update pass in between.
    line.SetVertexCount(-3);
    EXPECT_TRUE(log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"));
    EXPECT_EQ(line.GetVertexCount(), 0);
    EXPECT_FALSE(line.IsInScene());

    line.SetVertexCount(3);
    line.SetPosition(2, Vector3f(1, 2, 3));
    // Points added by growing the count start at the origin, and not at the defaults of a new
    // line.
    EXPECT_EQ(line.GetPositions()[0], Vector3f(0, 0, 0));
    EXPECT_EQ(line.GetPositions()[2], Vector3f(1, 2, 3));
    Renderer::ProcessPendingUpdates();
    EXPECT_TRUE(line.IsInScene());

    line.SetColors(ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f), ColorRGBAf(0, 0, 0, 0));
    // Components are clamped to 0..1 before they become bytes: 1.5 gives 255, -0.2 gives 0, and
    // 0.5 gives 127.5, rounded to 128.
    EXPECT_EQ(line.GetParameters().startColor, ColorRGBA32(255, 0, 128, 255));
}

TEST_F(LineRendererTest, WorldSpaceBoundsStayWhenTheObjectMovesLocalOnesFollow)
{
    LineRenderer& line = Make<LineRenderer>("Line", "LineRenderer");
    line.SetPosition(1, Vector3f(2, 0, 0));
    Transform& transform = TransformOf(line);
    transform.SetPosition(Vector3f(0, 10, 0));
    AABB world;
    line.GetWorldAABB(world);
    // The points (0, 0, 0) and (2, 0, 0) give centre 1 and extent 1 along x. The object's move to
    // y = 10 has no effect, and the ribbon's width is not part of this box.
    EXPECT_EQ(world.m_Center, Vector3f(1, 0, 0));
    EXPECT_EQ(world.m_Extent, Vector3f(1, 0, 0));

    line.SetUseWorldSpace(false);
    line.GetWorldAABB(world);
    EXPECT_EQ(world.m_Center, Vector3f(1, 10, 0));
    // No update pass runs between this move and the next query, so the box has to follow the
    // transform by itself.
    transform.SetPosition(Vector3f(0, 20, 0));
    line.GetWorldAABB(world);
    EXPECT_EQ(world.m_Center, Vector3f(1, 20, 0));
}

TEST_F(LineRendererTest, DrawsInCameraSpaceOnlyWithACurrentCamera)
{
    LineRenderer& line = Make<LineRenderer>("Line", "LineRenderer");
    line.SetPosition(0, Vector3f(0, 0, 3));
    line.SetPosition(1, Vector3f(2, 0, 3));
    RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();
    // A mark no draw would leave behind: if it is still there after Render, nothing was drawn.
    vbo.vertexCount = -1;
    line.Render(0, channels);
    EXPECT_EQ(vbo.vertexCount, -1) << "drawn without a camera";

    Camera& camera = MakeCurrentCamera();
    // Off the origin, so that the view matrix is more than a flip of z: the start point's x
    // becomes -1 in camera space.
    TransformOf(camera).SetPosition(Vector3f(1, 0, 0));
    line.Render(0, channels);
    ASSERT_EQ(vbo.vertexCount, 4);
    EXPECT_EQ(vbo.channelMask, 13u);
    EXPECT_EQ(vbo.topology, int(kDrawTriangleStripNoIndices));
    const std::vector<StripVertex> v = Drawn();
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    const Vector3f start = view.MultiplyPoint3(Vector3f(0, 0, 3));
    // Both points share y = 0 and the same depth, so the ribbon spreads along y alone, and x and z
    // of an edge are those of the point itself.
    EXPECT_NEAR(v[0].position[0], start.x, 1e-6f);
    EXPECT_NEAR(v[0].position[2], start.z, 1e-6f);
    EXPECT_NEAR(std::fabs(v[1].position[1] - v[0].position[1]), 1.0f, 1e-6f);
    // The vertices are already in camera space, so the world matrix must be camera-to-world; the
    // view transform then cancels it.
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(device.GetWorldMatrix()[i], cameraToWorld[i]) << i;

    // Local-space points go through the object's transform first.
    line.SetUseWorldSpace(false);
    TransformOf(line).SetPosition(Vector3f(0, 1, 0));
    line.Render(0, channels);
    // The two edges lie at equal distances on either side of the point, so their sum is twice its
    // y, here 2, however the ribbon is tilted.
    EXPECT_NEAR(Drawn()[0].position[1] + Drawn()[1].position[1], 2.0f * view.MultiplyPoint3(Vector3f(0, 1, 3)).y, 1e-5f);

    // When the dynamic buffer refuses a chunk, Render must give up without drawing, so the mark
    // stays.
    vbo.refuseChunks = true;
    vbo.vertexCount = -1;
    line.Render(0, channels);
    EXPECT_EQ(vbo.vertexCount, -1);
    vbo.refuseChunks = false;
}

TEST_F(LineRendererTest, TrailSamplesWhenMovedAndAgesItsPoints)
{
    // Set before the trail exists, since the time of the first sample decides when that point
    // expires.
    ExpectedTime = 10.0f;
    TrailRenderer& trail = Make<TrailRenderer>("Trail", "TrailRenderer");
    Transform& transform = TransformOf(trail);
    EXPECT_EQ(trail.GetTime(), 5.0f);
    // Reset asked for a sample: the first update records the standing object.
    Renderer::ProcessPendingUpdates();
    ASSERT_EQ(trail.GetPoints().size(), 1u);
    Renderer::ProcessPendingUpdates();
    EXPECT_EQ(trail.GetPoints().size(), 1u) << "standing still records nothing";

    // A move of exactly the minimum distance records nothing; farther does.
    transform.SetPosition(Vector3f(0.1f, 0, 0));
    trail.SetMinVertexDistance(0.1f);
    Renderer::ProcessPendingUpdates();
    EXPECT_EQ(trail.GetPoints().size(), 1u);
    ExpectedTime = 12.0f;
    transform.SetPosition(Vector3f(1, 0, 0));
    Renderer::ProcessPendingUpdates();
    ASSERT_EQ(trail.GetPoints().size(), 2u);
    // Points and times are kept newest first: a new sample goes to the front, and the oldest is at
    // the back.
    EXPECT_EQ(trail.GetPoints().front(), Vector3f(1, 0, 0));
    EXPECT_EQ(trail.GetTimes().front(), 12.0f);
    // Bounds grow by half the wider width around each new point.
    EXPECT_EQ(trail.GetBounds().m_Max, Vector3f(1.5f, 0.5f, 0.5f));

    // Recorded at 10: still there at 15, gone at the first update after.
    ExpectedTime = 15.0f;
    Renderer::ProcessPendingUpdates();
    EXPECT_EQ(trail.GetPoints().size(), 2u);
    ExpectedTime = 15.001f;
    Renderer::ProcessPendingUpdates();
    EXPECT_EQ(trail.GetPoints().size(), 1u);
    // Ageing takes the point from the back. The object has not moved since time 12, so no new
    // sample fills the gap.
    EXPECT_EQ(trail.GetTimes().back(), 12.0f);
}

TEST_F(LineRendererTest, TwoTrailsUpdateOncePerPass)
{
    TrailRenderer& first = Make<TrailRenderer>("First", "TrailRenderer");
    TrailRenderer& second = Make<TrailRenderer>("Second", "TrailRenderer");
    // Each re-links itself while updated; the pass still ends.
    Renderer::ProcessPendingUpdates();
    // Still linked after the pass, so the next pass will update both trails again.
    EXPECT_TRUE(first.IsPendingUpdate());
    EXPECT_TRUE(second.IsPendingUpdate());
    EXPECT_EQ(first.GetPoints().size(), 1u);
}

TEST_F(LineRendererTest, AutodestructQueuesOneDestructionAfterTheTrailDiesOut)
{
    ExpectedTime = 1.0f;
    TrailRenderer& trail = Make<TrailRenderer>("Trail", "TrailRenderer");
    trail.SetAutodestruct(true);
    const InstanceID gameObject = trail.GetGameObject().GetInstanceID();
    DelayedCallManager& calls = *static_cast<DelayedCallManager*>(ProduceObject(98, 0, kMemManager, kCreateObjectDefault));
    SetManagerInContext(kDelayedCallManager, &calls);
    // A baseline, so the checks count just the calls queued by this trail.
    const size_t queued = calls.GetQueuedCount();
    Renderer::ProcessPendingUpdates();
    EXPECT_EQ(calls.GetQueuedCount(), queued) << "a trail that never had two points stays";

    TransformOf(trail).SetPosition(Vector3f(3, 0, 0));
    Renderer::ProcessPendingUpdates();
    ASSERT_EQ(trail.GetPoints().size(), 2u);
    // Both points were recorded at time 1 and are now 6 old, past the lifetime of 5, so the trail
    // empties. The second pass checks that an empty trail doesn't queue its destruction again.
    ExpectedTime = 7.0f;
    Renderer::ProcessPendingUpdates();
    Renderer::ProcessPendingUpdates();
    EXPECT_EQ(calls.GetQueuedCount(), queued + 1);
    // Runs the queued call. The whole game object goes, not just its trail component.
    calls.Update(-1);
    EXPECT_EQ(FindObjectByInstanceID(gameObject), nullptr);
    // The context lets go of the manager before it is destroyed, as it would otherwise keep a
    // dangling pointer.
    SetManagerInContext(kDelayedCallManager, nullptr);
    DestroyObject(&calls);
}

TEST_F(LineRendererTest, TrailDrawsFromTheObjectThroughItsColourKeys)
{
    Camera& camera = MakeCurrentCamera();
    ExpectedTime = 1.0f;
    TrailRenderer& trail = Make<TrailRenderer>("Trail", "TrailRenderer");
    Transform& transform = TransformOf(trail);
    transform.SetPosition(Vector3f(0, 0, 4));
    Renderer::ProcessPendingUpdates();
    transform.SetPosition(Vector3f(2, 0, 4));
    Renderer::ProcessPendingUpdates();
    transform.SetPosition(Vector3f(2.05f, 0, 4)); // too close to record, still the start
    Renderer::ProcessPendingUpdates();
    ASSERT_EQ(trail.GetPoints().size(), 2u);

    trail.Render(0, channels);
    // Still two points' worth of vertices: the object's present position is drawn in place of the
    // newest recorded point, (2, 0, 4), and not as a third one.
    ASSERT_EQ(device.GetRecordingDynamicVBO().vertexCount, 4);
    const std::vector<StripVertex> v = Drawn();
    const Vector3f head = camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(2.05f, 0, 4));
    EXPECT_NEAR(v[0].position[0], head.x, 1e-6f);
    EXPECT_EQ(v[0].color[3], 255);
    // Key 3 towards key 4 at fraction 255: 255 + floor(-255 * 255 / 256) = 0.
    EXPECT_EQ(v[2].color[3], 0);
    // The drawn box with half the width around it replaces the stored bounds.
    EXPECT_FLOAT_EQ(trail.GetBounds().m_Max.x, 2.55f);
    // Half the width of 1 is added on each side: 2.05 + 0.5 = 2.55 at the head and 0 - 0.5 = -0.5
    // at the tail.
    EXPECT_FLOAT_EQ(trail.GetBounds().m_Min.x, -0.5f);
}
