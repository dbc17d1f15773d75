// MeshRenderer (class 23): draws the mesh its filter names, material slot i
// drawing sub-mesh i (or the one its subset index names). Runs of draws of one
// pass merge on the device as static or dynamic batches; non-uniform scale is
// drawn through a pre-scaled hidden copy of the mesh.
#pragma once

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshUsers.h"

class Mesh;
struct BatchInstanceData;

class MeshRenderer : public Renderer
{
    DECLARE_ENGINE_CLASS(MeshRenderer, Renderer)

public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    // Frees the scaled copy and leaves the mesh's user list.
    ~MeshRenderer() override;

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int materialIndex, int subsetIndex) override;

    // BaseRenderer
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // The combined mesh's instance ID when statically batched, else 0.
    int GetStaticBatchIndex() const override;
    uint32_t GetMeshID() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_MeshReference; }
    // The mesh drawn now: the cached one, or its copy pre-scaled by the transform's
    // non-uniform scale; null without a mesh.
    Mesh* GetMeshForRendering();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The hidden pre-scaled copy, null when none exists.
    Mesh* GetScaledMesh() const;

    // Draws a run of items of one pass collected by the batch renderer.
    static void RenderMultiple(const BatchInstanceData* items, size_t count, const ChannelAssigns& channels);

    // Message handlers and the batch draw.
    static void InitializeClass();
    static void CleanupClass();

private:
    struct ScaledMesh;

    void UpdateCachedMesh();
    void FreeScaledMesh();
    void MeshChanged();

    MeshObjectUserNode m_MeshNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_MeshReference;
    ScaledMesh* m_ScaledMesh;
    bool m_ScaledMeshDirty;
    bool m_MeshWasModified;
};

// Whether a sub-mesh of vertexCount vertices may join a dynamic batch for the
// channel mask: not stream-compressed, CPU indices present, at most 300 vertices
// and at most 900 vertex-channel products.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);
