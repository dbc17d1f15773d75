// The two-bone cylinder of SkinnedCylinderReference.h as a mesh: vertices,
// normals, triangles, two-bone influences and the bind poses.
#pragma once

#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/Runtime/Filters/Mesh/SkinnedCylinderReference.h"

// Null when the mesh refuses its data (the mesh is destroyed then).
inline Mesh* MakeCylinderMesh()
{
    using namespace SkinnedCylinder;
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<uint16_t> indices;
    for (uint16_t i = 0; i + 2 < kVertexCount; i += 3)
        indices.insert(indices.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
    std::vector<BoneInfluence> skin(kVertexCount);
    for (int v = 0; v < kVertexCount; ++v)
        skin[v] = BoneInfluence{{kWeights[v][0], kWeights[v][1], 0, 0}, {0, 1, 0, 0}};
    bool ok = mesh->SetVertices(reinterpret_cast<const Vector3f*>(kPositions), kVertexCount);
    if (ok)
        mesh->SetNormals(reinterpret_cast<const Vector3f*>(kNormals), kVertexCount);
    ok = ok && mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, kMeshIndices16Bit) &&
         mesh->SetBoneWeights(skin.data(), kVertexCount);
    if (!ok)
    {
        DestroyObject(mesh);
        return nullptr;
    }
    Matrix4x4f bindposes[2] = {Matrix4x4f(kBindposes[0]), Matrix4x4f(kBindposes[1])};
    mesh->SetBindposes(bindposes, 2);
    return mesh;
}
