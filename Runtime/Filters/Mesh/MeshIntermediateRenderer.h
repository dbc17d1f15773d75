// Meshes drawn for one frame (or for one camera's next render) without a
// component: the mesh intermediate renderers, taken from fixed-size pools, and
// the calls that make them and hand them to their list.
#pragma once

#include <cstdint>
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Mesh/MeshUsers.h"

class Camera;
class Material;
class Mesh;

class MeshIntermediateRenderer : public IntermediateRenderer, public MeshIntermediateUser
{
public:
    MeshIntermediateRenderer();
    ~MeshIntermediateRenderer() override;

    // Links into the mesh's users so its destruction reaches the renderer; a
    // negative sub-mesh, or one past the mesh's last, becomes 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, Material* material, int layer,
                    bool castShadows, bool receiveShadows, int subMeshIndex);
    void Release() override;

    // The custom properties, then the sub-mesh; nothing once the mesh is gone.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

    void OnMeshDeleted(Mesh& mesh) override;
    void OnMeshBoundsChanged(Mesh&) override {}

private:
    MeshIntermediateUserNode m_MeshNode;
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    int GetDistanceSortingOrder() const override { return m_SortingOrder; }
    void Release() override;

private:
    int m_SortingOrder = 0;
};

// A renderer for the mesh (or for nothing: zero bounds) added to the camera's
// list, or to the list of every camera this frame without one.
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, Material* material, int layer,
                                                      bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera);
// The same with given local bounds and a sorting order.
MeshIntermediateRendererWithDistanceSortingOrder*
AddMeshIntermediateRendererWithDistanceSortingOrder(const Matrix4x4f& matrix, Mesh* mesh, int sortingOrder,
                                                    const AABB& localBounds, Material* material, int layer, bool castShadows,
                                                    bool receiveShadows, int subMeshIndex, Camera* camera);

// The records scripts pass to the queued mesh draws, field for field as the
// managed structures lay them out.
struct DrawMeshTRArguments
{
    int32_t layer;
    int32_t submeshIndex;
    Quaternionf rotation;
    Vector3f position;
    int32_t castShadows;
    int32_t receiveShadows;
};

struct DrawMeshMatrixArguments
{
    int32_t layer;
    int32_t submeshIndex;
    Matrix4x4f matrix;
    int32_t castShadows;
    int32_t receiveShadows;
};
