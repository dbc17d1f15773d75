// One CPU skinning job: source vertices, influences, bone matrices and output.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

struct SkinMeshInfo
{
    const void* inVertices = nullptr;   // position [normal [tangent]] records
    int vertexCount = 0;
    const void* influences = nullptr;   // int32 bone index, or BoneWeights2 / BoneWeights4
    int bonesPerVertex = 4;             // 1, 2 or 4
    const Matrix4x4f* bones = nullptr;
    int boneCount = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    void* outVertices = nullptr;
    // Owned by the job: freed when the skinning pass ends (or the job is dropped).
    void* allocatedBuffer = nullptr;

    // 12, 24 or 40 bytes per record.
    int GetStride() const { return skinTangents ? 40 : (skinNormals ? 24 : 12); }
};

// Runs the skinning kernel that fits the job; false for an unsupported bone count.
bool DeformSkinnedMesh(SkinMeshInfo& info);
