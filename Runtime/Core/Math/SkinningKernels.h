// CPU skinning kernels: one, two or four bones per vertex, for position-only,
// position+normal and position+normal+tangent records (12, 24 or 40 bytes).
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"

// Influence records read per vertex (one bone: a plain 32-bit index).
struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];
};

// Blends the bones by the vertex's weights (as given, not renormalised) and writes
// one record per input record; inEnd must be inBegin plus a whole number of records.
typedef void (*SkinVerticesFunc)(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);

void SkinVertices1BoneP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices1BonePN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices1BonePNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices2BonesP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices2BonesPN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices2BonesPNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices4BonesP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices4BonesPN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices4BonesPNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
