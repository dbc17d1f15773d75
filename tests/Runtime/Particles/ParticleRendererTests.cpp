// The particle renderer on the recording device: the quad generators' vertices
// against values worked out by hand, chunks of 5333 particles, runs of renderers
// merged into one draw with their statistics, the three sort orders, gathered
// children, mesh batches and the renderer's defaults and clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Runtime/Particles/ParticleTestSupport.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Per-draw constants without a camera: no size limit, flat normals.
ParticleGeometryParams PlainParams()
{
    ParticleGeometryParams params;
    params.sizeLimitOffset = 1e9f;
    params.flatNormal = Vector3f(0, 0, 1);
    // These two axes span the horizontal quads; the diagonals expected of that mode follow from
    // their sum and difference.
    params.axisX = Vector3f(-1, 0, 0);
    params.axisY = Vector3f(0, 0, 1);
    return params;
}

// One particle with the arrays the generator reads, so that vertices can be checked without a
// render. The arrays point at members of this same object, so a copy would still refer to the
// original.
struct OneParticleDraw
{
    ParticleSystemParticles ps;
    ColorRGBA32 color = ColorRGBA32(10, 20, 30, 40);
    float size = 2.0f;
    float sheet = 0.0f;
    ParticleRenderArrays arrays;
    ParticleVertex v[4];

    explicit OneParticleDraw(const Vector3f& position, float rotation = 0.0f, const Vector3f& velocity = Vector3f(0, 0, 0))
    {
        // The count comes first: it gives the arrays the element that the lines below write to.
        ps.SetCount(1);
        ps.position[0] = position;
        ps.velocity[0] = velocity;
        ps.animatedVelocity[0] = Vector3f(0, 0, 0);
        ps.rotation[0] = rotation;
        arrays.colors = &color;
        arrays.sizes = &size;
        arrays.count = 1;
    }
    void Generate(const ParticleGeometryParams& params, const ParticleSystemRenderer& renderer, int mode)
    {
        // Set anew on each call, so a test can change sheet and generate again. A null pointer
        // goes with parameters that use no sheet.
        arrays.sheetIndices = params.usesSheet ? &sheet : nullptr;
        const Matrix4x4f identity;
        // With both matrices the identity, the vertices come out in the space the positions were
        // given in. The range 0 to 1 covers the single particle and fills the four vertices.
        GenerateParticleGeometry(params, renderer, identity, identity, ps, arrays, v, 0, 1, mode);
    }
};

void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ParticleRendererTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        // The recording device is in place before the camera and the systems are made, so that
        // whatever they do with the device goes to it.
        SetGfxDevice(&device);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));
        GameObject& cameraObject = MakeGameObject("Camera", {"Transform", "Camera"});
        camera = static_cast<Camera*>(cameraObject.QueryComponentImplementation(kClassCamera));
        GetRenderManager().SetCurrentCamera(camera);
        // What the camera's render sets before its renderers draw.
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    }
    void TearDown() override
    {
        // The reverse of the setup: the camera is unset before its object goes, and the device is
        // removed only after the objects that may still use it.
        GetRenderManager().SetCurrentCamera(nullptr);
        ParticleTest::TearDown();
        SetGfxDevice(nullptr);
    }

    // A playing system holding count particles at rest in front of the camera.
    ParticleSystem& Filled(const char* name, int count)
    {
        ParticleSystem& system = MakeSystem(name);
        system.m_EmissionModule.enabled = false;
        system.m_ShapeModule.enabled = false;
        // Set before Emit, which can add no more than the maximum; the chunk tests rely on the
        // exact count.
        system.m_InitialModule.maxNumParticles = count;
        PlayFromSeed(system);
        system.Emit(count);
        return system;
    }

    // Returns copies, so the result stays usable after a test clears the device's calls. In each
    // of them args[0] is the vertex count, and for mesh draws args[1] is the index count.
    std::vector<RecordedCall> Draws() const
    {
        std::vector<RecordedCall> draws;
        for (const RecordedCall& call : device.calls)
            if (call.name == "DrawChunk")
                draws.push_back(call);
        return draws;
    }

    RecordingGfxDevice device;
    ShaderChannelBinding channels;
    Camera* camera = nullptr;
};
}

TEST_F(ParticleRendererTest, ABillboardsCornersUvsAndTangents)
{
    ParticleSystemRenderer& renderer = *MakeSystem("Table").GetRenderer();
    OneParticleDraw draw(Vector3f(0, 0, -10));
    draw.Generate(PlainParams(), renderer, kParticleRenderBillboard);
    // Size 2 puts the corners 1 away from the centre, in the order top left, top right, bottom
    // right, bottom left. Other tests rely on that order, for instance on corners 0 and 2 being
    // opposite.
    const Vector3f corners[4] = {Vector3f(-1, 1, -10), Vector3f(1, 1, -10), Vector3f(1, -1, -10), Vector3f(-1, -1, -10)};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        ExpectVector(draw.v[c].position, corners[c]);
        EXPECT_EQ(draw.v[c].uv, Vector2f(uv[c][0], uv[c][1]));
        // The tangent carries the next frame's coordinates in x and y and the blend in z. Without
        // a sheet it repeats the plain coordinates with a blend of 0.
        EXPECT_EQ(draw.v[c].tangent, Vector4f(uv[c][0], uv[c][1], 0, 0));
        EXPECT_EQ(draw.v[c].color, ColorRGBA32(10, 20, 30, 40));
    }

    // A quarter turn is a quarter turn on screen: the first corner goes top-right.
    OneParticleDraw turned(Vector3f(0, 0, -10), 3.14159265f * 0.5f);
    turned.Generate(PlainParams(), renderer, kParticleRenderBillboard);
    // Corner 0 starts at (-1, 1) and ends at (1, 1), so a positive angle turns the quad clockwise
    // as seen on screen.
    ExpectVector(turned.v[0].position, Vector3f(1, 1, -10), 1e-6f);
}

TEST_F(ParticleRendererTest, SheetFramesAndTheirNextFrame)
{
    ParticleSystemRenderer& renderer = *MakeSystem("Sheet").GetRenderer();
    ParticleGeometryParams params = PlainParams();
    params.usesSheet = true;
    params.tilesX = 4;
    params.tilesY = 2;
    params.frameCount = 8.0f;
    params.invTilesX = 0.25f;
    params.invTilesY = 0.5f;
    OneParticleDraw draw(Vector3f(0, 0, -10));
    // 0.7 * 8 = 5.6: the whole part picks the frame and the remaining 0.6 is the blend towards the
    // next one.
    draw.sheet = 0.7f; // frame 5: column 1, row 1; next frame 6
    draw.Generate(params, renderer, kParticleRenderBillboard);
    // Column 1 of 4 spans u 0.25 to 0.5. Rows count from the top while v grows upwards, so row 1
    // of 2 spans v 0 to 0.5.
    EXPECT_EQ(draw.v[0].uv, Vector2f(0.25f, 0.5f));
    EXPECT_EQ(draw.v[2].uv, Vector2f(0.5f, 0.0f));
    // Frame 6 is column 2 of the same row, so its u runs from 0.5 to 0.75.
    EXPECT_EQ(draw.v[0].tangent.x, 0.5f);
    EXPECT_EQ(draw.v[2].tangent.x, 0.75f);
    EXPECT_EQ(draw.v[2].tangent.y, 0.0f);
    EXPECT_NEAR(draw.v[0].tangent.z, 0.6f, 1e-6f);

    // Position 1 keeps to the last frame (7: column 3, row 1), without a blend.
    draw.sheet = 1.0f;
    // 1.0 * 8 = 8 would be one past the last frame. The index is held at 7, and the tangent then
    // repeats the same frame's coordinates with a blend of 0.
    draw.Generate(params, renderer, kParticleRenderBillboard);
    EXPECT_EQ(draw.v[0].uv, Vector2f(0.75f, 0.5f));
    EXPECT_EQ(draw.v[2].uv, Vector2f(1.0f, 0.0f));
    EXPECT_EQ(draw.v[2].tangent, Vector4f(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(ParticleRendererTest, StretchedAndAxisAlignedQuads)
{
    ParticleSystemRenderer& renderer = *MakeSystem("Stretch").GetRenderer();
    renderer.SetVelocityScale(0.0f);
    renderer.SetLengthScale(2.0f);
    // Moving along x in front of the camera: the quad runs 2 * size back along x.
    OneParticleDraw draw(Vector3f(0, 0, -10), 0.0f, Vector3f(3, 0, 0));
    draw.Generate(PlainParams(), renderer, kParticleRenderStretched);
    // In this mode corners 0 and 1 are the two ends along the velocity, 2 * 2 = 4 apart, and
    // corners 0 and 3 lie across it, one size apart. Corner 1 is at the tail, hence its x of -4.
    EXPECT_NEAR(Magnitude(draw.v[1].position - draw.v[0].position), 4.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(draw.v[3].position - draw.v[0].position), 2.0f, 1e-5f);
    EXPECT_NEAR(draw.v[1].position.x, -4.0f, 1e-5f);
    // At rest it collapses onto a line.
    OneParticleDraw still(Vector3f(0, 0, -10));
    still.Generate(PlainParams(), renderer, kParticleRenderStretched);
    // A zero velocity gives no direction to stretch in, so the ends must coincide exactly and hold
    // finite numbers; a NaN would fail the comparison.
    EXPECT_EQ(still.v[0].position, still.v[1].position);

    // Horizontal: the diagonals have length 2 along axisX + axisY and axisY - axisX.
    OneParticleDraw flat(Vector3f(0, 0, -10));
    flat.Generate(PlainParams(), renderer, kParticleRenderHorizontal);
    // (-1, 0, 1) has length sqrt(2), so the expected diagonal is 2 long. A billboard of the same
    // size 2 has diagonals of 2 * sqrt(2), so the horizontal quad is smaller.
    ExpectVector(flat.v[0].position - flat.v[2].position, Vector3f(-1, 0, 1) * std::sqrt(2.0f), 1e-5f);
    ExpectVector(flat.v[1].position - flat.v[3].position, Vector3f(1, 0, 1) * std::sqrt(2.0f), 1e-5f);
    // A mode above 4 writes nothing.
    OneParticleDraw none(Vector3f(0, 0, -10));
    // A marker that no generated corner would have, so any write to the vertex shows.
    none.v[0].position = Vector3f(7, 7, 7);
    none.Generate(PlainParams(), renderer, 5);
    EXPECT_EQ(none.v[0].position, Vector3f(7, 7, 7));
}

TEST_F(ParticleRendererTest, CornerNormalsWhenTheNormalDirectionIsZero)
{
    ParticleSystem& system = MakeSystem("Normals");
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetNormalDirection(0.0f);
    ParticleGeometryParams params;
    // The real parameters are needed here, because PlainParams supplies a flat normal and would
    // bypass the case under test.
    ComputeGeometryParams(params, renderer, system, *camera, camera->GetWorldToCameraMatrix(), false);
    // Has to follow ComputeGeometryParams, which would overwrite it. The huge offset and the zero
    // slope lift the camera's size limit, so the quad keeps its full size.
    params.sizeLimitOffset = 1e9f;
    params.sizeLimitSlope = 0.0f;
    OneParticleDraw draw(Vector3f(0, 0, -10));
    draw.Generate(params, renderer, kParticleRenderBillboard);
    // Only the length is checked: each corner's normal has to come out normalised.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(Magnitude(draw.v[c].normal), 1.0f, 1e-5f) << c;
}

TEST_F(ParticleRendererTest, ASystemOfSixThousandDrawsInTwoChunks)
{
    ParticleSystem& system = Filled("Six", 6000);
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    system.GetRenderer()->Render(0, channels);
    const std::vector<RecordedCall> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // 6000 = 5333 + 667 particles at four vertices each, which is 21,332 and 2,668 vertices.
    EXPECT_EQ(draws[0].args[0], 5333 * 4);
    EXPECT_EQ(draws[1].args[0], 667 * 4);
    EXPECT_EQ(device.GetRecordingDynamicVBO().channelMask, kParticleQuadChannels);
    EXPECT_EQ(device.GetRecordingDynamicVBO().topology, kDrawQuadsNoIndices);
    // Quads are drawn with the identity view; the camera's is put back afterwards.
    EXPECT_TRUE(CompareApproximately(device.GetViewMatrix(), view, 1e-7f));
}

TEST_F(ParticleRendererTest, RunsOfRenderersShareADrawUpToTheLimit)
{
    ParticleSystem* three[3] = {&Filled("A", 1000), &Filled("B", 1000), &Filled("C", 1000)};
    std::vector<BatchInstanceData> instances(3);
    for (int i = 0; i < 3; ++i)
        instances[size_t(i)].renderer = three[i]->GetRenderer();
    // Clears whatever the setup counted, so that the counters below belong to this one call.
    device.ResetFrameStats();
    ParticleSystemRenderer::RenderMultiple(instances.data(), instances.size(), channels);
    std::vector<RecordedCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // 3 * 1000 particles are below 5333 and fit one draw: 12,000 vertices, and 6,000 triangles at
    // two per quad. The last counter holds the three renderers that were merged into it.
    EXPECT_EQ(draws[0].args[0], 12000);
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedPrimitives), 6000);
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedVertices), 12000);
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedDrawCalls), 3);

    // 3000 + 3000 is over the limit: two draws of one renderer each, no statistics.
    device.calls.clear();
    device.ResetFrameStats();
    ParticleSystem* two[2] = {&Filled("D", 3000), &Filled("E", 3000)};
    // Reuses the first two entries; the third still names an earlier renderer, so the call below
    // passes a count of 2.
    for (int i = 0; i < 2; ++i)
        instances[size_t(i)].renderer = two[i]->GetRenderer();
    ParticleSystemRenderer::RenderMultiple(instances.data(), 2, channels);
    draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], 12000);
    EXPECT_EQ(draws[1].args[0], 12000);
    // A draw that holds a single renderer does not count as batched.
    EXPECT_EQ(device.GetFrameStats().GetCounter(GfxDeviceStats::kBatchedDrawCalls), 0);

    // A renderer over the limit alone draws in chunks by itself.
    device.calls.clear();
    instances[0].renderer = Filled("F", 6000).GetRenderer();
    instances[1].renderer = three[0]->GetRenderer();
    ParticleSystemRenderer::RenderMultiple(instances.data(), 2, channels);
    draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args[0], 5333 * 4);
    // The small renderer gets a draw of its own, 1000 * 4 vertices, and is not added to the 667
    // particles left in the second chunk.
    EXPECT_EQ(draws[2].args[0], 4000);
}

TEST_F(ParticleRendererTest, SortModesLeaveTheBufferSorted)
{
    ParticleSystem& system = MakeSystem("Sorted");
    system.m_EmissionModule.enabled = false;
    // The system is started before particles are added by hand, and with emission off the three
    // below stay the only ones.
    system.Play(true);
    // The camera at the origin looks along world +z: view depths -1, -5 and -3.
    const float depths[3] = {1.0f, 5.0f, 3.0f};
    const float ages[3] = {1.0f, 0.2f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        ParticleScriptRecord record = MakeRecord(Vector3f(0, 0, depths[i]), 2.0f);
        // lifetime is the time left, so a start of 2 with 1.8 left makes an age of 0.2. The age
        // lambda below reverses this.
        record.lifetime = 2.0f - ages[i];
        system.EmitParticle(record);
    }
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    // A reference to the live buffer. Render sorts it in place, so the checks after each call see
    // the new order through it.
    const ParticleSystemParticles& ps = system.GetParticleData();
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    auto viewDepth = [&](size_t i) { return view.MultiplyPoint3(ps.position[i]).z; };

    renderer.SetSortMode(kParticleSortByDistance);
    renderer.Render(0, channels);
    // Farthest first: later particles are drawn over earlier ones, so the nearest must come last.
    EXPECT_NEAR(viewDepth(0), -5.0f, 1e-5f);
    EXPECT_NEAR(viewDepth(1), -3.0f, 1e-5f);
    EXPECT_NEAR(viewDepth(2), -1.0f, 1e-5f);

    auto age = [&](size_t i) { return ps.startLifetime[i] - ps.lifetime[i]; };
    renderer.SetSortMode(kParticleSortOldestOnTop);
    renderer.Render(0, channels);
    // On top means drawn last, so the youngest comes first and the ages rise along the buffer.
    EXPECT_NEAR(age(0), 0.2f, 1e-6f);
    EXPECT_NEAR(age(1), 0.5f, 1e-6f);
    EXPECT_NEAR(age(2), 1.0f, 1e-6f);
    renderer.SetSortMode(kParticleSortYoungestOnTop);
    renderer.Render(0, channels);
    // The opposite order: the oldest is drawn first and the youngest last.
    EXPECT_NEAR(age(0), 1.0f, 1e-6f);
    EXPECT_NEAR(age(2), 0.2f, 1e-6f);
}

TEST_F(ParticleRendererTest, AChildWithoutARendererIsDrawnByItsParent)
{
    ParticleSystem& parent = Filled("Parent", 10);
    ParticleSystem& child = Filled("Child", 5);
    // The child loses its renderer and hangs under the parent, moved along x.
    DestroyObjectHighLevel(child.GetRenderer(), true);
    TransformOf(child).SetParent(&TransformOf(parent));
    // Set after the parent, so that the reparenting cannot shift the position the test expects.
    TransformOf(child).SetPosition(Vector3f(4, 0, -10));
    size_t count = 0;
    CountParticlesRecursive(count, parent, true);
    // The parent's 10 and the child's 5. The function adds to count, which therefore has to start
    // at 0. At four vertices each this makes the 60 of the draw below.
    EXPECT_EQ(count, 15u);
    parent.GetRenderer()->Render(0, channels);
    const std::vector<RecordedCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], 60);
    // Gathered in world space: the child's particles sit at its position.
    const ParticleVertex* v = reinterpret_cast<const ParticleVertex*>(device.GetRecordingDynamicVBO().vertices.data());
    const Vector3f viewChild = camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(4, 0, -10));
    // The parent's 10 particles take vertices 0 to 39, so the child's first quad starts at 40.
    // Corners 40 and 42 are opposite, so their midpoint is the centre, in view space like the
    // other quad vertices.
    const Vector3f centre = (v[40].position + v[42].position) * 0.5f;
    ExpectVector(centre, viewChild, 1e-4f);
}

TEST_F(ParticleRendererTest, MeshBatchesStopBeforeTheVertexLimit)
{
    // A mesh of 1,000 vertices and one triangle plus a stray index: 65 particles
    // fill 65,000 vertices, the 66th opens the next batch; only whole triangles
    // reach the index data.
    std::vector<Vector3f> positions(1000, Vector3f(0, 0, 0));
    positions[1] = Vector3f(1, 0, 0);
    positions[2] = Vector3f(0, 1, 0);
    Mesh* mesh = NewMesh();
    BuildMesh(*mesh, positions, {{0, 1, 2, 3}});
    m_Made.push_back(mesh->GetInstanceID());
    ParticleSystem& system = Filled("Meshes", 66);
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetRenderMode(kParticleRenderMesh);
    renderer.SetMesh(0, PPtr<Mesh>(mesh));
    renderer.UpdateCachedMesh();
    ASSERT_EQ(renderer.GetCachedMesh(0), mesh);
    renderer.Render(0, channels);
    const std::vector<RecordedCall> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], 65000);
    // Each particle adds three indices and not four: the stray index is dropped, because keeping
    // it would shift every later triangle by one.
    EXPECT_EQ(draws[0].args[1], 65 * 3);
    EXPECT_EQ(draws[1].args[0], 1000);
    // The last batch's one particle points at its own vertices from 0.
    EXPECT_EQ(device.GetRecordingDynamicVBO().indices[2], 2);
    EXPECT_EQ(device.GetRecordingDynamicVBO().channelMask, 13u);
    EXPECT_TRUE(system.GetParticleData().usesAxisOfRotation);

    // Deleting the mesh leaves nothing to draw.
    device.calls.clear();
    DestroyObject(mesh);
    // The cached mesh becomes null without another call to UpdateCachedMesh, so Render does not
    // reach the destroyed mesh.
    EXPECT_EQ(renderer.GetCachedMesh(0), nullptr);
    renderer.Render(0, channels);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ParticleRendererTest, DefaultsAndClampsOfTheRenderer)
{
    ParticleSystemRenderer& renderer = *MakeSystem("Defaults").GetRenderer();
    EXPECT_EQ(renderer.GetRenderMode(), 0);
    EXPECT_EQ(renderer.GetMaxParticleSize(), 0.5f);
    EXPECT_EQ(renderer.GetLengthScale(), 2.0f);
    EXPECT_EQ(renderer.GetNormalDirection(), 1.0f);
    EXPECT_EQ(renderer.GetSortingDistanceBias(), 0.0f);
    renderer.SetSortingFudge(3.0f);
    // With nothing else adding to it, the sorting distance bias equals the fudge that was set.
    EXPECT_EQ(renderer.GetSortingDistanceBias(), 3.0f);
    renderer.SetMaxParticleSize(-1.0f);
    renderer.SetNormalDirection(2.5f);
    renderer.CheckConsistency();
    // After CheckConsistency a size of -1 has become 0, and normal directions of 2.5 and -0.5 have
    // become 1 and 0, the ends of their range.
    EXPECT_EQ(renderer.GetMaxParticleSize(), 0.0f);
    EXPECT_EQ(renderer.GetNormalDirection(), 1.0f);
    renderer.SetNormalDirection(-0.5f);
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.GetNormalDirection(), 0.0f);
}

TEST_F(ParticleRendererTest, ARendererWithoutASystemNeverDraws)
{
    GameObject& lone = MakeGameObject("Lone", {"Transform", "ParticleSystemRenderer"});
    ParticleSystemRenderer& renderer =
        *static_cast<ParticleSystemRenderer*>(lone.QueryComponentImplementation(kClassParticleSystemRenderer));
    // Runs the updates queued when the renderer was added, so that HasGeometry is asked about a
    // settled state.
    Renderer::ProcessPendingUpdates();
    EXPECT_FALSE(renderer.HasGeometry());
    // Called despite HasGeometry being false: Render has to notice the absent system by itself and
    // return without drawing.
    renderer.Render(0, channels);
    EXPECT_TRUE(Draws().empty());
}
