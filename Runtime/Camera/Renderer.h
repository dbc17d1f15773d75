// Renderer (class 25, abstract): the component base of everything that draws a
// game object. Its BaseRenderer base carries what culling reads; this class adds
// the serialized settings, the draw transform and the link to a LOD group.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"

class LODGroup;
class Material;
class Transform;

// A renderer's material slot: a reference resolved (and loaded) on use.
typedef PPtr<Material> MaterialReference;

class Renderer : public Component, public BaseRenderer
{
    DECLARE_ENGINE_CLASS(Renderer, Component)

public:
    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);
    // Leaves the LOD group that lists it.
    ~Renderer() override;

    DECLARE_OBJECT_SERIALIZE()

    // Rebuilds the sorting word from the stored order and layer.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Keeps the subset list as long as the material list when it is in use.
    void CheckConsistency() override;
    // A renderer added at run time starts with one empty material slot.
    void ResetAndNotify() override;

    // "OnTransformChanged": the world matrix and bounds must be recomputed.
    void TransformChanged(int changeMask);

    // The transform it draws with: the static batch root's when batched and the
    // root resolves, else its game object's. Null while unattached.
    Transform* GetTransform() const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const;
    void GetWorldToLocalMatrix(Matrix4x4f& out) const;

    // BaseRenderer
    void UpdateTransformInfo() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    int32_t GetMaterial(int index) const override { return m_Materials[index].GetInstanceID(); }
    // The material in the slot (loaded when needed), null when empty or gone.
    Material* GetMaterialObject(int index) const;
    void SetMaterial(int index, Material* material);
    int GetSubsetIndex(int materialIndex) const override;
    // Subclasses compute their local bounds here; none by default.
    virtual void UpdateLocalAABB() {}

    void SetMaterialCount(int count);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool HasGeometry() const { return m_HasGeometry; }

    // The LOD group that lists this renderer (set by that group), null for none,
    // and the group index and level mask its scene node takes.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    uint32_t GetLODGroupIndex() const { return m_LODGroupIndex; }
    uint32_t GetLODMask() const { return m_LODMask; }
    void SetLODGroupIndexAndMask(uint32_t index, uint32_t mask)
    {
        m_LODGroupIndex = index;
        m_LODMask = mask;
    }
    // Index and mask as the group reports them now (both 0 without a group).
    void UpdateLODNode();

    // Class initialisation: the renderer's message handlers.
    static void InitializeClass();

    std::vector<MaterialReference> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<Transform> m_LightProbeAnchor;
    bool m_UseLightProbes;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;

protected:
    bool m_Enabled;
    bool m_HasGeometry;

private:
    void MarkSceneNodeDirty() { m_BoundsDirty = true; }
    void ResizeSubsetIndices();
    void UpdateSortingWord();

    LODGroup* m_LODGroup;
    uint32_t m_LODGroupIndex;
    uint32_t m_LODMask;
    int16_t m_SortingLayerIndex;
};
