// CPU skinning kernels: one, two or four bones per vertex, for position-only,
// position+normal and position+normal+tangent records. The generic routine takes
// any stride and channel offsets; the vector forms (SSE2, and AVX2 where the
// processor has it) take the packed records of 12, 24 or 40 bytes and give the
// same bits, since every form multiplies and adds in the same order.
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
typedef void (*SkinVerticesFunc)(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences,
                                 void* out);

void SkinVertices1BoneP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices1BonePN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices1BonePNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices2BonesP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices2BonesPN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices2BonesPNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices4BonesP(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices4BonesPN(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);
void SkinVertices4BonesPNT(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const void* influences, void* out);

// Channels a kernel writes.
enum SkinChannels
{
    kSkinPosition = 0,
    kSkinPositionNormal = 1,
    kSkinPositionNormalTangent = 2,
};

// The vector form for a packed layout: AVX2 when the processor has it, else SSE2.
// Null for bones per vertex other than 1, 2 or 4.
SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, SkinChannels channels);
// The SSE2 and AVX2 forms themselves (AVX2: null when the processor lacks it).
SkinVerticesFunc GetSkinVerticesKernelSSE2(int bonesPerVertex, SkinChannels channels);
SkinVerticesFunc GetSkinVerticesKernelAVX2(int bonesPerVertex, SkinChannels channels);
bool CpuHasAVX2();

// The generic routine's view of a stream: normals and tangents at their byte
// offsets inside each vertex; the tangent's w is copied unchanged.
struct SkinStreamLayout
{
    int inStride = 12;
    int outStride = 12;
    int normalOffset = 12;
    int tangentOffset = 24;
};

// Skins vertexCount vertices of any stride. Bones per vertex other than 1, 2 or
// 4 write nothing.
void SkinVerticesGeneric(int bonesPerVertex, SkinChannels channels, const Matrix4x4f* bones, const void* in,
                         const void* influences, void* out, int vertexCount, const SkinStreamLayout& layout);
