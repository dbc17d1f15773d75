// The mesh model: layout of its vertex data, bounds, skin caches, user
// notification and the upload protocol to the device's vertex buffer.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/IndexFreeList.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"

// Holds a mesh's vertices, 16-bit indices, sub-meshes and skin on the CPU and brings a device
// buffer in line with them. SetChannelsDirty records changes; GetSharedVBO later sees the flags,
// or a wanted channel the buffer lacks, and has UpdateSharedVBO upload. Skin caches and bone boxes
// are worked out on first request and kept until cleared. SetIndices, and a ResizeVertices that
// has something to change, wait on the CPU fence before touching the data. UploadMeshData may
// release the CPU copies, after which draws are checked against the counts stored at upload.
IMPLEMENT_ENGINE_CLASS(Mesh)

namespace
{
// Small identifiers unique among live meshes, from 1 up, last released first.
IndexFreeList& MeshIDPool()
{
    static IndexFreeList s_Pool;
    return s_Pool;
}

// The holder of each ID in the pool, so that renderers that know only the ID
// of what they draw reach the mesh.
std::vector<Mesh*>& MeshesByID()
{
    static std::vector<Mesh*> s_Meshes;
    return s_Meshes;
}

// Copied byte by byte, since the buffer is a byte array and i counts indices, not bytes.
uint16_t ReadIndex(const uint8_t* bytes, size_t i)
{
    uint16_t value;
    std::memcpy(&value, bytes + 2 * i, 2);
    return value;
}

// Bytes one vertex takes in this channel. The mask keeps the table lookup within four formats.
size_t ChannelBytes(const ChannelInfo& info) { return size_t(kVertexChannelFormatSizes[info.format & 3]) * info.dimension; }
}

// Some start values are markers: mesh ID 0 means none taken yet, and a highest bone of -1 means
// not worked out. Both dirty flags start set, so the first buffer update uploads vertices and
// indices.
Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_MeshCompression(0)
    , m_StreamCompression(0)
    , m_IsReadable(true)
    , m_KeepVertices(false)
    , m_KeepIndices(false)
    , m_MeshID(0)
    , m_MeshUsageFlags(0)
    , m_SubMeshes(1)
    , m_RootBoneNameHash(0)
    , m_MaxBoneIndex(-1)
    , m_HasNegativeBoneIndex(false)
    , m_LocalAABB(AABB::zero)
    , m_CpuFence(0)
    , m_WaitOnCpuFence(false)
    , m_Owner(0)
    , m_VBO(nullptr)
    , m_ChannelsInVBO(0)
    , m_VertexCountInVBO(0)
    , m_IndexCountInVBO(0)
    , m_VerticesDirty(true)
    , m_IndicesDirty(true)
    , m_IsDynamic(false)
    , m_VBOTag(false)
    , m_ColorsInDeviceOrder(false)
{
}

Mesh::~Mesh()
{
    // The user lists are cleared after this call, because it still sends the deletion messages
    // through them.
    ReleaseMainThreadResources();
    m_ObjectUsers.Clear();
    m_IntermediateUsers.Clear();
}

int Mesh::ReleaseMainThreadResources()
{
    // Users hear of the deletion while the buffer and the ID still exist; both go afterwards. On a
    // second call the ID and buffer steps do nothing, as the ID is 0 and the pointer null by then.
    WaitOnCpuFence();
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    NotifyUsers(kMeshUserDeleted);
    DeleteSharedVBO();
    if (m_MeshID != 0)
    {
        // The slot is emptied before the ID goes back to the pool, so FindByMeshID gives null
        // until another mesh takes the same ID.
        MeshesByID()[size_t(m_MeshID)] = nullptr;
        MeshIDPool().Free(m_MeshID);
        m_MeshID = 0;
    }
    return 1;
}

// Cooking here leaves the cache filled, so AwakeFromLoad can skip that work on the main thread.
void Mesh::AwakeFromLoadOffMainThread() { m_CollisionCache.PrepareCookedData(*this, m_MeshUsageFlags); }

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A read on the main thread had no loading-thread step to cook what the usage flags ask for.
    if (mode == kDidLoadFromDisk && m_CollisionCache.IsEmpty())
        m_CollisionCache.PrepareCookedData(*this, m_MeshUsageFlags);
    m_CollisionCache.AwakeFromLoad(mode);
    UploadMeshData(!m_IsReadable);
    // A mesh that is awakened again keeps its ID. The table grows to fit: ID 5 needs six slots, as
    // slot 0 belongs to no mesh.
    if (m_MeshID == 0)
    {
        m_MeshID = MeshIDPool().Allocate();
        std::vector<Mesh*>& meshes = MeshesByID();
        if (meshes.size() <= size_t(m_MeshID))
            meshes.resize(size_t(m_MeshID) + 1, nullptr);
        meshes[size_t(m_MeshID)] = this;
    }
}

Mesh* Mesh::FindByMeshID(int meshID)
{
    const std::vector<Mesh*>& meshes = MeshesByID();
    // Gives null for 0, for negative or too large IDs, and for an ID whose mesh has been released.
    return meshID > 0 && size_t(meshID) < meshes.size() ? meshes[size_t(meshID)] : nullptr;
}

const VertexStreamsLayout& Mesh::GetStreamsLayout() const
{
    // Depends on the skin and blend shapes as they are now, so adding the first of either changes
    // the layout that the next ResizeVerticesDefault applies.
    return !m_Skin.empty() || !m_Shapes.channels.empty() ? kStreamsSkinnedHotCold : kStreamsDefault;
}

const VertexChannelsLayout& Mesh::GetChannelsLayout() const
{
    // On a device without compressed vertex channels the mesh's setting is ignored and plain
    // floats are used.
    const int compression = GetGraphicsCaps().hasCompressedVertexChannels ? m_StreamCompression : 0;
    if (compression == kStreamCompressionByteNormals)
        return kChannelsByteNormals;
    if (compression == kStreamCompressionFloat16)
        return kChannelsFloat16;
    return kChannelsFloat;
}

uint32_t Mesh::ResizeVerticesDefault(uint32_t vertexCount, uint32_t channelMask)
{
    return ResizeVertices(vertexCount, channelMask, GetStreamsLayout(), GetChannelsLayout());
}

uint32_t Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                              const VertexChannelsLayout& channels)
{
    // Kept from before the resize so that the return value can name the channels that are new. A
    // mask going from binary 001 to 101 returns 100; the caller can then fill those channels, as
    // EnsureColorChannel does.
    const uint32_t before = m_VertexData.GetChannelMask();
    bool unchanged = vertexCount == m_VertexData.GetVertexCount() && channelMask == before;
    // The layout counts as unchanged if each stream holds no channel that the wanted layout puts
    // elsewhere, and the channels present have the wanted format and dimension. Then neither the
    // fence wait nor the rebuild is needed.
    for (int s = 0; unchanged && s < kMaxVertexStreams; ++s)
        unchanged = (m_VertexData.GetStream(s).channelMask & ~streams.channelMasks[s]) == 0;
    for (int c = 0; unchanged && c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_VertexData.GetChannel(c);
        unchanged =
            !info.IsValid() || (info.format == channels.channels[c].format && info.dimension == channels.channels[c].dimension);
    }
    if (unchanged)
        return 0;

    WaitOnCpuFence();
    if (!m_VertexData.Resize(vertexCount, channelMask, streams, channels))
        return 0;
    // The skin runs parallel to the vertices, one entry per vertex, so it must follow the new
    // count. Added vertices get a default entry.
    if (!m_Skin.empty())
        m_Skin.resize(vertexCount, BoneInfluence{});
    return m_VertexData.GetChannelMask() & ~before;
}

void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channelMask)
{
    // A range reaching past the last vertex is cut: first = 90 and count = 20 on 100 vertices fill
    // 90 to 99.
    const uint32_t end = std::min(first + count, m_VertexData.GetVertexCount());
    if (first >= end)
        return;
    // Filled in this order: position, normal, colour, TexCoord0, tangent, TexCoord1.
    static const int kOrder[kShaderChannelCount] = {
        kShaderChannelVertex,    kShaderChannelNormal,  kShaderChannelColor,
        kShaderChannelTexCoord0, kShaderChannelTangent, kShaderChannelTexCoord1,
    };
    // TexCoord0 has to be filled before TexCoord1, which may copy from it; in the other order the
    // copy would pick up data not yet set.
    for (int channel : kOrder)
    {
        if ((channelMask & (1u << channel)) == 0 || !m_VertexData.HasChannel(channel))
            continue;
        const ChannelInfo& info = m_VertexData.GetChannel(channel);
        const size_t bytes = ChannelBytes(info);
        const int stride = m_VertexData.GetStream(info.stream).stride;
        uint8_t* p = m_VertexData.GetChannelPointer(channel) + size_t(first) * stride;
        const ChannelInfo& uv0 = m_VertexData.GetChannel(kShaderChannelTexCoord0);
        // The copy moves raw bytes, so it needs the same format and dimension on both sides.
        // Otherwise TexCoord1 is zeroed like the other channels.
        const bool copyUV0 =
            channel == kShaderChannelTexCoord1 && uv0.IsValid() && uv0.format == info.format && uv0.dimension == info.dimension;
        const int uvStride = copyUV0 ? m_VertexData.GetStream(uv0.stream).stride : 0;
        const uint8_t* uvSource =
            copyUV0 ? m_VertexData.GetChannelPointer(kShaderChannelTexCoord0) + size_t(first) * uvStride : nullptr;
        for (uint32_t v = first; v < end; ++v, p += stride)
        {
            if (channel == kShaderChannelColor)
                std::memset(p, 0xFF, bytes);
            else if (copyUV0)
            {
                std::memcpy(p, uvSource, bytes);
                uvSource += uvStride;
            }
            else
                std::memset(p, 0, bytes);
        }
    }
}

void Mesh::EnsureColorChannel(uint32_t wantedChannels)
{
    const uint32_t colorBit = 1u << kShaderChannelColor;
    if (m_VertexData.GetVertexCount() == 0 || (m_VertexData.GetChannelMask() & colorBit) != 0 || (wantedChannels & colorBit) == 0)
        return;
    // The new channel is filled only if the resize reports it as added; a failed resize returns 0
    // and nothing is written.
    if (ResizeVerticesDefault(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask() | colorBit) & colorBit)
        InitChannelsToDefault(0, m_VertexData.GetVertexCount(), colorBit);
}

const uint16_t* Mesh::GetSubMeshIndexData(uint32_t index) const
{
    // The last test is for an empty sub-mesh at the very end of the buffer: it passes as lying
    // inside, yet there is no index to point at.
    if (m_IndexBuffer.empty() || !IsSubMeshInIndexBuffer(index) || m_SubMeshes[index].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[index].firstByte);
}

bool Mesh::IsSubMeshInIndexBuffer(uint32_t index) const
{
    if (index >= m_SubMeshes.size())
        return false;
    const SubMesh& sub = m_SubMeshes[index];
    // The sum is made in 64 bits. In 32 bits a start of 4294967292 with 2 indices would wrap to 0
    // and seem to fit. An odd start is refused because indices are 2 bytes wide.
    return sub.firstByte % 2 == 0 && uint64_t(sub.firstByte) + 2ull * sub.indexCount <= m_IndexBuffer.size();
}

bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int topology, uint32_t flags)
{
    WaitOnCpuFence();
    // A reserving call makes room without supplying indices, so a null pointer is accepted and the
    // range check is left out.
    const bool reserveOnly = (flags & kMeshIndicesReserveOnly) != 0;
    if (indices == nullptr && count != 0 && !reserveOnly)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!reserveOnly)
    {
        const uint32_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            // Checked at full width, before SetIndexData cuts the value to 16 bits: on a mesh of
            // 100 vertices 65537 is refused here, while the cut value 1 would look valid. The
            // checks precede the change, so a refused call leaves the indices as they were.
            const uint32_t index = (flags & kMeshIndices16Bit) != 0 ? static_cast<const uint16_t*>(indices)[i]
                                                                    : static_cast<const uint32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }

    SetIndexData(subMesh, count, indices, topology, flags);
    if ((flags & kMeshIndicesWholeMesh) != 0)
    {
        // This way saves two passes over the indices: the first sub-mesh takes the full vertex
        // range and the mesh's own box, so m_LocalAABB must be up to date before the call.
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(subMesh);
        if ((flags & kMeshIndicesNoSubMeshBounds) == 0)
        {
            RecalculateSubmeshBounds(subMesh);
            NotifyObjectUsers(kOnDidModifyMeshBounds);
            NotifyUsers(kMeshUserBoundsChanged);
        }
    }
    if ((flags & kMeshIndicesCollisionStale) != 0)
        m_CollisionCache.MarkDirty();
    // No vertex channel is marked, so the next update uploads indices alone, but the bone boxes
    // and collision data are still dropped.
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetIndexData(uint32_t subMesh, uint32_t count, const void* indices, int topology, uint32_t flags)
{
    SubMesh& sub = m_SubMeshes[subMesh];
    // A region reaching past the buffer (damaged data) is taken as what is inside it.
    const size_t start = std::min<size_t>(sub.firstByte, m_IndexBuffer.size());
    const size_t oldEnd = std::min<size_t>(start + 2 * size_t(sub.indexCount), m_IndexBuffer.size());
    // The sub-mesh's region grows or shrinks in place. Going from 6 indices at byte 0 to 9 moves
    // the end from 12 to 18, so 6 zero bytes are inserted at 12 and the data behind them shifts
    // along.
    const size_t newEnd = start + 2 * size_t(count);
    if (newEnd > oldEnd)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + oldEnd, newEnd - oldEnd, 0);
    else
        m_IndexBuffer.erase(m_IndexBuffer.begin() + newEnd, m_IndexBuffer.begin() + oldEnd);
    sub.firstByte = uint32_t(start);
    sub.indexCount = count;
    sub.topology = topology;
    // Later sub-meshes have moved. Each start is rebuilt from the one before it, which relies on
    // sub-meshes lying back to back in list order.
    for (size_t i = subMesh + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2 * m_SubMeshes[i - 1].indexCount;
    if ((flags & kMeshIndicesReserveOnly) != 0)
        return;
    uint8_t* out = m_IndexBuffer.data() + start;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t index = (flags & kMeshIndices16Bit) != 0 ? static_cast<const uint16_t*>(indices)[i]
                                                                : uint16_t(static_cast<const uint32_t*>(indices)[i]);
        std::memcpy(out + 2 * size_t(i), &index, 2);
    }
}

void Mesh::AppendSubMeshTriangles(TriangleIndices32& out, uint32_t subMesh) const
{
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[subMesh];
    if (sub.topology == kPrimitiveLines || sub.topology == kPrimitiveLineStrip || sub.topology == kPrimitivePoints)
    {
        ErrorString("Failed getting triangles. Submesh topology is lines or points.");
        return;
    }
    if (sub.firstByte >= m_IndexBuffer.size())
        return;
    const uint8_t* bytes = m_IndexBuffer.data() + sub.firstByte;
    // Cut to the whole indices left in the buffer, so a sub-mesh reaching past the end gives what
    // is there.
    const uint32_t count = uint32_t(std::min<size_t>(sub.indexCount, (m_IndexBuffer.size() - sub.firstByte) / 2));
    if (sub.topology == kPrimitiveTriangleStrip)
    {
        // Copied into an array of 16-bit values because the strip conversion takes typed indices,
        // not bytes.
        TriangleIndices16 strip(count);
        std::memcpy(strip.data(), bytes, 2 * size_t(count));
        StripToTriangles(strip.data(), int(count), out);
    }
    else if (sub.topology == kPrimitiveQuads)
    {
        // Each quad becomes two triangles sharing the diagonal from its first to its third corner:
        // 0, 1, 2, 3 gives 0, 1, 2 and 0, 2, 3. One to three indices left at the end are dropped.
        for (uint32_t q = 0; q + 3 < count; q += 4)
        {
            const uint32_t a = ReadIndex(bytes, q), b = ReadIndex(bytes, q + 1), c = ReadIndex(bytes, q + 2),
                           d = ReadIndex(bytes, q + 3);
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(ReadIndex(bytes, i));
    }
}

void Mesh::GetSubMeshTriangles(TriangleIndices32& out, uint32_t subMesh) const
{
    // Emptied even if the append then fails, so after an error the caller sees an empty list and
    // not the previous contents.
    out.clear();
    AppendSubMeshTriangles(out, subMesh);
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    // The helper takes an int, so a larger count is capped before the conversion, which could
    // otherwise turn it negative.
    for (const SubMesh& sub : m_SubMeshes)
        total += uint32_t(::GetPrimitiveCount(int(std::min<uint32_t>(sub.indexCount, INT32_MAX)), sub.topology));
    return total;
}

void Mesh::ComputeBounds()
{
    MinMaxAABB box;
    StrideIterator<Vector3f> p = m_VertexData.MakeVector3ChannelIterator(kShaderChannelVertex);
    const StrideIterator<Vector3f> end = m_VertexData.GetVector3ChannelEnd(kShaderChannelVertex);
    const bool hasPositions = p.GetPointer() != nullptr;
    for (; p != end; ++p)
        box.Encapsulate(*p);
    if (hasPositions)
    {
        const StrideIterator<Vector3f> positions = m_VertexData.MakeVector3ChannelIterator(kShaderChannelVertex);
        // Each delta is added to its base position by itself, so the box covers shapes applied
        // singly at full strength. Deltas for vertices that don't exist are skipped.
        for (const BlendShapeVertex& delta : m_Shapes.vertices)
        {
            if (delta.index < m_VertexData.GetVertexCount())
                box.Encapsulate(positions[delta.index] + delta.vertex);
        }
    }
    // Without vertices or positions the box has taken in no point, so a zero box is stored instead
    // of converting it.
    m_LocalAABB = m_VertexData.GetVertexCount() != 0 && hasPositions ? box.ToAABB() : AABB::zero;
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
        RecalculateSubmeshBounds(i);
}

void Mesh::RecalculateSubmeshBounds(uint32_t index)
{
    SubMesh& sub = m_SubMeshes[index];
    const StrideIterator<Vector3f> positions = m_VertexData.MakeVector3ChannelIterator(kShaderChannelVertex);
    // The buffer check comes before the loop because the loop reads indexCount indices without
    // looking at the buffer's size again.
    if (sub.indexCount == 0 || positions.GetPointer() == nullptr || !IsSubMeshInIndexBuffer(index))
    {
        sub.localAABB = AABB::zero;
        return;
    }
    MinMaxAABB box;
    const uint8_t* indices = m_IndexBuffer.data() + sub.firstByte;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    for (uint32_t i = 0; i < sub.indexCount; ++i)
    {
        const uint16_t v = ReadIndex(indices, i);
        if (v < vertexCount)
            box.Encapsulate(positions[v]);
    }
    // If no index named an existing vertex, the minimum is still above the maximum, and a zero box
    // is stored in its place.
    sub.localAABB = box.m_Min.x <= box.m_Max.x ? box.ToAABB() : AABB::zero;
}

void Mesh::UpdateSubMeshVertexRange(uint32_t index)
{
    SubMesh& sub = m_SubMeshes[index];
    if (sub.indexCount == 0 || !IsSubMeshInIndexBuffer(index))
    {
        sub.firstVertex = 0;
        sub.vertexCount = 0;
        return;
    }
    const uint8_t* indices = m_IndexBuffer.data() + sub.firstByte;
    // Started at the opposite ends so that the first index replaces both.
    uint16_t lowest = 0xFFFF;
    uint16_t highest = 0;
    for (uint32_t i = 0; i < sub.indexCount; ++i)
    {
        const uint16_t v = ReadIndex(indices, i);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    sub.firstVertex = lowest;
    // Both ends count, hence the 1: indices 4, 7 and 5 give a first vertex of 4 and a count of 4.
    // The result isn't held against the vertex count here; IsSubMeshVertexRangeInVBO does that
    // before a draw.
    sub.vertexCount = uint32_t(highest) - lowest + 1;
}

const void* Mesh::GetBoneWeights(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    // The element type depends on the argument: the full influences for 4, pairs for 2, bare bone
    // indices for 1, and null for other numbers. The memory belongs to the mesh.
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_CachedBoneWeights2.empty())
        {
            m_CachedBoneWeights2.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                const BoneInfluence& in = m_Skin[v];
                // The two weights are scaled to add up to 1 again: 0.5 and 0.3, with 0.2 dropped,
                // become 0.625 and 0.375.
                const float sum = in.weight[0] + in.weight[1];
                // Without weight on the first two bones the vertex follows the first, as with one bone.
                const float w0 = sum > 0.0f ? in.weight[0] / sum : 1.0f;
                const float w1 = sum > 0.0f ? in.weight[1] / sum : 0.0f;
                m_CachedBoneWeights2[v] = BoneInfluence2{{w0, w1}, {in.boneIndex[0], in.boneIndex[1]}};
            }
        }
        return m_CachedBoneWeights2.data();
    }
    if (bonesPerVertex == 1)
    {
        // Built once and reused until ClearSkinCaches, so a change to the skin has to be followed
        // by that call. The first slot's bone is taken whatever its weight.
        if (m_CachedBoneWeights1.empty())
        {
            m_CachedBoneWeights1.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
                m_CachedBoneWeights1[v] = m_Skin[v].boneIndex[0];
        }
        return m_CachedBoneWeights1.data();
    }
    return nullptr;
}

int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    // Starting at 0 means that an empty skin gives 0. The result is therefore not -1, and the scan
    // isn't repeated on the next call.
    int highest = 0;
    int lowest = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int i = 0; i < 4; ++i)
        {
            highest = std::max(highest, int(influence.boneIndex[i]));
            lowest = std::min(lowest, int(influence.boneIndex[i]));
        }
    m_MaxBoneIndex = highest;
    m_HasNegativeBoneIndex = lowest < 0;
    return highest;
}

const MeshArray<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    // Equal sizes mean the boxes are current, which is why invalidating them is done by clearing
    // the array. A mesh without bind poses matches at once with an empty list.
    if (m_CachedBonesAABB.size() == m_BindPose.size())
        return m_CachedBonesAABB;
    m_CachedBonesAABB.assign(m_BindPose.size(), MinMaxAABB());
    const StrideIterator<Vector3f> positions = m_VertexData.MakeVector3ChannelIterator(kShaderChannelVertex);
    // The loops index both vertices and skin, so they stop at the shorter of the two.
    const uint32_t vertexCount = std::min<uint32_t>(m_VertexData.GetVertexCount(), uint32_t(m_Skin.size()));
    if (positions.GetPointer() == nullptr || vertexCount == 0)
        return m_CachedBonesAABB;

    // Without blend shapes a vertex is one point; with them, the box of its position and every delta.
    std::vector<Vector3f> lows, highs;
    const bool withShapes = !m_Shapes.channels.empty();
    if (withShapes)
    {
        lows.resize(vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
            lows[v] = positions[v];
        highs = lows;
        for (const BlendShapeVertex& delta : m_Shapes.vertices)
        {
            if (delta.index >= vertexCount)
                continue;
            // The vertex's box so far is widened by the position this delta moves it to, and both
            // corners are stored back for the next delta.
            MinMaxAABB box(lows[delta.index], highs[delta.index]);
            box.Encapsulate(positions[delta.index] + delta.vertex);
            lows[delta.index] = box.m_Min;
            highs[delta.index] = box.m_Max;
        }
    }
    const int boneCount = int(m_BindPose.size());
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const BoneInfluence& influence = m_Skin[v];
        for (int i = 0; i < 4; ++i)
        {
            const int bone = influence.boneIndex[i];
            // A bone without weight doesn't move the vertex, and an index outside the bind poses
            // has no matrix or box. The boxes are in each bone's own space, through its bind pose.
            if (influence.weight[i] <= 0.0f || bone < 0 || bone >= boneCount)
                continue;
            const Matrix4x4f& bind = m_BindPose[bone];
            if (withShapes)
            {
                m_CachedBonesAABB[bone].Encapsulate(bind.MultiplyPoint3(lows[v]));
                m_CachedBonesAABB[bone].Encapsulate(bind.MultiplyPoint3(highs[v]));
            }
            else
                m_CachedBonesAABB[bone].Encapsulate(bind.MultiplyPoint3(positions[v]));
        }
    }
    return m_CachedBonesAABB;
}

bool Mesh::HasNegativeBoneIndex()
{
    // Called for its side effect: the same scan sets the flag returned below.
    GetMaxBoneIndex();
    return m_HasNegativeBoneIndex;
}

void Mesh::ClearSkinCaches()
{
    m_CachedBonesAABB.clear();
    m_CachedBoneWeights2.clear();
    m_CachedBoneWeights1.clear();
    // Resetting this alone also renews the negative-index flag, as the next scan writes both.
    m_MaxBoneIndex = -1;
}

void Mesh::NotifyObjectUsers(const MessageDescriptor& message)
{
    m_ObjectUsers.ForEach([&](Object& user) {
        // The message carries the mesh itself, so an object using several meshes can tell which
        // one changed.
        MessageArgs args = MessageArgs::Pointer(kClassMesh, this);
        SendMessageToObject(&user, message, args);
    });
}

void Mesh::NotifyUsers(int event)
{
    // Events other than these two reach nobody.
    if (event == kMeshUserDeleted)
        m_IntermediateUsers.ForEach([&](MeshIntermediateUser& user) { user.OnMeshDeleted(*this); });
    else if (event == kMeshUserBoundsChanged)
        m_IntermediateUsers.ForEach([&](MeshIntermediateUser& user) { user.OnMeshBoundsChanged(*this); });
}

void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    // The flags add up over several calls and stay set until UpdateSharedVBO has uploaded.
    m_VerticesDirty |= channelMask != 0;
    m_IndicesDirty |= indicesChanged;
    // Bone boxes and collision data come from positions and triangles, so a change to colours or
    // normals, say, leaves them valid.
    if ((channelMask & (1u << kShaderChannelVertex)) != 0 || indicesChanged)
    {
        m_CachedBonesAABB.clear();
        m_CollisionCache.MarkDirty();
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::GetVertexBufferData(VertexBufferData& out, uint32_t wantedChannels)
{
    // Has to run before the descriptions are copied, since adding the colour channel rebuilds the
    // vertex storage.
    EnsureColorChannel(wantedChannels);
    std::memcpy(out.channels, m_VertexData.GetChannels(), sizeof(out.channels));
    std::memcpy(out.streams, m_VertexData.GetStreams(), sizeof(out.streams));
    // A missing second texture coordinate set presents the first one's data; never the reverse.
    int source = -1;
    for (int c = kShaderChannelTexCoord0; c <= kShaderChannelTexCoord1; ++c)
    {
        if (out.channels[c].IsValid())
            source = c;
        else if (source >= 0)
        {
            // The second set is made to point at the first one's place in its stream, so no vertex
            // data is copied and the mesh's own description stays as it is.
            out.channels[c] = out.channels[source];
            out.streams[out.channels[c].stream].channelMask |= 1u << c;
        }
    }
    // Points into the mesh's own storage, so out must be used before the vertices are next resized
    // or released.
    out.data = m_VertexData.GetDataPtr();
    out.dataSize = m_VertexData.GetDataSize();
    out.vertexCount = int(m_VertexData.GetVertexCount());
}

void Mesh::GetIndexBufferData(IndexBufferData& out) const
{
    out.indices = m_IndexBuffer.empty() ? nullptr : reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    out.count = int(GetIndexCount());
    out.topologyMask = 0;
    // One bit per topology in use. The mask keeps the shift below 32, beyond which its result
    // would be undefined.
    for (const SubMesh& sub : m_SubMeshes)
        out.topologyMask |= 1u << (uint32_t(sub.topology) & 31);
}

void Mesh::WaitOnCpuFence()
{
    if (!m_WaitOnCpuFence)
        return;
    if (IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(m_CpuFence);
    // Cleared so that later calls return at once until a new wait is requested.
    m_WaitOnCpuFence = false;
}

void Mesh::DeleteSharedVBO()
{
    if (m_VBO == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    // With the channel mask at 0 the next GetSharedVBO finds its wanted channels missing and tries
    // to build a new buffer.
    m_ChannelsInVBO = 0;
    m_VertexCountInVBO = 0;
    m_IndexCountInVBO = 0;
}

bool Mesh::IsSubMeshIndexRangeInVBO(uint32_t index) const
{
    if (m_VBO == nullptr || index >= m_SubMeshes.size())
        return false;
    const SubMesh& sub = m_SubMeshes[index];
    // Compared with the uploaded count and not with m_IndexBuffer, whose contents may have been
    // released after the upload.
    return sub.firstByte % 2 == 0 && uint64_t(sub.firstByte) + 2ull * sub.indexCount <= 2ull * m_IndexCountInVBO;
}

bool Mesh::IsSubMeshVertexRangeInVBO(uint32_t index) const
{
    if (m_VBO == nullptr || index >= m_SubMeshes.size())
        return false;
    const SubMesh& sub = m_SubMeshes[index];
    return uint64_t(sub.firstVertex) + sub.vertexCount <= m_VertexCountInVBO;
}

VBO* Mesh::GetSharedVBO(uint32_t wantedChannels)
{
    // A request without channels still asks for positions.
    if (wantedChannels == 0)
        wantedChannels = 1u << kShaderChannelVertex;
    // The CPU data may be gone: nothing can be uploaded.
    if (!m_IsReadable && !m_KeepVertices && m_VBO != nullptr)
        return m_VBO;
    if (m_IsDynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
        m_VerticesDirty = true;
    // An upload follows only if something changed or a channel is missing. A buffer with mask
    // binary 1001 serves a request for 0001 as it stands.
    if ((m_ChannelsInVBO | wantedChannels) != m_ChannelsInVBO || m_VerticesDirty || m_IndicesDirty)
        UpdateSharedVBO(wantedChannels);
    return m_VBO;
}

void Mesh::UpdateSharedVBO(uint32_t wantedChannels)
{
    // Emptied indices drop the buffer; a buffer that holds indices whose CPU copy
    // was released keeps them and can still take new vertex data.
    if (m_IndexBuffer.empty() && (m_VBO == nullptr || m_IndicesDirty))
    {
        DeleteSharedVBO();
        return;
    }
    if (m_VBO == nullptr)
    {
        // Without a device the dirty flags stay set and the first draw uploads.
        if (!IsGfxDevice())
            return;
        m_VBO = GetGfxDevice().CreateVBO();
        if (m_VBO == nullptr)
            return;
        m_VBO->SetOwnerTag(m_VBOTag);
    }
    // The channels add up, so a new request doesn't take away what earlier users of the same
    // buffer asked for.
    const uint32_t channels = m_ChannelsInVBO | wantedChannels;
    if (m_VerticesDirty || channels != m_ChannelsInVBO)
    {
        // The usage is set before the upload that it applies to.
        if (m_IsDynamic)
            m_VBO->SetStreamUsage(0, kStreamUsageStreaming);
        VertexBufferData vertices;
        GetVertexBufferData(vertices, channels);
        m_VBO->UpdateVertexData(vertices);
        m_VertexCountInVBO = uint32_t(vertices.vertexCount);
    }
    if (m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
        m_IndexCountInVBO = uint32_t(indices.count);
        // The vertex ranges the draws pass on come from the indices the buffer holds.
        for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
            UpdateSubMeshVertexRange(i);
    }
    // Reached only after the uploads; the early returns above leave the flags as they were, so
    // pending changes aren't lost.
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    m_ChannelsInVBO = channels;
}

bool Mesh::UploadToVBO(uint32_t wantedChannels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    // Fills a buffer owned by the caller. The mesh's dirty flags and stored counts describe its
    // own buffer and so are left alone.
    GetVertexBufferData(vertices, m_ChannelsInVBO | wantedChannels);
    vbo.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCaches();
    // Same count and channels, but the layout may differ, for example after Decompress has written
    // plain floats. The data is then converted to what the skin and compression settings ask for.
    ResizeVerticesDefault(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    // A skinned mesh stops here: nothing is uploaded and its CPU data is kept.
    if (!m_Skin.empty())
        return;
    if (m_IsReadable)
    {
        UpdateSharedVBO(m_VertexData.GetChannelMask());
        return;
    }
    // The white colour channel is made now, while the data still exists.
    const uint32_t colorBit = m_KeepVertices ? 0u : 1u << kShaderChannelColor;
    UpdateSharedVBO(m_VertexData.GetChannelMask() | colorBit);
    // The vertices are released only if a buffer exists that doesn't read from them. Without a
    // device there is no buffer, and the data stays for a later upload.
    if (!m_KeepVertices && m_VBO != nullptr && !m_VBO->IsUsingSourceVertices())
    {
        VertexData empty;
        // The old storage moves into the local object and is freed when the block ends.
        m_VertexData.Swap(empty);
        m_VBO->UnloadSourceVertices();
    }
    // Swapping with a temporary gives the memory back, which clearing the array need not do.
    if (!m_KeepIndices && m_VBO != nullptr && !m_VBO->IsUsingSourceIndices())
        MeshIndexBuffer().swap(m_IndexBuffer);
}
