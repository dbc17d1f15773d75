// Immediate mesh drawing: one sub-mesh through the mesh's vertex buffer, and a
// mesh at a matrix or at a position and rotation with the device matrices kept.
#pragma once

#include "Runtime/GfxDevice/ShaderChannelBinding.h"

class Mesh;
class Matrix4x4f;
struct Quaternionf;
struct Vector3f;

// The sub-mesh index is clamped, compared unsigned, to the last sub-mesh; nothing
// is drawn without a vertex buffer or without sub-meshes, and a sub-mesh whose
// index or vertex range lies outside what the buffer holds is refused with an
// error. The caller has set the world matrix.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex);

// Save view and world, take the current camera's view when a camera is current,
// set the world matrix, draw the sub-mesh (each in order for -1), restore view
// then world.
void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
void DrawMeshWithPositionRotation(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                                  const Quaternionf& rotation, int subMeshIndex);
