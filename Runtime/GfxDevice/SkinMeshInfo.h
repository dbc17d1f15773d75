// One CPU deformation (the skin record): source vertices, influences, bone
// matrices, optional blend shapes applied first, and the output.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

struct SkinMeshInfo;

// Copies the record's source vertices into `vertices` (stride x vertex count
// bytes) and adds the record's active blend-shape channels to them.
typedef void (*SkinBlendShapesFunc)(const SkinMeshInfo& info, void* vertices);

struct SkinMeshInfo
{
    const void* inVertices = nullptr; // position [normal [tangent]] records
    int vertexCount = 0;
    const void* influences = nullptr; // int32 bone index, or BoneWeights2 / BoneWeights4
    int bonesPerVertex = 4;           // 1, 2 or 4; 0 with no bones
    const Matrix4x4f* bones = nullptr;
    int boneCount = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    void* outVertices = nullptr;
    // Owned by the job: freed when the skinning pass ends (or the job is dropped).
    void* allocatedBuffer = nullptr;

    // 0: the packed stride of the channels, normals at 12 and tangents at 24.
    int stride = 0;
    int normalOffset = 12;
    int tangentOffset = 24;

    // Blend shapes: the leading active channel weights and the mesh's data,
    // applied by the module that owns that data.
    const float* blendShapeWeights = nullptr;
    int blendShapeWeightCount = 0;
    const void* blendShapeData = nullptr;
    SkinBlendShapesFunc applyBlendShapes = nullptr;

    int GetPackedStride() const { return skinTangents ? (skinNormals ? 40 : 28) : (skinNormals ? 24 : 12); }
    int GetStride() const { return stride != 0 ? stride : GetPackedStride(); }
};

// The whole deformation of one record: blend shapes into a temporary copy
// (when weights are active), then skinning from it; with neither bones nor
// weights a plain copy. Packed records take the vector kernels, others the
// generic one. False for an unsupported bone count or an empty record.
bool DeformSkinnedMesh(SkinMeshInfo& info);
// Frees the buffer the record owns (allocatedBuffer), if any.
void FreeSkinRecordBuffers(SkinMeshInfo& info);
// The skinning job of one record (a SkinMeshInfo*), for the job scheduler.
int RunSkinRecordJob(void* record);
