// The internal calls of the mesh module: the managed Graphics class's immediate
// mesh draws and the managed Mesh's strip calls; the combine records scripts
// hand over, as the managed side lays them out (the layout check compares them).
#pragma once

#include <cstdint>
#include <span>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Objects/ModuleRegistry.h"

// NorvaEngine.CombineInstance: mesh instance ID, sub-mesh index, transform.
struct ScriptingCombineInstance
{
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(ScriptingCombineInstance) == 72);

// Static batching's records, NorvaEngine.MeshSubsetCombineUtility/MeshInstance
// and /SubMeshInstance.
struct ScriptingMeshInstance
{
    int32_t meshInstanceID;
    Matrix4x4f transform;
    float lightmapTilingOffset[4];
};
static_assert(sizeof(ScriptingMeshInstance) == 84);

struct ScriptingSubMeshInstance
{
    int32_t meshInstanceID;
    int32_t vertexOffset;
    int32_t gameObjectInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(ScriptingSubMeshInstance) == 80);

class Mesh;

std::span<const InternalCallEntry> GetMeshInternalCalls();

// The sub-mesh's triangles as one strip; empty when there are none or they
// cannot be stripified.
void GetSubMeshTriangleStrip(const Mesh& mesh, uint32_t subMesh, TriangleIndices32& strip);
// The strip's triangles stored as the sub-mesh's triangle list.
bool SetSubMeshTriangleStrip(Mesh& mesh, const uint32_t* strip, int count, uint32_t subMesh);
