// One mesh built from an ordered list of instances (a source mesh, one of its
// sub-meshes and a transform): every vertex of each valid source, transformed,
// with skins and bind poses appended, and the chosen sub-meshes' triangles,
// merged into one sub-mesh or kept one per instance.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Geometry/TriangleStrips.h"

class Mesh;

struct MeshCombineInstance
{
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform;
    float lightmapTilingOffset[4] = {1, 1, 0, 0}; // applied to the second UV set
    int vertexOffset = 0;                         // first vertex in the combined data
};

// Checks (target readable, sources readable and not the target, at most 65,535
// vertices in all), then combines vertices and indices, recomputes the bounds
// and refreshes the layout. A refusal leaves the target unchanged.
void CombineMeshes(const std::vector<MeshCombineInstance>& instances, Mesh& target, bool mergeSubMeshes, bool useTransforms);
// Replaces the target's vertex data, skin, bind poses and name.
void CombineMeshVertices(const std::vector<MeshCombineInstance>& instances, const char* name, Mesh& target, bool useTransforms);
// Replaces the target's sub-meshes and indices.
void CombineMeshIndices(const std::vector<MeshCombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                        bool useVertexOffsets);
// Appends one instance's rebased indices (reversed under a mirroring transform);
// returns how many. The running vertex count grows by the source's vertices.
uint32_t AppendInstanceIndices(TriangleIndices32& scratch, const MeshCombineInstance& instance, bool useVertexOffset,
                               uint32_t& runningVertexCount, std::vector<uint16_t>& out);
