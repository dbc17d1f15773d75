// Quad-tree node renderers: pooled, and rebuilding a patch's vertices and
// indices at most once however many passes draw it.
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include <new>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// Hundreds are made and dropped a frame. The pool lives for the process, as
// the mesh module's do: a camera's list may release its renderers as late as
// the camera's own destruction.
MemoryPool& Pool()
{
    // Made on the first call only. Its blocks are exactly the size of this class, so a larger
    // derived class could not be allocated from it.
    static MemoryPool* pool = [] {
        MemoryPool* made = NORVA_NEW(MemoryPool, kMemPoolAlloc, true, "QuadTreeNodeRenderer", int(sizeof(QuadTreeNodeRenderer)),
                                     64 * 1024, kMemPoolAlloc);
        RegisterMemoryPool(made);
        return made;
    }();
    return *pool;
}
}

QuadTreeNodeRenderer* QuadTreeNodeRenderer::Create(const Matrix4x4f& matrix, const AABB& bounds, Material* material, int layer,
                                                   bool castShadows, bool receiveShadows, Camera* camera)
{
    // The renderer starts without a terrain or patch and draws nothing until Setup links it.
    QuadTreeNodeRenderer* renderer = new (Pool().Allocate()) QuadTreeNodeRenderer();
    renderer->Initialize(matrix, nullptr, bounds, material, layer, castShadows, receiveShadows, 0);
    IntermediateRenderers& list = camera != nullptr ? camera->GetIntermediateRenderers() : GetSceneIntermediateRenderers();
    list.AddRenderer(renderer, renderer->GetLayer());
    return renderer;
}

void QuadTreeNodeRenderer::Setup(TerrainRenderer* terrain, TerrainPatch* patch)
{
    // The old terrain renderer has to drop this one before the pointer changes, or its list would
    // keep a renderer it no longer owns. A null terrain just unlinks.
    if (m_Terrain != nullptr)
        m_Terrain->ForgetNodeRenderer(*this);
    m_Terrain = terrain;
    m_Patch = patch;
    if (m_Terrain != nullptr)
        m_Terrain->AddNodeRenderer(*this);
}

void QuadTreeNodeRenderer::Release()
{
    // Unlinking comes before destruction, so the terrain renderer is not left with a pointer to a
    // returned block. The object was built by placement new, hence the explicit destructor call
    // and the pool instead of delete; the caller must not touch it afterwards.
    if (m_Terrain != nullptr)
        m_Terrain->ForgetNodeRenderer(*this);
    this->~QuadTreeNodeRenderer();
    Pool().Deallocate(this);
}

void QuadTreeNodeRenderer::Render(int, const ChannelAssigns& channels)
{
    // Detach leaves both pointers null, and a detached renderer may still sit in a camera's list.
    if (m_Terrain == nullptr || m_Patch == nullptr)
        return;
    TerrainPatch& patch = *m_Patch;
    if (patch.vbo == nullptr)
    {
        // A patch gets its buffer when it is first drawn. If none is to be had, the rebuild flags
        // stay set, and a later draw tries again.
        patch.vbo = m_Terrain->AcquireVertexBuffer();
        if (patch.vbo == nullptr)
            return;
    }
    // The flags belong to the patch, not to this renderer, so the first pass to draw the patch
    // does the upload and other renderers of the same patch find the work done.
    if ((patch.flags & kPatchRebuildVertices) != 0)
    {
        if (TerrainData* data = m_Terrain->GetTerrainData())
            data->GetHeightmap().UpdatePatchMesh(*patch.vbo, patch.draw, patch.x, patch.y, patch.level, patch.edgeMask,
                                                 m_Terrain);
        patch.flags &= ~kPatchRebuildVertices;
    }
    // Separate from the vertex flag, so that a change of indices alone need not upload the
    // vertices again. Both updates fill patch.draw, which the draw call below reads, and so must
    // come before it.
    if ((patch.flags & kPatchRebuildIndices) != 0)
    {
        if (TerrainData* data = m_Terrain->GetTerrainData())
            data->GetHeightmap().UpdatePatchIndices(*patch.vbo, patch.draw, patch.x, patch.y, patch.level, patch.edgeMask);
        patch.flags &= ~kPatchRebuildIndices;
    }
    ApplyCustomProperties();
    patch.vbo->Draw(channels, patch.draw.firstIndexByte, patch.draw.indexCount, patch.draw.topology, patch.draw.firstVertex,
                    patch.draw.vertexCount);
}
