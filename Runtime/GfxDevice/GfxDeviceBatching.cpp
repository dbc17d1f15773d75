// The device base's CPU skinning on the job scheduler, static and dynamic
// batching, and the two immediate debugging shapes.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/SkinningKernels.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/VBO.h"

// Skins meshes on the CPU through scheduler jobs, merges many small meshes into single draws, and
// emits two debug shapes through the immediate calls. Skinning and batching both run as begin,
// add, end sequences that share one lazily created BatchState, held by the device between calls.
// Skinning writes into mapped vertex streams that stay mapped until the end call has waited for
// the jobs. Static batching gathers indices over a vertex buffer that already exists, while
// dynamic batching also copies vertices into a chunk of the dynamic VBO. The add calls of both
// batching kinds rely on their begin call having created the state.
struct GfxDevice::BatchState
{
    // One queued skinning task. The job reads info through a pointer into skinJobs, so an element
    // must not move or die while its group runs.
    struct SkinJob
    {
        SkinMeshInfo info;
        // Null when the caller supplied its own output memory; otherwise the buffer whose stream 0
        // stays mapped until EndSkinning.
        VBO* vbo;
    };
    std::vector<SkinJob> skinJobs;
    // -1 means no group is open, which makes SkinMesh do its work on the calling thread.
    JobGroupID skinGroup = -1;

    ChannelAssigns staticChannels;
    unsigned staticIndexCount = 0;
    unsigned staticVertexCount = 0;
    int staticMeshCount = 0;
    int staticTopology = 0;
    // Starts at the largest unsigned value so that the first sub-mesh lowers it.
    unsigned staticMinVertex = ~0u;
    // One past the highest vertex used, not the highest itself.
    unsigned staticMaxVertex = 0;
    uint64_t staticStart = 0;
    bool inStaticBatch = false;

    ChannelAssigns dynamicChannels;
    uint32_t dynamicMask = 0;
    int dynamicMaxVertices = 0;
    // Counted in indices as written to the chunk, so after quads have become triangles.
    int dynamicMaxIndices = 0;
    int dynamicTopology = 0;
    int dynamicStride = 0;
    // Write cursor into the mapped chunk, moved past each mesh once appended; dynamicIndices works
    // the same way.
    uint8_t* dynamicVertices = nullptr;
    uint16_t* dynamicIndices = nullptr;
    int dynamicIndexCount = 0;
    int dynamicVertexCount = 0;
    int dynamicMeshCount = 0;
    uint64_t dynamicStart = 0;
    bool inDynamicBatch = false;
};

namespace
{
// Maps a primitive type to the draw mode that GetChunk expects. A type without its own case is
// requested as triangles.
int DynamicVBOTopologyFor(int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return kDrawTriangles;
    case kPrimitiveTriangleStrip:
        return kDrawTriangleStrip;
    case kPrimitiveQuads:
        return kDrawQuads;
    case kPrimitiveLines:
        return kDrawLines;
    case kPrimitivePoints:
        return kDrawPoints;
    default:
        return kDrawTriangles;
    }
}

// Job entry point for SkinMesh. The record stays owned by skinJobs, and EndSkinning frees its
// buffers after the group has finished.
int SkinJobFunc(void* userData)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(userData));
    return 0;
}

// Corners at unit distance from the centre, for example 0.607² + 0.795² is about 1.
const float kDodecahedron[20][3] = {
    {0.607f, 0.0f, 0.795f},      {0.188f, 0.577f, 0.795f},  {-0.491f, 0.357f, 0.795f},   {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f},   {0.982f, 0.0f, 0.188f},    {0.795f, 0.577f, -0.188f},   {0.304f, 0.934f, 0.188f},
    {-0.304f, 0.934f, -0.188f},  {-0.795f, 0.577f, 0.188f}, {-0.982f, 0.0f, -0.188f},    {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, -0.577f, -0.188f},  {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f},  {-0.607f, 0.0f, -0.795f},  {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};

// Corners of the 12 faces (indexes into kDodecahedron), each going round its face;
// the first is the top face.
const int kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4},   {0, 5, 6, 7, 1},    {1, 7, 8, 9, 2},      {2, 9, 10, 11, 3},    {3, 11, 12, 13, 4}, {4, 13, 14, 5, 0},
    {15, 16, 8, 7, 6}, {16, 17, 10, 9, 8}, {17, 18, 12, 11, 10}, {18, 19, 14, 13, 12}, {19, 15, 6, 5, 14}, {19, 18, 17, 16, 15},
};

// Box faces -z, +z, -x, +x, -y, +y; each corner as signs of the half extent.
const int kBoxFaces[6][4][3] = {
    {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
};
}

GfxDevice::~GfxDevice()
{
    // Property resolution must not read the values of a device that is gone.
    if (Tintscript::GetBuiltinPropertyValues() == &m_BuiltinPropertyValues)
        Tintscript::SetBuiltinPropertyValues(nullptr);
    // The list is a ring whose head is m_VertexBufferList. Neighbours are unlinked until the head
    // points at itself, and only then is the head deleted.
    if (m_VertexBufferList)
    {
        while (m_VertexBufferList->m_ListNext != m_VertexBufferList)
            m_VertexBufferList->m_ListNext->RemoveFromList();
        delete m_VertexBufferList;
    }
    if (m_StaticBatchIndices)
        NORVA_FREE(kMemGfxDevice, m_StaticBatchIndices);
    m_StaticBatchIndices = nullptr;
    // Records still queued because EndSkinning was not reached own their buffers, so these are
    // released before the list goes.
    if (m_Batch)
    {
        for (BatchState::SkinJob& job : m_Batch->skinJobs)
            FreeSkinRecordBuffers(job.info);
        delete m_Batch;
    }
}

namespace
{
// Skins from source to destination, which share one vertex layout. Source is a parameter rather
// than info.inVertices because it may be the temporary blend result.
void SkinInto(const SkinMeshInfo& info, const void* source, void* destination)
{
    // Tangents count only together with normals: with skinNormals off, just positions are skinned,
    // whatever skinTangents says.
    const SkinChannels channels = !info.skinNormals   ? kSkinPosition
                                  : info.skinTangents ? kSkinPositionNormalTangent
                                                      : kSkinPositionNormal;
    // The packed strides add up as 12 bytes of position, 12 of normal and 16 of tangent: 12, 24 or
    // 40. A position and normal mesh with a stride of 32 therefore goes to the generic routine.
    const int stride = info.GetStride();
    // Position-plus-tangent has no packed form; any other stride or offset
    // takes the generic routine.
    const bool packed = stride == (channels == kSkinPosition         ? 12
                                   : channels == kSkinPositionNormal ? 24
                                                                     : 40) &&
                        (channels == kSkinPosition || info.normalOffset == 12) &&
                        (channels != kSkinPositionNormalTangent || info.tangentOffset == 24);
    if (packed)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(source);
        GetSkinVerticesKernel(info.bonesPerVertex, channels)(info.bones, begin, begin + size_t(info.vertexCount) * stride,
                                                             info.influences, destination);
        return;
    }
    SkinStreamLayout layout;
    layout.inStride = stride;
    layout.outStride = stride;
    layout.normalOffset = info.normalOffset;
    layout.tangentOffset = info.tangentOffset;
    SkinVerticesGeneric(info.bonesPerVertex, channels, info.bones, source, info.influences, destination, info.vertexCount,
                        layout);
}
}

// Clears the pointer after freeing, so a second call on the same record does nothing. Copies of
// the record keep the old pointer and must not be freed too.
void FreeSkinRecordBuffers(SkinMeshInfo& info)
{
    if (info.allocatedBuffer)
        NORVA_FREE(kMemGfxDevice, info.allocatedBuffer);
    info.allocatedBuffer = nullptr;
}

// Job entry point for a caller that manages its own record. It frees nothing, so the record and
// its buffers must outlive the job and be released by that caller.
int RunSkinRecordJob(void* record)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(record));
    return 0;
}

// Produces the final vertices in info.outVertices by copying, blending, skinning, or blending and
// then skinning. Returns false with the output untouched when there are no vertices, a buffer is
// null, or a skinned mesh has a bone count per vertex other than 1, 2 or 4.
bool DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.vertexCount <= 0 || info.inVertices == nullptr || info.outVertices == nullptr)
        return false;
    const bool skinned = info.boneCount != 0 && info.bones != nullptr;
    if (skinned && info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
        return false;
    const size_t bytes = size_t(info.GetStride()) * size_t(info.vertexCount);
    const bool blended = info.blendShapeWeightCount != 0 && info.applyBlendShapes != nullptr;
    // With nothing to deform the output must still be filled, since whoever draws it reads
    // outVertices and not the input.
    if (!skinned && !blended)
    {
        std::memcpy(info.outVertices, info.inVertices, bytes);
        return true;
    }
    if (!blended)
    {
        SkinInto(info, info.inVertices, info.outVertices);
        return true;
    }
    // With no skinning to follow, the blend can go straight to the output and needs no temporary
    // buffer.
    if (!skinned)
    {
        info.applyBlendShapes(info, info.outVertices);
        return true;
    }
    // Blend shapes act on the bind-pose vertices; skinning then reads the blend.
    void* blend = NORVA_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
    info.applyBlendShapes(info, blend);
    SkinInto(info, blend, info.outVertices);
    NORVA_FREE(kMemTempAlloc, blend);
    return true;
}

// Opens a skinning batch. maxSkinCount sizes both the record list and the job group; meshes beyond
// the list's capacity are still skinned, but without a job.
void GfxDevice::BeginSkinning(int maxSkinCount)
{
    if (!m_Batch)
        m_Batch = new BatchState();
    m_Batch->skinJobs.reserve(maxSkinCount);
    JobScheduler* scheduler = GetJobScheduler();
    m_Batch->skinGroup = scheduler ? scheduler->BeginGroup(maxSkinCount) : -1;
}

// Takes over info.allocatedBuffer through the copied record: it is freed here on failure or
// immediate skinning, otherwise in EndSkinning. Returns false only when the vertex stream cannot
// be mapped.
bool GfxDevice::SkinMesh(const SkinMeshInfo& info, VBO* vbo)
{
    if (!m_Batch)
        m_Batch = new BatchState();
    BatchState::SkinJob job{info, vbo};
    if (vbo)
    {
        VertexStreamData mapped;
        if (!vbo->MapVertexStream(mapped, 0))
        {
            FreeSkinRecordBuffers(job.info);
            return false;
        }
        // The mapped stream replaces whatever output pointer the caller set; without a VBO that
        // pointer is used as given.
        job.info.outVertices = mapped.buffer;
    }
    // Running jobs point into the list, so it never grows past what BeginSkinning
    // reserved: a job beyond that count is skinned here at once.
    std::vector<BatchState::SkinJob>& jobs = m_Batch->skinJobs;
    JobScheduler* scheduler = GetJobScheduler();
    // A missing scheduler or group also lands here. No job is left running on this path, so the
    // stream can be unmapped and the buffer freed at once.
    if (jobs.size() >= jobs.capacity() || scheduler == nullptr || m_Batch->skinGroup < 0)
    {
        DeformSkinnedMesh(job.info);
        if (vbo)
            vbo->UnmapVertexStream(0);
        FreeSkinRecordBuffers(job.info);
        return true;
    }
    jobs.push_back(job);
    SkinMeshInfo& record = jobs.back().info;
    // If the scheduler refuses the job, the work is done here. The record stays in the list, so
    // EndSkinning still unmaps and frees it like the others.
    if (!scheduler->SubmitJob(m_Batch->skinGroup, SkinJobFunc, &record, nullptr))
        DeformSkinnedMesh(record);
    return true;
}

void GfxDevice::EndSkinning()
{
    if (!m_Batch)
        return;
    JobScheduler* scheduler = GetJobScheduler();
    // The wait must come before the loop below, because running jobs still write to the mapped
    // streams and read the record buffers.
    if (scheduler && m_Batch->skinGroup >= 0)
        scheduler->WaitForGroup(m_Batch->skinGroup);
    m_Batch->skinGroup = -1;
    for (BatchState::SkinJob& job : m_Batch->skinJobs)
    {
        if (job.vbo)
            job.vbo->UnmapVertexStream(0);
        FreeSkinRecordBuffers(job.info);
    }
    // Clearing keeps the vector's capacity, so a later batch of the same size needs no new
    // allocation.
    m_Batch->skinJobs.clear();
}

bool GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, int topology)
{
    if (!m_Batch)
        m_Batch = new BatchState();
    // Allocated on first use at two bytes per index, then reused by later static batches until the
    // destructor frees it.
    if (!m_StaticBatchIndices)
        m_StaticBatchIndices = static_cast<uint16_t*>(NORVA_MALLOC_ALIGNED(kMemGfxDevice, kStaticBatchIndexCapacity * 2, 32));
    BatchState& b = *m_Batch;
    b.staticStart = GetTicks();
    b.staticChannels = channels;
    b.staticIndexCount = 0;
    b.staticVertexCount = 0;
    b.staticMeshCount = 0;
    b.staticTopology = topology;
    b.staticMinVertex = ~0u;
    b.staticMaxVertex = 0;
    b.inStaticBatch = true;
    return true;
}

// Adds one sub-mesh's indices to the batch; its vertices stay where they are. firstIndexByte is an
// offset in bytes, unlike the firstIndex of DynamicBatchMesh.
bool GfxDevice::StaticBatchMesh(unsigned firstVertex, unsigned vertexCount, const uint16_t* indices, unsigned firstIndexByte,
                                unsigned indexCount)
{
    BatchState& b = *m_Batch;
    // Strip joins add up to three indices around the sub-mesh's own.
    const unsigned worstCase = indexCount + (b.staticTopology == kPrimitiveTriangleStrip ? 3 : 0);
    // Tested with the worst case before anything changes, so a refused sub-mesh leaves the batch
    // intact. A strip of 100 indices needs room for 103, even if the join turns out shorter.
    if (b.staticIndexCount + worstCase > unsigned(kStaticBatchIndexCapacity))
    {
        ErrorString("Static batch index limit reached (" + std::to_string(kStaticBatchIndexCapacity) +
                    " indices); sub-mesh not batched");
        return false;
    }
    b.staticVertexCount += vertexCount;
    if (firstVertex < b.staticMinVertex)
        b.staticMinVertex = firstVertex;
    // For firstVertex 100 and vertexCount 50 the upper bound becomes 150, one past the last
    // vertex, 149.
    if (firstVertex + vertexCount > b.staticMaxVertex)
        b.staticMaxVertex = firstVertex + vertexCount;
    const uint16_t* src = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices) + firstIndexByte);
    AppendStaticBatchIndices(m_StaticBatchIndices, b.staticIndexCount, src, indexCount, b.staticTopology);
    ++b.staticMeshCount;
    return true;
}

// Draws everything gathered since BeginStaticBatching in one call. A single matrix serves all the
// sub-meshes, so they must share the same space.
void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType)
{
    BatchState& b = *m_Batch;
    SetWorldMatrixAndType(matrix, transformType);
    vbo.DrawCustomIndexed(b.staticChannels, m_StaticBatchIndices, int(b.staticIndexCount), b.staticTopology,
                          int(b.staticMinVertex), int(b.staticMaxVertex), int(b.staticVertexCount));
    // The time reported runs from BeginStaticBatching to here, so it includes whatever the caller
    // did between the calls.
    m_Stats.AddBatch(GetPrimitiveCount(int(b.staticIndexCount), b.staticTopology), int(b.staticVertexCount), b.staticMeshCount,
                     int64_t(GetTicks() - b.staticStart));
    b.inStaticBatch = false;
}

bool GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, int maxVertices, int maxIndices,
                                     int topology)
{
    if (!m_Batch)
        m_Batch = new BatchState();
    BatchState& b = *m_Batch;
    b.dynamicStart = GetTicks();
    b.dynamicChannels = channels;
    b.dynamicMask = channelMask;
    b.dynamicMaxVertices = maxVertices;
    // Each quad's four indices become six. Dividing first drops an incomplete quad: 10 indices
    // give 2 quads and so 12 indices.
    b.dynamicMaxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    b.dynamicTopology = topology;
    b.dynamicIndexCount = 0;
    b.dynamicVertexCount = 0;
    b.dynamicMeshCount = 0;
    b.dynamicStride = GetBatchVertexStride(channelMask);
    void* vertices = nullptr;
    void* indices = nullptr;
    // If no chunk is available, inDynamicBatch stays false and later adds are refused before they
    // touch the cursors.
    b.inDynamicBatch = GetDynamicVBO().GetChunk(channelMask, maxVertices, b.dynamicMaxIndices, DynamicVBOTopologyFor(topology),
                                                &vertices, &indices);
    b.dynamicVertices = static_cast<uint8_t*>(vertices);
    b.dynamicIndices = static_cast<uint16_t*>(indices);
    return b.inDynamicBatch;
}

// Copies one mesh into the chunk, with its matrix handed to the vertex append. The limits are
// checked before any write, so after a false return the meshes already added can still be drawn.
bool GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, int firstVertex, int vertexCount,
                                 const uint16_t* indices, int firstIndex, int indexCount)
{
    BatchState& b = *m_Batch;
    const bool quads = b.dynamicTopology == kPrimitiveQuads;
    const int newIndices = quads ? indexCount / 4 * 6 : indexCount + (b.dynamicTopology == kPrimitiveTriangleStrip ? 3 : 0);
    if (!b.inDynamicBatch || b.dynamicVertexCount + vertexCount > b.dynamicMaxVertices ||
        b.dynamicIndexCount + newIndices > b.dynamicMaxIndices)
    {
        ErrorString("Dynamic batch is full; mesh not batched");
        return false;
    }
    int written;
    if (quads)
    {
        // Quads are expanded in a temporary list first. The source is already advanced by
        // firstIndex there, which is why the append below starts at offset 0.
        std::vector<uint16_t> triangles(size_t(indexCount / 4) * 6);
        ConvertQuadIndicesToTriangles(triangles.data(), triangles.size() * 2, indices + firstIndex, indexCount / 4);
        written = AppendDynamicBatchIndices(b.dynamicIndices, triangles.data(), 0, int(triangles.size()), firstVertex,
                                            b.dynamicVertexCount, false);
    }
    else
    {
        // firstIndex counts indices while the helper takes bytes, hence the factor of two.
        written = AppendDynamicBatchIndices(b.dynamicIndices, indices, unsigned(firstIndex) * 2, indexCount, firstVertex,
                                            b.dynamicVertexCount, b.dynamicTopology == kPrimitiveTriangleStrip);
    }
    AppendDynamicBatchVertices(b.dynamicVertices, matrix, vertices, firstVertex, vertexCount, b.dynamicMask);
    // Advances by what was really written, since a strip may use less than the three extra indices
    // reserved for it. The counts move only after both appends, which need the vertex count from
    // before this mesh.
    b.dynamicIndices += written;
    b.dynamicIndexCount += written;
    b.dynamicVertices += size_t(vertexCount) * b.dynamicStride;
    b.dynamicVertexCount += vertexCount;
    ++b.dynamicMeshCount;
    return true;
}

// Returns the number of meshes in the batch. A refused sprite leaves that number unchanged, so a
// caller can detect it by comparing with the previous result.
int GfxDevice::DynamicBatchSprite(const Matrix4x4f& matrix, const void* spriteVertices, int vertexCount, const uint16_t* indices,
                                  int indexCount, ColorRGBA32 color)
{
    BatchState& b = *m_Batch;
    if (!b.inDynamicBatch || b.dynamicVertexCount + vertexCount > b.dynamicMaxVertices ||
        b.dynamicIndexCount + indexCount > b.dynamicMaxIndices)
    {
        ErrorString("Dynamic batch is full; sprite not batched");
        return b.dynamicMeshCount;
    }
    AppendSpriteBatchGeometry(b.dynamicVertices, b.dynamicIndices, b.dynamicMask, spriteVertices, matrix, vertexCount, indices,
                              indexCount, color, b.dynamicVertexCount);
    // Sprite vertices take 24 bytes, 36 with a normal and 52 when the mask has a tangent. The
    // cursor must move by this size for the next sprite to follow directly.
    const int spriteStride = (b.dynamicMask & (1u << kShaderChannelTangent))  ? 52
                             : (b.dynamicMask & (1u << kShaderChannelNormal)) ? 36
                                                                              : 24;
    b.dynamicIndices += indexCount;
    b.dynamicIndexCount += indexCount;
    b.dynamicVertices += size_t(vertexCount) * spriteStride;
    b.dynamicVertexCount += vertexCount;
    return ++b.dynamicMeshCount;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    BatchState& b = *m_Batch;
    DynamicVBO& vbo = GetDynamicVBO();
    // The chunk is closed with the counts actually used, which may be below the maximums
    // requested, before it is drawn.
    vbo.ReleaseChunk(b.dynamicVertexCount, b.dynamicIndexCount);
    // The mesh matrices went into the vertex appends, so none of them is set again for the draw.
    SetWorldMatrixAndType(Matrix4x4f(), transformType);
    vbo.DrawChunk(b.dynamicChannels);
    // Quads were stored as triangles, so they are counted that way: two quads give 12 indices and
    // 4 triangles.
    const int topology = b.dynamicTopology == kPrimitiveQuads ? kPrimitiveTriangles : b.dynamicTopology;
    m_Stats.AddBatch(GetPrimitiveCount(b.dynamicIndexCount, topology), b.dynamicVertexCount, b.dynamicMeshCount,
                     int64_t(GetTicks() - b.dynamicStart));
    b.inDynamicBatch = false;
}

// Records a batch drawn elsewhere; its time is entered as zero because none was measured here.
void GfxDevice::AddBatchingStats(int primitives, int vertices, int drawCalls)
{
    m_Stats.AddBatch(primitives, vertices, drawCalls, 0);
}

// Draws a box or a rough sphere centred on x, y, z. An unknown shape logs an error and emits
// nothing.
void GfxDevice::ImmediateShape(float x, float y, float z, float size, int shape)
{
    if (shape == kImmediateShapeBox)
    {
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // size is half the edge length: with x = 5 and size = 2 the box runs from 3 to 7.
        for (const auto& face : kBoxFaces)
            for (const auto& corner : face)
                ImmediateVertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        ImmediateEnd();
    }
    else if (shape == kImmediateShapeSphere)
    {
        // Scales the unit corners so that the faces, not the corners, lie at distance size: the
        // top face is at 0.795 * 1.258408, about 1.0 times size. Corners reach about 1.26 times
        // size.
        const float r = size * 1.258408f;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kDodecahedronFaces)
        {
            // Splits each pentagon into a fan around its first corner: (0,1,2), (0,2,3), (0,3,4).
            // Twelve faces give 36 triangles, or 108 vertices.
            for (int t = 1; t <= 3; ++t)
            {
                const int corners[3] = {face[0], face[t], face[t + 1]};
                for (int c : corners)
                    ImmediateVertex(x + kDodecahedron[c][0] * r, y + kDodecahedron[c][1] * r, z + kDodecahedron[c][2] * r);
            }
        }
        ImmediateEnd();
    }
    else
    {
        ErrorString("Unknown ImmediateShape");
    }
}
