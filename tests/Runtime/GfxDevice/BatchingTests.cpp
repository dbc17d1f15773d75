// CPU skinning, static and dynamic batching and immediate shapes against scalar
// references on small meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include "Runtime/Core/Math/SkinningKernels.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Rotates about y and scales y twice as much as x and z. The first column's length is therefore
// scale, which the dynamic batching test relies on for its normals.
Matrix4x4f TestMatrix(float angle, const Vector3f& t, float scale)
{
    Matrix4x4f m;
    m.SetTRS(t, Quaternionf(0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2)), Vector3f(scale, scale * 2, scale));
    return m;
}

// Scalar reference for positions: the upper three rows, with the translation column added.
Vector3f RefPoint(const Matrix4x4f& m, const float* p)
{
    Vector3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = m.Get(i, 0) * p[0] + m.Get(i, 1) * p[1] + m.Get(i, 2) * p[2] + m.Get(i, 3);
    return r;
}

// As RefPoint but without the translation, and without normalising, so a scaled matrix gives a
// scaled direction.
Vector3f RefDirection(const Matrix4x4f& m, const float* d)
{
    Vector3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = m.Get(i, 0) * d[0] + m.Get(i, 1) * d[1] + m.Get(i, 2) * d[2];
    return r;
}

void ExpectNear3(const float* actual, const Vector3f& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Position, normal, tangent records of n vertices.
std::vector<float> MakePNT(int n)
{
    // Ten floats, or 40 bytes, a vertex: three for position, three for normal and four for
    // tangent. The tangent's last component alternates between -1 and 1, so a mixed-up vertex
    // order can be noticed.
    std::vector<float> v(size_t(n) * 10);
    for (int i = 0; i < n; ++i)
    {
        float* r = &v[size_t(i) * 10];
        r[0] = float(i);
        r[1] = float(i % 3) - 1.0f;
        r[2] = 0.5f * float(i);
        r[3] = 0.0f;
        r[4] = 1.0f;
        r[5] = 0.0f;
        r[6] = 1.0f;
        r[7] = 0.0f;
        r[8] = 0.0f;
        r[9] = (i & 1) ? 1.0f : -1.0f;
    }
    return v;
}

// Gives each skinning test its own job scheduler, created before the body submits work and
// destroyed after it.
class SkinningTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateJobScheduler(); }
    void TearDown() override { DestroyJobScheduler(); }
};
}

TEST_F(SkinningTest, JobsAgreeWithBlendedBoneReference)
{
    const int n = 9;
    const std::vector<float> in = MakePNT(n);
    const Matrix4x4f bones[3] = {TestMatrix(0.3f, Vector3f(1, 0, 0), 1.0f), TestMatrix(-1.1f, Vector3f(0, 2, 0), 0.5f),
                                 TestMatrix(2.0f, Vector3f(0, 0, 3), 1.5f)};
    std::vector<BoneWeights2> weights(n);
    // The two weights add up to 1 for each vertex, and the bones rotate through the three
    // matrices. Vertex 8 takes 0.65 of bone 2 and 0.35 of bone 0.
    for (int i = 0; i < n; ++i)
        weights[i] = BoneWeights2{{0.25f + 0.05f * i, 0.75f - 0.05f * i}, {i % 3, (i + 1) % 3}};

    RecordingGfxDevice device;
    std::vector<float> outPlain(in.size()), outVBO(in.size(), 0.0f);
    RecordingVBO* vbo = static_cast<RecordingVBO*>(device.CreateVBO());
    VertexStreamSource target;
    // Describes the zero-filled buffer as one stream of 40 bytes a vertex, the same record size
    // that MakePNT produces.
    target.data = reinterpret_cast<const uint8_t*>(outVBO.data());
    target.vertexCount = n;
    target.streams[0] = StreamInfo{0x23, 0, 40};
    // The stream has to be dynamic for skinning to map it; a static one makes SkinMesh fail, as
    // UnmappableOutputDropsTheJob shows.
    vbo->SetStreamUsage(0, kStreamUsageDynamic);
    vbo->BufferAllVertexData(target);

    SkinMeshInfo info;
    info.inVertices = in.data();
    info.vertexCount = n;
    info.influences = weights.data();
    info.bonesPerVertex = 2;
    info.bones = bones;
    info.boneCount = 3;
    info.skinNormals = true;
    info.skinTangents = true;
    info.outVertices = outPlain.data();

    // The group is opened for two records: one writes to plain memory and the other to the vertex
    // buffer.
    device.BeginSkinning(2);
    EXPECT_TRUE(device.SkinMesh(info, nullptr));
    // Handed over with the second record; the test does not free it itself.
    info.allocatedBuffer = NORVA_MALLOC(kMemGfxDevice, 64);
    EXPECT_TRUE(device.SkinMesh(info, vbo));
    // The stream stays mapped while the group is open, and EndSkinning unmaps it. The results are
    // read after that point.
    EXPECT_TRUE(vbo->IsStreamMapped(0));
    device.EndSkinning();
    EXPECT_FALSE(vbo->IsStreamMapped(0));

    const float* skinnedVBO = reinterpret_cast<const float*>(vbo->GetStreamData(0));
    for (int i = 0; i < n; ++i)
    {
        // Builds the weighted sum of the two bone matrices. Transforming by this sum equals
        // blending the two transformed results, because the transform is linear in the matrix.
        Matrix4x4f blended;
        for (int k = 0; k < 16; ++k)
            blended[k] = bones[weights[i].boneIndex[0]][k] * weights[i].weight[0] +
                         bones[weights[i].boneIndex[1]][k] * weights[i].weight[1];
        const float* r = &in[size_t(i) * 10];
        for (const float* out : {static_cast<const float*>(&outPlain[size_t(i) * 10]), skinnedVBO + size_t(i) * 10})
        {
            ExpectNear3(out, RefPoint(blended, r), 1e-4f);
            // Normals and tangents are compared with the raw blended direction, so skinning must
            // not normalise them even though the bones scale.
            ExpectNear3(out + 3, RefDirection(blended, r + 3), 1e-4f);
            ExpectNear3(out + 6, RefDirection(blended, r + 6), 1e-4f);
            // The tangent's fourth component is a sign, not part of the direction, and must come
            // through exactly.
            EXPECT_EQ(out[9], r[9]);
        }
    }
    device.DeleteVBO(vbo);
}

// The test's blend-shape step: a copy of the source with 1 added to every x,
// scaled by the first weight.
void AddWeightToX(const SkinMeshInfo& info, void* vertices)
{
    // The whole record is copied first, so that normals, tangents and padding reach the skinning
    // step too. Using GetStride makes the step work for both 40 and 48 byte records.
    const int stride = info.GetStride();
    std::memcpy(vertices, info.inVertices, size_t(stride) * info.vertexCount);
    for (int v = 0; v < info.vertexCount; ++v)
    {
        float x;
        std::memcpy(&x, static_cast<uint8_t*>(vertices) + size_t(v) * stride, 4);
        // With the weight of 0.5 used below, vertex 3 moves from x = 3 to x = 3.5.
        x += info.blendShapeWeights[0];
        std::memcpy(static_cast<uint8_t*>(vertices) + size_t(v) * stride, &x, 4);
    }
}

// Many records in one group on the workers: packed and padded strides, with and
// without blend shapes, each into its own output; every one equals the same
// record deformed on the calling thread.
TEST_F(SkinningTest, ManyRecordsOnWorkersEqualTheirSynchronousDeformation)
{
    const int n = 64;
    const std::vector<float> packed = MakePNT(n);
    // The same vertices with 8 bytes of padding after each record (stride 48).
    std::vector<float> padded(size_t(n) * 12, 0.0f);
    // Copies the 40 bytes of channels and leaves the last two floats of each 48 byte record at
    // zero.
    for (int i = 0; i < n; ++i)
        std::memcpy(&padded[size_t(i) * 12], &packed[size_t(i) * 10], 40);
    const Matrix4x4f bones[2] = {TestMatrix(0.7f, Vector3f(1, 2, 0), 1.0f), TestMatrix(-0.4f, Vector3f(0, -1, 3), 0.8f)};
    std::vector<BoneWeights4> weights(n);
    // Two of the four influences carry weight. The other two are zero but still name bone 0, so
    // their indices stay in range.
    for (int i = 0; i < n; ++i)
        weights[i] = BoneWeights4{{0.7f, 0.3f, 0.0f, 0.0f}, {i % 2, (i + 1) % 2, 0, 0}};
    const float blendWeight[] = {0.5f};

    const int records = 24;
    std::vector<SkinMeshInfo> infos(records);
    // Sized in full before any record is submitted, so the output pointers stored in infos stay
    // valid while the workers write.
    std::vector<std::vector<float>> outputs(records), expected(records);
    for (int r = 0; r < records; ++r)
    {
        SkinMeshInfo& info = infos[r];
        // Odd records are padded and multiples of three blend, so the pattern repeats every six
        // records and covers the four combinations. Record 0 is packed with a blend, 1 padded
        // without, 2 packed without and 3 padded with one.
        const bool wide = r % 2 == 1;
        info.inVertices = wide ? padded.data() : packed.data();
        // A stride of 0 means packed: GetStride then gives 40 bytes for position, normal and
        // tangent.
        info.stride = wide ? 48 : 0;
        info.vertexCount = n;
        info.influences = weights.data();
        info.bonesPerVertex = 4;
        info.bones = bones;
        info.boneCount = 2;
        info.skinNormals = true;
        info.skinTangents = true;
        if (r % 3 == 0)
        {
            info.blendShapeWeights = blendWeight;
            info.blendShapeWeightCount = 1;
            info.applyBlendShapes = AddWeightToX;
        }
        expected[r].assign(size_t(info.GetStride() / 4) * n, 0.0f);
        // Both outputs start from the same zeros, so padding that deformation leaves unwritten
        // still compares equal bit for bit.
        outputs[r] = expected[r];
        // The synchronous run works on a copy with its own output, so the submitted record differs
        // from it in its destination alone.
        SkinMeshInfo sync = info;
        sync.outVertices = expected[r].data();
        ASSERT_TRUE(DeformSkinnedMesh(sync));
        info.outVertices = outputs[r].data();
    }
    RecordingGfxDevice device;
    device.BeginSkinning(records);
    for (const SkinMeshInfo& info : infos)
        EXPECT_TRUE(device.SkinMesh(info, nullptr));
    // Has to come before the comparison, since the workers may still be writing until the group is
    // closed.
    device.EndSkinning();
    // Compares bytes without a tolerance: running on a worker must not change even the last bit.
    for (int r = 0; r < records; ++r)
        EXPECT_EQ(std::memcmp(outputs[r].data(), expected[r].data(), outputs[r].size() * 4), 0) << "record " << r;

    // The blend moved x before skinning: the blended record differs from the plain one.
    EXPECT_NE(std::memcmp(expected[0].data(), expected[2].data(), expected[0].size() * 4), 0);
    // Padded and packed records agree on the channels.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(std::memcmp(&expected[2][size_t(i) * 10], &expected[5][size_t(i) * 12], 40), 0);
}

TEST_F(SkinningTest, UnmappableOutputDropsTheJob)
{
    RecordingGfxDevice device;
    RecordingVBO* vbo = static_cast<RecordingVBO*>(device.CreateVBO()); // static stream: cannot be mapped
    SkinMeshInfo info;
    // The buffer goes along with a record that will be refused, and the test does not free it in
    // that case either.
    info.allocatedBuffer = NORVA_MALLOC(kMemGfxDevice, 64);
    device.BeginSkinning(1);
    // The refusal is reported through the result. The group still has to be closed by EndSkinning,
    // here with no job accepted.
    EXPECT_FALSE(device.SkinMesh(info, vbo));
    device.EndSkinning();
    device.DeleteVBO(vbo);
}

TEST(StaticBatching, StripsJoinWithDegeneratesAndCountPrimitives)
{
    unsigned count = 0;
    uint16_t dst[32];
    const uint16_t strip4[] = {0, 1, 2, 3};
    const uint16_t strip3[] = {4, 5, 6};
    // Three indices are padded with a repeat of the last one to make four. An even count lets the
    // next strip start at an even position, which keeps its winding.
    AppendStaticBatchIndices(dst, count, strip3, 3, kPrimitiveTriangleStrip);
    EXPECT_EQ(count, 4u);
    count = 0;
    AppendStaticBatchIndices(dst, count, strip4, 4, kPrimitiveTriangleStrip);
    AppendStaticBatchIndices(dst, count, strip3, 3, kPrimitiveTriangleStrip);
    // Four indices, two for the join (3 repeated and 4 brought forward), three of the second strip
    // and one repeat for evenness make 4 + 2 + 3 + 1 = 10.
    ASSERT_EQ(count, 10u);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + 10), (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}));

    RecordingGfxDevice device;
    RecordingVBO* vbo = static_cast<RecordingVBO*>(device.CreateVBO());
    // The two leading 9s must be skipped. The offset of 4 passed below is in bytes, which is two
    // 16-bit indices.
    const uint16_t indices[] = {9, 9, 0, 1, 2, 3, 4, 5};
    ShaderChannelBinding channels;
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    EXPECT_TRUE(device.StaticBatchMesh(10, 6, indices, 4, 6));
    EXPECT_TRUE(device.StaticBatchMesh(2, 3, indices, 4, 3));
    device.EndStaticBatching(*vbo, Matrix4x4f(), 0);
    // Static batching copies index values unchanged. The second sub-mesh still reads 0, 1, 2 and
    // is not shifted by the first one's vertices.
    EXPECT_EQ(vbo->lastIndices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 0, 1, 2}));
    // The vertex bounds 2 and 16 cover both sub-meshes, which span 2 to 5 and 10 to 16.
    EXPECT_EQ(device.calls.back().args, (std::vector<double>{9, kPrimitiveTriangles, 2, 16, 9}));
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatches), 1);
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedDrawCalls), 2);
    // Six indices give two triangles and three give one.
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedPrimitives), 3);
    EXPECT_EQ(stats.GetCounter(GfxDeviceStats::kBatchedVertices), 9);
    device.DeleteVBO(vbo);
}

TEST(StaticBatching, IndexLimitRefusesTheSubMeshBeforeWriting)
{
    LogCapture log;
    RecordingGfxDevice device;
    RecordingVBO* vbo = static_cast<RecordingVBO*>(device.CreateVBO());
    // The second call reads kStaticBatchIndexCapacity - 30000 indices from this array, so the
    // capacity must lie between 30000 and 60000 for the test to stay in bounds.
    std::vector<uint16_t> indices(30000, 1);
    ShaderChannelBinding channels;
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    EXPECT_TRUE(device.StaticBatchMesh(0, 2, indices.data(), 0, 30000));
    // Fills the batch exactly to capacity, which is still accepted. The three indices after it are
    // the first to go over.
    EXPECT_TRUE(device.StaticBatchMesh(0, 2, indices.data(), 0, kStaticBatchIndexCapacity - 30000));
    EXPECT_FALSE(device.StaticBatchMesh(0, 2, indices.data(), 0, 3));
    EXPECT_TRUE(log.Contains("Static batch index limit"));
    device.EndStaticBatching(*vbo, Matrix4x4f(), 0);
    // The refused sub-mesh leaves the batch usable: the two accepted ones are drawn in full and
    // counted.
    EXPECT_EQ(vbo->lastIndices.size(), size_t(kStaticBatchIndexCapacity));
    EXPECT_EQ(device.GetFrameStats().GetCounter(GfxDeviceStats::kBatchedDrawCalls), 2);
    device.DeleteVBO(vbo);
}

TEST(StaticBatching, PrimitiveCountsByTopology)
{
    EXPECT_EQ(GetPrimitiveCount(30, kPrimitiveTriangles), 10);
    // A strip of n indices has n - 2 triangles, degenerate ones included.
    EXPECT_EQ(GetPrimitiveCount(10, kPrimitiveTriangleStrip), 8);
    // Quads count as two triangles each, so eight indices give four primitives rather than two.
    EXPECT_EQ(GetPrimitiveCount(8, kPrimitiveQuads), 4);
    EXPECT_EQ(GetPrimitiveCount(8, kPrimitiveLines), 4);
    EXPECT_EQ(GetPrimitiveCount(8, kPrimitiveLineStrip), 7);
    EXPECT_EQ(GetPrimitiveCount(8, kPrimitivePoints), 8);
    // A topology value outside the known ones counts as zero primitives.
    EXPECT_EQ(GetPrimitiveCount(8, 9), 0);
}

namespace
{
// A mesh of n vertices: position, normal, colour, uv0 packed in one stream
// (40 bytes), or the same channels split over two streams.
struct TestMesh
{
    std::vector<uint8_t> bytes;
    // Its data pointer refers to bytes, so the mesh may be moved, but a copy would still read the
    // first mesh's buffer.
    VertexStreamSource source;
};

// Both layouts hold the same values at 36 bytes a vertex. Split, the second stream starts after
// the n position and normal records, at byte 144 for six vertices.
TestMesh MakeMesh(int n, bool split)
{
    TestMesh mesh;
    mesh.bytes.assign(size_t(n) * 52 + 64, 0);
    if (!split)
    {
        mesh.source.streams[0] = StreamInfo{0x0F, 0, 36};
        mesh.source.channels[0] = ChannelInfo{0, 0, 0, 3};
        mesh.source.channels[1] = ChannelInfo{0, 12, 0, 3};
        mesh.source.channels[2] = ChannelInfo{0, 24, 2, 4};
        mesh.source.channels[3] = ChannelInfo{0, 28, 0, 2};
    }
    else
    {
        mesh.source.streams[0] = StreamInfo{0x03, 0, 24};
        mesh.source.streams[1] = StreamInfo{0x0C, uint32_t(n) * 24, 12};
        mesh.source.channels[0] = ChannelInfo{0, 0, 0, 3};
        mesh.source.channels[1] = ChannelInfo{0, 12, 0, 3};
        mesh.source.channels[2] = ChannelInfo{1, 0, 2, 4};
        mesh.source.channels[3] = ChannelInfo{1, 4, 0, 2};
    }
    for (int i = 0; i < n; ++i)
    {
        const float pos[3] = {float(i), float(i * i) * 0.1f, -float(i)};
        const float nrm[3] = {0.0f, 0.6f, 0.8f};
        // The first colour byte holds the vertex index, so a test can tell from the output which
        // source vertex was read.
        const uint8_t col[4] = {uint8_t(i), 2, 3, 4};
        const float uv[2] = {0.5f * float(i), 0.25f};
        const void* values[4] = {pos, nrm, col, uv};
        const int sizes[4] = {12, 12, 4, 8};
        for (int c = 0; c < 4; ++c)
        {
            const ChannelInfo& ch = mesh.source.channels[c];
            const StreamInfo& st = mesh.source.streams[ch.stream];
            // Address of a value: stream offset, plus vertex times stride, plus channel offset. In
            // the split mesh of six, uv0 of vertex 2 is at 144 + 2 * 12 + 4 = 172.
            std::memcpy(&mesh.bytes[st.offset + size_t(i) * st.stride + ch.offset], values[c], sizes[c]);
        }
    }
    mesh.source.data = mesh.bytes.data();
    mesh.source.vertexCount = n;
    return mesh;
}
}

TEST(DynamicBatching, MeshesAreTransformedAndRebasedLikeTheReference)
{
    for (bool split : {false, true})
    {
        RecordingGfxDevice device;
        const TestMesh mesh = MakeMesh(6, split);
        const uint16_t indices[] = {0, 0, 2, 3, 4, 5, 3, 4, 5};
        const Matrix4x4f m1 = TestMatrix(0.7f, Vector3f(1, 2, 3), 2.0f);
        const Matrix4x4f m2 = TestMatrix(-0.2f, Vector3f(-5, 0, 1), 1.0f);
        ShaderChannelBinding channels;
        ASSERT_TRUE(device.BeginDynamicBatching(channels, 0x0F, 100, 100, kPrimitiveTriangles));
        // Starts at index 3, counted in indices and not in bytes, and reads 3, 4, 5, 3, 4, 5.
        // Subtracting the first vertex 2 gives 1, 2, 3, 1, 2, 3.
        EXPECT_TRUE(device.DynamicBatchMesh(m1, mesh.source, 2, 4, indices, 3, 6));
        // Reads 3, 4, 5, subtracts the first vertex 3 and adds the four vertices already in the
        // batch, giving 4, 5, 6.
        EXPECT_TRUE(device.DynamicBatchMesh(m2, mesh.source, 3, 3, indices, 6, 3));
        device.EndDynamicBatching(0);

        RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();
        EXPECT_EQ(vbo.vertexCount, 7);
        ASSERT_EQ(vbo.indexCount, 9);
        EXPECT_EQ(std::vector<uint16_t>(vbo.indices.begin(), vbo.indices.begin() + 9),
                  (std::vector<uint16_t>{1, 2, 3, 1, 2, 3, 4, 5, 6}));
        const int stride = GetBatchVertexStride(0x0F);
        ASSERT_EQ(stride, 36);
        for (int v = 0; v < 7; ++v)
        {
            // Output vertices 0 to 3 come from source vertices 2 to 5, and 4 to 6 from 3 to 5.
            // Output vertex 5, for example, is source vertex 4 under m2.
            const int source = v < 4 ? 2 + v : 3 + (v - 4);
            const Matrix4x4f& m = v < 4 ? m1 : m2;
            const uint8_t* out = vbo.vertices.data() + size_t(v) * stride;
            float pos[3], nrm[3], outF[6];
            const ChannelInfo* ch = mesh.source.channels;
            const StreamInfo* st = mesh.source.streams;
            std::memcpy(pos, &mesh.bytes[st[ch[0].stream].offset + size_t(source) * st[ch[0].stream].stride + ch[0].offset], 12);
            std::memcpy(nrm, &mesh.bytes[st[ch[1].stream].offset + size_t(source) * st[ch[1].stream].stride + ch[1].offset], 12);
            std::memcpy(outF, out, 24);
            ExpectNear3(outF, RefPoint(m, pos), 1e-4f);
            // Normals are divided by the scale of the matrix's first column.
            const float columnLength =
                std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
            // The result is not unit length when y is scaled differently. For m1 the normal (0,
            // 0.6, 0.8) scales to (0, 2.4, 1.6) and is divided by 2, so its y ends at 1.2.
            ExpectNear3(outF + 3, RefDirection(m, nrm) / columnLength, 1e-4f);
            EXPECT_EQ(out[24], uint8_t(source));
            float uv[2];
            // uv0 follows position, normal and colour, at 12 + 12 + 4 = 28.
            std::memcpy(uv, out + 28, 8);
            EXPECT_EQ(uv[0], 0.5f * float(source));
        }
        EXPECT_EQ(device.GetFrameStats().GetCounter(GfxDeviceStats::kBatchedPrimitives), 3);
        EXPECT_EQ(device.GetFrameStats().GetCounter(GfxDeviceStats::kBatchedDrawCalls), 2);
        // The vertices were transformed on the CPU, so the batch must be drawn with the identity
        // or the transform would apply twice.
        EXPECT_TRUE(device.GetWorldMatrix().IsIdentity(1e-6f));
    }
}

TEST(DynamicBatching, QuadsBecomeTwoTrianglesEach)
{
    RecordingGfxDevice device;
    const TestMesh mesh = MakeMesh(8, false);
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    ShaderChannelBinding channels;
    ASSERT_TRUE(device.BeginDynamicBatching(channels, 0x01, 8, 8, kPrimitiveQuads));
    RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();
    EXPECT_EQ(vbo.topology, kDrawQuads);
    // The index room asked of the chunk grows from 8 to 12, since four quad indices become six
    // triangle indices. This is read before later calls add to the record.
    EXPECT_EQ(device.calls.back().args[2], 12.0);
    EXPECT_TRUE(device.DynamicBatchMesh(Matrix4x4f(), mesh.source, 0, 8, quads, 0, 8));
    device.EndDynamicBatching(0);
    ASSERT_EQ(vbo.indexCount, 12);
    // Each quad a, b, c, d is split along a to c into a, b, c and a, c, d.
    EXPECT_EQ(std::vector<uint16_t>(vbo.indices.begin(), vbo.indices.begin() + 12),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(device.GetFrameStats().GetCounter(GfxDeviceStats::kBatchedPrimitives), 4);
}

TEST(DynamicBatching, StripJoinsAndFullOrRefusedChunks)
{
    uint16_t dst[16] = {};
    const uint16_t strip[] = {0, 1, 2};
    // Writes 0, 1, 2 and repeats the 2, so the strip ends on an even count.
    int written = AppendDynamicBatchIndices(dst, strip, 0, 3, 0, 0, true);
    EXPECT_EQ(written, 4);
    // The offset of 2 skips one 16-bit index, so the run reads 1, 2, which rebase to 3, 4. The
    // join before it repeats the last index written, 2, and the new first one, 3, so the
    // destination must directly follow the earlier indices.
    written += AppendDynamicBatchIndices(dst + written, strip, 2, 2, 1, 3, true);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + written), (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4}));

    LogCapture log;
    RecordingGfxDevice device;
    ShaderChannelBinding channels;
    // A refused chunk makes BeginDynamicBatching return false. No batch is open then, and the test
    // goes on without ending one.
    device.GetRecordingDynamicVBO().refuseChunks = true;
    EXPECT_FALSE(device.BeginDynamicBatching(channels, 1, 4, 6, kPrimitiveTriangles));
    device.GetRecordingDynamicVBO().refuseChunks = false;
    const TestMesh mesh = MakeMesh(6, false);
    const uint16_t tri[] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(device.BeginDynamicBatching(channels, 1, 4, 6, kPrimitiveTriangles));
    EXPECT_TRUE(device.DynamicBatchMesh(Matrix4x4f(), mesh.source, 0, 3, tri, 0, 3));
    // The six indices would fit exactly, but six vertices exceed the four reserved. Running out of
    // either kind of room refuses the mesh, and the three vertices already written remain.
    EXPECT_FALSE(device.DynamicBatchMesh(Matrix4x4f(), mesh.source, 3, 3, tri, 3, 3));
    EXPECT_TRUE(log.Contains("Dynamic batch is full"));
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.GetRecordingDynamicVBO().vertexCount, 3);
}

TEST(DynamicBatching, SpritesGetColourAndOffsetIndices)
{
    RecordingGfxDevice device;
    // Each corner is x, y, z, u, v. Colour is not stored here but passed per sprite and written
    // between position and uv0, which makes 12 + 4 + 8 = 24 bytes a vertex.
    const float sprite[4][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 20, 30));
    ShaderChannelBinding channels;
    // Room for exactly two sprites, at four vertices and six indices each.
    ASSERT_TRUE(device.BeginDynamicBatching(channels, 0x0D, 8, 12, kPrimitiveTriangles));
    EXPECT_EQ(device.DynamicBatchSprite(m, sprite, 4, indices, 6, ColorRGBA32(1, 2, 3, 4)), 1);
    EXPECT_EQ(device.DynamicBatchSprite(m, sprite, 4, indices, 6, ColorRGBA32(1, 2, 3, 4)), 2);
    device.EndDynamicBatching(0);
    RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();
    // The second sprite's indices are shifted by the first one's four vertices: 0 becomes 4, and
    // the last one, 3, becomes 7.
    EXPECT_EQ(vbo.indices[6], 4);
    EXPECT_EQ(vbo.indices[11], 7);
    float p[3];
    // Vertex 6 is corner 2 of the second sprite, so (1, 1, 0) moves to (11, 21, 30).
    std::memcpy(p, vbo.vertices.data() + 24 * 6, 12);
    ExpectNear3(p, Vector3f(11, 21, 30), 0.0f);
    EXPECT_EQ(vbo.vertices[24 * 6 + 12], 1);
}

TEST(ImmediateShapes, BoxSphereAndUnknownShape)
{
    RecordingGfxDevice device;
    device.ImmediateShape(1, 2, 3, 0.5f, kImmediateShapeBox);
    EXPECT_EQ(device.calls.front().name, "ImmediateBegin");
    EXPECT_EQ(device.calls.front().args[0], kPrimitiveQuads);
    // Six faces of four corners, sent as quads.
    EXPECT_EQ(device.Count("ImmediateVertex"), 24);
    EXPECT_EQ(device.calls.back().name, "ImmediateEnd");
    for (const RecordedCall& c : device.calls)
    {
        if (c.name == "ImmediateVertex")
        {
            // The size is a half extent: each coordinate lies exactly 0.5 from the centre. Exact
            // comparison works because these values have exact binary forms.
            EXPECT_TRUE(std::fabs(c.args[0] - 1) == 0.5 && std::fabs(c.args[1] - 2) == 0.5 && std::fabs(c.args[2] - 3) == 0.5);
        }
    }

    device.calls.clear();
    device.ImmediateShape(0, 0, 0, 1.0f, kImmediateShapeSphere);
    // 108 vertices are 36 triangles, which is twelve faces of three triangles each.
    EXPECT_EQ(device.Count("ImmediateVertex"), 108);
    // One more call is recorded between the begin and the first vertex, so the first face's nine
    // vertices are calls 2 to 10.
    EXPECT_EQ(device.calls[0].args[0], kPrimitiveTriangles);
    // The first face is the top one: every vertex of its three triangles at z = 0.795 r.
    for (int v = 0; v < 9; ++v)
        EXPECT_NEAR(device.calls[2 + v].args[2], 0.795 * 1.258408, 1e-5);

    LogCapture log;
    device.calls.clear();
    device.ImmediateShape(0, 0, 0, 1.0f, 2);
    // An unknown shape must be turned away before ImmediateBegin is issued, or a begin without an
    // end would be left behind.
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(log.Contains("Unknown ImmediateShape"));
}
