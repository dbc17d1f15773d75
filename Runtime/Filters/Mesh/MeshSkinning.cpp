// Skin records filled from a mesh, and the blend-shape step of their jobs.
#include "Runtime/Filters/Mesh/MeshSkinning.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"

// Prepares a mesh for CPU deformation and performs the blend-shape step of it. Filling the record
// first checks the bones, then points it at the mesh's first vertex stream, its influences and its
// blend shapes, with the weights cut after the last active one. When a weight is active, the
// record also carries the function that later copies the source vertices and adds the shapes. The
// record borrows the vertices, matrices, weights and shapes, so they have to stay alive and in
// place until that step has run.
int CountActiveBlendShapeWeights(const float* weights, int weightCount, int channelCount)
{
    const int considered = std::min(weightCount, channelCount);
    // Searching from the end keeps inactive weights in the middle, so positions still match
    // channels: weights 0, 50, 0, 20, 0 give 4. A count of 0 or less skips the loop.
    for (int i = considered - 1; i >= 0; --i)
        if (weights[i] > kBlendShapeWeightEpsilon)
            return i + 1;
    return 0;
}

bool FillSkinRecordFromMesh(Mesh& mesh, int bonesPerVertex, const Matrix4x4f* skinMatrices, int boneCount, const float* weights,
                            int weightCount, SkinMeshInfo& record, int context)
{
    const VertexData& data = mesh.GetVertexData();
    const bool skinned = boneCount != 0 && !mesh.GetSkin().empty();
    // Checked before the record is touched, so a refused mesh leaves it as it was.
    if (skinned && (mesh.GetMaxBoneIndex() >= boneCount || mesh.HasNegativeBoneIndex()))
    {
        ErrorStringObject("Bone influences do not match bones.", context);
        return false;
    }
    record.vertexCount = int(data.GetVertexCount());
    record.boneCount = skinned ? boneCount : 0;
    record.bones = skinned ? skinMatrices : nullptr;
    record.bonesPerVertex = skinned ? bonesPerVertex : 0;
    record.influences = skinned ? mesh.GetBoneWeights(bonesPerVertex) : nullptr;

    const StreamInfo& stream = data.GetStream(0);
    const uint32_t kSkinnedChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    // This is only reported; the record is filled all the same.
    if ((stream.channelMask & ~kSkinnedChannels) != 0)
        ErrorString(FormatString("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x",
                                 stream.channelMask));
    record.inVertices = data.GetDataPtr() != nullptr ? data.GetDataPtr() + stream.offset : nullptr;
    record.stride = stream.stride;
    const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kShaderChannelTangent);
    // A dimension of 0 marks a channel the mesh does not have; its offset is copied but the flag
    // is false.
    record.skinNormals = normal.dimension != 0;
    record.normalOffset = normal.offset;
    record.skinTangents = tangent.dimension != 0;
    record.tangentOffset = tangent.offset;

    const BlendShapeData& shapes = mesh.GetBlendShapeData();
    record.blendShapeWeightCount =
        weights != nullptr ? CountActiveBlendShapeWeights(weights, weightCount, shapes.GetChannelCount()) : 0;
    // The weights, shapes and callback are set or cleared together, following the active count.
    record.blendShapeWeights = record.blendShapeWeightCount != 0 ? weights : nullptr;
    record.blendShapeData = record.blendShapeWeightCount != 0 ? &shapes : nullptr;
    record.applyBlendShapes = record.blendShapeWeightCount != 0 ? &ApplySkinRecordBlendShapes : nullptr;
    return true;
}

void ApplySkinRecordBlendShapes(const SkinMeshInfo& record, void* vertices)
{
    const int stride = record.GetStride();
    // The whole stream is copied, so the output needs stride times vertexCount bytes, and it is
    // complete even when no shape follows. The product is formed in size_t to stay clear of int
    // overflow.
    std::memcpy(vertices, record.inVertices, size_t(stride) * size_t(record.vertexCount));
    if (record.blendShapeData == nullptr || record.blendShapeWeights == nullptr)
        return;
    BlendShapeTarget target;
    target.vertices = static_cast<uint8_t*>(vertices);
    target.stride = stride;
    target.vertexCount = record.vertexCount;
    target.hasNormals = record.skinNormals;
    target.hasTangents = record.skinTangents;
    target.normalOffset = record.normalOffset;
    target.tangentOffset = record.tangentOffset;
    // The record holds the shapes through an untyped pointer; the cast matches what
    // FillSkinRecordFromMesh stored.
    ApplyBlendShapes(*static_cast<const BlendShapeData*>(record.blendShapeData), record.blendShapeWeights,
                     record.blendShapeWeightCount, target);
}
