// The builtin primitive meshes (cube, sphere, capsule, cylinder, plane, quad),
// generated into a mesh; the build writes them into the builtin resource file.
#pragma once

#include <string>

class Mesh;

// Kinds: "cube" (unit edge), "sphere" (radius 0.5), "capsule" (height 2,
// radius 0.5), "cylinder" (height 2, radius 0.5), "plane" (10 x 10 in x and z,
// facing +y), "quad" (unit square in x and y, facing -z). Positions, normals,
// one uv set and tangents; triangles wound clockwise seen from outside. False
// for another kind (the mesh unchanged).
bool BuildPrimitiveMesh(Mesh& mesh, const std::string& kind);
