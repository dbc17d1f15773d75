// The serialized mesh: bit vectors' packing, the compression of weights and
// normals, the stream layout as an independent Python reader sees it,
// write-read-write identity at every level, clones, and damaged streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TransferBase.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
TEST(PackedBitVectorTest, FloatsAndIntegersPackLeastSignificantBitFirst)
{
    // With two bits there are four steps, and the false argument goes with truncation: 0.25 * 3 =
    // 0.75 falls to 0 and 0.5 * 3 = 1.5 falls to 1. The items 0, 0, 1, 2, 3 fill the first byte
    // from its low end, 1 << 4 plus 2 << 6 giving 0x90, and the last item starts the second byte
    // as 0x03.
    const float values[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    PackedBitVectorFloat floats;
    floats.PackFloats(values, 1, 4, 5, 2, false);
    EXPECT_EQ(floats.m_Range, 1.0f);
    EXPECT_EQ(floats.m_Start, 0.0f);
    EXPECT_EQ(floats.m_Data, (std::vector<uint8_t>{0x90, 0x03}));
    float back[5];
    floats.UnpackFloats(back, 1, 4, 0, -1);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[1], 0.0f);
    EXPECT_FLOAT_EQ(back[2], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(back[3], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(back[4], 1.0f);

    // The largest value sets the width: 7 needs three bits. 5 sits at bit 0 and 7 at bit 6, so 7
    // straddles the byte boundary: 0x05 + 0x1C0 = 0x1C5, stored low byte first.
    const uint32_t ints[] = {5, 0, 7};
    PackedBitVectorInt packed;
    packed.PackUInt32(ints, 3);
    EXPECT_EQ(packed.m_BitSize, 3);
    EXPECT_EQ(packed.m_Data, (std::vector<uint8_t>{0xC5, 0x01}));
    uint32_t unpacked[3];
    packed.UnpackUInt32(unpacked);
    EXPECT_EQ(unpacked[2], 7u);

    // Packing again into the same vector must drop the earlier bytes. All-zero input needs no
    // bits, so no data remains.
    const uint32_t zeros[] = {0, 0};
    packed.PackUInt32(zeros, 2);
    EXPECT_EQ(packed.m_BitSize, 0);
    EXPECT_TRUE(packed.m_Data.empty());
}

TEST(PackedBitVectorTest, ConstantAndZeroBitVectorsDecodeToTheStart)
{
    // Minimum and maximum are equal here, so the range is zero and every item has to come back as
    // the start value, while the requested width of 10 is kept.
    const float same[] = {2.5f, 2.5f, 2.5f};
    PackedBitVectorFloat v;
    v.PackFloats(same, 1, 4, 3, 10, true);
    EXPECT_EQ(v.m_BitSize, 10);
    float back[3];
    v.UnpackFloats(back, 1, 4, 0, -1);
    for (float f : back)
        EXPECT_EQ(f, 2.5f);
    // A stored bit size of 0 holds no information whatever the range says.
    v.m_BitSize = 0;
    // The range is made nonzero on purpose: with zero bits the largest step is 2^0 - 1 = 0, so
    // scaling by it would divide by zero instead of giving 2.5.
    v.m_Range = 4.0f;
    v.UnpackFloats(back, 1, 4, 0, -1);
    EXPECT_EQ(back[1], 2.5f);
}

// Each test gets a fresh four-vertex quad whose values are picked to tell encoding mistakes apart.
// Write and Read carry it through a byte stream, and ReadWithPython gives a second opinion on the
// same bytes.
class MeshSerializationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartMeshTestEngine());
        mesh = NewMesh();
        mesh->SetName("quad");
        const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
        ASSERT_TRUE(mesh->SetVertices(points, 4));
        // Both pairs differ only in the sign of z, so a decoder that rebuilds z from x and y alone
        // would fail on half of them.
        const Vector3f normals[] = {Vector3f(0.6f, 0, 0.8f), Vector3f(0.6f, 0, -0.8f), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
        mesh->SetNormals(normals, 4);
        const Vector2f uv[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        mesh->SetUv(0, uv, 4);
        // The last colour has four different components, so swapped channels would show.
        const ColorRGBA32 colors[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255),
                                      ColorRGBA32(1, 2, 3, 4)};
        mesh->SetColors32(colors, 4);
        const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0));
        // One vertex for each case of weight packing: four bones, two equal bones, one bone with a
        // negligible extra, and no weight at all. The highest bone index is 3, which is why four
        // bind poses follow.
        const BoneInfluence skin[] = {{{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}},
                                      {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
                                      {{1, 0, 0, 0.0001f}, {3, 0, 0, 2}},
                                      {{0, 0, 0, 0}, {2, 0, 0, 0}}};
        ASSERT_TRUE(mesh->SetBoneWeights(skin, 4));
        Matrix4x4f poses[4];
        poses[1].SetTranslate(Vector3f(7, 8, 9));
        mesh->SetBindposes(poses, 4);
    }
    void TearDown() override { DestroyObject(mesh); }

    // Flags of 0 give the stored form, which follows the mesh's compression level;
    // kCopyObjectStateInMemory gives the form used for clones.
    std::vector<uint8_t> Write(Mesh& m, uint32_t flags = 0)
    {
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(m, bytes, flags);
        return bytes;
    }

    // The caller owns the returned mesh and must destroy it. A mesh comes back for damaged bytes
    // too, so tests have to look at its contents.
    Mesh* Read(const std::vector<uint8_t>& bytes, uint32_t flags = 0)
    {
        Mesh* read = NewMesh();
        DeserializeObjectFromBytes(*read, bytes, flags);
        return read;
    }

    // The Python reader's JSON summary of a stream.
    std::string ReadWithPython(const std::vector<uint8_t>& bytes)
    {
        const std::string in = ::testing::TempDir() + "mesh_stream.bin";
        const std::string out = ::testing::TempDir() + "mesh_stream.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the Python process opens it.
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const std::string command = std::string(NORVA_PYTHON) + " " + NORVA_MESH_READER + " " + in + " " + out;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }

    Mesh* mesh = nullptr;
};

TEST_F(MeshSerializationTest, WriteReadWriteIsByteIdenticalAtEveryLevel)
{
    for (uint8_t level = 0; level <= 3; ++level)
    {
        mesh->SetMeshCompression(level);
        // Levels above 0 lose precision, so the fixture's own values can't be the yardstick. The
        // comparison is between this first stream and a second one written from the decoded mesh,
        // which holds only if packing decoded values again gives the same steps.
        const std::vector<uint8_t> first = Write(*mesh);
        Mesh* read = Read(first);
        EXPECT_EQ(read->GetMeshCompression(), level);
        EXPECT_EQ(Write(*read), first) << "level " << int(level);
        EXPECT_EQ(read->GetVertexCount(), 4u);
        EXPECT_EQ(read->GetIndexCount(), 6u);
        DestroyObject(read);
    }
}

TEST_F(MeshSerializationTest, CompressedWeightsAndNormalsDecodeAsStored)
{
    mesh->SetMeshCompression(2);
    CompressedMesh packed;
    // The level is passed directly here; the one set on the mesh matters for the Write further
    // down.
    ASSERT_TRUE(packed.Compress(*mesh, 2));
    // UnpackUInt32 takes no length, so the target must be sized from the item count first. Weights
    // are in 31sts and add up to 31 per vertex, so a vertex's list ends once 31 is reached or
    // three are stored, the fourth being 31 - 12 - 9 - 6 = 4.
    std::vector<uint32_t> weights(packed.m_Weights.m_NumItems);
    packed.m_Weights.UnpackUInt32(weights.data());
    // 0.4 0.3 0.2 0.1 -> 12 9 6 (+4 implied); 0.5 0.5 -> 15 16; 1 0 0 0.0001 -> 31; none -> 31.
    EXPECT_EQ(weights, (std::vector<uint32_t>{12, 9, 6, 15, 16, 31, 31}));
    // Eight indices stand against seven weights, because the implied fourth weight of the first
    // vertex still needs its bone stored.
    std::vector<uint32_t> bones(packed.m_BoneIndices.m_NumItems);
    packed.m_BoneIndices.UnpackUInt32(bones.data());
    EXPECT_EQ(bones, (std::vector<uint32_t>{0, 1, 2, 3, 1, 2, 3, 2}));

    Mesh* read = Read(Write(*mesh));
    // This refers to the read mesh's own array, so it is valid only until that mesh is destroyed.
    const MeshArray<BoneInfluence>& skin = read->GetSkin();
    ASSERT_EQ(skin.size(), 4u);
    EXPECT_EQ(skin[0].weight[3], float(4.0 / 31.0));
    EXPECT_EQ(skin[0].boneIndex[3], 3);
    EXPECT_EQ(skin[1].weight[1], float(16.0 / 31.0));
    EXPECT_EQ(skin[1].weight[2], 0.0f);
    EXPECT_EQ(skin[2].weight[0], 1.0f);
    // The influence of 0.0001 was dropped when packing, so its bone index 2 comes back as 0.
    EXPECT_EQ(skin[2].boneIndex[3], 0);
    std::vector<Vector3f> normals(4);
    ASSERT_TRUE(read->GetNormals(normals.data()));
    // Normals are quantised, hence the tolerance; it is far smaller than the 1.6 between the two
    // signs of z.
    EXPECT_NEAR(normals[0].z, 0.8f, 0.02f);
    EXPECT_NEAR(normals[1].z, -0.8f, 0.02f);
    std::vector<ColorRGBA32> colors(4);
    ASSERT_TRUE(read->GetColors32(colors.data()));
    EXPECT_EQ(colors[3], ColorRGBA32(1, 2, 3, 4));
    DestroyObject(read);

    LogCapture log;
    CompressedMesh refused;
    // An unsupported level must fail and also say so, which is why the capture is set up before
    // the call.
    EXPECT_FALSE(refused.Compress(*mesh, 4));
    EXPECT_TRUE(log.Contains("Mesh compression level 4 is not supported (1 to 3)."));
}

TEST_F(MeshSerializationTest, ThePythonReaderReadsEveryField)
{
    const std::string plain = ReadWithPython(Write(*mesh));
    EXPECT_NE(plain.find("\"name\": \"quad\""), std::string::npos);
    EXPECT_NE(plain.find("\"indices\": [0, 1, 2, 0, 2, 3]"), std::string::npos);
    // The translation is stored as e03, e13, e23: the last of each row.
    EXPECT_NE(plain.find("[[1.0, 0.0, 0.0, 7.0], [0.0, 1.0, 0.0, 8.0], [0.0, 0.0, 1.0, 9.0], [0.0, 0.0, 0.0, 1.0]]"),
              std::string::npos);
    EXPECT_NE(plain.find("\"positions\": [[0.0, 0.0, 0.0], [0.0, 1.0, 0.0], [1.0, 1.0, 0.0], [1.0, 0.0, 0.0]]"),
              std::string::npos);
    // The reader prints 32-bit floats as doubles, so 0.4f appears with its full rounding error.
    EXPECT_NE(plain.find("\"weights\": [0.4000000059604645, 0.30000001192092896, 0.20000000298023224, 0.10000000149011612]"),
              std::string::npos);

    mesh->SetMeshCompression(2);
    const std::string packed = ReadWithPython(Write(*mesh));
    // Plain fields are empty; the geometry is in the packed vectors.
    EXPECT_NE(packed.find("\"indices\": []"), std::string::npos);
    EXPECT_NE(packed.find("\"skin\": []"), std::string::npos);
    // All six channel descriptors are zero, so the stream has no plain vertex layout left beside
    // the packed one.
    EXPECT_NE(packed.find("\"channels\": [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]"),
              std::string::npos);
    // These are the same seven weights that the C++ unpacking yields, here decoded without any
    // engine code.
    EXPECT_NE(packed.find("\"decoded\": [12, 9, 6, 15, 16, 31, 31]"), std::string::npos);
    EXPECT_NE(packed.find("\"decoded\": [0, 1, 2, 0, 2, 3]"), std::string::npos);
}

TEST_F(MeshSerializationTest, ClonesCarryThePlainGeometry)
{
    // The highest level is set so that any packing on the clone path would show up in the normals
    // compared below.
    mesh->SetMeshCompression(3);
    const std::vector<uint8_t> clone = Write(*mesh, kCopyObjectStateInMemory);
    Mesh* read = Read(clone, kCopyObjectStateInMemory);
    EXPECT_EQ(read->GetMeshCompression(), 3);
    std::vector<Vector3f> normals(4);
    ASSERT_TRUE(read->GetNormals(normals.data()));
    EXPECT_EQ(normals[0], Vector3f(0.6f, 0, 0.8f));
    DestroyObject(read);
}

TEST_F(MeshSerializationTest, DamagedStreamsEmptyTheMeshWithAnError)
{
    const std::vector<uint8_t> good = Write(*mesh);
    // Offsets of the fields to damage, found by writing variants of the mesh.
    struct Case
    {
        const char* what;
        // Applied to a freshly read copy, so the fixture's mesh stays intact for the next case.
        std::function<void(Mesh&)> damage;
        const char* message;
    };
    // The edits go through references to the mesh's arrays and so bypass the setters' checks. The
    // index buffer holds bytes, two per index: writing 9 to byte 2 turns the second index from 1
    // into 9, past the four vertices.
    const Case cases[] = {
        {"index past the vertices", [](Mesh& m) { m.GetIndexBuffer()[2] = 9; },
         "Mesh 'quad' is damaged (index past the vertices); it was emptied."},
        {"negative bone", [](Mesh& m) { m.GetSkin()[1].boneIndex[0] = -2; },
         "Mesh 'quad' is damaged (bone index outside the bind poses); it was emptied."},
        {"sub-mesh past the indices", [](Mesh& m) { m.GetSubMeshes()[0].indexCount = 99; },
         "Mesh 'quad' is damaged (sub-mesh range outside the index buffer); it was emptied."},
        {"blend-shape delta past the vertices",
         [](Mesh& m) {
             // No shape refers to this delta, so the reader has to check the delta array itself
             // and not just the ranges of the shapes.
             BlendShapeData& shapes = m.GetBlendShapeData();
             BlendShapeVertex delta;
             delta.index = 40;
             shapes.vertices.push_back(delta);
         },
         "Mesh 'quad' is damaged (blend shapes outside their arrays or the vertices); it was emptied."},
    };
    for (const Case& c : cases)
    {
        Mesh* damaged = Read(good);
        c.damage(*damaged);
        const std::vector<uint8_t> bytes = Write(*damaged);
        DestroyObject(damaged);
        // Capturing starts after the damaged mesh was written, so the message can only come from
        // reading it.
        LogCapture log;
        Mesh* read = Read(bytes);
        EXPECT_TRUE(log.Contains(c.message)) << c.what;
        EXPECT_EQ(read->GetVertexCount(), 0u) << c.what;
        EXPECT_EQ(read->GetIndexCount(), 0u) << c.what;
        EXPECT_TRUE(read->GetSkin().empty()) << c.what;
        DestroyObject(read);
    }

    // A blob shorter than the channels need: the last 4 bytes before the bounds
    // and flags hold the blob's tail; cutting the size field's value breaks it.
    Mesh* shortBlob = Read(good);
    std::vector<uint8_t> bytes = Write(*shortBlob);
    DestroyObject(shortBlob);
    const uint32_t dataSize = mesh->GetVertexData().GetDataSize();
    bool patched = false;
    // The stream is searched byte by byte for the size value. The second condition below skips a
    // chance match that has too few bytes behind it to be the blob's length.
    for (size_t i = 0; i + 4 <= bytes.size() && !patched; ++i)
    {
        uint32_t value;
        std::memcpy(&value, &bytes[i], 4);
        if (value == dataSize && i + 4 + dataSize <= bytes.size())
        {
            // The size field and the blob shrink by the same 16 bytes, so the fields after it are
            // still read from their right places and only the mismatch with the channels is left
            // to detect.
            const uint32_t smaller = dataSize - 16;
            std::memcpy(&bytes[i], &smaller, 4);
            bytes.erase(bytes.begin() + long(i + 4 + smaller), bytes.begin() + long(i + 4 + dataSize));
            patched = true;
        }
    }
    // Without a match the bytes would be undamaged and the checks below would say nothing about
    // short blobs.
    ASSERT_TRUE(patched);
    LogCapture log;
    Mesh* read = Read(bytes);
    EXPECT_TRUE(
        log.Contains("Mesh 'quad' is damaged (vertex data size does not match its channels and vertices); it was emptied."));
    EXPECT_EQ(read->GetVertexCount(), 0u);
    DestroyObject(read);
}
}
