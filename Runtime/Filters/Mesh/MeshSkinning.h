// The mesh's side of a CPU deformation: the skin record's source stream,
// influences and blend shapes, the count of active blend-shape weights, and the
// blend-shape step the device's skinning jobs call back into.
#pragma once

#include "Runtime/GfxDevice/SkinMeshInfo.h"

class Mesh;

// 1 + the index of the last of the first min(weightCount, channelCount) weights
// above the blend-shape epsilon; 0 when none is.
int CountActiveBlendShapeWeights(const float* weights, int weightCount, int channelCount);

// Fills the record from the mesh: bones per vertex and influences (when
// boneCount is not 0), the first stream as source with its stride and channel
// offsets, the vertex count and the first weightCount blend-shape weights.
// The caller sets the matrices' values and the output. False, with "Bone
// influences do not match bones." (context: the given instance), when an
// influence names a bone below 0 or at or past boneCount.
bool FillSkinRecordFromMesh(Mesh& mesh, int bonesPerVertex, const Matrix4x4f* skinMatrices, int boneCount, const float* weights,
                            int weightCount, SkinMeshInfo& record, int context);

// The record's source copied into `vertices`, then its active channels added.
void ApplySkinRecordBlendShapes(const SkinMeshInfo& record, void* vertices);
