// Mesh (class 43): vertex data in channels and streams, one 16-bit index buffer
// split into sub-meshes, bind poses, bone influences and blend-shape storage,
// local bounds, change notification of its users and the lazy upload of all of
// this to a device vertex buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Filters/Mesh/BlendShapeData.h"
#include "Runtime/Filters/Mesh/MeshCollisionCache.h"
#include "Runtime/Filters/Mesh/MeshUsers.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"

class MessageDescriptor;
class VBO;
struct Vector2f;
struct Vector4f;

struct SubMesh
{
    uint32_t firstByte = 0; // of the first index inside the index buffer
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0; // smallest index referenced
    uint32_t vertexCount = 0; // largest - smallest + 1; 0 when empty
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};

struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];
};

struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

template<class T>
using MeshArray = std::vector<T, LabelAllocator<T, kMemGeometry>>;

typedef std::vector<uint8_t, LabelAllocator<uint8_t, kMemVertexData>> MeshIndexBuffer;
typedef std::vector<SubMesh, LabelAllocator<SubMesh, kMemGeometry>> MeshSubMeshes;

// Values of m_StreamCompression.
enum MeshStreamCompression : uint8_t
{
    kStreamCompressionNone = 0,
    kStreamCompressionFloat16 = 1,     // half-float channels
    kStreamCompressionByteNormals = 2, // byte normals and tangents
};

// Flags of Mesh::SetIndices.
enum MeshSetIndicesFlags : uint32_t
{
    kMeshIndices16Bit = 0x01,           // the indices are 16-bit (else 32-bit)
    kMeshIndicesCollisionStale = 0x04,  // the collision data built from the mesh is out of date
    kMeshIndicesReserveOnly = 0x08,     // size the sub-mesh only: nothing copied or checked
    kMeshIndicesWholeMesh = 0x10,       // sub-mesh 0 covers every vertex and takes the mesh bounds
    kMeshIndicesNoSubMeshBounds = 0x20, // leave the sub-mesh bounds and the users alone
};

// Events of Mesh::NotifyUsers.
enum MeshUserEvent : int
{
    kMeshUserDeleted = 0,
    kMeshUserBoundsChanged = 1,
};

class Mesh : public NamedObject
{
    DECLARE_ENGINE_CLASS(Mesh, NamedObject)

public:
    // The serialized stream (version 8): plain or, at compression 1 to 3,
    // packed geometry. A read mesh that does not hold together (blob size,
    // sub-mesh ranges, indices, skin, bone or blend-shape indices) is emptied
    // with an error naming it.
    DECLARE_OBJECT_SERIALIZE()

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    // The clean-up before deletion: fence, delete notices to both user lists,
    // the device buffer and the mesh ID released. Safe to run twice.
    int ReleaseMainThreadResources() override;
    // Uploads (releasing the CPU copy of a non-readable mesh) and takes a mesh ID.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Loading thread: cooks the collision data the usage flags ask for.
    void AwakeFromLoadOffMainThread() override;
    MeshCollisionCache& GetCollisionCache() { return m_CollisionCache; }
    // A mesh refers to no other object.
    bool HasNoObjectReferences() const override { return true; }

    // Layouts: hot/cold streams with a skin or blend-shape channels; float
    // channels unless compressed and the device accepts compressed channels.
    const VertexStreamsLayout& GetStreamsLayout() const;
    const VertexChannelsLayout& GetChannelsLayout() const;
    // The channels present now that were absent before.
    uint32_t ResizeVerticesDefault(uint32_t vertexCount, uint32_t channelMask);
    uint32_t ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                            const VertexChannelsLayout& channels);
    // Default values for [first, first + count) of the masked channels.
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channelMask);
    // Adds opaque white colours when there is vertex data, no colour channel and the mask asks for one.
    void EnsureColorChannel(uint32_t wantedChannels);
    uint32_t GetChannelMask() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    // The count scripts read: an unreadable mesh whose CPU copy an upload
    // released still answers the count that went to the device.
    uint32_t GetVertexCountForScripts() const
    {
        return m_VertexData.GetVertexCount() == 0 && !m_IsReadable ? m_VertexCountInVBO : m_VertexData.GetVertexCount();
    }
    VertexData& GetVertexData() { return m_VertexData; }
    const VertexData& GetVertexData() const { return m_VertexData; }

    // Index buffer and sub-meshes; callers that change them call SetChannelsDirty.
    MeshIndexBuffer& GetIndexBuffer() { return m_IndexBuffer; }
    const MeshIndexBuffer& GetIndexBuffer() const { return m_IndexBuffer; }
    MeshSubMeshes& GetSubMeshes() { return m_SubMeshes; }
    const MeshSubMeshes& GetSubMeshes() const { return m_SubMeshes; }
    const SubMesh& GetSubMeshFast(uint32_t index) const { return m_SubMeshes[index]; }
    uint32_t GetSubMeshCount() const { return uint32_t(m_SubMeshes.size()); }
    // Null when the index buffer is empty, the sub-mesh starts at or past its end
    // or is not wholly inside it (IsSubMeshInIndexBuffer).
    const uint16_t* GetSubMeshIndexData(uint32_t index) const;
    // Whether a sub-mesh's indices start on an index boundary (even byte) and lie
    // wholly inside the index buffer.
    bool IsSubMeshInIndexBuffer(uint32_t index) const;
    uint32_t GetIndexCount() const { return uint32_t(m_IndexBuffer.size() / 2); }
    // Replaces a sub-mesh's indices (moving the following sub-meshes'), with its
    // vertex range and bounds; false with the reason logged for a null list, a
    // sub-mesh past the count, a triangle list not a multiple of 3 or an index
    // past the vertices. See MeshSetIndicesFlags.
    bool SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int topology, uint32_t flags);
    // Appends a sub-mesh's triangles: strips and quads converted, lines and points
    // refused with a message, as is a sub-mesh past the count.
    void AppendSubMeshTriangles(TriangleIndices32& out, uint32_t subMesh) const;
    // The same into an emptied list.
    void GetSubMeshTriangles(TriangleIndices32& out, uint32_t subMesh) const;
    uint32_t GetPrimitiveCount() const;
    bool CanAccessFromScript() const { return m_IsReadable; }

    // Script operations. Vertex setters leave a mesh whose channels are stored
    // compressed unchanged, with an error (writing floats there would corrupt
    // it); they wait on the CPU fence first.
    // Positions: at most 65,535 (else the "65000" message); fewer than an index
    // in use is refused. The bounds are recomputed only when the count changes.
    bool SetVertices(const Vector3f* points, uint32_t count);
    // Null or a count of 0 removes the channel; another count than the vertex
    // count is refused with the channel's message.
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUv(int set, const Vector2f* uv, uint32_t count);
    // Each component: 255 above 1, else floor(max(c, 0) * 255 + 0.5) (NaN gives 0).
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    // Copies the channel for every vertex; false (nothing written) when it is absent.
    bool GetVertices(Vector3f* out) const;
    bool GetNormals(Vector3f* out) const;
    bool GetTangents(Vector4f* out) const;
    bool GetUV(int set, Vector2f* out) const;
    bool GetColors(ColorRGBAf* out) const;
    bool GetColors32(ColorRGBA32* out) const;
    // One empty sub-mesh, no indices, blend shapes or skin; the channels stay (with
    // no vertices) only when keepVertexLayout. Bind poses and bounds stay.
    void Clear(bool keepVertexLayout);
    // 0 empties indices and sub-meshes; fewer cuts the index buffer; more appends
    // empty sub-meshes (and recomputes the bounds when asked).
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    // Every sub-mesh's triangles, in order (line and point sub-meshes logged, skipped).
    void GetTriangles(TriangleIndices32& out) const;
    // The sub-mesh's stored indices whatever the topology.
    void GetIndices(TriangleIndices32& out, uint32_t subMesh) const;
    // Indices 3t..3t+2 of all triangles; false when out of range.
    bool GetTriangle(uint32_t triangle, uint32_t out[3]) const;
    void SetBounds(const AABB& aabb);
    void RecalculateBounds();
    // Area-weighted face normals summed per vertex index and normalized.
    void RecalculateNormals();
    // One influence per vertex (or none); another count, or a negative bone index,
    // is refused with an error.
    bool SetBoneWeights(const BoneInfluence* weights, uint32_t count);
    void SetBindposes(const Matrix4x4f* poses, uint32_t count);
    const MeshArray<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    MeshArray<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // This mesh becomes the source transformed by m: positions as points,
    // normals and tangents by the inverse transpose (renormalized); indices,
    // sub-meshes, skin, texture coordinates and colours copied; bounds copied as
    // they are.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& m);
    // The layout the skin, blend shapes and compression call for.
    void RefreshVertexLayout();
    // Colours are stored in the order every device here takes: nothing to convert.
    void SwizzleColorsIfNeeded() { m_ColorsInDeviceOrder = false; }
    bool GetColorsInDeviceOrder() const { return m_ColorsInDeviceOrder; }
    void SetColorsInDeviceOrder(bool inDeviceOrder) { m_ColorsInDeviceOrder = inDeviceOrder; }

    // Bounds.
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& aabb) { m_LocalAABB = aabb; }
    // Whole-mesh bounds over positions and full-weight blend shapes, then every sub-mesh's.
    void ComputeBounds();
    void RecalculateSubmeshBounds(uint32_t index);
    void UpdateSubMeshVertexRange(uint32_t index);

    // Skin storage and its caches.
    MeshArray<Matrix4x4f>& GetBindposes() { return m_BindPose; }
    MeshArray<BoneInfluence>& GetSkin() { return m_Skin; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    // 4: the skin; 2 and 1: caches built on first request; null otherwise or without a skin.
    const void* GetBoneWeights(int bonesPerVertex);
    int GetMaxBoneIndex();
    // Whether any influence names a bone below 0 (cached with the highest index).
    bool HasNegativeBoneIndex();
    // One box per bind pose over the vertices each bone influences (empty for none).
    const MeshArray<MinMaxAABB>& GetCachedBonesBounds();
    // Empties the bone bounds and both weight caches.
    void ClearSkinCaches();

    // Users.
    void AddObjectUser(MeshObjectUserNode& node) { m_ObjectUsers.PushBack(node); }
    void AddIntermediateUser(MeshIntermediateUserNode& node) { m_IntermediateUsers.PushBack(node); }
    // Sends the message (data: class 43, this mesh) to every object user.
    void NotifyObjectUsers(const MessageDescriptor& message);
    // kMeshUserDeleted or kMeshUserBoundsChanged to every intermediate user; other values do nothing.
    void NotifyUsers(int event);
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged);

    // Device side.
    // The mesh's own buffer uploaded as needed for the wanted channels (0 = position); null without indices.
    VBO* GetSharedVBO(uint32_t wantedChannels);
    // Fills a caller's buffer unconditionally; false when the index buffer is empty.
    bool UploadToVBO(uint32_t wantedChannels, VBO& vbo);
    void GetVertexBufferData(VertexBufferData& out, uint32_t wantedChannels);
    void GetIndexBufferData(IndexBufferData& out) const;
    void UploadMeshData(bool markNoLongerReadable);
    void WaitOnCpuFence();
    // A renderer that hands the CPU data to the device for batching sets the fence.
    void SetCpuFence(uint32_t fence)
    {
        m_CpuFence = fence;
        m_WaitOnCpuFence = true;
    }
    void MarkDynamic() { m_IsDynamic = true; }
    bool IsDynamic() const { return m_IsDynamic; }
    void SetVBOTag(bool tag) { m_VBOTag = tag; }
    bool GetVerticesDirty() const { return m_VerticesDirty; }
    bool GetIndicesDirty() const { return m_IndicesDirty; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    // Against what the shared buffer holds (false without one), so they answer
    // after the CPU copies are released: the sub-mesh's indices start on an index
    // and lie inside the uploaded indices; its vertex range lies inside the
    // uploaded vertices.
    bool IsSubMeshIndexRangeInVBO(uint32_t index) const;
    bool IsSubMeshVertexRangeInVBO(uint32_t index) const;

    int GetMeshID() const { return m_MeshID; }
    // The live mesh with that ID; null for 0 or an ID no mesh holds.
    static Mesh* FindByMeshID(int meshID);
    uint8_t GetStreamCompression() const { return m_StreamCompression; }
    // 0 stores the geometry plain; 1 to 3 pack it ever tighter when written.
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    void SetStreamCompression(uint8_t compression) { m_StreamCompression = compression; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int GetOwner() const { return m_Owner; }
    void SetOwner(int instanceID) { m_Owner = instanceID; }

private:
    // Resizes the sub-mesh's region of the index buffer to count indices and
    // writes them unless only reserving.
    void SetIndexData(uint32_t subMesh, uint32_t count, const void* indices, int topology, uint32_t flags);
    // True (with the error) when the channels are stored compressed and so can't be written.
    bool RefuseCompressedStream(const char* channelName) const;
    // Writes or removes one non-position channel; false when refused.
    bool SetChannelData(int channel, const void* data, uint32_t count, size_t elementSize);
    void UpdateSharedVBO(uint32_t wantedChannels);
    void DeleteSharedVBO();

    VertexData m_VertexData;
    uint8_t m_MeshCompression;
    uint8_t m_StreamCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    int32_t m_MeshID;
    int32_t m_MeshUsageFlags; // 0x02 convex and 0x04 triangle collision mesh wanted at load
    MeshIndexBuffer m_IndexBuffer;
    MeshSubMeshes m_SubMeshes;
    MeshArray<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    MeshArray<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash;
    MeshArray<MinMaxAABB> m_CachedBonesAABB;
    MeshArray<BoneInfluence> m_Skin;
    MeshArray<BoneInfluence2> m_CachedBoneWeights2;
    MeshArray<int32_t> m_CachedBoneWeights1;
    int32_t m_MaxBoneIndex;
    bool m_HasNegativeBoneIndex;
    AABB m_LocalAABB;
    MeshUserList<Object> m_ObjectUsers;
    MeshUserList<MeshIntermediateUser> m_IntermediateUsers;
    MeshCollisionCache m_CollisionCache;
    uint32_t m_CpuFence;
    bool m_WaitOnCpuFence;
    int32_t m_Owner;
    VBO* m_VBO;
    uint32_t m_ChannelsInVBO;
    uint32_t m_VertexCountInVBO;
    uint32_t m_IndexCountInVBO;
    bool m_VerticesDirty;
    bool m_IndicesDirty;
    bool m_IsDynamic;
    bool m_VBOTag;
    // Colours are always in R, G, B, A order on this engine's devices, the order
    // the stream stores, so no conversion is ever needed.
    bool m_ColorsInDeviceOrder;
};
