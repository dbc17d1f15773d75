// A renderer outside the object model that draws a mesh at a world position
// with one material, for the camera, light and scene-effect suites on Mesa.
#pragma once
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"

class MeshAtRenderer : public BaseRenderer
{
public:
    MeshAtRenderer(Mesh& mesh, const Vector3f& position, Material& material)
        : BaseRenderer(kRendererMesh)
        , m_Mesh(mesh)
        , m_Material(material.GetInstanceID())
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        const AABB& local = mesh.GetLocalAABB();
        m_TransformInfo.localAABB = local;
        m_TransformInfo.worldAABB = AABB(local.m_Center + position, local.m_Extent);
    }
    void Render(int subset, const ChannelAssigns& channels) override
    {
        DrawMeshRaw(channels, m_Mesh, subset);
        ++renders;
    }
    void UpdateTransformInfo() override {}
    // It draws its own mesh, one draw each: never through the mesh renderers' batch.
    int GetBatchRendererKind() const override { return kRendererUnknown; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterial(int) const override { return m_Material; }
    void SetSceneHandle(int index) override { sceneHandle = index; }

    int sceneHandle = -1;
    int renders = 0;

private:
    Mesh& m_Mesh;
    InstanceID m_Material;
};
