// Renderer (class 25, abstract): the component base of everything that draws a
// game object. Its BaseRenderer base carries what culling reads; this class adds
// the serialized settings, the draw transform and the link to a LOD group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/IntrusiveList.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"

class GameObject;
class LODGroup;
class Material;
class MaterialPropertyBlock;
class Transform;

// A renderer's material slot: a reference resolved (and loaded) on use.
typedef PPtr<Material> MaterialReference;

class Renderer : public Component, public BaseRenderer
{
    DECLARE_ENGINE_CLASS(Renderer, Component)

public:
    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);
    // Leaves the LOD group that lists it and the pending-update list.
    ~Renderer() override;

    DECLARE_OBJECT_SERIALIZE()

    // Re-evaluates scene membership, queues the registration and rebuilds the sorting word.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Keeps the subset list as long as the material list when it is in use.
    void CheckConsistency() override;
    // A renderer added at run time starts with one empty material slot.
    void ResetAndNotify() override;
    // The game object went inactive: out of the scene and the pending list.
    void Deactivate(int operation) override;
    // Rewrites the node's "OnWillRenderObject" flag.
    void SupportedMessagesDidChange(uint32_t mask) override;

    // "OnTransformChanged": the world matrix and bounds must be recomputed.
    void TransformChanged(int changeMask);

    // The transform it draws with: when statically batched the batch root's, or the
    // identity root's when that does not resolve; else its game object's. Null
    // while unattached.
    Transform* GetTransform() const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const;
    void GetWorldToLocalMatrix(Matrix4x4f& out) const;

    // BaseRenderer
    void UpdateTransformInfo() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    int32_t GetMaterial(int index) const override { return m_Materials[index].GetInstanceID(); }
    // The material in the slot (loaded when needed), null when empty or gone.
    Material* GetMaterialObject(int index) const;
    void SetMaterial(int index, Material* material);
    // The slot's material made unique to this renderer (a null slot stands for
    // the default material); the list grows to hold the index.
    Material* GetAndInstantiateMaterial(int index, bool silent);
    int GetSubsetIndex(int materialIndex) const override;
    // Builds the identity list first when there is none; an index outside it stores nothing.
    virtual void SetSubsetIndex(int materialIndex, int subsetIndex);
    void ClearSubsetIndices();
    void ResizeSubsetIndices();
    // "OnWillRenderObject" to the game object.
    void SendWillRenderObject() override;
    // Subclasses compute their local bounds here; none by default.
    virtual void UpdateLocalAABB() {}

    void SetMaterialCount(int count);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool HasGeometry() const { return m_HasGeometry; }
    void SetHasGeometry(bool hasGeometry);

    // Scene membership: joining waits for ProcessPendingUpdates, leaving is immediate.
    bool ShouldBeInScene() const;
    bool IsInScene() const { return m_SceneHandle != -1; }
    int GetSceneHandle() const { return m_SceneHandle; }
    // Called by the renderer scene when it moves the node.
    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }
    void SetPendingUpdate(bool pending);
    bool IsPendingUpdate() const { return m_PendingLink.linked; }
    // Registers or refreshes every renderer waiting in the pending list.
    static void ProcessPendingUpdates();
    virtual void UpdateSceneRegistration();
    void RemoveFromScene();
    void MarkSceneNodeDirty();
    bool IsVisible() const { return m_IsVisible; }

    // The renderer's own property block (values override its materials' when drawn).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void ClearPropertyBlock();
    // The block, made empty first when there is none; the caller rehashes after changes.
    MaterialPropertyBlock& GetPropertyBlockRef();
    const MaterialPropertyBlock* GetPropertyBlockPtr() const { return m_PropertyBlock; }
    void ComputeCustomPropertiesHash();
    uint32_t GetCustomPropertiesHash() const override { return m_CustomPropertiesHash; }
    // Hands the property block to the device, when there is one.
    void ApplyPropertyBlock() const;

    void SetLightmapTilingOffset(const Vector4f& tilingOffset);
    // The light-probe anchor's world position when it resolves, else the given default.
    Vector3f GetLightProbeInterpolationPosition(const Vector3f& defaultPosition) const;
    bool GetUseLightProbes() const override { return m_UseLightProbes; }
    Vector3f GetLightProbePosition(const Vector3f& center) const override { return GetLightProbeInterpolationPosition(center); }
    int32_t* GetLightProbeCellCache() override { return &m_LightProbeHint; }

    // Sorting layers by user ID, unique ID or name, and the order inside the layer.
    int GetSortingLayerUserID() const;
    void SetSortingLayerUserID(int userID);
    void SetSortingLayerUniqueID(uint32_t uniqueID);
    std::string GetSortingLayerName() const;
    void SetSortingLayerName(const std::string& name);
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayerIndex() const { return m_SortingLayerIndex; }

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

    // Class initialisation: the renderer's message handlers; the identity root
    // after every class is registered.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // Membership in the pending-update list (the list's own field).
    IntrusiveListLink<Renderer> m_PendingLink;

    std::vector<MaterialReference> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<Transform> m_LightProbeAnchor;
    bool m_UseLightProbes;
    int32_t m_LightProbeHint;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;

protected:
    bool m_Enabled;
    bool m_HasGeometry;

private:
    void UpdateSceneNode();
    void UpdateSortingWord();
    void LayersChanged();

    int m_SceneHandle;
    MaterialPropertyBlock* m_PropertyBlock;
    uint32_t m_CustomPropertiesHash;
    LODGroup* m_LODGroup;
    uint32_t m_LODGroupIndex;
    uint32_t m_LODMask;
    int16_t m_SortingLayerIndex;
};

// The world bounds of the game object's renderer (active object, has geometry),
// else of its filter's mesh or its sprite through its transform; false and a zero
// box when it has none.
bool GetRendererWorldBounds(GameObject& gameObject, AABB& bounds);
