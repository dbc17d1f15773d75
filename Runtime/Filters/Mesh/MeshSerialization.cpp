// The mesh's stream: plain or compressed geometry, the vertex data's tables and
// blob, and the validation of what was read.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/MeshTransfer.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// The vertex data's serialized record. Reading lays the data out from the
// stream masks and channel formats, then takes the blob only when its size is
// the one that layout needs.
struct VertexDataRecord
{
    VertexData& data;
    bool blobMatches = true;

    static const char* GetTypeString() { return "VertexData"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // These locals carry the tables in both directions: when writing they hold what the vertex
        // data has now, when reading they are overwritten and then handed to LayOut.
        uint32_t currentChannels = data.GetChannelMask();
        uint32_t vertexCount = data.GetVertexCount();
        std::vector<ChannelInfo> channels(data.GetChannels(), data.GetChannels() + kShaderChannelCount);
        std::vector<StreamInfo> streams(data.GetStreams(), data.GetStreams() + kMaxVertexStreams);
        transfer.Transfer(currentChannels, "m_CurrentChannels", 1);
        transfer.Transfer(vertexCount, "m_VertexCount", 1);
        transfer.Transfer(channels, "m_Channels", 1);
        transfer.Transfer(streams, "m_Streams", 1);
        // The layout has to come before the blob, because the size and pointer used below are
        // those of the buffer LayOut has just allocated.
        if constexpr (TransferFunction::IsReading())
            LayOut(currentChannels, vertexCount, channels, streams);
        uint32_t byteSize = data.GetDataSize();
        transfer.TransferTypelessData(byteSize, data.GetDataPtr(), "m_DataSize", 1);
        if constexpr (TransferFunction::IsReading())
        {
            // byteSize now holds the stream's count. A failed layout stays failed here even if the
            // sizes happen to agree.
            blobMatches = blobMatches && byteSize == data.GetDataSize();
            transfer.TransferTypelessDataContents(byteSize, blobMatches ? data.GetDataPtr() : nullptr);
        }
        else
            transfer.TransferTypelessDataContents(byteSize, data.GetDataPtr());
    }

    // Rebuilds the vertex data from the tables that were read and leaves the outcome in
    // blobMatches. Stream offsets and strides from the file are not used; Resize gets just masks,
    // formats and dimensions.
    void LayOut(uint32_t currentChannels, uint32_t vertexCount, const std::vector<ChannelInfo>& channels,
                const std::vector<StreamInfo>& streams)
    {
        // The former contents move into the local and go with it, so every early exit leaves the
        // data empty.
        VertexData empty;
        data.Swap(empty);
        VertexStreamsLayout streamMasks{};
        VertexChannelsLayout formats = kChannelsFloat;
        uint32_t combined = 0;
        // A table of another length is ignored as a whole, which leaves combined at 0 and leads to
        // the default layout below.
        if (streams.size() == size_t(kMaxVertexStreams))
            for (int s = 0; s < kMaxVertexStreams; ++s)
            {
                streamMasks.channelMasks[s] = streams[size_t(s)].channelMask & kAllVertexChannelsMask;
                combined |= streamMasks.channelMasks[s];
            }
        const bool sixChannels = channels.size() == size_t(kShaderChannelCount);
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            // Two bits of the format are kept. A channel table of the wrong length gives format 0
            // and dimension 0 for every channel.
            formats.channels[c].format = sixChannels ? uint8_t(channels[size_t(c)].format & 3) : 0;
            formats.channels[c].dimension = sixChannels ? channels[size_t(c)].dimension : 0;
        }
        // More vertices than 16-bit indices reach are never written; the count
        // also bounds the allocation a damaged file could ask for.
        if (vertexCount > 65535)
        {
            blobMatches = false;
            return;
        }
        bool laidOut;
        // Without any channel in the stream masks, the layout comes from m_CurrentChannels alone,
        // with default streams and float channels.
        if (combined != 0)
            laidOut = data.Resize(vertexCount, combined, streamMasks, formats);
        else
            laidOut = data.Resize(vertexCount, currentChannels & kAllVertexChannelsMask, kStreamsDefault, kChannelsFloat);
        blobMatches = laidOut;
    }
};

// What makes a read mesh unusable; null when it is sound.
const char* FindDamage(Mesh& mesh, bool blobMatches)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    // This comes first because the checks below measure against the vertex count, which means
    // little when the layout or blob failed.
    if (!blobMatches)
        return "vertex data size does not match its channels and vertices";
    const MeshIndexBuffer& indices = mesh.GetIndexBuffer();
    if (indices.size() % 2 != 0)
        return "odd index buffer size";
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        if (!mesh.IsSubMeshInIndexBuffer(i))
            return "sub-mesh range outside the index buffer";
    // The buffer is counted in bytes and an index takes two, hence the step of 2 and the copy
    // through memcpy. With 4 vertices, indices 0 to 3 pass and 4 is damage.
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
    {
        uint16_t index;
        std::memcpy(&index, indices.data() + i, 2);
        if (index >= vertexCount)
            return "index past the vertices";
    }
    const MeshArray<BoneInfluence>& skin = mesh.GetSkin();
    // Skin is optional, but when there is one it needs an entry for each vertex.
    if (!skin.empty() && skin.size() != vertexCount)
        return "skin entries do not match the vertices";
    // Without bind poses there is no upper limit to test, so only negative bone indices are
    // refused.
    const size_t boneCount = mesh.GetBindposes().size();
    for (const BoneInfluence& influence : skin)
        for (int k = 0; k < 4; ++k)
            if (influence.boneIndex[k] < 0 || (boneCount != 0 && size_t(influence.boneIndex[k]) >= boneCount))
                return "bone index outside the bind poses";
    if (!mesh.GetBlendShapeData().IsValid(vertexCount))
        return "blend shapes outside their arrays or the vertices";
    return nullptr;
}
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping stops after the base class's fields. As the condition depends on the template
    // argument, the other branch is not even instantiated for that transfer.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    else
    {
        transfer.SetVersion(8);
        transfer.Transfer(m_SubMeshes, "m_SubMeshes", 1);
        transfer.Transfer(m_Shapes, "m_Shapes", 1);
        transfer.Transfer(m_BindPose, "m_BindPose", 1);
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
        // Has to be transferred ahead of the geometry: when reading, the value that arrives here
        // decides which of the two branches below runs.
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
        transfer.Transfer(m_StreamCompression, "m_StreamCompression", 1);
        transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
        transfer.Align();

        // A clone in memory always carries the exact plain geometry.
        const bool compressed = m_MeshCompression != 0 && !transfer.IsCopyingObjectState();
        bool blobMatches = true;
        if (!compressed)
        {
            transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", 1);
            transfer.Align();
            transfer.Transfer(m_Skin, "m_Skin", 1);
            VertexDataRecord record{m_VertexData};
            transfer.Transfer(record, "m_VertexData", 1);
            transfer.Align();
            blobMatches = record.blobMatches;
        }
        else
        {
            MeshIndexBuffer indices;
            MeshArray<BoneInfluence> skin;
            VertexData vertices;
            transfer.Transfer(indices, "m_IndexBuffer", 1);
            transfer.Align();
            transfer.Transfer(skin, "m_Skin", 1);
            VertexDataRecord record{vertices};
            transfer.Transfer(record, "m_VertexData", 1);
            transfer.Align();
        }

        // Transferred in both forms, and left in its default state when a plain mesh is written.
        CompressedMesh packed;
        if constexpr (TransferFunction::IsWriting())
            if (compressed)
                packed.Compress(*this, m_MeshCompression);
        transfer.Transfer(packed, "m_CompressedMesh", 1);
        transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);

        if constexpr (TransferFunction::IsReading())
        {
            if (compressed)
            {
                // The skin in the stream went to a local, so m_Skin still holds what the mesh had
                // before this read.
                m_Skin.clear();
                // The level comes from the stream and is checked first, so Decompress does not run
                // for a value above 3.
                blobMatches = m_MeshCompression <= 3 && packed.Decompress(*this);
            }
            ClearSkinCaches();
            m_VerticesDirty = true;
            m_IndicesDirty = true;
            // A failed decompression is reported under its own text and FindDamage is skipped; a
            // successful one still goes through all the checks a plain mesh gets.
            if (const char* damage =
                    compressed && !blobMatches ? "compressed geometry does not fit its vertices" : FindDamage(*this, blobMatches))
            {
                ErrorStringObject(FormatString("Mesh '%s' is damaged (%s); it was emptied.", GetName(), damage), GetInstanceID());
                // A damaged mesh is not kept in part: geometry and bind poses go, and one default
                // sub-mesh remains, so the sub-mesh list is not empty.
                Clear(false);
                MeshArray<Matrix4x4f>().swap(m_BindPose);
                m_SubMeshes.assign(1, SubMesh());
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
