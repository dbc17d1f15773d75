// The mesh model: vertex layouts for channel masks, resizing with carry-over,
// format conversion, the vertex data handed to devices, bounds, skin caches,
// mesh identifiers and the notification of both user lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Exercises the mesh model at two levels: bare VertexData buffers that are resized, filled and
// copied directly, and whole Mesh objects that add skins, sub-meshes, bounds and listeners on top.
// The fixture starts the engine before it makes a mesh, and gives each test a fresh one that
// TearDown destroys; tests that watch creation or destruction make further meshes and destroy
// those themselves. Most cases follow one path: lay out channels, write values through iterators
// or raw pointers, resize or convert, then read back. Device capabilities, the message log and
// mesh identifiers outlive a single mesh, so the tests that touch them restore, clear or release
// what they use.
class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartMeshTestEngine());
        mesh = NewMesh();
        ASSERT_NE(mesh, nullptr);
    }
    void TearDown() override { DestroyObject(mesh); }
    Mesh* mesh = nullptr;
};

// Channel numbers are bit positions in a mask: channels 0 and 3 together give 1 + 8 = 0x09, a mask
// that several tests write out directly.
uint32_t Bit(int channel) { return 1u << channel; }

// One expected layout. The arrays are indexed by channel number, and an absent channel must have
// stream, offset and dimension 0, so its row entries are compared just like those of present
// channels.
struct LayoutCase
{
    const char* name;
    uint32_t mask;
    bool skinned;
    uint32_t vertexCount;
    // Per channel: stream, offset (absent: dimension 0 and the whole record 0).
    int stream[kShaderChannelCount];
    int offset[kShaderChannelCount];
    int dimension[kShaderChannelCount];
    // Bytes per vertex in each stream. Offsets within a channel record count from the start of the
    // vertex inside its stream, while streamOffsets count from the start of the buffer.
    int strides[2];
    uint32_t streamOffsets[2];
    uint32_t dataSize;
};

// Worked through for the skinned row: the hot stream holds 12 + 12 + 16 = 40 bytes per vertex, so
// 3 vertices take 120 bytes and the cold stream starts at the next multiple of 16, 128. Its 4 + 8
// + 8 = 20 bytes per vertex add 60, giving 188 in total. With position alone the cold stream has
// no channels, and both its stride and its offset stay 0.
const LayoutCase kLayoutCases[] = {
    {"position normal colour uv0",
     0x0F,
     false,
     10,
     {0, 0, 0, 0, 0, 0},
     {0, 12, 24, 28, 0, 0},
     {3, 3, 1, 2, 0, 0},
     {36, 0},
     {0, 0},
     360},
    {"every channel", 63, false, 3, {0, 0, 0, 0, 0, 0}, {0, 12, 24, 28, 36, 44}, {3, 3, 1, 2, 2, 4}, {60, 0}, {0, 0}, 180},
    {"position and uv1 only", 0x11, false, 1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 12, 0}, {3, 0, 0, 0, 2, 0}, {20, 0}, {0, 0}, 20},
    // Hot stream: position, normal, tangent; cold stream: colour, uv0, uv1 at a 16-byte boundary.
    {"skinned hot and cold", 63, true, 3, {0, 0, 1, 1, 1, 0}, {0, 12, 0, 4, 12, 24}, {3, 3, 1, 2, 2, 4}, {40, 20}, {0, 128}, 188},
    {"skinned, position only", 0x01, true, 5, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, {12, 0}, {0, 0}, 60},
};

// Each row gets its own mesh, since the layout chosen by a resize depends on whether a skin is
// present and on what the mesh held before.
TEST_F(MeshTest, StreamLayoutFollowsTheChannelMask)
{
    for (const LayoutCase& c : kLayoutCases)
    {
        SCOPED_TRACE(c.name);
        Mesh* m = NewMesh();
        // A single influence is enough to select the hot and cold split. It has to be there before
        // the resize, because that is when the streams are laid out; the skin's size need not
        // match the vertex count for this.
        if (c.skinned)
            m->GetSkin().resize(1);
        // The result is the mask of channels that were added, not the mask now present. The two
        // agree here only because the mesh started without channels.
        EXPECT_EQ(m->ResizeVerticesDefault(c.vertexCount, c.mask), c.mask);
        const VertexData& data = m->GetVertexData();
        EXPECT_EQ(data.GetChannelMask(), c.mask);
        for (int ch = 0; ch < kShaderChannelCount; ++ch)
        {
            const ChannelInfo& info = data.GetChannel(ch);
            EXPECT_EQ(info.dimension, c.dimension[ch]) << "channel " << ch;
            EXPECT_EQ(info.stream, c.stream[ch]) << "channel " << ch;
            EXPECT_EQ(info.offset, c.offset[ch]) << "channel " << ch;
            if (c.dimension[ch] == 0)
            {
                EXPECT_EQ(info.format, 0) << "an absent channel's record is zero";
            }
        }
        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ(data.GetStream(s).stride, c.strides[s]) << "stream " << s;
            EXPECT_EQ(data.GetStream(s).offset, c.streamOffsets[s]) << "stream " << s;
        }
        // Two streams are the most these layouts use, so the third must stay empty even for a
        // skinned mesh with every channel.
        EXPECT_EQ(data.GetStream(2).channelMask, 0u);
        EXPECT_EQ(data.GetTotalStride(), uint32_t(c.strides[0] + c.strides[1]));
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        // The buffer is 32-byte aligned.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u);
        DestroyObject(m);
    }
}

// A resize and a default fill are separate steps: ResizeVerticesDefault reports which channels are
// new, and the caller passes that mask to InitChannelsToDefault. The test follows both kinds of
// new data, whole channels and extra vertices in old channels.
TEST_F(MeshTest, ResizingCarriesChannelsOverAndFillsDefaults)
{
    BuildMesh(*mesh, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}}, {{0, 1, 2}},
              Bit(kShaderChannelColor) | Bit(kShaderChannelTexCoord0));
    // Distinct u values per vertex make a shifted or wrongly strided copy visible later; vertex 3
    // holds (3, 0.5) and is the one checked.
    StrideIterator<Vector2f> uv = mesh->GetVertexData().MakeVector2ChannelIterator(kShaderChannelTexCoord0);
    for (int i = 0; i < 4; ++i)
        uv[i] = Vector2f(float(i), 0.5f);
    // Kept as an address only. An unchanged pointer after the next call shows that an identical
    // resize does not reallocate, so pointers and iterators into the buffer survive it.
    const uint8_t* before = mesh->GetVertexData().GetDataPtr();

    // Same mask and layout: nothing changes.
    EXPECT_EQ(mesh->ResizeVerticesDefault(4, mesh->GetChannelMask()), 0u);
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), before);

    // Growing from 4 to 6 with a normal channel added: the old values stay,
    // the caller's default fill gives white colours and zero normals.
    const uint32_t added =
        mesh->ResizeVerticesDefault(6, mesh->GetChannelMask() | Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord1));
    EXPECT_EQ(added, Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord1));
    // New channels need all 6 vertices filled, including the 4 old ones, which had no values for
    // them.
    mesh->InitChannelsToDefault(0, 6, added);
    // Old channels need only vertices 4 and 5. Starting at 0 here would overwrite the positions
    // and uvs that the resize has just carried over.
    mesh->InitChannelsToDefault(4, 2, mesh->GetChannelMask() & ~added);
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.MakeVector3ChannelIterator(kShaderChannelVertex)[2], Vector3f(7, 8, 9));
    EXPECT_EQ(data.MakeVector3ChannelIterator(kShaderChannelVertex)[5], Vector3f(0, 0, 0));
    EXPECT_EQ(data.MakeColorChannelIterator(kShaderChannelColor)[5].GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(data.MakeColorChannelIterator(kShaderChannelColor)[1].GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(data.MakeVector3ChannelIterator(kShaderChannelNormal)[3], Vector3f(0, 0, 0));
    // A new second uv set copies the first.
    EXPECT_EQ(data.MakeVector2ChannelIterator(kShaderChannelTexCoord1)[3], Vector2f(3.0f, 0.5f));
    EXPECT_EQ(data.MakeVector2ChannelIterator(kShaderChannelTexCoord0)[3], Vector2f(3.0f, 0.5f));
}

// Growing takes one of two routes. With the records unchanged, the old bytes are still valid at
// the same places; with a moved stream, each channel must be copied to its new address. Both have
// to keep the old vertices.
TEST_F(MeshTest, IdenticalRecordsKeepTheBufferContentsInPlace)
{
    // One stream: a new count changes no channel or stream record.
    VertexData data;
    // Mask 0x09 is position and uv0, 12 + 8 = 20 bytes in one stream. Neither the stride nor an
    // offset depends on the count, so going to 1000 vertices only lengthens the buffer to 20000
    // bytes.
    ASSERT_TRUE(data.Resize(4, 0x09, kStreamsDefault, kChannelsFloat));
    for (int v = 0; v < 4; ++v)
        data.MakeVector3ChannelIterator(kShaderChannelVertex)[v] = Vector3f(float(v), 1, 2);
    ASSERT_TRUE(data.Resize(1000, 0x09, kStreamsDefault, kChannelsFloat));
    EXPECT_EQ(data.GetDataSize(), 20000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(data.MakeVector3ChannelIterator(kShaderChannelVertex)[v], Vector3f(float(v), 1, 2));
    // Two streams move the second stream with the count: the channels are copied over.
    VertexData split;
    // Position and normal make a 24-byte hot stream. At 3 vertices it ends at 72 and the cold
    // stream starts at 80; at 5 vertices it ends at 120 and the cold stream starts at 128. A
    // colour left at its old address would then lie inside the hot stream.
    ASSERT_TRUE(split.Resize(3, 0x0F, kStreamsSkinnedHotCold, kChannelsFloat));
    split.MakeColorChannelIterator(kShaderChannelColor)[2] = ColorRGBA32(1, 2, 3, 4);
    ASSERT_TRUE(split.Resize(5, 0x0F, kStreamsSkinnedHotCold, kChannelsFloat));
    EXPECT_EQ(split.GetStream(1).offset, 128u);
    EXPECT_EQ(split.MakeColorChannelIterator(kShaderChannelColor)[2].GetPacked(), ColorRGBA32(1, 2, 3, 4).GetPacked());
}

// A new uv1 normally copies uv0. Without a uv0 there is no source, and the fill must fall back to
// zeros rather than read an absent channel, whose record is all zero and would point at the
// positions.
TEST_F(MeshTest, AddingUV1WithoutUV0GivesZeros)
{
    BuildMesh(*mesh, {{1, 2, 3}, {4, 5, 6}}, {{0, 1, 1}});
    const uint32_t added = mesh->ResizeVerticesDefault(2, mesh->GetChannelMask() | Bit(kShaderChannelTexCoord1));
    mesh->InitChannelsToDefault(0, 2, added);
    EXPECT_EQ(mesh->GetVertexData().MakeVector2ChannelIterator(kShaderChannelTexCoord1)[1], Vector2f(0, 0));
}

TEST_F(MeshTest, NewUV1CopiesUV0FromItsOwnStream)
{
    // uv1 alone in a second stream: the two sets have different strides.
    const VertexStreamsLayout split = {{0x0F, 0x10, 0, 0}};
    const uint32_t mask = Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0) | Bit(kShaderChannelTexCoord1);
    mesh->ResizeVertices(5, mask, split, kChannelsFloat);
    // Stream 0 steps 12 + 8 = 20 bytes and stream 1 steps 8. With equal strides the test could not
    // tell whether the copy walks uv0 by its own stride or by uv1's.
    ASSERT_NE(mesh->GetVertexData().GetStream(0).stride, mesh->GetVertexData().GetStream(1).stride);
    StrideIterator<Vector2f> uv0 = mesh->GetVertexData().MakeVector2ChannelIterator(kShaderChannelTexCoord0);
    for (int i = 0; i < 5; ++i)
        uv0[i] = Vector2f(float(i), float(10 * i));
    // Starts at vertex 2 so that the first vertex must be applied to the source as well as to the
    // destination. Vertex 2 has to receive (2, 20), not the (0, 0) of vertex 0.
    mesh->InitChannelsToDefault(2, 3, Bit(kShaderChannelTexCoord1));
    const StrideIterator<Vector2f> uv1 = mesh->GetVertexData().MakeVector2ChannelIterator(kShaderChannelTexCoord1);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(uv1[i], Vector2f(float(i), float(10 * i))) << "vertex " << i;
}

TEST_F(MeshTest, HalfAndByteChannelsConvertToFloat)
{
    // Source: Float16 uv0 (2) and Byte normal (4); destination: the float layout.
    VertexData source;
    ASSERT_TRUE(
        source.Resize(4, Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord0), kStreamsDefault, kChannelsByteNormals));
    // Chosen for the edges of the half format: ordinary values, the smallest subnormal, both
    // infinities, negative zero, a rounded third and the smallest normal. A conversion that only
    // rebiases the exponent would get the subnormal, zero and infinity cases wrong.
    const uint16_t halves[4][2] = {{0x3C00, 0xC000}, {0x0001, 0x7C00}, {0x8000, 0x3555}, {0xFC00, 0x0400}};
    const uint8_t bytes[4][4] = {{0, 128, 255, 7}, {255, 255, 255, 255}, {0, 0, 0, 0}, {128, 128, 128, 128}};
    for (int v = 0; v < 4; ++v)
    {
        // Both channels take 4 bytes per vertex, two halves or four bytes, so the same length
        // serves both copies. The raw pointers are stepped by the stream's stride because the
        // channels are interleaved.
        std::memcpy(source.GetChannelPointer(kShaderChannelTexCoord0) + v * source.GetStream(0).stride, halves[v], 4);
        std::memcpy(source.GetChannelPointer(kShaderChannelNormal) + v * source.GetStream(0).stride, bytes[v], 4);
    }
    VertexData destination;
    ASSERT_TRUE(destination.Resize(4, Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord0), kStreamsDefault, kChannelsFloat));
    LogCapture log;
    // CopyChannels works channel by channel on the mask it is given and looks up format, stream
    // and offset separately for source and destination, so the two buffers may be laid out
    // differently. Both must already hold the given number of vertices.
    VertexData::CopyChannels(4, destination.GetChannelMask(), source, destination);
    EXPECT_TRUE(log.Entries().empty());

    const StrideIterator<Vector2f> uv = destination.MakeVector2ChannelIterator(kShaderChannelTexCoord0);
    EXPECT_EQ(uv[0].x, 1.0f);
    EXPECT_EQ(uv[0].y, -2.0f);
    EXPECT_EQ(uv[1].x, std::ldexp(1.0f, -24));
    EXPECT_EQ(uv[1].y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(uv[2].x, 0.0f);
    // Negative zero compares equal to 0.0f, so the check above would pass with the sign lost; the
    // sign bit is tested on its own.
    EXPECT_TRUE(std::signbit(uv[2].x));
    EXPECT_FLOAT_EQ(uv[2].y, 0.33325195f);
    EXPECT_EQ(uv[3].x, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(uv[3].y, std::ldexp(1.0f, -14));

    // Bytes 0, 128, 255 give -1, about 0.0039, 1; the fourth component is dropped.
    const StrideIterator<Vector3f> n = destination.MakeVector3ChannelIterator(kShaderChannelNormal);
    // The mapping is b / 255 * 2 - 1: 0 gives -1, 255 gives 1, and 128 gives 256 / 255 - 1, about
    // 0.0039. No byte maps to exactly zero, which is why that component is checked with a
    // tolerance.
    EXPECT_EQ(n[0].x, -1.0f);
    EXPECT_NEAR(n[0].y, 0.0039f, 1e-4f);
    EXPECT_EQ(n[0].z, 1.0f);
    EXPECT_EQ(n[1], Vector3f(1, 1, 1));
    EXPECT_EQ(n[2], Vector3f(-1, -1, -1));
}

// Conversion runs only towards float. A refused channel must leave the destination bytes alone,
// and the refusal must not stop the remaining channels from being copied.
TEST_F(MeshTest, ConversionIntoHalfIsRefusedOncePerChannel)
{
    VertexData source;
    ASSERT_TRUE(source.Resize(2, 0x1F, kStreamsDefault, kChannelsFloat));
    VertexData destination;
    ASSERT_TRUE(destination.Resize(2, 0x1F, kStreamsDefault, kChannelsFloat16));
    // The two fills differ so that every destination byte tells its story: 0xAB means untouched, 0
    // means copied from the source.
    std::memset(destination.GetDataPtr(), 0xAB, destination.GetDataSize());
    std::memset(source.GetDataPtr(), 0, source.GetDataSize());
    LogCapture log;
    VertexData::CopyChannels(2, 0x1F, source, destination);
    // Normal, uv0 and uv1 are float into half: one message each; position and colour copy.
    int refusals = 0;
    // The comparison adds 1 for a match and 0 otherwise, so unrelated log entries do not upset the
    // count. Two vertices still give three messages, one per channel and not one per vertex.
    for (const CapturedLogEntry& e : log.Entries())
        refusals += e.message == "Unsupported conversion of vertex formats";
    EXPECT_EQ(refusals, 3);
    EXPECT_EQ(destination.GetChannelPointer(kShaderChannelNormal)[0], 0xAB);
    EXPECT_EQ(destination.GetChannelPointer(kShaderChannelTexCoord1)[3], 0xAB);
    EXPECT_EQ(destination.GetChannelPointer(kShaderChannelVertex)[0], 0);

    // A count of 0 writes and logs nothing for supported pairs.
    log.Clear();
    VertexData::CopyChannels(0, 0x05, source, destination);
    EXPECT_TRUE(log.Entries().empty());
}

// The layouts give strides of 28, 20 and 24 bytes. Copying all four source floats into the
// two-float slot would write bytes 12 to 27 of a 20-byte vertex and so destroy x and y of the next
// position; the copy length must come from the smaller dimension.
TEST_F(MeshTest, SameFormatCopyTakesTheSmallerDimension)
{
    // uv0 of dimension 4 laid out again with dimension 2 and back with 3.
    VertexChannelsLayout wide = kChannelsFloat;
    wide.channels[kShaderChannelTexCoord0].dimension = 4;
    VertexChannelsLayout narrow = kChannelsFloat;
    VertexChannelsLayout three = kChannelsFloat;
    three.channels[kShaderChannelTexCoord0].dimension = 3;
    const uint32_t mask = Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0);
    mesh->ResizeVertices(3, mask, kStreamsDefault, wide);
    for (int v = 0; v < 3; ++v)
    {
        mesh->GetVertexData().MakeVector3ChannelIterator(kShaderChannelVertex)[v] = Vector3f(float(v), 1, 2);
        mesh->GetVertexData().MakeVector4ChannelIterator(kShaderChannelTexCoord0)[v] = Vector4f(5, 6, 7, 8);
    }
    // The steps run in order on one mesh, each starting from the result of the one before.
    // Narrowing drops 7 and 8 for good, so widening to three components finds only 5 and 6 and
    // leaves the third at zero.
    struct
    {
        const char* name;
        const VertexChannelsLayout* layout;
        Vector3f uv;
    } steps[] = {
        {"narrower", &narrow, Vector3f(5, 6, 0)},
        {"wider again", &three, Vector3f(5, 6, 0)},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        mesh->ResizeVertices(3, mask, kStreamsDefault, *step.layout);
        const VertexData& data = mesh->GetVertexData();
        const int dimension = data.GetChannel(kShaderChannelTexCoord0).dimension;
        for (int v = 0; v < 3; ++v)
        {
            // The following vertex's position is not overwritten by the wider source.
            EXPECT_EQ(data.MakeVector3ChannelIterator(kShaderChannelVertex)[v], Vector3f(float(v), 1, 2));
            const float* uv =
                reinterpret_cast<const float*>(data.GetChannelPointer(kShaderChannelTexCoord0) + v * data.GetStream(0).stride);
            // Only the components the current layout has are compared. The dimension is 2 or 3
            // here, so the index stays within the three floats of the expected vector.
            for (int i = 0; i < dimension; ++i)
                EXPECT_EQ(uv[i], (&step.uv.x)[i]) << "vertex " << v << " component " << i;
        }
    }
}

// CopyChannels leaves a refused channel's bytes as it found them, so a resize has to hand it a
// cleared buffer. Otherwise the mesh would show whatever the new memory happened to contain as
// normals and uvs.
TEST_F(MeshTest, ChannelsTheCopyCannotConvertAreZeroAfterAResize)
{
    // Float normals and uvs into the half layout: refused by the copy, left zero.
    BuildMesh(*mesh, {{1, 2, 3}, {4, 5, 6}}, {{0, 1, 1}}, Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord0));
    // A nonzero source value matters here: if the float bytes were copied raw into the half
    // channel, an all-zero normal would hide it.
    mesh->GetVertexData().MakeVector3ChannelIterator(kShaderChannelNormal)[1] = Vector3f(0, 1, 0);
    LogCapture log;
    mesh->ResizeVertices(2, mesh->GetChannelMask(), kStreamsDefault, kChannelsFloat16);
    EXPECT_FALSE(log.Entries().empty());
    const VertexData& data = mesh->GetVertexData();
    // The byte count below assumes two bytes per component, which holds only once the channel
    // really has the half format.
    ASSERT_EQ(data.GetChannel(kShaderChannelNormal).format, kChannelFormatFloat16);
    for (int channel : {int(kShaderChannelNormal), int(kShaderChannelTexCoord0)})
    {
        const size_t bytes = 2u * data.GetChannel(channel).dimension;
        for (int v = 0; v < 2; ++v)
        {
            const uint8_t* p = data.GetChannelPointer(channel) + v * data.GetStream(0).stride;
            for (size_t i = 0; i < bytes; ++i)
                EXPECT_EQ(p[i], 0) << "channel " << channel << " vertex " << v << " byte " << i;
        }
    }
    EXPECT_EQ(data.MakeVector3ChannelIterator(kShaderChannelVertex)[1], Vector3f(4, 5, 6));
}

// The limit has to be checked on the full sum before it is narrowed. Kept in one byte, 256 would
// become 0, 60 * 4 + 8 * 4 = 272 would become 16, and 255 * 4 = 1020 would become 252, which looks
// like a valid stride.
TEST_F(MeshTest, StridesPastOneByteAreRefused)
{
    struct
    {
        const char* name;
        int positionDimension;
        int uvDimension;
        bool accepted;
    } cases[] = {
        {"252-byte stride", 63, 0, true},
        {"256-byte stride", 64, 0, false},
        {"two channels past 255", 60, 8, false},
        {"255-byte dimension", 255, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexChannelsLayout layout = kChannelsFloat;
        layout.channels[kShaderChannelVertex].dimension = uint8_t(c.positionDimension);
        layout.channels[kShaderChannelTexCoord0].dimension = uint8_t(c.uvDimension);
        const uint32_t mask = Bit(kShaderChannelVertex) | (c.uvDimension != 0 ? Bit(kShaderChannelTexCoord0) : 0u);
        VertexData data;
        // A valid layout comes first, so that a refused resize has something to preserve: 2
        // vertices with a 12-byte stride. The log capture starts afterwards and holds only what
        // the tested call reports.
        ASSERT_TRUE(data.Resize(2, Bit(kShaderChannelVertex), kStreamsDefault, kChannelsFloat));
        LogCapture log;
        EXPECT_EQ(data.Resize(4, mask, kStreamsDefault, layout), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(data.GetStream(0).stride, c.positionDimension * 4);
            EXPECT_TRUE(log.Entries().empty());
        }
        else
        {
            // Nothing changed.
            EXPECT_EQ(data.GetVertexCount(), 2u);
            EXPECT_EQ(data.GetStream(0).stride, 12);
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].message, "Mesh vertex stride is too large");
        }
    }
}

// The compression setting is stored on the mesh but combined with the device capability each time
// the layout is asked for. Setting it while the capability is off is therefore allowed and takes
// effect later without being set again.
TEST_F(MeshTest, CompressedLayoutsNeedTheDeviceCapability)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole process, so the old value goes back at the end.
    // Only EXPECT checks stand in between; an ASSERT that failed would return early and leave the
    // changed value for later tests.
    const bool saved = caps.hasCompressedVertexChannels;
    mesh->SetStreamCompression(kStreamCompressionFloat16);
    caps.hasCompressedVertexChannels = false;
    // Addresses are compared because the mesh returns one of the shared layout constants, not a
    // copy.
    EXPECT_EQ(&mesh->GetChannelsLayout(), &kChannelsFloat);
    caps.hasCompressedVertexChannels = true;
    EXPECT_EQ(&mesh->GetChannelsLayout(), &kChannelsFloat16);
    mesh->SetStreamCompression(kStreamCompressionByteNormals);
    EXPECT_EQ(&mesh->GetChannelsLayout(), &kChannelsByteNormals);
    mesh->ResizeVerticesDefault(3, Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal));
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelNormal).format, kChannelFormatByte);
    // The float position takes 12 bytes and the byte normal 4 * 1, against 24 bytes for the same
    // two channels as floats.
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).stride, 16);
    caps.hasCompressedVertexChannels = saved;
}

// Two shader needs are met differently. A missing uv1 is only an alias in the returned records and
// costs no memory, while missing colours need real storage and change the mesh itself.
TEST_F(MeshTest, VertexBufferDataPresentsUV0AsUV1AndGainsWhiteColours)
{
    BuildMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, Bit(kShaderChannelTexCoord0));
    VertexBufferData data;
    mesh->GetVertexBufferData(data, Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord1));
    EXPECT_EQ(data.channels[kShaderChannelTexCoord1].offset, data.channels[kShaderChannelTexCoord0].offset);
    EXPECT_EQ(data.channels[kShaderChannelTexCoord1].dimension, 2);
    // The mesh has 0x01 + 0x08 = 0x09; aliasing uv1 adds 0x10. The data size stays the same
    // because both uv channels point at the same bytes.
    EXPECT_EQ(data.streams[0].channelMask, 0x19u);
    EXPECT_EQ(data.vertexCount, 3);
    EXPECT_EQ(data.dataSize, mesh->GetVertexData().GetDataSize());
    // The mesh's own records are not changed.
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord1));
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).channelMask, 0x09u);

    // A shader that reads colours gives the mesh an opaque white colour channel.
    mesh->GetVertexBufferData(data, Bit(kShaderChannelVertex) | Bit(kShaderChannelColor));
    ASSERT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelColor));
    // A colour counts as one packed four-byte component, not as four.
    EXPECT_EQ(data.channels[kShaderChannelColor].dimension, 1);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(mesh->GetVertexData().MakeColorChannelIterator(kShaderChannelColor)[v].GetPacked(), 0xFFFFFFFFu);
    // Adding the colour channel widens each vertex, so the positions had to move. Vertex 1 shows
    // that they were carried over.
    EXPECT_EQ(mesh->GetVertexData().MakeVector3ChannelIterator(kShaderChannelVertex)[1], Vector3f(1, 0, 0));
}

TEST_F(MeshTest, BoundsCoverPositionsBlendShapesAndSubMeshes)
{
    BuildMesh(*mesh, {{0, 0, 0}, {2, 4, 6}, {-2, 0, 0}}, {{0, 1, 1}, {2, 2, 2}});
    // Whole mesh (0..2 and -2).
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(0, 2, 3));
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(2, 2, 3));
    // First sub-mesh: vertices 0 and 1.
    EXPECT_EQ(mesh->GetSubMeshFast(0).localAABB.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(mesh->GetSubMeshFast(0).localAABB.m_Extent, Vector3f(1, 2, 3));
    // Sub-mesh 1 names vertex 2 three times. Its range counts vertices spanned, not indices, so it
    // covers one vertex.
    EXPECT_EQ(mesh->GetSubMeshFast(1).firstVertex, 2u);
    EXPECT_EQ(mesh->GetSubMeshFast(1).vertexCount, 1u);

    // A delta that moves vertex 1 out of the base bounds widens them.
    mesh->GetBlendShapeData().vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 4), {}, {}, 1});
    // Writing into the blend shape data does not refresh the bounds; they have to be computed
    // again. Vertex 1 at (2, 4, 6) plus the delta (0, 0, 4) reaches z = 10.
    mesh->ComputeBounds();
    EXPECT_EQ(mesh->GetLocalAABB().GetMax(), Vector3f(2, 4, 10));

    Mesh* empty = NewMesh();
    // Without vertices the bounds must come out as a zero box at the origin, not as the inverted
    // box that a minimum and maximum search starts from.
    empty->ComputeBounds();
    EXPECT_EQ(empty->GetLocalAABB().m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(empty->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
    EXPECT_EQ(empty->GetSubMeshCount(), 1u);
    EXPECT_TRUE(empty->HasNoObjectReferences());
    EXPECT_EQ(empty->GetSubMeshIndexData(0), nullptr);
    DestroyObject(empty);
}

// Data is returned only for a sub-mesh that exists, starts on an even byte, ends within the buffer
// and has at least one index. Being in the buffer is the weaker condition: an empty range passes
// it and still yields a null pointer.
TEST_F(MeshTest, SubMeshIndexDataNeedsAWholeAlignedRange)
{
    BuildMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 2, 1, 0}}); // 12 bytes of indices
    struct
    {
        uint32_t firstByte;
        uint32_t indexCount;
        bool inBuffer;
        bool hasData;
    } cases[] = {
        {0, 6, true, true},    {6, 3, true, true},   {1, 2, false, false}, // odd start
        {10, 2, false, false},                                             // starts inside, runs past the end
        {8, 3, false, false},  {12, 0, true, false},                       // empty, at the end
        {14, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first byte " << c.firstByte << ", " << c.indexCount << " indices");
        mesh->GetSubMeshes()[0].firstByte = c.firstByte;
        mesh->GetSubMeshes()[0].indexCount = c.indexCount;
        EXPECT_EQ(mesh->IsSubMeshInIndexBuffer(0), c.inBuffer);
        const uint16_t* data = mesh->GetSubMeshIndexData(0);
        EXPECT_EQ(data != nullptr, c.hasData);
        if (data != nullptr)
        {
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(data), mesh->GetIndexBuffer().data() + c.firstByte);
        }
    }
    // The mesh has one sub-mesh, so index 1 must be answered rather than used to read past the
    // array.
    EXPECT_FALSE(mesh->IsSubMeshInIndexBuffer(1));
    EXPECT_EQ(mesh->GetSubMeshIndexData(1), nullptr);
}

// Lists divide the index count and strips subtract from it: 9 / 3 = 3 for topology 0, 6 - 2 = 4
// for topology 1. An unknown topology counts no primitives. The counts are unsigned, so
// subtracting 2 from 1 without a check would give 4294967295.
TEST_F(MeshTest, PrimitiveCountPerTopology)
{
    struct
    {
        int topology;
        uint32_t indices;
        uint32_t primitives;
    } cases[] = {
        {0, 9, 3},
        {1, 6, 4},
        {2, 8, 4},
        {3, 6, 3},
        {4, 5, 4},
        {5, 7, 7},
        {9, 6, 0},
        // Strips too short for one primitive count none (no wrap-around).
        {1, 0, 0},
        {1, 1, 0},
        {1, 2, 0},
        {4, 0, 0},
        {4, 1, 0},
    };
    for (const auto& c : cases)
    {
        // GetPrimitiveCount looks at the mesh's sub-meshes, so the list is reset to a single fresh
        // one for each case. No index buffer is needed for the count.
        mesh->GetSubMeshes().assign(1, SubMesh());
        mesh->GetSubMeshes()[0].topology = c.topology;
        mesh->GetSubMeshes()[0].indexCount = c.indices;
        EXPECT_EQ(mesh->GetPrimitiveCount(), c.primitives) << "topology " << c.topology;
    }
}

// Covers what is derived from the skin: reduced weights for one and two bones per vertex, the
// highest bone index, and a box per bone in that bone's own space.
TEST_F(MeshTest, SkinWeightCachesAndBoneBounds)
{
    BuildMesh(*mesh, {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, {{0, 1, 2}});
    EXPECT_EQ(mesh->GetBoneWeights(4), nullptr);
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 0);
    // The queries above ran without a skin. Clearing the caches before the influences are written
    // keeps their answers from being used for the new skin.
    mesh->ClearSkinCaches();
    mesh->GetSkin() = {
        BoneInfluence{{0.5f, 0.25f, 0.25f, 0}, {0, 1, 2, 0}},
        BoneInfluence{{1, 0, 0, 0}, {1, 3, 0, 0}},
        BoneInfluence{{0.25f, 0.25f, 0, 0}, {0, 1, 0, 5}},
    };
    // Adding a skin moves the vertices into the hot and cold streams.
    mesh->ResizeVerticesDefault(3, mesh->GetChannelMask() | Bit(kShaderChannelColor));
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelColor).stream, 1);
    EXPECT_EQ(mesh->GetVertexData().MakeVector3ChannelIterator(kShaderChannelVertex)[2], Vector3f(0, 0, 3));

    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    // The first two weights are scaled to sum to 1 again: 0.5 / (0.5 + 0.25) = 2/3 for vertex 0,
    // and 0.25 / 0.5 = 0.5 for vertex 2.
    EXPECT_FLOAT_EQ(two[0].weight[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(two[2].weight[1], 0.5f);
    // With one bone per vertex no weight is stored, just the index of the first influence. Three
    // bones have no reduced form, hence the null pointer below.
    const int32_t* one = static_cast<const int32_t*>(mesh->GetBoneWeights(1));
    EXPECT_EQ(one[1], 1);
    EXPECT_EQ(mesh->GetBoneWeights(3), nullptr);
    // Weights are not looked at: the 5 of a zero weight counts.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 5);

    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(10, 0, 0));
    mesh->GetBindposes() = {Matrix4x4f(), shift, Matrix4x4f(), Matrix4x4f()};
    // Each vertex with a nonzero weight is moved by the bone's bind pose and added to that bone's
    // box. Bone 1 has all three vertices, which the shift takes to (11, 0, 0), (10, 2, 0) and (10,
    // 0, 3). Unlike the highest bone index, the boxes do regard the weights.
    const MeshArray<MinMaxAABB>& bones = mesh->GetCachedBonesBounds();
    ASSERT_EQ(bones.size(), 4u);
    EXPECT_EQ(bones[0].m_Min, Vector3f(0, 0, 0));
    EXPECT_EQ(bones[0].m_Max, Vector3f(1, 0, 3));
    EXPECT_EQ(bones[1].m_Min, Vector3f(10, 0, 0));
    EXPECT_EQ(bones[1].m_Max, Vector3f(11, 2, 3));
    // Bone 3 has only a zero weight: empty.
    EXPECT_GT(bones[3].m_Min.x, bones[3].m_Max.x);
}

// When the first two weights sum to 0, scaling them would divide by zero. Such a vertex is given
// fully to its first bone, even where the third and fourth influences carry the weight, as in
// vertex 0. The bone indices are kept as they were.
TEST_F(MeshTest, TwoBoneWeightsWithoutWeightFollowTheFirstBone)
{
    mesh->GetSkin() = {
        BoneInfluence{{0, 0, 0.75f, 0.25f}, {4, 2, 1, 0}},
        BoneInfluence{{0, 0, 0, 0}, {3, 1, 0, 0}},
    };
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    for (int v = 0; v < 2; ++v)
    {
        EXPECT_EQ(two[v].weight[0], 1.0f) << "vertex " << v;
        EXPECT_EQ(two[v].weight[1], 0.0f) << "vertex " << v;
    }
    EXPECT_EQ(two[0].boneIndex[0], 4);
    EXPECT_EQ(two[1].boneIndex[1], 1);
}

// An identifier is handed out when the mesh awakes, not when it is created, and goes back when the
// mesh is destroyed. Zero means that none has been assigned.
TEST_F(MeshTest, MeshIdentifiersAreReusedLastReleasedFirst)
{
    Mesh* a = NewMesh();
    Mesh* b = NewMesh();
    a->AwakeFromLoad(kDefaultAwakeFromLoad);
    b->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(a->GetMeshID(), 0);
    EXPECT_NE(a->GetMeshID(), b->GetMeshID());
    const int released = a->GetMeshID();
    // Mesh b stays alive across this, so its identifier is still taken and the next mesh to awake
    // must get the one just released.
    DestroyObject(a);
    Mesh* c = NewMesh();
    EXPECT_EQ(c->GetMeshID(), 0);
    c->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(c->GetMeshID(), released);
    DestroyObject(b);
    DestroyObject(c);
}

// A listener that writes down each event and can take itself out of the mesh's list from inside
// the callback. It embeds its own list node, so it must not move while linked, and it keeps only a
// reference to the log, which has to outlive it.
class RecordingIntermediateUser : public MeshIntermediateUser
{
public:
    explicit RecordingIntermediateUser(std::vector<std::string>& log, const char* name)
        : node(this)
        , m_Log(log)
        , m_Name(name)
    {
    }
    void OnMeshDeleted(Mesh&) override
    {
        m_Log.push_back(m_Name + " deleted");
        if (unlinkOnEvent)
            node.Unlink();
    }
    void OnMeshBoundsChanged(Mesh&) override
    {
        m_Log.push_back(m_Name + " bounds");
        if (unlinkOnEvent)
            node.Unlink();
    }
    MeshIntermediateUserNode node;
    // Read on every event, so it can be set after construction and before the mesh sends its first
    // notification.
    bool unlinkOnEvent = false;

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// The walk must have found its next node before it calls a user, since the callback may unlink the
// current one. The second user hears the first event, leaves, and is therefore missing from the
// deletion messages.
TEST_F(MeshTest, IntermediateUsersHearBoundsChangesAndDeletionInOrder)
{
    std::vector<std::string> log;
    RecordingIntermediateUser first(log, "first"), second(log, "second"), third(log, "third");
    second.unlinkOnEvent = true; // unlinking itself while told must not stop the walk
    Mesh* m = NewMesh();
    m->AddIntermediateUser(first.node);
    m->AddIntermediateUser(second.node);
    m->AddIntermediateUser(third.node);

    m->NotifyUsers(kMeshUserBoundsChanged);
    EXPECT_EQ(log, (std::vector<std::string>{"first bounds", "second bounds", "third bounds"}));
    log.clear();
    // An event number without a callback reaches nobody and is not taken for a bounds change.
    m->NotifyUsers(7);
    EXPECT_TRUE(log.empty());
    DestroyObject(m);
    EXPECT_EQ(log, (std::vector<std::string>{"first deleted", "third deleted"}));
    // The destroyed mesh left no node linked.
    EXPECT_FALSE(first.node.IsLinked());
    EXPECT_FALSE(third.node.IsLinked());
}

// Object users are told by messages instead of virtual calls. The node refers to the object, so
// the object is destroyed only after the mesh has gone and unlinked the node.
TEST_F(MeshTest, ObjectUsersGetMeshMessagesNamingTheMesh)
{
    Object* filter = NewMeshUserObject("filter");
    MeshObjectUserNode node(filter);
    Mesh* m = NewMesh();
    m->AddObjectUser(node);
    // The log is shared by everything in the process; clearing it leaves only what the following
    // calls send.
    MeshMessageLog().clear();
    BuildMesh(*m, {{0, 0, 0}, {1, 1, 1}}, {{0, 1, 0}});
    // A channel mask of 0 still counts as a modification and notifies the users. Together with the
    // build it makes two messages.
    m->SetChannelsDirty(0, false);
    EXPECT_EQ(MeshMessageLog(), (std::vector<std::string>{"OnDidModifyMesh:filter", "OnDidModifyMesh:filter"}));
    MeshMessageLog().clear();
    DestroyObject(m);
    EXPECT_EQ(MeshMessageLog(), (std::vector<std::string>{"OnDidModifyMeshDelete:filter"}));
    EXPECT_FALSE(node.IsLinked());
    DestroyObject(filter);
}
}
