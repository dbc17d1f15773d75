// The mesh tests' engine (the real mesh module, a stand-in mesh filter that logs
// the mesh messages it receives) and a builder of small meshes.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/Object.h"

// Starts the engine once per process; false when it does not start.
bool StartMeshTestEngine();

// A stand-in object user (class MeshFilter): each mesh message it receives is
// appended to MeshMessageLog() as "<message>:<own name>".
Object* NewMeshUserObject(const char* name);
std::vector<std::string>& MeshMessageLog();

// A fresh mesh through the class factory (destroy with DestroyObject).
Mesh* NewMesh();

// Positions (plus the extra channels at their defaults), and one sub-mesh per
// index list with the given topology; vertex ranges and bounds computed.
void BuildMesh(Mesh& mesh, const std::vector<Vector3f>& positions, const std::vector<std::vector<uint16_t>>& subMeshes,
               uint32_t extraChannels = 0, int topology = 0);
