// The builtin primitive meshes (cube, sphere, capsule, cylinder, plane, quad, and
// the light volumes), generated into a mesh; the build writes them into the
// builtin resource file.
#pragma once

#include <string>

class Mesh;

// Kinds: "cube" (unit edge), "sphere" (radius 0.5), "capsule" (height 2,
// radius 0.5), "cylinder" (height 2, radius 0.5), "plane" (10 x 10 in x and z,
// facing +y), "quad" (unit square in x and y, facing -z). Positions, normals,
// one uv set and tangents; triangles wound clockwise seen from outside. The
// deferred lights' volumes: "icosahedron" (20 faces) and "icosphere" (320
// faces), each holding the unit sphere, and "pyramid" (apex at the origin, base
// corners (+-1, +-1, 1)). False for another kind (the mesh unchanged).
bool BuildPrimitiveMesh(Mesh& mesh, const std::string& kind);
