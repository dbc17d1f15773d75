// Collision-mesh cooking: collision data extracted from a Mesh (triangle lists
// and strips, vertices welded), the transform's scale baked in, cooked by the
// kit into a stream and made into a kit convex or triangle mesh. Also the
// texture coordinate at a ray-cast hit on a mesh collider.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider;
class Mesh;
class MemoryStream;
class NxStream;

// The mesh's positions and its triangles (lists as they are; strips one
// triangle per window of three different indices, odd windows turned), welded.
// False, with the error logged, for a mesh that is not readable or has a
// sub-mesh that is neither triangles nor a strip; false for no vertices.
// remap gives each mesh vertex its welded vertex; unwelded, when given, takes
// the triangles as they name the mesh's own vertices.
bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices,
                          std::vector<uint16_t>& remap, std::vector<uint16_t>* unwelded = nullptr);
// Cooks into the stream; scaleKind is the transform's scale bits (0x4: mirrored,
// which flips the triangle normals). A single triangle cooks as two.
bool CookCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, int scaleKind, NxStream& stream);
// The unscaled mesh cooked into a new stream (the caller owns it), whatever the result.
MemoryStream* CookCollisionMeshToStream(Mesh& mesh, bool convex);
// The kit mesh (NxConvexMesh or NxTriangleMesh) of the cooked mesh; null when
// cooking or the kit fails, or without an SDK.
void* CreateNxMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, int scaleKind);
// The texture coordinate of channel 0 or 1 (the first when the mesh lacks the
// second) at barycentric (u, v) of the triangle on a mesh collider; (0, 0)
// without a mesh or for a triangle out of range.
Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& uv, const Vector3f& point, uint32_t triangle, int channel);
