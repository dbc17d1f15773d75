// Mesh intermediate renderers: pooled, linked into their mesh's users, and
// added to a camera's list or the frame's.
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"

#include <new>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Hundreds are made and dropped a frame: blocks from pools that live for the process.
template<class T>
MemoryPool& PoolOf(const char* name)
{
    // Each T has its own static, so each renderer class gets a pool with blocks of its own size.
    // The pool is made on the first call, and the name matters only then.
    static MemoryPool* pool = [name] {
        MemoryPool* made = NORVA_NEW(MemoryPool, kMemPoolAlloc, false, name, int(sizeof(T)), 32 * 1024, kMemPoolAlloc);
        RegisterMemoryPool(made);
        return made;
    }();
    return *pool;
}

MemoryPool& MeshPool() { return PoolOf<MeshIntermediateRenderer>("MeshIntermediateRenderer"); }

MemoryPool& SortingOrderPool()
{
    return PoolOf<MeshIntermediateRendererWithDistanceSortingOrder>("MeshIntermediateRendererWithDistanceSortingOrder");
}

void AddToList(IntermediateRenderer& renderer, Camera* camera)
{
    IntermediateRenderers& list = camera != nullptr ? camera->GetIntermediateRenderers() : GetSceneIntermediateRenderers();
    list.AddRenderer(&renderer, renderer.GetLayer());
}
}

MeshIntermediateRenderer::MeshIntermediateRenderer()
    : m_MeshNode(this)
{
}

// The node is a member, so it has to leave the mesh's list before its memory returns to the pool;
// otherwise the mesh would walk into a freed block.
MeshIntermediateRenderer::~MeshIntermediateRenderer() { m_MeshNode.Unlink(); }

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, Material* material,
                                          int layer, bool castShadows, bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        mesh->AddIntermediateUser(m_MeshNode);
        // The range can only be checked against a mesh; without one the index is kept as given,
        // and Render draws nothing anyway.
        if (subMeshIndex < 0 || uint32_t(subMeshIndex) >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
    // The material is passed on as an instance ID, not a pointer, with 0 standing for none.
    IntermediateRenderer::Initialize(matrix, localBounds, material != nullptr ? material->GetInstanceID() : 0, layer, castShadows,
                                     receiveShadows);
}

// The object was built by placement new in a pool block, so it is destroyed by hand and its block
// given back; delete would be wrong here.
void MeshIntermediateRenderer::Release()
{
    this->~MeshIntermediateRenderer();
    MeshPool().Deallocate(this);
}

// Has to override the base version, because these blocks come from a different pool.
void MeshIntermediateRendererWithDistanceSortingOrder::Release()
{
    this->~MeshIntermediateRendererWithDistanceSortingOrder();
    SortingOrderPool().Deallocate(this);
}

// The subset argument is ignored: a renderer draws the one sub-mesh fixed in Initialize.
void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_Mesh == nullptr)
        return;
    ApplyCustomProperties();
    DrawMeshRaw(channels, *m_Mesh, m_SubMeshIndex);
}

// The renderer stays in its list; the null pointer is what turns its later Render into a no-op.
void MeshIntermediateRenderer::OnMeshDeleted(Mesh&)
{
    m_MeshNode.Unlink();
    m_Mesh = nullptr;
}

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, Material* material, int layer,
                                                      bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    MeshIntermediateRenderer* renderer = new (MeshPool().Allocate()) MeshIntermediateRenderer();
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    renderer->Initialize(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    // Added only after Initialize, since the list is given the layer that Initialize received.
    AddToList(*renderer, camera);
    return renderer;
}

MeshIntermediateRendererWithDistanceSortingOrder*
AddMeshIntermediateRendererWithDistanceSortingOrder(const Matrix4x4f& matrix, Mesh* mesh, int sortingOrder,
                                                    const AABB& localBounds, Material* material, int layer, bool castShadows,
                                                    bool receiveShadows, int subMeshIndex, Camera* camera)
{
    // The type and the pool must match: this class's Release returns the block to
    // SortingOrderPool.
    auto* renderer = new (SortingOrderPool().Allocate()) MeshIntermediateRendererWithDistanceSortingOrder();
    renderer->SetSortingOrder(sortingOrder);
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    AddToList(*renderer, camera);
    return renderer;
}
