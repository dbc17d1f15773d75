// The internal calls of the mesh module: the managed Graphics class's immediate
// mesh draws and the managed Mesh's strip calls.
#pragma once

#include <cstdint>
#include <span>
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Objects/ModuleRegistry.h"

class Mesh;

std::span<const InternalCallEntry> GetMeshInternalCalls();

// The sub-mesh's triangles as one strip; empty when there are none or they
// cannot be stripified.
void GetSubMeshTriangleStrip(const Mesh& mesh, uint32_t subMesh, TriangleIndices32& strip);
// The strip's triangles stored as the sub-mesh's triangle list.
bool SetSubMeshTriangleStrip(Mesh& mesh, const uint32_t* strip, int count, uint32_t subMesh);
