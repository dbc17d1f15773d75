// The client's vertex buffers: stream maps on the client copy and their bytes
// reaching the worker's buffer, lost data, the dynamic buffer's chunks, the
// indices the worker keeps for its buffer, and CPU skinning on the worker.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GraphicsDevices/threaded/ThreadedVBO.h"
#include "tests/Runtime/GraphicsDevices/threaded/ClientDeviceFixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
using GfxThreadedVBO = ClientDeviceTest;

// Four positions in stream 0.
struct Quad
{
    // Corners of a unit square, three floats each. Later tests rely on two values: index 3, the
    // second corner's x, is 1, and index 11, the last corner's z, is 0.
    float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The result points into this Quad and copies nothing, so the Quad must outlive its use.
    VertexBufferData Data() const
    {
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        // The stride of 12 is three 4-byte floats; four vertices make the 48 bytes of dataSize.
        data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 12};
        data.data = reinterpret_cast<const uint8_t*>(positions);
        data.vertexCount = 4;
        data.dataSize = sizeof(positions);
        return data;
    }
};

// The casts are unchecked and hold only for buffers made by the fixture's client over its
// recording device. Call it once the worker has caught up, after Sync or another call that waits
// for it.
WorkerRecordingVBO& RealOf(VBO* vbo) { return *static_cast<WorkerRecordingVBO*>(static_cast<ThreadedVBO*>(vbo)->GetRealVBO()); }
}

TEST_F(GfxThreadedVBO, StreamsMapByTheirModeAndTheirBytesReachTheRealBuffer)
{
    // Two modes by three usages give six runs, each with a client of its own from Start to Stop.
    for (const ClientMode& mode : {kThreadedClient, kNonThreadedClient})
        for (int usage : {int(kStreamUsageStatic), int(kStreamUsageDynamic), int(kStreamUsageStreaming)})
        {
            SCOPED_TRACE(std::string(mode.name) + " usage " + std::to_string(usage));
            Start(mode.flags);
            VBO* vbo = client->CreateVBO();
            vbo->SetStreamUsage(0, usage);
            const Quad quad;
            vbo->UpdateVertexData(quad.Data());
            VertexStreamData mapped;
            // A static stream refuses the map; dynamic and streaming ones grant it.
            const bool expected = usage != kStreamUsageStatic;
            ASSERT_EQ(vbo->MapVertexStream(mapped, 0), expected);
            EXPECT_EQ(vbo->IsStreamMapped(0), expected);
            if (expected)
            {
                EXPECT_EQ(mapped.stride, 12);
                EXPECT_EQ(mapped.vertexCount, 4);
                // Four vertices of 12 bytes are 48 bytes, or 12 floats. Each gets its own index,
                // so a shifted or shortened copy would show.
                for (int i = 0; i < 12; ++i)
                    reinterpret_cast<float*>(mapped.buffer)[i] = float(i);
                // The unmap is what sends the bytes on. The worker's buffer may be read only after
                // the Sync that follows.
                vbo->UnmapVertexStream(0);
                EXPECT_FALSE(vbo->IsStreamMapped(0));
                Sync();
                const float* written = reinterpret_cast<const float*>(RealOf(vbo).GetStreamData(0));
                for (int i = 0; i < 12; ++i)
                    EXPECT_EQ(written[i], float(i));
                EXPECT_EQ(RealOf(vbo).GetStreamUsage(0), usage);
            }
            client->DeleteVBO(vbo);
            Stop();
        }
}

TEST_F(GfxThreadedVBO, WithoutAClientCopyNothingCanBeMapped)
{
    Start(kThreadedClient.flags);
    ThreadedVBO* vbo = static_cast<ThreadedVBO*>(client->CreateVBO());
    vbo->SetStreamUsage(0, kStreamUsageDynamic);
    // The stream is dynamic and would otherwise map, so the refusal below comes from the missing
    // client copy alone.
    vbo->SetNoClientCopy(true);
    const Quad quad;
    vbo->UpdateVertexData(quad.Data());
    VertexStreamData mapped;
    EXPECT_FALSE(vbo->MapVertexStream(mapped, 0));
    EXPECT_FALSE(vbo->IsStreamMapped(0));
    EXPECT_EQ(vbo->GetClientData(), nullptr);
    // The size is still known without the copy: 12 floats, 48 bytes.
    EXPECT_EQ(vbo->GetVertexDataSize(), int(sizeof(quad.positions)));
    client->DeleteVBO(vbo);
}

TEST_F(GfxThreadedVBO, ForgottenDeviceBuffersAreLostUntilTheNextUpload)
{
    Start(kThreadedClient.flags);
    ThreadedVBO* vbo = static_cast<ThreadedVBO*>(client->CreateVBO());
    const Quad quad;
    vbo->UpdateVertexData(quad.Data());
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    // Both buffers become lost at once, but each recovers only through its own upload: the vertex
    // upload below leaves the index buffer lost.
    vbo->Reset();
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->IsIndexBufferLost());
    vbo->UpdateVertexData(quad.Data());
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->IsIndexBufferLost());
    // Streaming streams lose their vertices with the device buffers.
    vbo->SetStreamUsage(0, kStreamUsageStreaming);
    // Uploaded again under the new usage, so the loss checked below stems from
    // MarkDynamicStreamsLost.
    vbo->UpdateVertexData(quad.Data());
    vbo->MarkDynamicStreamsLost();
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    client->DeleteVBO(vbo);
}

TEST_F(GfxThreadedVBO, StreamWritesTheWorkerCannotStoreAreDropped)
{
    struct Case
    {
        const char* name;
        bool refuseMaps;
        bool validState;
        // The exact number of log entries: a refused map is reported once, a lost context is
        // passed over in silence.
        size_t errors;
    };
    for (const Case& c : {Case{"refused map", true, true, 1}, Case{"lost context", false, false, 0}})
    {
        SCOPED_TRACE(c.name);
        Start(kThreadedClient.flags);
        // Set before the first command is written, so the worker finds both switches in place
        // whenever it gets to the map.
        real->refuseMaps = c.refuseMaps;
        real->validState = c.validState;
        VBO* vbo = client->CreateVBO();
        vbo->SetStreamUsage(0, kStreamUsageDynamic);
        const Quad quad;
        vbo->UpdateVertexData(quad.Data());
        VertexStreamData mapped;
        // Succeeds in both cases, because the client maps its own copy; the refusal happens later,
        // on the worker.
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
        // Zeroes all 48 bytes, so float 3 of the real buffer would turn from 1 to 0 if the write
        // got through.
        std::memset(mapped.buffer, 0, 48);
        LogCapture log;
        vbo->UnmapVertexStream(0);
        // The stream goes on: a later command still arrives.
        client->SetViewport(0, 0, 3, 3);
        Sync();
        EXPECT_EQ(log.Count(), c.errors);
        if (c.errors != 0)
        {
            EXPECT_TRUE(log.Contains("Failed to map vertex stream!"));
        }
        // The viewport arrives only if the worker skipped exactly the dropped write's bytes;
        // otherwise it would read leftover data as a command.
        EXPECT_EQ(real->GetViewport(), (GfxRect{0, 0, 3, 3}));
        EXPECT_EQ(reinterpret_cast<const float*>(RealOf(vbo).GetStreamData(0))[3], 1.0f);
        client->DeleteVBO(vbo);
        Stop();
    }
}

TEST_F(GfxThreadedVBO, TheWorkersBufferReadsIndicesItKeepsItself)
{
    Start(kThreadedClient.flags, 1 << 16);
    VBO* vbo = client->CreateVBO();
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData data;
    data.indices = indices;
    data.count = 6;
    data.topologyMask = 1;
    vbo->UpdateIndexData(data);
    Sync();
    const ThreadedVBOCell* cell = static_cast<ThreadedVBO*>(vbo)->GetHolderCell();
    // Comparing addresses, not contents: the real buffer reads straight from the cell's vector.
    // That vector has to stay in place for as long as the real buffer uses it, while the caller's
    // array need not.
    EXPECT_EQ(RealOf(vbo).indexPointer, cell->indices.data());
    EXPECT_EQ(cell->indices, std::vector<uint16_t>(indices, indices + 6));
    EXPECT_EQ(RealOf(vbo).indices, cell->indices);
    EXPECT_FALSE(vbo->IsUsingSourceIndices());
    client->DeleteVBO(vbo);
}

TEST_F(GfxThreadedVBO, DynamicChunksAreSentWholeWhenTheyCanBeDrawn)
{
    Start(kThreadedClient.flags);
    DynamicVBO& dynamic = client->GetDynamicVBO();
    ChannelAssigns channels;
    void* vertices = nullptr;
    void* indices = nullptr;
    // Position, normal, uv0.
    ASSERT_TRUE(dynamic.GetChunk(0x0B, 4, 6, kDrawTriangles, &vertices, &indices));
    // 0x0B sets bits 0, 1 and 3. Three floats, three floats and two floats are 12 + 12 + 8 = 32
    // bytes.
    EXPECT_EQ(static_cast<ThreadedDynamicVBO&>(dynamic).GetStride(), 32);
    struct Case
    {
        const char* name;
        int vertices, indices;
        bool drawn;
    };
    for (const Case& c : {Case{"no vertices", 0, 6, false}, Case{"no indices", 4, 0, false}, Case{"whole", 4, 6, true}})
    {
        SCOPED_TRACE(c.name);
        // Cleared in each round, so the counts below belong to this case alone.
        real->calls.clear();
        ASSERT_TRUE(dynamic.GetChunk(0x0B, 4, 6, kDrawTriangles, &vertices, &indices));
        // Four vertices of 32 bytes are 128 bytes, or 32 floats.
        for (int i = 0; i < 32; ++i)
            static_cast<float*>(vertices)[i] = float(i);
        for (int i = 0; i < 6; ++i)
            static_cast<uint16_t*>(indices)[i] = uint16_t(5 - i);
        // The chunk was requested for 4 vertices and 6 indices; these are the numbers really used.
        // With either at zero there is nothing to draw.
        dynamic.ReleaseChunk(c.vertices, c.indices);
        dynamic.DrawChunk(channels);
        Sync();
        EXPECT_EQ(real->Count("DrawChunk"), c.drawn ? 1 : 0);
        // For an empty chunk not even GetChunk reaches the real device, so DrawChunk on the client
        // sends nothing at all.
        EXPECT_EQ(real->Count("GetChunk"), c.drawn ? 1 : 0);
        if (c.drawn)
        {
            const RecordingDynamicVBO& target = real->GetRecordingDynamicVBO();
            EXPECT_EQ(target.vertexCount, 4);
            EXPECT_EQ(target.indexCount, 6);
            // The last float, like the reversed indices' first value of 5, shows that the whole
            // chunk crossed over.
            EXPECT_EQ(reinterpret_cast<const float*>(target.vertices.data())[31], 31.0f);
            EXPECT_EQ(target.indices[0], 5);
        }
    }
}

// The worker maps the destination, skins into it on the job scheduler's
// threads (here: at once) and unmaps it at the end; a buffer it cannot map
// gets nothing, and the record's buffer is freed either way.
TEST_F(GfxThreadedVBO, CPUSkinningRunsOnTheWorkerIntoTheRealBuffer)
{
    for (bool refuse : {false, true})
    {
        SCOPED_TRACE(refuse ? "refused map" : "mapped");
        Start(kThreadedClient.flags);
        // Set before any command is written, so the worker's map for the skinning already sees it.
        real->refuseMaps = refuse;
        VBO* vbo = client->CreateVBO();
        vbo->SetStreamUsage(0, kStreamUsageStreaming);
        const Quad quad;
        vbo->UpdateVertexData(quad.Data());
        float skinned[12];
        // Values 10 to 21. With no bones per vertex they are expected in the buffer unchanged, so
        // its last float becomes 21.
        for (int i = 0; i < 12; ++i)
            skinned[i] = float(10 + i);
        SkinMeshInfo info;
        info.inVertices = skinned;
        info.vertexCount = 4;
        info.bonesPerVertex = 0;
        // Passed on with the record, which frees it; freeing it here as well would be a double
        // free.
        info.allocatedBuffer = NORVA_MALLOC(kMemGfxDevice, 64);
        client->BeginSkinning(1);
        // True even when the map will be refused, since the worker meets the refusal only when it
        // runs the record.
        EXPECT_TRUE(client->SkinMesh(info, vbo));
        client->EndSkinning();
        Sync();
        const float* stream = reinterpret_cast<const float*>(RealOf(vbo).GetStreamData(0));
        // After a refused map the uploaded vertices remain, so the last float is still the quad's
        // 0.
        EXPECT_EQ(stream[11], refuse ? quad.positions[11] : 21.0f);
        EXPECT_FALSE(RealOf(vbo).IsStreamMapped(0));
        client->DeleteVBO(vbo);
        Stop();
    }
}

TEST_F(GfxThreadedVBO, TheMemorySizeIsTheWorkersBuffersOnceItHasRunTheUpload)
{
    Start(kThreadedClient.flags);
    VBO* vbo = client->CreateVBO();
    const Quad quad;
    vbo->UpdateVertexData(quad.Data());
    // No Sync comes first: the call itself has to wait until the worker has run the upload. Only
    // then may RealOf be used on the next line.
    const size_t size = vbo->GetAllocatedSize();
    EXPECT_EQ(size, RealOf(vbo).GetAllocatedSize());
    EXPECT_GT(size, 0u);
    client->DeleteVBO(vbo);
}
