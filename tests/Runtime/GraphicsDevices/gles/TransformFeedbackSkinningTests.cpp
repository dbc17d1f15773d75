// Transform-feedback skinning on Mesa: skinned positions, normals and tangents
// read back from the destination buffer and compared with the CPU skinning
// kernels for every bone count, channel set and way of passing the bones; the
// method chosen by the limits, bone count alignment, the queue, and bone
// indices the bones cannot serve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/SkinningKernels.h"
#include "Runtime/GraphicsDevices/gles/GLES3VBO.h"
#include "Runtime/GraphicsDevices/gles/TransformFeedbackSkinning.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedVBO.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"
#include "tests/Runtime/GraphicsDevices/gles/GLESClientHost.h"
#include "tests/Support/GlslangValidator.h"

namespace
{
// Bits of the channel mask. Records hold the channels in this order, so the offset of the tangent
// depends on whether a normal comes before it.
const uint32_t kPosition = 1u << 0, kNormal = 1u << 1, kTangent = 1u << 5;
const int kVertexCount = 37;
// Not a multiple of 8, so the bone array is padded: 20 bones become 24, and bones 20 to 23 are
// filler.
const int kBoneCount = 20;

// Rigid bones with a uniform scale.
std::vector<Matrix4x4f> MakeBones(int count, std::mt19937& rng)
{
    // The generator is the caller's, so bones and meshes drawn from one seed depend on the order
    // in which they are made.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Matrix4x4f> bones(static_cast<size_t>(count));
    for (Matrix4x4f& bone : bones)
    {
        float q[4] = {unit(rng), unit(rng), unit(rng), unit(rng)};
        // Dividing by this length gives a unit quaternion, so the matrix has no scale beyond s.
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // The scale lies between 0.5 and 1, which keeps a transformed direction of a single bone
        // from shrinking to zero before it is normalised.
        const float s = 0.5f + 0.5f * std::fabs(unit(rng));
        bone.SetTRS(Vector3f(unit(rng), unit(rng), unit(rng)),
                    Quaternionf(q[0] / length, q[1] / length, q[2] / length, q[3] / length), Vector3f(s, s, s));
    }
    return bones;
}

// Source records (position [normal] [tangent]) and influences of one bone count.
struct SkinSource
{
    int stride;
    std::vector<float> vertices;
    std::vector<uint8_t> influences;

    // Builds kVertexCount records and their influences side by side. The stride is 12 bytes for a
    // position, 24 with a normal, 28 with a tangent alone and 40 with both. An influence takes 4
    // bytes for one bone (just an index) and 8 per bone otherwise: the weights as floats first,
    // then the indices, so 16 bytes for two bones and 32 for four.
    SkinSource(uint32_t mask, int bonesPerVertex, std::mt19937& rng)
        : stride(12 + ((mask & kNormal) ? 12 : 0) + ((mask & kTangent) ? 16 : 0))
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Both bounds are inclusive, so the indices run from 0 to 19 and each names a bone that
        // MakeBones filled.
        std::uniform_int_distribution<int> bone(0, kBoneCount - 1);
        for (int v = 0; v < kVertexCount; ++v)
        {
            for (int i = 0; i < 3; ++i)
                vertices.push_back(unit(rng) * 2.0f);
            for (int direction = 0; direction < 2; ++direction)
            {
                // The first pass writes the normal and the second the tangent; a channel absent
                // from the mask takes no space.
                if (!(mask & (direction == 0 ? kNormal : kTangent)))
                    continue;
                // Adding 2 keeps z between 1 and 3, so the length below is at least 1 and the
                // division is well defined.
                float d[3] = {unit(rng), unit(rng), unit(rng) + 2.0f};
                const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (float c : d)
                    vertices.push_back(c / length);
                // The tangent's fourth float is its sign: +1 for odd vertices, -1 for even ones.
                // It is left out of the normalisation and must come through skinning unchanged.
                if (direction == 1)
                    vertices.push_back(v % 2 ? 1.0f : -1.0f);
            }
            // A single bone has an implied weight of 1, so no weight is stored and no blending
            // data follows.
            if (bonesPerVertex == 1)
            {
                const int32_t index = bone(rng);
                Append(&index, 4);
                continue;
            }
            float weights[4] = {};
            int32_t indices[4] = {};
            float sum = 0.0f;
            for (int b = 0; b < bonesPerVertex; ++b)
            {
                // Some influences weigh nothing, as real meshes have.
                weights[b] = (b > 0 && v % 5 == 0) ? 0.0f : 0.1f + std::fabs(unit(rng));
                // The first weight is at least 0.1, so the sum cannot be zero. For vertices 0, 5,
                // 10 and so on it is the sole weight and becomes exactly 1 after the division.
                sum += weights[b];
                indices[b] = bone(rng);
            }
            for (int b = 0; b < bonesPerVertex; ++b)
                weights[b] /= sum;
            // Floats and int32 values are both 4 bytes wide, so one byte count serves weights and
            // indices. Weights have to come first, the layout that the kernels and the GPU path
            // both read.
            Append(weights, 4 * bonesPerVertex);
            Append(indices, 4 * bonesPerVertex);
        }
    }
    // Adds raw bytes, since the influence stream mixes floats and integers in one array.
    void Append(const void* data, int bytes)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        influences.insert(influences.end(), p, p + bytes);
    }
};

// Picks the CPU kernel by bone count (row) and channel set (column). The table has no column for
// tangents without normals, so a mask with the tangent bit should carry the normal bit too, as it
// does in the callers here.
SkinVerticesFunc KernelFor(uint32_t mask, int bonesPerVertex)
{
    static const SkinVerticesFunc kKernels[3][3] = {
        {SkinVertices1BoneP, SkinVertices1BonePN, SkinVertices1BonePNT},
        {SkinVertices2BonesP, SkinVertices2BonesPN, SkinVertices2BonesPNT},
        {SkinVertices4BonesP, SkinVertices4BonesPN, SkinVertices4BonesPNT},
    };
    // Mask 35 (position, normal, tangent) gives column 2, mask 3 gives 1 and mask 1 gives 0. With
    // two bones, mask 35 therefore selects SkinVertices2BonesPNT.
    const int channels = (mask & kTangent) ? 2 : (mask & kNormal) ? 1 : 0;
    return kKernels[bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : 2][channels];
}

// The CPU result with normal and tangent directions normalised, as the shader writes them.
std::vector<float> Expected(const SkinSource& source, uint32_t mask, int bonesPerVertex, const std::vector<Matrix4x4f>& bones)
{
    // The output has the same layout and size as the source, so both can be indexed with the same
    // float offsets.
    std::vector<float> out(source.vertices.size());
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(source.vertices.data());
    // The kernel takes the source range as byte pointers, hence the factor 4: 37 vertices of 10
    // floats are 370 floats, or 1480 bytes.
    KernelFor(mask, bonesPerVertex)(bones.data(), begin, begin + source.vertices.size() * 4, source.influences.data(),
                                    out.data());
    const int floats = source.stride / 4;
    // Float offsets of the directions within a record: the normal at 3, the tangent at 6 behind a
    // normal or at 3 without one.
    std::vector<int> directions;
    if (mask & kNormal)
        directions.push_back(3);
    if (mask & kTangent)
        directions.push_back((mask & kNormal) ? 6 : 3);
    for (int v = 0; v < kVertexCount; ++v)
        for (int offset : directions)
        {
            // Three floats are rescaled and the tangent's sign after them is left alone. The
            // kernels leave the bone scale in the directions, so comparing without this step would
            // fail on length.
            float* d = &out[size_t(v * floats + offset)];
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int i = 0; i < 3; ++i)
                d[i] /= length;
        }
    return out;
}

// Stream 0 of a buffer, read back from GL.
std::vector<float> ReadBackStream(GLES3VBO& vbo, int floats)
{
    // Starts as zeros, so a map that fails yields zeros for the caller's comparison instead of
    // uninitialised values.
    std::vector<float> result(static_cast<size_t>(floats));
    // The copy-read target is used so that the vertex and index buffer bindings stay as they were.
    glBindBuffer(GL_COPY_READ_BUFFER, vbo.GetStreamBuffer(0)->GetName());
    // Mapping for reading without the unsynchronized flag makes GL finish earlier writes to the
    // buffer first, so the skinned data has arrived.
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(floats * 4), GL_MAP_READ_BIT);
    if (mapped != nullptr)
        std::memcpy(result.data(), mapped, result.size() * 4);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return result;
}

// Keeps the skinning objects and buffers a test makes, so that a test can leave early through a
// failed assertion and still have them released.
class TransformFeedbackSkinningTest : public GLES30Test
{
protected:
    void TearDown() override
    {
        // Without a device there is nothing to release, and the base class alone cleans up.
        if (device == nullptr)
            return GLES30Test::TearDown();
        // Skinning objects go before the buffers they point to as destinations, and both go before
        // the base class tears down its part.
        for (GPUSkinningInfo* info : infos)
            device->DeleteGPUSkinningInfo(info);
        for (VBO* vbo : vbos)
            device->DeleteVBO(vbo);
        GLES30Test::TearDown();
    }

    // A destination buffer whose stream 0 holds the skinned records.
    GLES3VBO* MakeDestination(int stride, int vertexCount)
    {
        // The layout declares just the position channel; normals and tangents are written into the
        // rest of each stride. The stride is narrowed to 8 bits, which holds the largest one used
        // here, 40.
        GLES3VBO* vbo = static_cast<GLES3VBO*>(device->CreateVBO());
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, uint8_t(stride)};
        data.vertexCount = vertexCount;
        vbo->UpdateVertexData(data);
        vbos.push_back(vbo);
        return vbo;
    }

    // Makes an object with its whole description set but no data. The caller then sends the source
    // and the bones, in either order, before skinning.
    TransformFeedbackSkinningInfo* MakeInfo(uint32_t mask, int bonesPerVertex, int stride, GLES3VBO* destination, int vertexCount)
    {
        GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
        EXPECT_NE(info, nullptr);
        info->SetVertexCount(vertexCount);
        info->SetChannelMask(mask);
        info->SetStride(stride);
        info->SetBonesPerVertex(bonesPerVertex);
        info->SetDestVBO(destination);
        infos.push_back(info);
        return static_cast<TransformFeedbackSkinningInfo*>(info);
    }

    static std::vector<float> ReadBack(GLES3VBO& vbo, int floats) { return ReadBackStream(vbo, floats); }

    // Skins every bone count and channel set with the method the limits choose.
    void ExpectEveryCaseMatchesTheKernels(TFMethodKind method)
    {
        // A fixed seed gives the same bones and meshes on each run. The bones are shared by the
        // nine cases, while each case draws its own mesh.
        std::mt19937 rng(11);
        const std::vector<Matrix4x4f> bones = MakeBones(kBoneCount, rng);
        for (int bonesPerVertex : {1, 2, 4})
            for (uint32_t mask : {kPosition, kPosition | kNormal, kPosition | kNormal | kTangent})
            {
                SCOPED_TRACE(testing::Message() << bonesPerVertex << " bones, mask " << mask);
                const SkinSource source(mask, bonesPerVertex, rng);
                GLES3VBO* destination = MakeDestination(source.stride, kVertexCount);
                GPUSkinningInfo* info = MakeInfo(mask, bonesPerVertex, source.stride, destination, kVertexCount);
                device->UpdateSkinSourceData(info, source.vertices.data(), source.influences.data(), true);
                device->UpdateSkinBonePoses(info, kBoneCount, bones.data());
                // The method is known once the bones have been sent, because it depends on their
                // count. Checking it before skinning shows that the intended path produced the
                // numbers.
                ASSERT_EQ(static_cast<TransformFeedbackSkinningInfo*>(info)->GetMethod()->GetKind(), method);
                // Passing true marks the last object of a batch and drains the queue, so the
                // destination is written before it is read back.
                device->SkinOnGPU(info, true);
                const std::vector<float> gpu = ReadBack(*destination, int(source.vertices.size()));
                const std::vector<float> cpu = Expected(source, mask, bonesPerVertex, bones);
                for (size_t i = 0; i < cpu.size(); ++i)
                    ASSERT_NEAR(gpu[i], cpu[i], 1e-5f) << "float " << i;
            }
        // One check after the loop covers the GL calls of the nine cases.
        EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
    }

    std::vector<GPUSkinningInfo*> infos;
    std::vector<VBO*> vbos;
};
}

// Runs with the device's own limits. 24 bones of 3 rows of 4 floats need 288 components, and GLES
// 3.0 guarantees at least 1024.
TEST_F(TransformFeedbackSkinningTest, UniformArrayBonesMatchTheKernels) { ExpectEveryCaseMatchesTheKernels(kTFMethodUniform); }

TEST_F(TransformFeedbackSkinningTest, UniformBufferBonesMatchTheKernels)
{
    // Too few uniform components for an array of 24 bones.
    ScopedCapability components(&GfxCapabilitiesGLES::maxVertexUniformComponents, 64);
    // The array would need 24 * 12 = 288 components, more than the 64 set above, so the bones move
    // to a uniform buffer.
    ExpectEveryCaseMatchesTheKernels(kTFMethodUniformBuffer);
}

TEST_F(TransformFeedbackSkinningTest, TextureBonesMatchTheKernels)
{
    ScopedCapability components(&GfxCapabilitiesGLES::maxVertexUniformComponents, 64);
    // With the array too large and uniform buffers disallowed, the texture is the method left.
    ScopedCapability noBlocks(&GfxCapabilitiesGLES::allowUniformBufferSkinning, false);
    ExpectEveryCaseMatchesTheKernels(kTFMethodTexture);
}

TEST_F(TransformFeedbackSkinningTest, BoneCountsAlignToEightAndPickTheMethod)
{
    // Pairs of a bone count and its aligned value. Counts round up to a multiple of 8 and exact
    // multiples stay: 24 remains 24, while 25 becomes 32.
    const int alignments[4][2] = {{20, 24}, {24, 24}, {25, 32}, {1, 8}};
    for (const auto& a : alignments)
        EXPECT_EQ(AlignBoneCount(a[0]), a[1]) << a[0];

    std::mt19937 rng(3);
    const std::vector<Matrix4x4f> bones = MakeBones(88, rng);
    // The limit falls between the two counts tested: 80 bones need 80 * 12 = 960 components and
    // fit, 88 need 1056 and do not.
    ScopedCapability components(&GfxCapabilitiesGLES::maxVertexUniformComponents, 1024);
    // 88 bones of 48 bytes take 4224 bytes, well inside this block size, so the block limit does
    // not decide any case.
    ScopedCapability blockSize(&GfxCapabilitiesGLES::maxUniformBlockSize, 16384);
    const struct
    {
        int bones;
        // Acts through one capability: when true, uniform buffers are disallowed and the choice
        // falls to the texture.
        bool adreno;
        TFMethodKind method;
    } cases[] = {{80, false, kTFMethodUniform}, {88, false, kTFMethodUniformBuffer}, {88, true, kTFMethodTexture}};
    for (const auto& c : cases)
    {
        ScopedCapability blocks(&GfxCapabilitiesGLES::allowUniformBufferSkinning, !c.adreno);
        // No source data is sent and nothing is skinned; the bone update alone settles the method.
        TransformFeedbackSkinningInfo* info = MakeInfo(kPosition, 1, 12, MakeDestination(12, 4), 4);
        info->UpdateBonePoses(c.bones, bones.data());
        // 80 and 88 are already multiples of 8, so alignment leaves them as they are.
        EXPECT_EQ(info->GetAlignedBoneCount(), c.bones);
        EXPECT_EQ(info->GetMethod()->GetKind(), c.method) << c.bones;
    }
    // With one bone the index is a plain int and the matrix is fetched directly, so the text must
    // not declare weights that the source stream does not contain.
    const std::string oneBone = GenerateTransformFeedbackVertexShader(kPosition, 1, kTFMethodUniform, 8);
    EXPECT_NE(oneBone.find("in int in_boneIndices;\n"), std::string::npos);
    EXPECT_EQ(oneBone.find("in_boneWeights"), std::string::npos);
    EXPECT_NE(oneBone.find(" mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"), std::string::npos);
}

TEST_F(TransformFeedbackSkinningTest, TangentsWithoutNormalsFollowThePosition)
{
    // Position then tangent, one bone per vertex.
    const float source[7] = {1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f, -1.0f};
    const int32_t bone = 0;
    Matrix4x4f rotate;
    rotate.SetTRS(Vector3f(0.5f, 0, 0), Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)), Vector3f(1, 1, 1));
    // 28 bytes: 12 for the position and 16 for the tangent, with no gap for the missing normal.
    GLES3VBO* destination = MakeDestination(28, 1);
    TransformFeedbackSkinningInfo* info = MakeInfo(kPosition | kTangent, 1, 28, destination, 1);
    info->UpdateSourceData(source, &bone, true);
    info->UpdateBonePoses(1, &rotate);
    info->Skin(true);
    // The position takes the translation of 0.5 along x, the direction does not. The matrix has no
    // scale, so the tangent needs no normalising here.
    const Vector3f position = rotate.MultiplyPoint3(Vector3f(1, 2, 3));
    const Vector3f tangent = rotate.MultiplyVector3(Vector3f(0, 1, 0));
    const std::vector<float> gpu = ReadBack(*destination, 7);
    const float expected[7] = {position.x, position.y, position.z, tangent.x, tangent.y, tangent.z, -1.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(gpu[size_t(i)], expected[i], 1e-5f) << i;
    // An output for the absent normal would also be recorded and push the tangent from float 3 to
    // float 6.
    EXPECT_EQ(GenerateTransformFeedbackVertexShader(kPosition | kTangent, 1, kTFMethodUniform, 8).find("out_normal"),
              std::string::npos);
}

TEST_F(TransformFeedbackSkinningTest, TheQueueHoldsOneEntryPerObjectAndSourcesAreSentOnce)
{
    std::mt19937 rng(5);
    const std::vector<Matrix4x4f> bones = MakeBones(kBoneCount, rng);
    const SkinSource source(kPosition, 1, rng);
    TransformFeedbackSkinningInfo* first = MakeInfo(kPosition, 1, 12, MakeDestination(12, kVertexCount), kVertexCount);
    TransformFeedbackSkinningInfo* second = MakeInfo(kPosition, 1, 12, MakeDestination(12, kVertexCount), kVertexCount);
    for (TransformFeedbackSkinningInfo* info : {first, second})
    {
        info->UpdateSourceData(source.vertices.data(), source.influences.data(), true);
        info->UpdateBonePoses(kBoneCount, bones.data());
    }
    // Objects with the same channels, bone count per vertex, method and aligned bone count share
    // one program.
    EXPECT_EQ(first->GetProgramEntry(), second->GetProgramEntry());
    first->Skin(false);
    second->Skin(false);
    // Queueing the same object again adds no entry, so the count below is 2 and not 3.
    second->Skin(false);
    EXPECT_EQ(GetPendingTransformFeedbackSkinCount(), 2);
    // The first object is already queued; passing true runs the whole queue, the second object
    // included.
    first->Skin(true);
    EXPECT_EQ(GetPendingTransformFeedbackSkinCount(), 0);

    // Taken right before the update, so that a difference can come from that call alone. The false
    // flag says the source has not changed, and the data was already sent above.
    const uint64_t calls = GetGLESCallCount();
    first->UpdateSourceData(source.vertices.data(), source.influences.data(), false);
    EXPECT_EQ(GetGLESCallCount(), calls);
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(TransformFeedbackSkinningTest, IndicesTheBonesCannotServeUseBone0AndPaddingIsIdentity)
{
    std::mt19937 rng(9);
    const std::vector<Matrix4x4f> bones = MakeBones(kBoneCount, rng);
    const float positions[6] = {1, 2, 3, -1, 0.5f, 2};
    // Index 30 lies beyond the 20 bones and also beyond the 24 of the padded array; index 7 is
    // valid and serves as the control.
    const int32_t indices[2] = {30, 7};
    GLES3VBO* destination = MakeDestination(12, 2);
    TransformFeedbackSkinningInfo* info = MakeInfo(kPosition, 1, 12, destination, 2);
    info->UpdateSourceData(positions, indices, true);
    // Capturing begins after the source upload, so the one message counted comes from the bone
    // update, where indices and bone count are first both known.
    LogCapture log;
    info->UpdateBonePoses(kBoneCount, bones.data());
    EXPECT_EQ(log.Count(), 1);
    info->Skin(true);
    const std::vector<float> gpu = ReadBack(*destination, 6);
    // The first vertex is expected under bone 0, the second under its own bone 7, which shows that
    // one bad index leaves its neighbour alone.
    const Vector3f first = bones[0].MultiplyPoint3(Vector3f(1, 2, 3));
    const Vector3f second = bones[7].MultiplyPoint3(Vector3f(-1, 0.5f, 2));
    const float expected[6] = {first.x, first.y, first.z, second.x, second.y, second.z};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(gpu[size_t(i)], expected[i], 1e-5f) << i;

    // Bones 20 to 23 pad the array to 24: identity rows.
    const unsigned program = info->GetProgramEntry()->program;
    // Each bone takes three array elements, one per matrix row, so bone 23 is at elements 69 to
    // 71. Uniform values belong to the program object and can be read after the draw without
    // binding it.
    for (int row = 0; row < 3; ++row)
    {
        float values[4] = {};
        glGetUniformfv(program, glGetUniformLocation(program, ("bones[" + std::to_string(23 * 3 + row) + "]").c_str()), values);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(values[c], c == row ? 1.0f : 0.0f) << row << "," << c;
    }
}

#if defined(NORVA_GLSLANG_VALIDATOR)
// Needs no GL context. The loops give 3 * 4 * 3 * 2 = 72 shader texts, passed to the validator in
// a single call.
TEST(TransformFeedbackShaderText, EveryVariantValidatesAsGLSLES300)
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (int bonesPerVertex : {1, 2, 4})
        for (uint32_t mask : {kPosition, kPosition | kNormal, kPosition | kTangent, kPosition | kNormal | kTangent})
            for (TFMethodKind method : {kTFMethodUniform, kTFMethodUniformBuffer, kTFMethodTexture})
                for (int aligned : {8, 128})
                    texts.emplace_back(GenerateTransformFeedbackVertexShader(mask, bonesPerVertex, method, aligned), ".vert");
    std::string output;
    EXPECT_EQ(ValidateShaderTexts(NORVA_GLSLANG_VALIDATOR, texts, output), 0) << output;
}
#endif

// The skinning of one mesh through the client device, whose worker skins on
// the real device, writes the floats the device driven directly writes.
TEST(TransformFeedbackSkinningClient, SkinningThroughTheClientEqualsTheDevice)
{
    std::mt19937 rng(3);
    const std::vector<Matrix4x4f> bones = MakeBones(kBoneCount, rng);
    const uint32_t mask = kPosition | kNormal | kTangent;
    const SkinSource source(mask, 4, rng);
    const int floats = int(source.vertices.size());
    // Runs the same mesh through one way of making the device and returns the skinned floats. The
    // result stays empty when the host does not start or the device offers no GPU skinning.
    auto skin = [&](GLESDeviceWay way) {
        std::vector<float> out;
        // The capabilities are global, so they are saved before the host starts and put back after
        // it stops, giving each way the same starting point.
        const GfxCapabilitiesGLES saved = GetGLESCapabilities();
        GLESClientHost host;
        if (host.Start(3, 64, 64, way))
        {
            GfxDevice& device = GetGfxDevice();
            VBO* destination = device.CreateVBO();
            VertexBufferData data;
            data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
            data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, uint8_t(source.stride)};
            data.vertexCount = kVertexCount;
            destination->UpdateVertexData(data);
            if (GPUSkinningInfo* info = device.CreateGPUSkinningInfo())
            {
                info->SetVertexCount(kVertexCount);
                info->SetChannelMask(mask);
                info->SetStride(source.stride);
                info->SetBonesPerVertex(4);
                info->SetDestVBO(destination);
                device.UpdateSkinSourceData(info, source.vertices.data(), source.influences.data(), true);
                device.UpdateSkinBonePoses(info, kBoneCount, bones.data());
                device.SkinOnGPU(info, true);
                // The worker's buffer is read on this thread while it owns the context.
                device.AcquireThreadOwnership();
                // A client hands out a ThreadedVBO that wraps the real buffer; the direct device
                // returns the real one itself.
                VBO* real = way == GLESDeviceWay::Direct ? destination : static_cast<ThreadedVBO*>(destination)->GetRealVBO();
                out = ReadBackStream(*static_cast<GLES3VBO*>(real), floats);
                // The context goes back to the worker before the deletions below, which are
                // commands for it to run.
                device.ReleaseThreadOwnership();
                device.DeleteGPUSkinningInfo(info);
            }
            device.DeleteVBO(destination);
        }
        host.Stop();
        GetGLESCapabilities() = saved;
        return out;
    };
    const std::vector<float> direct = skin(GLESDeviceWay::Direct);
    // An empty direct result means that the feature is missing, not that it failed.
    if (direct.empty())
        GTEST_SKIP() << "no transform-feedback skinning on a GLES 3 context";
    const std::vector<float> expected = Expected(source, mask, 4, bones);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(direct[i], expected[i], 1e-5f) << "float " << i;
    // The same data passes through the same device code, so the floats must be equal without
    // tolerance. An empty result from a client also fails here.
    for (GLESDeviceWay way : {GLESDeviceWay::ThreadedClient, GLESDeviceWay::NonThreadedClient})
        EXPECT_EQ(skin(way), direct) << GLESDeviceWayName(way);
}
