// Cooking of collision meshes and the texture coordinate of mesh hits.
#include "Runtime/Physics/CollisionMeshCooking.h"

#include <cstring>
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/VertexWelding.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsManager.h"

// Turns a render mesh into collision data for the physics kit and answers texture lookups for ray
// hits. Extraction flattens the sub-meshes into one triangle list and welds it; cooking bakes in
// the scale and writes the kit's format to a stream; creation hands that stream to the SDK. Each
// stage stops at the first failure of the one before, apart from the stream-returning variant,
// which ignores the result. The texture lookup stands apart: it reads the mesh's own triangles and
// not the welded ones.
bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices,
                          std::vector<uint16_t>& remap, std::vector<uint16_t>* unwelded)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.CanAccessFromScript())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                          mesh.GetInstanceID());
        return false;
    }
    const StrideIterator<Vector3f> positions = mesh.GetVertexData().MakeVector3ChannelIterator(kShaderChannelVertex);
    if (positions.GetPointer() == nullptr)
        return false;
    vertices.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        vertices[i] = positions[i];

    // Triangles of successive sub-meshes are appended below, so leftovers from an earlier use of
    // the caller's vector have to go first.
    indices.clear();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMeshFast(s);
        const uint16_t* source = mesh.GetSubMeshIndexData(s);
        std::vector<uint16_t> subIndices(sub.indexCount);
        if (source != nullptr && sub.indexCount != 0)
            std::memcpy(subIndices.data(), source, sub.indexCount * sizeof(uint16_t));
        if (sub.topology == kPrimitiveTriangles)
        {
            indices.insert(indices.end(), subIndices.begin(), subIndices.end());
        }
        else if (sub.topology == kPrimitiveTriangleStrip)
        {
            // The strip writer fills raw memory, so the list grows by the exact count first. The
            // strip 0, 1, 2, 3 gives two triangles and adds six indices. The write address is
            // taken after the resize, which may move the storage.
            const size_t first = indices.size();
            indices.resize(first + 3 * size_t(CountStripTriangles(subIndices.data(), int(subIndices.size()))));
            StripToTriangles16(subIndices.data(), int(subIndices.size()), indices.data() + first);
        }
        else
        {
            ErrorString("Failed to extract collision data: non-triangle mesh.");
            // One unsupported sub-mesh fails the whole mesh, even when earlier ones were already
            // appended; the outputs are then partly filled and not for use.
            return false;
        }
    }
    // Checked before welding, which works on vertices through these indices. With 100 vertices,
    // index 99 passes and index 100 fails the extraction.
    for (uint16_t index : indices)
        if (index >= vertexCount)
            return false;
    remap.clear();
    // The copy has to precede welding, which renumbers the triangles.
    if (unwelded != nullptr)
        *unwelded = indices;
    // Sixteen-bit indices reach 65536 vertices at most, all the welder takes.
    if (vertexCount <= 65536)
        WeldVertices(vertices, indices, remap);
    return true;
}

bool CookCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, int scaleKind, NxStream& stream)
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> remap;
    if (!ExtractCollisionData(mesh, vertices, indices, remap))
        return false;
    // Scaling follows welding, so vertices are merged by their unscaled positions. With scaleKind
    // 0 the matrix is not read at all.
    if (scaleKind != 0)
        for (Vector3f& v : vertices)
            v = scale.MultiplyPoint3(v);
    // The kit cooks no mesh of one triangle: the triangle twice.
    if (indices.size() == 3)
        indices.insert(indices.end(), {indices[0], indices[1], indices[2]});

    if (convex)
    {
        // The hull is computed from the points alone: triangles are not passed, and the mirror bit
        // plays no part here.
        NxConvexMeshDesc desc;
        desc.numVertices = uint32_t(vertices.size());
        desc.pointStrideBytes = sizeof(Vector3f);
        desc.points = vertices.data();
        desc.flags = NX_CF_COMPUTE_CONVEX;
        return NxCookConvexMesh(desc, stream);
    }
    NxTriangleMeshDesc desc;
    desc.numVertices = uint32_t(vertices.size());
    desc.numTriangles = uint32_t(indices.size() / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = sizeof(uint16_t) * 3;
    // The descriptor holds bare pointers into the local vectors, which must stay alive and
    // unresized until cooking returns.
    desc.points = vertices.data();
    desc.triangles = indices.data();
    // Mirroring reverses the winding, so bit 0x4 asks for flipped normals: scaleKind 5 sets the
    // flag, scaleKind 3 does not.
    desc.flags = NX_MF_16_BIT_INDICES | ((scaleKind & 0x4) != 0 ? NX_MF_FLIPNORMALS : 0u);
    return NxCookTriangleMesh(desc, stream);
}

MemoryStream* CookCollisionMeshToStream(Mesh& mesh, bool convex)
{
    MemoryStream* stream = new MemoryStream(nullptr, 0);
    // The result is dropped, so a caller can't tell from the returned pointer whether cooking
    // worked.
    CookCollisionMesh(mesh, convex, Matrix4x4f(), 0, *stream);
    return stream;
}

void* CreateNxMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, int scaleKind)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    MemoryStream stream(nullptr, 0);
    if (!CookCollisionMesh(mesh, convex, scale, scaleKind, stream))
        return nullptr;
    // The untyped result must be cast according to the same convex flag that was passed in.
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}

Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& uv, const Vector3f& point, uint32_t triangle, int channel)
{
    Vector2f own;
    // The collider may answer for itself; the mesh lookup below is the fallback.
    if (collider != nullptr && collider->CalculateHitTextureCoordinate(point, own))
        return own;
    if (collider == nullptr || !IsDerivedFromClassID(collider->GetClassID(), kClassMeshCollider))
        return Vector2f(0.0f, 0.0f);
    Mesh* mesh = static_cast<MeshCollider*>(collider)->GetSharedMesh().Resolve();
    if (mesh == nullptr)
        return Vector2f(0.0f, 0.0f);
    TriangleIndices32 triangles;
    for (uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
        mesh->AppendSubMeshTriangles(triangles, s);
    // Triangles are numbered across all sub-meshes in order. With 15 indices, triangle 4 ends at
    // 14 and passes, while triangle 5 would end at 17 and gives (0, 0). Widening to size_t keeps
    // the product from wrapping at 32 bits.
    if (size_t(triangle) * 3 + 2 >= triangles.size())
        return Vector2f(0.0f, 0.0f);
    const uint32_t mask = mesh->GetChannelMask();
    int set = -1;
    // A channel other than 1 also uses the first set.
    if (channel == 1 && (mask & (1u << kShaderChannelTexCoord1)) != 0)
        set = kShaderChannelTexCoord1;
    else if ((mask & (1u << kShaderChannelTexCoord0)) != 0)
        set = kShaderChannelTexCoord0;
    if (set < 0)
        return Vector2f(0.0f, 0.0f);
    const uint32_t i0 = triangles[size_t(triangle) * 3], i1 = triangles[size_t(triangle) * 3 + 1],
                   i2 = triangles[size_t(triangle) * 3 + 2];
    const uint32_t vertexCount = mesh->GetVertexCount();
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
        return Vector2f(0.0f, 0.0f);
    const StrideIterator<Vector2f> texCoords = mesh->GetVertexData().MakeVector2ChannelIterator(set);
    if (texCoords.GetPointer() == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f a = texCoords[i0], b = texCoords[i1], c = texCoords[i2];
    // The first corner takes what u and v leave. For (0.25, 0.5) the weights are 0.25, 0.25 and
    // 0.5, so corners (0, 0), (1, 0) and (0, 1) give (0.25, 0.5).
    const float w = 1.0f - uv.x - uv.y;
    return Vector2f(w * a.x + uv.x * b.x + uv.y * c.x, w * a.y + uv.x * b.y + uv.y * c.y);
}
