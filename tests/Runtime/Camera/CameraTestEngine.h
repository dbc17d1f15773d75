// The camera tests' engine: the real camera and mesh modules, whose mesh
// renderer draws the meshes the tests give it. Shared by the tests and the fuzz entry.
#pragma once

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"

class Mesh;

// A mesh object whose local bounds are the given box.
Mesh& NewTestMesh(const AABB& bounds);

// Starts the engine once per process; false when it did not start.
bool StartCameraEngine();
