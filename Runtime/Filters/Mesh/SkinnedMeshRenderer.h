// SkinnedMeshRenderer (class 137): draws a mesh deformed by bones, blend shapes
// or both. Once per frame the skinning pass deforms every renderer a camera saw
// (on the CPU as jobs, or on the GPU where the device and the player allow it)
// into the renderer's own vertex buffer; the draw call deforms first only when
// that buffer is missing or stale.
#pragma once

#include <vector>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshUsers.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Scene/Transform.h"

class GPUSkinningInfo;
class Mesh;
class SkinnedCloth;
class VBO;

// Preparation options of one deformation.
enum SkinPrepareOptions
{
    kSkinNoVertexBuffer = 1, // neither create nor refresh the vertex buffer (baking)
    kSkinAllowGPU = 8,       // the frame pass may skin on the GPU
    kSkinForCloth = 16,      // relative to the root's position only, in world orientation
};

class SkinnedMeshRenderer : public Renderer
{
    DECLARE_ENGINE_CLASS(SkinnedMeshRenderer, Renderer)

public:
    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    // Gives back the vertex buffer and the GPU record, leaves both lists.
    ~SkinnedMeshRenderer() override;

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // The mesh m_Mesh resolves to now.
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetBones(const InstanceID* bones, size_t count);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    // m_RootBone when it resolves, else the draw transform.
    Transform* GetRootTransform() const;
    void SetRootBone(Transform* root) { m_RootBone = PPtr<Transform>(root); }
    Transform* GetRootBone() const { return m_RootBone.Resolve(); }
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    void SetUpdateWhenOffscreen(bool update);
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    AABB GetLocalAABB();
    void SetLocalAABB(const AABB& bounds);
    // Writes the current deformed pose into the target, relative to the draw transform.
    void BakeMesh(Mesh& target);

    // 0 outside the channels or the stored weights.
    float GetBlendShapeWeight(int index) const;
    // Grows the weights to the channel count when needed; an index past the
    // channels logs an error and changes nothing.
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // Visibility seen by the cameras: joins or leaves the skinned list.
    void BecameVisible();
    void BecameInvisible();
    bool IsInSkinnedList() const { return m_SkinnedLink.linked; }
    // Membership in the skinned list (the list's own field).
    IntrusiveListLink<SkinnedMeshRenderer> m_SkinnedLink;

    // The frame's pass over the skinned list (renderers linked to a cloth
    // excepted); the draw call's single deformation.
    static void SkinAllRenderers();

    // The cloth that simulates this renderer's mesh (the physics module's), or null.
    void SetCloth(SkinnedCloth* cloth);
    SkinnedCloth* GetCloth() const { return m_Cloth; }
    // Skins every renderer linked to a cloth into its vertex buffer, on the
    // CPU, hands the vertices to the cloth (IPhysics) and collects the renderers.
    static void SkinRenderersForCloth(std::vector<SkinnedMeshRenderer*>& collected);
    // After the cloth wrote its results into the buffers: uploads them.
    static void FinishSkinningForCloth(std::vector<SkinnedMeshRenderer*>& collected);
    // Membership in the list of renderers linked to a cloth (the list's own field).
    IntrusiveListLink<SkinnedMeshRenderer> m_ClothLink;
    bool SkinImmediately(uint32_t channels);
    // One deformation's record: checks, vertex buffer, skin matrices, weights.
    // A record that succeeds owns its buffer (allocatedBuffer) until submitted.
    bool PrepareSkinRecord(uint32_t channels, int options, SkinMeshInfo& record);
    VBO* GetVBO() const { return m_VBO; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }

    // Bone world matrices (identity for bones that do not resolve); false unless
    // 1 <= count <= the bone count and some bone resolved. Without bone
    // transforms (an animator above that optimised its hierarchy away) the
    // mesh's bone name hashes are looked up in the animator's skeleton through
    // IAnimation and its pose answers instead.
    bool GetBoneWorldMatrices(Matrix4x4f* out, int count) const;
    // Box over every bone's influenced vertices through the matrices; false
    // without a mesh or when the influences or bone boxes need more bones.
    bool CalculateBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& out) const;

    static void InitializeClass();
    static void CleanupClass();

private:
    void UpdateCachedMesh();
    void UpdateSkinnedListMembership(bool active);
    void LinkSkinned(bool linked);
    bool PrepareVertexBuffer(bool skinned, bool blended, bool gpu, int options);
    bool CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count) const;
    void SubmitSkinRecord(SkinMeshInfo& record, bool lastGPU, uint32_t fence, bool gpu);
    int GetBonesPerVertex() const;
    bool GetSkeletonBoneMatrices(Matrix4x4f* out, int count) const;
    void ForgetSkeletonNodes() const { m_SkeletonAnimator = 0; }

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    int m_BlendShapeChannelCount;
    std::vector<float> m_BlendShapeWeights;
    AABB m_AABB;
    int32_t m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_DirtyAABB;
    bool m_Visible;
    bool m_MeshChanged;
    bool m_SkinNow;
    bool m_GPUBuffer;      // the vertex buffer is the GPU skinning destination
    bool m_PreparedForGPU; // the last preparation chose the GPU
    VBO* m_VBO;
    uint32_t m_ChannelMask;
    GPUSkinningInfo* m_GPUSkinningInfo;
    MeshObjectUserNode m_MeshNode;
    SkinnedCloth* m_Cloth;
    // The skeleton node of each mesh bone, mapped once per animator and mesh
    // (a failed mapping stays failed, so its error is logged once).
    mutable std::vector<uint16_t> m_SkeletonNodes;
    mutable InstanceID m_SkeletonAnimator;
    mutable const Mesh* m_SkeletonMesh;
    mutable bool m_SkeletonMapped;
};
