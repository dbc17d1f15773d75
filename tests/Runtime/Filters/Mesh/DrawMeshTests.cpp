// Immediate mesh draws and the mesh's upload protocol on the recording device:
// sub-mesh choice, every sub-mesh for -1, the matrices of the draw and after it,
// lazy uploads, dynamic and lost buffers, meshes without indices or sub-meshes.
#include <gtest/gtest.h>

#include <cmath>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Keeps the device's view and world matrices at each buffer draw.
class MatrixRecordingDevice : public RecordingGfxDevice
{
public:
    // Takes its snapshots before handing the call to the recorder, because the draw functions put
    // the old matrices back afterwards and the device's state after a draw no longer shows what
    // the draw used.
    class DrawVBO : public RecordingVBO
    {
    public:
        explicit DrawVBO(MatrixRecordingDevice& device)
            : RecordingVBO(device)
            , m_Owner(device)
        {
        }
        void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                  uint32_t firstVertex, uint32_t vertexCount) override
        {
            m_Owner.viewsAtDraw.push_back(m_Owner.GetViewMatrix());
            m_Owner.worldsAtDraw.push_back(m_Owner.GetWorldMatrix());
            RecordingVBO::Draw(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
        }

    private:
        MatrixRecordingDevice& m_Owner;
    };

    // The caller gets the buffer and gives it back through DeleteVBO; lastVBO is only an alias for
    // the tests to inspect, and created counts how many buffers the meshes asked for.
    VBO* CreateVBO() override
    {
        DrawVBO* vbo = new DrawVBO(*this);
        RegisterVertexBuffer(*vbo);
        lastVBO = vbo;
        ++created;
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        ++deleted;
        // Cleared before the base class takes the buffer, so a test cannot follow lastVBO into a
        // deleted buffer. Deleting an older buffer leaves the alias of the newest one alone.
        if (vbo == lastVBO)
            lastVBO = nullptr;
        RecordingGfxDevice::DeleteVBO(vbo);
    }

    std::vector<Matrix4x4f> viewsAtDraw, worldsAtDraw;
    RecordingVBO* lastVBO = nullptr;
    int created = 0;
    int deleted = 0;
};

// Arguments of each recorded buffer draw: first byte, count, topology, first vertex, vertex count.
std::vector<std::vector<double>> Draws(const RecordingGfxDevice& device)
{
    // Picks the buffer draws out of the whole call log in the order they were made. Tests clear
    // device.calls first when they want only the draws of the next step.
    std::vector<std::vector<double>> draws;
    for (const RecordedCall& call : device.calls)
        if (call.name == "DrawVBO")
            draws.push_back(call.args);
    return draws;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The default tolerance of zero asks for equal elements, which suits matrices that are only stored
// and read back; computed ones need a small tolerance.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 0.0f)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// The camera hook is a plain function pointer and cannot capture anything, so the test passes the
// matrix through this variable and sets it before the draw.
Matrix4x4f s_CameraView;
bool CameraView(Matrix4x4f& out)
{
    out = s_CameraView;
    return true;
}

// Each test gets a fresh device and mesh. The mesh is built but not drawn, so no buffer exists
// until a test draws or uploads, and lastVBO is null until then.
class DrawMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartMeshTestEngine());
        SetGfxDevice(&device);
        mesh = NewMesh();
        channels.Bind(kShaderChannelVertex, ShaderChannelBinding::GetDefaultTarget(kShaderChannelVertex));
        // Three triangle sub-meshes over six vertices: (0,1,2), (3,4,5,3,5,4), (1,2,3).
        BuildMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}},
                  {{0, 1, 2}, {3, 4, 5, 3, 5, 4}, {1, 2, 3}});
    }
    // The mesh is destroyed while the device that made its buffer is still installed. The camera
    // hooks are cleared too, since the slot outlives the fixture and would give the next test this
    // one's view.
    void TearDown() override
    {
        DestroyObject(mesh);
        CurrentCameraHooksSlot().Clear();
        SetGfxDevice(nullptr);
    }

    MatrixRecordingDevice device;
    ShaderChannelBinding channels;
    Mesh* mesh = nullptr;
};

// Expected values follow from 16-bit indices: sub-mesh 1 starts after 3 indices, at byte 3 * 2 =
// 6, with 6 indices over vertices 3 to 5. Sub-mesh 2 starts at byte (3 + 6) * 2 = 18, with 3
// indices over vertices 1 to 3.
TEST_F(DrawMeshTest, SubMeshIndexIsClampedUnsignedToTheLast)
{
    struct
    {
        int index;
        std::vector<double> draw;
    } cases[] = {
        {0, {0, 3, 0, 0, 3}},   {1, {6, 6, 0, 3, 3}},   {2, {18, 3, 0, 1, 3}},
        {7, {18, 3, 0, 1, 3}},  {-1, {18, 3, 0, 1, 3}}, // -1 compared unsigned is above the last
        {-5, {18, 3, 0, 1, 3}},
    };
    for (const auto& c : cases)
    {
        // The log is emptied for each case, so exactly one draw is expected however many cases ran
        // before.
        device.calls.clear();
        DrawMeshRaw(channels, *mesh, c.index);
        const auto draws = Draws(device);
        ASSERT_EQ(draws.size(), 1u) << "index " << c.index;
        EXPECT_EQ(draws[0], c.draw) << "index " << c.index;
    }
}

TEST_F(DrawMeshTest, MinusOneDrawsEverySubMeshInOrderAndAnIndexOnlyItsOwn)
{
    // Here -1 stands for all sub-meshes, unlike in DrawMeshRaw, where the same value is clamped to
    // the last one.
    DrawMeshWithMatrix(channels, *mesh, Translation(1, 2, 3), -1);
    EXPECT_EQ(Draws(device), (std::vector<std::vector<double>>{{0, 3, 0, 0, 3}, {6, 6, 0, 3, 3}, {18, 3, 0, 1, 3}}));
    device.calls.clear();
    DrawMeshWithPositionRotation(channels, *mesh, Vector3f(), Quaternionf(), 1);
    EXPECT_EQ(Draws(device), (std::vector<std::vector<double>>{{6, 6, 0, 3, 3}}));
}

TEST_F(DrawMeshTest, MatricesOfTheDrawAndRestoredAfterIt)
{
    const Matrix4x4f view = Translation(0, 0, -5);
    const Matrix4x4f world = Translation(7, 0, 0);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);

    // No current camera: the view stays; the given matrix is the world.
    DrawMeshWithMatrix(channels, *mesh, Translation(1, 2, 3), 0);
    // This list and viewsAtDraw are never cleared, unlike the call log, so later indices in this
    // test count on from this first draw.
    ASSERT_EQ(device.worldsAtDraw.size(), 1u);
    EXPECT_TRUE(SameMatrix(device.viewsAtDraw[0], view));
    EXPECT_TRUE(SameMatrix(device.worldsAtDraw[0], Translation(1, 2, 3)));
    EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), world));

    // A current camera's world-to-camera matrix is the view of the draw.
    s_CameraView = Translation(0, -1, -10);
    // From here on the draw finds a current camera. The device's own view must still come back
    // afterwards, which the checks on GetViewMatrix below confirm.
    CurrentCameraHooksSlot().Fill({.getWorldToCamera = &CameraView});
    device.calls.clear();
    // A rotation by an angle stores the sine and cosine of half of it: for 90 degrees both are
    // sqrt(0.5), about 0.7071, here in z and w.
    const float s = std::sqrt(0.5f);
    DrawMeshWithPositionRotation(channels, *mesh, Vector3f(1, 2, 3), Quaternionf(0, 0, s, s), -1);
    // One draw from the first part plus three for the three sub-meshes of -1, so entries 1 to 3
    // belong to this call.
    ASSERT_EQ(device.worldsAtDraw.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(SameMatrix(device.viewsAtDraw[i], s_CameraView));
    // 90 degrees about z: x goes to y, y to -x; then the position.
    Matrix4x4f expected;
    // Elements run column by column: 0 and 1 hold where x goes, (0, 1), and 4 and 5 where y goes,
    // (-1, 0). The translation in 12 to 14 stays as set here.
    expected.SetTranslate(Vector3f(1, 2, 3));
    expected[0] = 0;
    expected[1] = 1;
    expected[4] = -1;
    expected[5] = 0;
    // The rotation is computed from a rounded square root, so its elements are compared with a
    // tolerance instead of exactly.
    EXPECT_TRUE(SameMatrix(device.worldsAtDraw[1], expected, 1e-6f));
    EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), world));
    // View restored before world.
    std::vector<std::string> tail;
    // Only the order of the matrix calls matters, so all other calls are dropped; the last two
    // left are those that restore the state after the final sub-mesh.
    for (const RecordedCall& call : device.calls)
        if (call.name == "SetViewMatrix" || call.name == "SetWorldMatrix")
            tail.push_back(call.name);
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail[tail.size() - 2], "SetViewMatrix");
    EXPECT_EQ(tail.back(), "SetWorldMatrix");
}

// The transform type is seen through the first argument of SetNormalizationBackface. Comparing the
// whole list also requires exactly one such call for each of the two draws.
TEST_F(DrawMeshTest, TransformTypeIsOneForTheMatrixAndZeroForPositionRotation)
{
    DrawMeshWithMatrix(channels, *mesh, Matrix4x4f(), 0);
    DrawMeshWithPositionRotation(channels, *mesh, Vector3f(), Quaternionf(), 0);
    std::vector<double> modes;
    for (const RecordedCall& call : device.calls)
        if (call.name == "SetNormalizationBackface")
            modes.push_back(call.args[0]);
    EXPECT_EQ(modes, (std::vector<double>{1, 0}));
}

TEST_F(DrawMeshTest, UploadsAreLazyAndFollowDirtyData)
{
    DrawMeshRaw(channels, *mesh, 0);
    ASSERT_NE(device.lastVBO, nullptr);
    // The reference stays good for the whole test because the mesh keeps one buffer throughout,
    // which the check of created at the end confirms.
    RecordingVBO& vbo = *device.lastVBO;
    EXPECT_EQ(device.created, 1);
    EXPECT_EQ(vbo.vertexUploads, 1);
    EXPECT_EQ(vbo.indexUploads, 1);
    // All sub-meshes share one index buffer, 3 + 6 + 3 = 12 indices, although only sub-mesh 0 was
    // drawn. A later draw of sub-mesh 1 therefore needs no upload.
    EXPECT_EQ(vbo.indices.size(), 12u);
    EXPECT_EQ(vbo.topologyMask, 1u);
    EXPECT_EQ(vbo.GetVertexCount(), 6);

    // Nothing changed: no upload.
    DrawMeshRaw(channels, *mesh, 1);
    EXPECT_EQ(vbo.vertexUploads, 1);
    EXPECT_EQ(vbo.indexUploads, 1);

    // Positions changed: vertices only.
    mesh->SetChannelsDirty(1u << kShaderChannelVertex, false);
    DrawMeshRaw(channels, *mesh, 0);
    EXPECT_EQ(vbo.vertexUploads, 2);
    EXPECT_EQ(vbo.indexUploads, 1);

    // A pass that reads colours: the mesh gains white colours and uploads them.
    ShaderChannelBinding withColor = channels;
    withColor.Bind(kShaderChannelColor, ShaderChannelBinding::GetDefaultTarget(kShaderChannelColor));
    DrawMeshRaw(withColor, *mesh, 0);
    EXPECT_EQ(vbo.vertexUploads, 3);
    // Bit 0 is the position channel and bit 2 the colour, together 0x05. The mesh had no colours
    // before this draw.
    EXPECT_EQ(vbo.uploadedChannels, 0x05u);
    EXPECT_EQ(mesh->GetChannelsInVBO(), 0x05u);
    // Fewer channels later keep what the buffer has.
    DrawMeshRaw(channels, *mesh, 0);
    EXPECT_EQ(vbo.vertexUploads, 3);
    EXPECT_EQ(device.created, 1);
}

TEST_F(DrawMeshTest, DynamicMeshesMarkTheirBufferAndRefillALostOne)
{
    // Both marks are set before the first draw, while the mesh has no buffer, so the checks below
    // show that they are carried over to the buffer when it is made.
    mesh->MarkDynamic();
    mesh->SetVBOTag(true);
    DrawMeshRaw(channels, *mesh, 0);
    RecordingVBO& vbo = *device.lastVBO;
    EXPECT_EQ(vbo.GetStreamUsage(0), 2);
    EXPECT_TRUE(vbo.AreIndicesDynamic());
    EXPECT_TRUE(vbo.GetOwnerTag());
    EXPECT_EQ(vbo.vertexUploads, 1);
    // Only the vertex side is reported lost. The next draw must refill the vertices although no
    // channel is dirty, and must leave the indices alone.
    vbo.vertexBufferLost = true;
    DrawMeshRaw(channels, *mesh, 0);
    EXPECT_EQ(vbo.vertexUploads, 2);
    EXPECT_EQ(vbo.indexUploads, 1);
}

TEST_F(DrawMeshTest, MeshWithoutIndicesOrSubMeshesDrawsNothing)
{
    DrawMeshRaw(channels, *mesh, 0);
    ASSERT_EQ(device.created, 1);
    // Emptied triangles: the next request deletes the buffer and answers null.
    mesh->GetIndexBuffer().clear();
    // The sub-mesh entries stay but their ranges are emptied, so no range still points at indices
    // that were removed.
    for (SubMesh& sub : mesh->GetSubMeshes())
        sub = SubMesh();
    // No channel bit is set and the second argument is true: only the indices count as changed.
    mesh->SetChannelsDirty(0, true);
    device.calls.clear();
    EXPECT_EQ(mesh->GetSharedVBO(1), nullptr);
    EXPECT_EQ(device.deleted, 1);
    DrawMeshWithMatrix(channels, *mesh, Matrix4x4f(), -1);
    EXPECT_TRUE(Draws(device).empty());

    // Indices but no sub-mesh: index 0 has no range, nothing is drawn.
    BuildMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The opposite case to the one above: there are indices to upload, but the list of ranges is
    // empty, so clamping an index to the last sub-mesh has nothing to land on.
    mesh->GetSubMeshes().clear();
    device.calls.clear();
    DrawMeshRaw(channels, *mesh, 0);
    DrawMeshWithMatrix(channels, *mesh, Matrix4x4f(), -1);
    EXPECT_TRUE(Draws(device).empty());
}

TEST_F(DrawMeshTest, SubMeshRangePastTheIndexBufferIsRefused)
{
    // The range starts at byte 18, which is index 9, and the mesh has 12 indices in all, so 9 +
    // 4000 runs far past the end.
    mesh->GetSubMeshes()[2].indexCount = 4000;
    LogCapture log;
    DrawMeshRaw(channels, *mesh, 2);
    DrawMeshRaw(channels, *mesh, 0);
    // The refusal concerns only the sub-mesh with the bad range: sub-mesh 0 is still drawn from
    // the same buffer, and a single message is logged, tied to the mesh by its instance ID.
    EXPECT_EQ(Draws(device), (std::vector<std::vector<double>>{{0, 3, 0, 0, 3}}));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].context, mesh->GetInstanceID());
}

TEST_F(DrawMeshTest, RangesAreCheckedAgainstTheUploadedBuffer)
{
    const char* kIndexError = "Sub-mesh index range lies outside the mesh's index buffer";
    const char* kVertexError = "Sub-mesh vertex range lies outside the mesh's vertices";
    // Each case changes a mesh that has already been drawn once, so its buffer holds the six
    // vertices and twelve indices of the original. The lambdas capture nothing, which lets them
    // convert to the plain function pointer.
    struct Case
    {
        const char* name;
        void (*change)(Mesh& mesh);
        int subMesh;
        const char* error; // null: drawn
    };
    const Case cases[] = {
        {"in range", [](Mesh&) {}, 2, nullptr},
        {"an index past the vertices",
         [](Mesh& m) {
             // Three vertices allow indices 0 to 2, so index 7 gives a vertex range that ends
             // beyond them.
             BuildMesh(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 7}});
         },
         0, kVertexError},
        {"vertices shrunk after the indices",
         [](Mesh& m) {
             // Three vertices are left, but sub-mesh 1 still uses vertices 3 to 5. The indices are
             // not marked dirty, so only the vertices are uploaded again.
             m.ResizeVerticesDefault(3, m.GetChannelMask());
             m.SetChannelsDirty(m.GetChannelMask(), false);
         },
         1, kVertexError},
        {"index copy released, range grown",
         [](Mesh& m) {
             // After this the mesh has no index copy of its own, so the grown range can only be
             // checked against the size of the uploaded buffer.
             m.UploadMeshData(true);
             m.GetSubMeshes()[2].indexCount = 4000;
         },
         2, kIndexError},
        {"index copy released, odd first byte",
         [](Mesh& m) {
             // Three 16-bit indices from byte 1 end at byte 7, well inside the 24-byte buffer. The
             // range is refused because it would begin in the middle of an index, not because of
             // its length.
             m.UploadMeshData(true);
             m.GetSubMeshes()[2].firstByte = 1;
         },
         2, kIndexError},
        {"range taken from the uploaded indices",
         [](Mesh& m) {
             // The wrong count does not survive: marking the indices dirty makes the next upload
             // work out the range again from indices 0, 1 and 2, so the draw goes through without
             // a message.
             m.GetSubMeshes()[0].vertexCount = 100;
             m.SetChannelsDirty(0, true);
         },
         0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* m = NewMesh();
        BuildMesh(*m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}},
                  {{0, 1, 2}, {3, 4, 5, 3, 5, 4}, {1, 2, 3}});
        DrawMeshRaw(channels, *m, 0);
        c.change(*m);
        // The call log is cleared and the log capture opened only after the change, so neither the
        // first draw nor an upload made by the change counts towards the expected results.
        device.calls.clear();
        LogCapture log;
        DrawMeshRaw(channels, *m, c.subMesh);
        if (c.error == nullptr)
        {
            EXPECT_EQ(Draws(device).size(), 1u);
            EXPECT_TRUE(log.Entries().empty());
        }
        else
        {
            EXPECT_TRUE(Draws(device).empty());
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].message, c.error);
            EXPECT_EQ(log.Entries()[0].context, m->GetInstanceID());
        }
        DestroyObject(m);
    }
}

TEST_F(DrawMeshTest, KeptVerticesWithoutIndicesStillRefillTheBuffer)
{
    // Unreadable, vertices kept, indices released: a new channel and a lost
    // dynamic buffer re-upload vertices into the same buffer, which keeps its indices.
    struct
    {
        const char* name;
        bool dynamic;
    } cases[] = {{"new channel", false}, {"lost dynamic buffer", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* m = NewMesh();
        BuildMesh(*m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 2, 3}});
        if (c.dynamic)
            m->MarkDynamic();
        // Must come before UploadMeshData: it makes the release drop the indices only, so the
        // vertices remain available for another upload.
        m->SetKeepVertices(true);
        m->UploadMeshData(true);
        ASSERT_TRUE(m->GetIndexBuffer().empty());
        RecordingVBO* vbo = device.lastVBO;
        ASSERT_NE(vbo, nullptr);
        // The device is shared by both cases and its counters run on, so the checks compare with
        // values taken here instead of fixed numbers.
        const int deleted = device.deleted;
        const int uploads = vbo->vertexUploads;
        ShaderChannelBinding wanted = channels;
        if (c.dynamic)
            vbo->vertexBufferLost = true;
        else
            wanted.Bind(kShaderChannelNormal, ShaderChannelBinding::GetDefaultTarget(kShaderChannelNormal));
        // Checks the starting point: if the buffer already held normals, asking for them would not
        // force an upload and the first case would prove nothing.
        ASSERT_EQ(m->GetChannelsInVBO() & (1u << kShaderChannelNormal), 0u);
        device.calls.clear();
        DrawMeshRaw(wanted, *m, 1);
        EXPECT_EQ(device.deleted, deleted);
        EXPECT_EQ(device.lastVBO, vbo);
        EXPECT_EQ(vbo->vertexUploads, uploads + 1);
        // The mesh's own index list is empty by now, so these six can only be those uploaded
        // earlier. A newly made buffer could not have been given them.
        EXPECT_EQ(vbo->indices.size(), 6u);
        EXPECT_EQ(Draws(device), (std::vector<std::vector<double>>{{6, 3, 0, 1, 3}}));
        vbo->vertexBufferLost = false;
        DestroyObject(m);
    }
}

TEST_F(DrawMeshTest, CurrentPassKeepsItsOwnCopyOfTheBinding)
{
    {
        ShaderChannelBinding pass;
        pass.Bind(kShaderChannelVertex, ShaderChannelBinding::GetDefaultTarget(kShaderChannelVertex));
        pass.Bind(kShaderChannelNormal, ShaderChannelBinding::GetDefaultTarget(kShaderChannelNormal));
        // The binding is passed by address, then changed and destroyed at the end of the block.
        // The record must therefore hold a copy, with position and normal as bits 0 and 1, 0x03.
        SetCurrentPassMaterial(7, &pass);
        pass.Unbind(ShaderChannelBinding::GetDefaultTarget(kShaderChannelNormal));
    }
    // The pass's binding is gone and was changed before that: the record is as set.
    EXPECT_EQ(GetCurrentPassMaterial().materialInstanceID, 7);
    EXPECT_TRUE(GetCurrentPassMaterial().hasChannels);
    EXPECT_EQ(GetCurrentPassMaterial().channels.GetSourceMap(), 0x03u);
    // A null binding empties the stored channels as well as the flag, and it also leaves no pass
    // behind for the tests that follow.
    SetCurrentPassMaterial(0, nullptr);
    EXPECT_FALSE(GetCurrentPassMaterial().hasChannels);
    EXPECT_EQ(GetCurrentPassMaterial().channels.GetSourceMap(), 0u);
}

TEST_F(DrawMeshTest, UnreadableMeshReleasesItsCopyAndStillDraws)
{
    mesh->UploadMeshData(true);
    // Nothing was drawn before, so UploadMeshData itself must have made and filled the buffer that
    // the checks below look at.
    EXPECT_FALSE(mesh->CanAccessFromScript());
    // The colour channel was made before the data went; the CPU copies are gone.
    EXPECT_EQ(device.lastVBO->uploadedChannels, 0x05u);
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    const int uploads = device.lastVBO->vertexUploads;
    ShaderChannelBinding more = channels;
    more.Bind(kShaderChannelNormal, ShaderChannelBinding::GetDefaultTarget(kShaderChannelNormal));
    device.calls.clear();
    // Normals are neither in the buffer nor possible to add now that the vertex data is gone, so
    // the draw goes ahead with the channels the buffer has instead of failing.
    DrawMeshRaw(more, *mesh, 1);
    EXPECT_EQ(device.lastVBO->vertexUploads, uploads);
    EXPECT_EQ(Draws(device), (std::vector<std::vector<double>>{{6, 6, 0, 3, 3}}));
}

TEST_F(DrawMeshTest, BufferThatReadsTheSourceKeepsIt)
{
    // The draw comes first because the buffer is made on demand and the two flags need an existing
    // one.
    DrawMeshRaw(channels, *mesh, 0);
    device.lastVBO->usingSourceVertices = true;
    device.lastVBO->usingSourceIndices = true;
    // The flags say that the buffer reads straight from the mesh's memory. Releasing that memory
    // would leave the buffer without data, so the request to drop the copies must not take effect.
    mesh->UploadMeshData(true);
    EXPECT_NE(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_FALSE(mesh->GetIndexBuffer().empty());
}
}
