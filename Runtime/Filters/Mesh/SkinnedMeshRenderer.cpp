// SkinnedMeshRenderer: the component (mesh, bones, root, weights, bounds), its
// visibility lists, the preparation and submission of deformations, the frame
// pass, the draw call and the bake.
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/MeshTransfer.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
const uint32_t kHideInEditorMetaFlag = 0x800;
// ClassifyScale uses this both as an absolute slack around length 1 and as a relative slack
// between the longest and shortest axis.
const float kScaleTolerance = 0.00001f;

// The renderers a camera saw, deformed by each frame's pass.
IntrusiveList<SkinnedMeshRenderer, &SkinnedMeshRenderer::m_SkinnedLink> s_Skinned;
// The renderers a cloth simulates, deformed for it.
IntrusiveList<SkinnedMeshRenderer, &SkinnedMeshRenderer::m_ClothLink> s_ClothSkinned;

// The receiver arrives as a pointer to the Object base, so it goes back through Object before the
// downcast. A direct cast from void* would skip any base offset.
SkinnedMeshRenderer& ReceiverOf(void* receiver) { return *static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(receiver)); }

// Stands for bounds that are not known yet.
AABB ZeroBox() { return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)); }

// Skin matrices then weights in one 64-byte aligned block the device frees after the pass.
void AllocateSkinBuffers(SkinMeshInfo& record, int boneCount, int weightCount)
{
    // For 2 bones and 3 weights this is 2 * 64 + 3 * 4 = 140 bytes. Putting the matrices first
    // leaves them on the aligned start, and the weights need only float alignment.
    const size_t bytes = size_t(boneCount) * sizeof(Matrix4x4f) + size_t(weightCount) * sizeof(float);
    // Nothing to store gives a null buffer, which ReleaseSkinBuffers accepts.
    record.allocatedBuffer = bytes != 0 ? NORVA_MALLOC_ALIGNED(kMemGfxDevice, bytes, 64) : nullptr;
}

void ReleaseSkinBuffers(SkinMeshInfo& record)
{
    if (record.allocatedBuffer != nullptr)
        NORVA_FREE(kMemGfxDevice, record.allocatedBuffer);
    // Clearing the pointer makes a second release of the same record do nothing.
    record.allocatedBuffer = nullptr;
}

Matrix4x4f* SkinMatricesOf(const SkinMeshInfo& record) { return static_cast<Matrix4x4f*>(record.allocatedBuffer); }

float* WeightsOf(const SkinMeshInfo& record, int boneCount)
{
    // The bone count must be the one the block was allocated with, or the weights land in the
    // wrong place. With 0 bones they begin at the start of the block.
    return reinterpret_cast<float*>(static_cast<uint8_t*>(record.allocatedBuffer) + size_t(boneCount) * sizeof(Matrix4x4f));
}

// The scale class of a full matrix from its axis lengths: 0 none, 1 uniform (scale out), 2 non-uniform.
int ClassifyScale(const Matrix4x4f& m, float& uniformScale)
{
    // Each group of four elements is one axis of the matrix; its first three give the axis length,
    // and the fourth is left out.
    float lengths[3];
    for (int c = 0; c < 3; ++c)
        lengths[c] = std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
    uniformScale = 1.0f;
    if (std::fabs(lengths[0] - 1.0f) <= kScaleTolerance && std::fabs(lengths[1] - 1.0f) <= kScaleTolerance &&
        std::fabs(lengths[2] - 1.0f) <= kScaleTolerance)
        return 0;
    // Lengths (2, 2, 2) give a ratio of 1, so the scale is uniform with value 2. Lengths (1, 1, 2)
    // give a ratio of 2 and are non-uniform.
    const float smallest = std::min(lengths[0], std::min(lengths[1], lengths[2]));
    const float largest = std::max(lengths[0], std::max(lengths[1], lengths[2]));
    // The test for zero guards the division, so a matrix with a collapsed axis falls through to
    // non-uniform.
    if (smallest != 0.0f && largest / smallest < 1.0f + kScaleTolerance)
    {
        uniformScale = smallest;
        return kUniformScaleTransformType;
    }
    return kNonUniformScaleTransformType;
}
}

// No device object is made here: the GPU skinning info waits for AwakeFromLoad and the vertex
// buffer for the first preparation that needs it. m_DirtyAABB starts true so that the first bounds
// update works out the box from the mesh.
SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode)
    , m_CachedMesh(nullptr)
    , m_BlendShapeChannelCount(0)
    , m_AABB(ZeroBox())
    , m_Quality(0)
    , m_UpdateWhenOffscreen(false)
    , m_DirtyAABB(true)
    , m_Visible(false)
    , m_MeshChanged(false)
    , m_SkinNow(false)
    , m_GPUBuffer(false)
    , m_PreparedForGPU(false)
    , m_VBO(nullptr)
    , m_ChannelMask(0)
    , m_GPUSkinningInfo(nullptr)
    , m_MeshNode(this)
    , m_Cloth(nullptr)
    , m_SkeletonAnimator(0)
    , m_SkeletonMesh(nullptr)
    , m_SkeletonMapped(false)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The device may be gone by the time the renderer dies, in which case the pointers are only
    // dropped.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_GPUSkinningInfo != nullptr)
            device.DeleteGPUSkinningInfo(m_GPUSkinningInfo);
        if (m_VBO != nullptr)
            device.DeleteVBO(m_VBO);
    }
    m_GPUSkinningInfo = nullptr;
    m_VBO = nullptr;
    // The lists and the mesh's user list link to this object directly, so it must leave all three
    // before its memory goes.
    LinkSkinned(false);
    s_ClothSkinned.Remove(*this);
    m_MeshNode.Unlink();
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = ZeroBox();
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Waking can happen more than once; the info from the first time is kept.
    if (m_GPUSkinningInfo == nullptr && IsGfxDevice())
        m_GPUSkinningInfo = GetGfxDevice().CreateGPUSkinningInfo();
    Super::AwakeFromLoad(mode);
    // Must come before the weights are resized below, because it reads the channel count from the
    // mesh.
    UpdateCachedMesh();
    GameObject* gameObject = GetGameObjectPtr();
    UpdateSkinnedListMembership(gameObject != nullptr && gameObject->IsActive());
    TransformChanged(0);
    // Fits the loaded weights to the mesh: missing channels start at 0 and surplus weights are
    // dropped.
    m_BlendShapeWeights.resize(size_t(m_BlendShapeChannelCount), 0.0f);
}

void SkinnedMeshRenderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // m_Visible is left alone, so a later membership update can link the renderer again if a
    // camera still sees it.
    LinkSkinned(false);
}

// ---- Mesh, bones, settings ----

Mesh* SkinnedMeshRenderer::GetMesh() const { return m_Mesh.Resolve(); }

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

// Brings everything derived from m_Mesh into line with it. A different mesh sets m_MeshChanged,
// which makes the next preparation upload the vertices again, and moves this renderer from the old
// mesh's user list to the new one's.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh != m_CachedMesh)
    {
        m_MeshChanged = true;
        m_CachedMesh = mesh;
        MarkSceneNodeDirty();
        m_TransformDirty = true;
        m_MeshNode.Unlink();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshNode);
    }
    // Done even when the mesh is the same object, since its blend shapes may have changed since
    // the last call.
    m_BlendShapeChannelCount = m_CachedMesh != nullptr ? int(m_CachedMesh->GetBlendShapeData().GetChannelCount()) : 0;
}

// An empty list is meaningful: GetBoneWorldMatrices then takes the poses from the animator's
// skeleton instead of from transforms.
void SkinnedMeshRenderer::SetBones(const InstanceID* bones, size_t count)
{
    m_Bones.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_Bones[i] = PPtr<Transform>(bones[i]);
    // Optimising or restoring a hierarchy sets the bones: map the skeleton afresh.
    ForgetSkeletonNodes();
}

// Deformed vertices and bounds are expressed relative to this transform. An unset or unresolvable
// root bone falls back to the renderer's own transform.
Transform* SkinnedMeshRenderer::GetRootTransform() const
{
    if (Transform* root = m_RootBone.Resolve())
        return root;
    return GetTransform();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    GameObject* gameObject = GetGameObjectPtr();
    SetPendingUpdate(gameObject != nullptr && gameObject->IsActive());
    MarkSceneNodeDirty();
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    // A quality of 0 means no choice of its own, so the current quality level decides, or 4 bones
    // if there are no settings.
    if (m_Quality != 0)
        return m_Quality;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().blendWeights : 4;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // The cast to unsigned turns a negative index into a huge one, so a single comparison rejects
    // both ends. The second test is needed because the array can be shorter than the channel count
    // after a change of mesh.
    if (uint32_t(index) < uint32_t(m_BlendShapeChannelCount) && uint32_t(index) < m_BlendShapeWeights.size())
        return m_BlendShapeWeights[size_t(index)];
    return 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    if (uint32_t(index) >= uint32_t(m_BlendShapeChannelCount))
    {
        ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", index, int(m_BlendShapeWeights.size())));
        return;
    }
    // The array catches up with the mesh's channel count only when a weight is written; the new
    // entries are 0.
    if (uint32_t(index) >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(size_t(m_BlendShapeChannelCount), 0.0f);
    m_BlendShapeWeights[size_t(index)] = weight;
}

// ---- Lists ----

void SkinnedMeshRenderer::LinkSkinned(bool linked)
{
    if (linked)
        s_Skinned.PushBack(*this);
    else
        s_Skinned.Remove(*this);
}

// All three conditions must hold, so hidden, disabled or inactive renderers cost the frame pass
// nothing.
void SkinnedMeshRenderer::UpdateSkinnedListMembership(bool active) { LinkSkinned(m_Visible && m_Enabled && active); }

void SkinnedMeshRenderer::BecameVisible()
{
    m_Visible = true;
    // Bounds that depend on bones may be out of date after a time unseen, so the next query
    // recomputes them.
    if (m_UpdateWhenOffscreen || !m_RootBone.IsNull())
        m_TransformDirty = true;
    GameObject* gameObject = GetGameObjectPtr();
    UpdateSkinnedListMembership(gameObject != nullptr && gameObject->IsActive());
    // The frame pass may already have run, so Render deforms the mesh itself if this is still set.
    // PrepareSkinRecord clears it, so a renderer the pass reaches first is not deformed a second
    // time by Render because of it.
    m_SkinNow = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_Visible = false;
    UpdateSkinnedListMembership(false);
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    // Bounds that follow the bones are recomputed every frame while enabled and active.
    if (m_Enabled && active && (m_UpdateWhenOffscreen || !m_RootBone.IsNull()))
    {
        SetPendingUpdate(true);
        TransformChanged(0);
    }
    // Runs for disabled and inactive renderers too, which is how they leave the list.
    UpdateSkinnedListMembership(active);
    Super::UpdateSceneRegistration();
}

// ---- Bones and bounds ----

bool SkinnedMeshRenderer::GetSkeletonBoneMatrices(Matrix4x4f* out, int count) const
{
    // The mesh must supply at least one name hash per requested bone, because the hashes are what
    // the bones are matched by.
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || m_CachedMesh == nullptr || m_CachedMesh->GetBoneNameHashes().size() < size_t(count))
        return false;
    // The nearest animator at or above the renderer owns the skeleton.
    Object* animator = nullptr;
    for (Transform* t = GetTransform(); t != nullptr && animator == nullptr; t = t->GetParent())
        animator = t->GetGameObject().QueryComponentImplementation(kClassAnimator);
    if (animator == nullptr)
        return false;
    // The mapping is kept until the animator, the mesh or the bone count differs, or
    // ForgetSkeletonNodes is called. Matching names on every update would repeat the same work.
    if (m_SkeletonAnimator != animator->GetInstanceID() || m_SkeletonMesh != m_CachedMesh ||
        m_SkeletonNodes.size() != size_t(count))
    {
        m_SkeletonAnimator = animator->GetInstanceID();
        m_SkeletonMesh = m_CachedMesh;
        m_SkeletonNodes.assign(size_t(count), IAnimation::kNoNode);
        // A failed mapping is remembered as well, so it is not tried again until one of those keys
        // changes.
        m_SkeletonMapped = animation->CalculateBoneIndices(*animator, m_CachedMesh->GetBoneNameHashes().data(), uint32_t(count),
                                                           m_SkeletonNodes.data());
    }
    return m_SkeletonMapped && animation->GetBoneMatrices(*animator, m_SkeletonNodes.data(), uint32_t(count), out);
}

// Fills one world matrix per bone, from the animator's skeleton when there is no bone list and
// from the transforms otherwise. When it returns false the output must not be used.
bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out, int count) const
{
    if (count >= 1 && m_Bones.empty())
        return GetSkeletonBoneMatrices(out, count);
    // A bone list longer than needed is fine and its tail is ignored; a shorter one fails.
    if (count < 1 || size_t(count) > m_Bones.size())
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        // A bone that no longer resolves keeps the identity. With three bones and one missing, the
        // other two are still posed and the call succeeds.
        out[i].SetIdentity();
        if (Transform* bone = m_Bones[size_t(i)].Resolve())
        {
            bone->GetLocalToWorldMatrix(out[i]);
            any = true;
        }
    }
    // With no bone left at all the identities would be a meaningless pose, so the caller is told
    // to skip it.
    return any;
}

// Builds root * bone * bindpose for each bone: the bindpose takes a vertex from mesh space to bone
// space, the bone to world space, and the root matrix into the space the caller wants. Needs a
// cached mesh with at least count bindposes.
bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count) const
{
    if (!GetBoneWorldMatrices(out, count))
        return false;
    const MeshArray<Matrix4x4f>& bindposes = m_CachedMesh->GetBindposes();
    for (int i = 0; i < count; ++i)
    {
        // The product goes through a temporary because out[i] is both the bone matrix read here
        // and the place for the result.
        Matrix4x4f boneTimesBind;
        MultiplyMatrices3x4(out[i], bindposes[size_t(i)], boneTimesBind);
        MultiplyMatrices3x4(root, boneTimesBind, out[i]);
    }
    return true;
}

// Moves each bone's own box by that bone's matrix and encloses the results, which avoids visiting
// the vertices. The box comes out in whatever space the matrices lead to: world for world
// matrices, root space for relative ones.
bool SkinnedMeshRenderer::CalculateBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& out) const
{
    // A vertex that refers to a bone beyond the given matrices could not be covered by the box.
    if (m_CachedMesh == nullptr || m_CachedMesh->GetMaxBoneIndex() >= count)
        return false;
    const MeshArray<MinMaxAABB>& boxes = m_CachedMesh->GetCachedBonesBounds();
    if (boxes.size() < size_t(count))
        return false;
    out = MinMaxAABB();
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[size_t(i)];
        // A bone that moves no vertices has no valid box. If that is true of every bone the call
        // still returns true with an invalid result, so callers also test IsValid.
        if (!box.IsValid())
            continue;
        // The moved box is enclosed in an axis-aligned one again, so a rotated bone can make the
        // bounds larger than the vertices need.
        const AABB moved = TransformAABB(box.ToAABB(), matrices[i]);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    return true;
}

// Works out the draw matrix, its scale class and the bounds. They are tied together, because the
// space of the local bounds has to match the matrix chosen here.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* root = GetRootTransform();
    if (root == nullptr)
    {
        // Without any transform the stored box is used unchanged for both spaces.
        info.worldMatrix.SetIdentity();
        info.transformType = 0;
        info.invScale = 1.0f;
        info.localAABB = info.worldAABB = m_AABB;
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    const int rootType = root->GetPositionRotationAndType(position, rotation);
    Matrix4x4f rootMatrix;
    root->GetLocalToWorldMatrix(rootMatrix);
    Matrix4x4f rotationTranslation;
    rotationTranslation.SetTR(position, rotation);
    Matrix4x4f inverseRotationTranslation;
    inverseRotationTranslation.SetTRInverse(position, rotation);

    // A mesh with no skin weights does not get the root's scale from its bones, so a scaled root
    // has to be drawn with its full matrix. Skinned vertices already carry the scale, and only
    // rotation and translation remain to be applied.
    const bool fullMatrix = m_CachedMesh != nullptr && m_CachedMesh->GetSkin().empty() && rootType != 0;
    int type;
    if (fullMatrix)
    {
        info.worldMatrix = rootMatrix;
        float scale = 1.0f;
        type = ClassifyScale(rootMatrix, scale);
        // A uniform scale of 2 stores 0.5; every other class stores 1.
        info.invScale = type == kUniformScaleTransformType ? 1.0f / scale : 1.0f;
    }
    else
    {
        info.worldMatrix = rotationTranslation;
        // Size is left out of this matrix, so only the mirrored flag is kept from the root's type.
        type = rootType & kOddNegativeScaleTransformType;
        info.invScale = 1.0f;
    }
    // Unless exactly one bone per vertex is in use, the type is also flagged non-uniform, whatever
    // the root's own scale is.
    info.transformType = type | (GetBonesPerVertex() != 1 ? kNonUniformScaleTransformType : 0);

    const int boneCount = m_CachedMesh != nullptr ? int(m_CachedMesh->GetBindposes().size()) : 0;
    // At least one element, so that data() points at real storage even for a mesh without bones.
    std::vector<Matrix4x4f> bones(size_t(std::max(boneCount, 1)));
    // Bounds follow the current pose at each update here. If the pose or the boxes cannot be had,
    // the stored box below is used.
    if (m_UpdateWhenOffscreen && !fullMatrix)
    {
        MinMaxAABB exact;
        if (GetBoneWorldMatrices(bones.data(), boneCount) && CalculateBoundsFromBones(bones.data(), boneCount, exact) &&
            exact.IsValid())
        {
            info.worldAABB = exact.ToAABB();
            // The same rotation and translation as the draw matrix, inverted, so this box and that
            // matrix agree.
            info.localAABB = TransformAABB(info.worldAABB, inverseRotationTranslation);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        if (!fullMatrix)
        {
            Matrix4x4f worldToRoot;
            // Taking world to root out of each bone gives a box relative to the root, which can be
            // stored and reused as the root moves.
            root->GetWorldToLocalMatrix(worldToRoot);
            MinMaxAABB box;
            bool ok = GetBoneWorldMatrices(bones.data(), boneCount);
            for (int i = 0; ok && i < boneCount; ++i)
            {
                Matrix4x4f relative;
                MultiplyMatrices3x4(worldToRoot, bones[size_t(i)], relative);
                bones[size_t(i)] = relative;
            }
            ok = ok && CalculateBoundsFromBones(bones.data(), boneCount, box);
            // With no bone influencing anything the mesh's own bounds stand in.
            m_AABB = ok ? (box.IsValid() ? box.ToAABB() : m_CachedMesh->GetLocalAABB()) : ZeroBox();
            // On failure the flag stays set, so the bounds are tried again at the next update and
            // the box is zero until then.
            m_DirtyAABB = !ok;
        }
        else
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
    }
    if (type != 0)
    {
        info.worldAABB = TransformAABB(m_AABB, rootMatrix);
        Matrix4x4f toLocal;
        MultiplyMatrices3x4(inverseRotationTranslation, rootMatrix, toLocal);
        info.localAABB = TransformAABB(m_AABB, toLocal);
    }
    else
    {
        info.localAABB = m_AABB;
        info.worldAABB = TransformAABB(m_AABB, rotationTranslation);
    }
}

// Recomputes only when something was marked dirty. That update can also fill m_AABB for the first
// time, so it has to run before either box is returned.
AABB SkinnedMeshRenderer::GetLocalAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // Otherwise the next update would replace the given box with one computed from the bones.
    m_DirtyAABB = false;
}

// ---- Preparation and submission ----

bool SkinnedMeshRenderer::PrepareVertexBuffer(bool skinned, bool blended, bool gpu, int options)
{
    // With nothing to deform there is nothing to prepare, and the caller gives up.
    if (!skinned && !blended)
        return false;
    // A buffer made for one of the two paths is not reused for the other. Clearing the destination
    // also makes PrepareSkinRecord send the source data again once the new buffer exists.
    if (skinned && !blended && m_VBO != nullptr && m_GPUBuffer != gpu)
    {
        GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
        if (m_GPUSkinningInfo != nullptr)
            m_GPUSkinningInfo->SetDestVBO(nullptr);
    }
    bool created = false;
    if (m_VBO == nullptr && (options & kSkinNoVertexBuffer) == 0)
    {
        m_VBO = GetGfxDevice().CreateVBO();
        m_GPUBuffer = gpu;
        // The deformed first stream is rewritten every frame.
        if (!gpu)
            m_VBO->SetStreamUsage(0, kStreamUsageStreaming);
        m_VBO->SetIndicesDynamic(false);
        created = true;
    }
    // Baking asks for no vertex buffer and writes elsewhere, so a missing one counts as success.
    if (m_VBO == nullptr)
        return true;
    const bool refresh = created || ((options & kSkinNoVertexBuffer) == 0 && (m_MeshChanged || m_VBO->IsVertexBufferLost()));
    if (refresh)
    {
        // Uploads the undeformed mesh with all its channels. The deformation then rewrites only
        // the first stream, so the other streams stay valid until the mesh changes or the buffer
        // is lost.
        m_CachedMesh->UploadToVBO(m_ChannelMask, *m_VBO);
        // The GPU source step still needs to know the mesh changed.
        if (!gpu)
            m_MeshChanged = false;
    }
    return true;
}

// Gathers all that one deformation needs into the record. On true the record holds a buffer that
// the caller must submit or release; on false nothing is left allocated. The result of the GPU
// choice is left in m_PreparedForGPU.
bool SkinnedMeshRenderer::PrepareSkinRecord(uint32_t channels, int options, SkinMeshInfo& record)
{
    m_SkinNow = false;
    m_PreparedForGPU = false;
    if (m_CachedMesh == nullptr || m_CachedMesh->GetSubMeshCount() == 0)
        return false;
    Mesh& mesh = *m_CachedMesh;
    const int activeWeights =
        CountActiveBlendShapeWeights(m_BlendShapeWeights.data(), int(m_BlendShapeWeights.size()), m_BlendShapeChannelCount);
    const int boneCount = int(mesh.GetBindposes().size());
    // Bone indices select skin matrices without further checks later on, so they are tested here.
    // With 20 bones, index 20 or -1 is refused.
    if (boneCount >= 1 && (mesh.GetMaxBoneIndex() >= boneCount || mesh.HasNegativeBoneIndex()))
    {
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
        return false;
    }
    const bool skinned = boneCount >= 1 && !mesh.GetSkin().empty();
    // A skinned mesh counts as blended only while some weight is active. An unskinned mesh with
    // channels counts even at zero weights, because otherwise it would get no vertex buffer to
    // draw from.
    const bool blended = skinned ? activeWeights > 0 : m_BlendShapeChannelCount != 0;
    PlayerSettings* player = GetPlayerSettingsPtr();
    // The GPU path handles bones only, so a single active blend shape weight moves the renderer to
    // the CPU.
    const bool gpu = m_GPUSkinningInfo != nullptr && player != nullptr && player->gpuSkinning && (options & kSkinAllowGPU) != 0 &&
                     skinned && !blended;
    m_PreparedForGPU = gpu;
    // May add a channel to the mesh, so it has to come before the mask is read.
    mesh.EnsureColorChannel(channels);
    m_ChannelMask = mesh.GetChannelMask();
    if (!PrepareVertexBuffer(skinned, blended, gpu, options))
        return false;

    // Zero for a mesh that only blends, which puts the weights at the start of the buffer.
    const int recordBones = skinned ? boneCount : 0;
    AllocateSkinBuffers(record, recordBones, activeWeights);
    if (skinned)
    {
        Transform* root = GetRootTransform();
        Matrix4x4f rootMatrix;
        rootMatrix.SetIdentity();
        if (root != nullptr)
        {
            Vector3f position;
            Quaternionf rotation;
            root->GetPositionAndRotation(position, rotation);
            // Cloth needs vertices that keep their world orientation, so only the root's position
            // is taken out. Elsewhere the rotation goes too, matching the matrix that
            // UpdateTransformInfo draws with; the scale stays in the vertices.
            if ((options & kSkinForCloth) != 0)
                rootMatrix.SetTranslate(-position);
            else
                rootMatrix.SetTRInverse(position, rotation);
        }
        if (!CalculateSkinMatrices(rootMatrix, SkinMatricesOf(record), boneCount))
        {
            ReleaseSkinBuffers(record);
            return false;
        }
    }
    float* weights = activeWeights != 0 ? WeightsOf(record, recordBones) : nullptr;
    // Copied rather than pointed to, so the deformation does not depend on later changes to the
    // renderer's weights.
    if (weights != nullptr)
        std::memcpy(weights, m_BlendShapeWeights.data(), size_t(activeWeights) * sizeof(float));
    if (!FillSkinRecordFromMesh(mesh, GetBonesPerVertex(), skinned ? SkinMatricesOf(record) : nullptr, recordBones, weights,
                                activeWeights, record, GetInstanceID()))
    {
        ReleaseSkinBuffers(record);
        return false;
    }
    if (gpu && m_GPUSkinningInfo != nullptr)
    {
        // The source vertices and influences are sent only for a new destination or a changed
        // mesh. In other frames the bone poses are all that has to travel.
        if (m_GPUSkinningInfo->GetDestVBO() == nullptr || m_MeshChanged)
        {
            const StreamInfo& stream = mesh.GetVertexData().GetStream(0);
            m_GPUSkinningInfo->SetVertexCount(int(mesh.GetVertexCount()));
            m_GPUSkinningInfo->SetChannelMask(stream.channelMask);
            m_GPUSkinningInfo->SetStride(stream.stride);
            m_GPUSkinningInfo->SetDestVBO(m_VBO);
            m_GPUSkinningInfo->SetBonesPerVertex(record.bonesPerVertex);
            GetGfxDevice().UpdateSkinSourceData(m_GPUSkinningInfo, record.inVertices, record.influences, m_MeshChanged);
        }
        // PrepareVertexBuffer left this set on the GPU path so that the step above could see it.
        m_MeshChanged = false;
    }
    return true;
}

void SkinnedMeshRenderer::SubmitSkinRecord(SkinMeshInfo& record, bool lastGPU, uint32_t fence, bool gpu)
{
    GfxDevice& device = GetGfxDevice();
    if (gpu)
    {
        // The poses must reach the device before the next line frees the buffer that holds them.
        device.UpdateSkinBonePoses(m_GPUSkinningInfo, record.boneCount, record.bones);
        ReleaseSkinBuffers(record);
        device.SkinOnGPU(m_GPUSkinningInfo, lastGPU);
        GfxDeviceStats& stats = device.GetFrameStats();
        // A GPU deformation is counted as one draw call, with the vertex count added to each of
        // the other three: 500 vertices add 500 to triangles, vertices and indices.
        stats.AddToCounter(GfxDeviceStats::kDrawCalls, 1);
        stats.AddToCounter(GfxDeviceStats::kTriangles, record.vertexCount);
        stats.AddToCounter(GfxDeviceStats::kVertices, record.vertexCount);
        stats.AddToCounter(GfxDeviceStats::kIndices, record.vertexCount);
        return;
    }
    // The device may still be reading the mesh after this call returns. Code about to change the
    // mesh can wait on the fence first.
    m_CachedMesh->SetCpuFence(fence);
    // The device owns the record's buffer from here and frees it when the pass ends.
    device.SkinMesh(record, m_VBO);
    record.allocatedBuffer = nullptr;
}

// Deforms this one renderer on the CPU, as a pass of its own, for a draw that cannot wait for the
// frame pass.
bool SkinnedMeshRenderer::SkinImmediately(uint32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    // Fetched before the work so the mesh can be marked with it; the matching InsertCPUFence comes
    // after the pass ends.
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinMeshInfo record;
    const bool prepared = PrepareSkinRecord(channels, 0, record);
    if (prepared)
        SubmitSkinRecord(record, false, fence, false);
    // Reached even when preparation failed, because BeginSkinning has already opened the pass.
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared;
}

// Runs in two rounds: every listed renderer is prepared first, then the successful ones are
// submitted. The device wants the number of deformations up front, and the last GPU one is known
// only after all have been prepared.
void SkinnedMeshRenderer::SkinAllRenderers()
{
    if (!IsGfxDevice())
        return;
    struct Entry
    {
        SkinnedMeshRenderer* renderer;
        SkinMeshInfo record;
        bool gpu;
    };
    std::vector<Entry> pass;
    for (SkinnedMeshRenderer* r = s_Skinned.GetHead(); r != nullptr; r = s_Skinned.GetNext(*r))
    {
        // Its cloth has written this frame's vertices already.
        if (r->m_Cloth != nullptr)
            continue;
        Entry entry{r, SkinMeshInfo(), false};
        // Failed preparations have already released their buffers, so the entry can simply be
        // dropped.
        if (!r->PrepareSkinRecord(r->m_ChannelMask, kSkinAllowGPU, entry.record))
            continue;
        entry.gpu = r->m_PreparedForGPU;
        // The copy in the list carries the buffer pointer from here on, and it is the one
        // submitted.
        pass.push_back(entry);
    }
    if (pass.empty())
        return;
    // The size of the list stands for no GPU entry, since no index reaches it. With GPU flags yes,
    // no, yes, no the result is 2.
    size_t lastGPU = pass.size();
    for (size_t i = 0; i < pass.size(); ++i)
        if (pass[i].gpu)
            lastGPU = i;
    GfxDevice& device = GetGfxDevice();
    // One fence covers the whole pass, and each mesh deformed on the CPU is marked with it.
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginSkinning(int(pass.size()));
    for (size_t i = 0; i < pass.size(); ++i)
        pass[i].renderer->SubmitSkinRecord(pass[i].record, i == lastGPU, fence, pass[i].gpu);
    device.EndSkinning();
    device.InsertCPUFence();
}

// ---- Skinning for cloth ----

void SkinnedMeshRenderer::SetCloth(SkinnedCloth* cloth)
{
    m_Cloth = cloth;
    // Leaving the list first keeps a renderer from being linked twice when one cloth replaces
    // another.
    s_ClothSkinned.Remove(*this);
    if (cloth != nullptr)
        s_ClothSkinned.PushBack(*this);
}

// Deforms each cloth renderer straight into its mapped vertex stream and passes those vertices to
// physics. The streams stay mapped on return, so FinishSkinningForCloth must be called with the
// same list before drawing.
void SkinnedMeshRenderer::SkinRenderersForCloth(std::vector<SkinnedMeshRenderer*>& collected)
{
    IPhysics* physics = GetIPhysics();
    if (!IsGfxDevice() || physics == nullptr)
        return;
    for (SkinnedMeshRenderer* r = s_ClothSkinned.GetHead(); r != nullptr; r = s_ClothSkinned.GetNext(*r))
    {
        SkinMeshInfo record;
        if (r->m_Cloth == nullptr || !r->PrepareSkinRecord(r->m_ChannelMask, kSkinForCloth, record) || r->m_VBO == nullptr)
        {
            // Also reached with a record that was never prepared, which relies on a new record
            // starting with a null buffer.
            ReleaseSkinBuffers(record);
            continue;
        }
        VertexStreamData mapped;
        if (!r->m_VBO->MapVertexStream(mapped, 0))
        {
            ReleaseSkinBuffers(record);
            continue;
        }
        // The GPU is not allowed in these options, so the vertices are written here on the CPU and
        // can be read at once.
        record.outVertices = mapped.buffer;
        DeformSkinnedMesh(record);
        ReleaseSkinBuffers(record);
        uint8_t* vertices = mapped.buffer;
        // Normals and tangents are passed as null when the deformation does not produce them.
        physics->SkinnedClothAfterSkinning(*r->m_Cloth, vertices, record.skinNormals ? vertices + record.normalOffset : nullptr,
                                           record.skinTangents ? vertices + record.tangentOffset : nullptr, record.GetStride());
        // Only renderers whose stream was mapped are collected.
        collected.push_back(r);
    }
}

void SkinnedMeshRenderer::FinishSkinningForCloth(std::vector<SkinnedMeshRenderer*>& collected)
{
    // The buffer may have been deleted or unmapped since it was collected, so both are tested.
    for (SkinnedMeshRenderer* r : collected)
        if (r->m_VBO != nullptr && r->m_VBO->IsStreamMapped(0))
            r->m_VBO->UnmapVertexStream(0);
    collected.clear();
}

// ---- Draw ----

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_CachedMesh == nullptr)
        return;
    // Such a mesh has nothing to deform and PrepareSkinRecord would refuse it, so the cause is
    // reported here.
    if (m_CachedMesh->GetSkin().empty() && m_BlendShapeChannelCount == 0)
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.", GetInstanceID());
        return;
    }
    const uint32_t wanted = channels.GetSourceMap();
    // Usually the frame pass has already written the vertices. This covers a renderer just seen, a
    // mesh just changed, and a buffer missing or lost.
    if (m_SkinNow || m_MeshChanged || m_VBO == nullptr || m_VBO->IsVertexBufferLost())
    {
        if (!SkinImmediately(wanted))
            return;
    }
    // A mesh with no submeshes must stop here, or the count minus one below would wrap around.
    if (m_VBO == nullptr || m_CachedMesh->GetSubMeshCount() == 0)
        return;
    ApplyPropertyBlock();
    // Index 5 on a mesh with 3 submeshes draws submesh 2. A negative index becomes a large
    // unsigned one and also picks the last.
    const uint32_t index = std::min(uint32_t(subsetIndex), m_CachedMesh->GetSubMeshCount() - 1);
    const SubMesh& sub = m_CachedMesh->GetSubMeshFast(index);
    if (!m_CachedMesh->IsSubMeshInIndexBuffer(index))
        return;
    m_VBO->Draw(channels, sub.firstByte, sub.indexCount, sub.topology, sub.firstVertex, sub.vertexCount);
}

// ---- Bake ----

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    if (m_CachedMesh == nullptr)
        return;
    // With no root bone GetRootTransform returns the renderer's own transform, which is the space
    // wanted for the result. The bone is put back at the end whether or not preparation succeeds.
    const PPtr<Transform> savedRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();
    Mesh& source = *m_CachedMesh;
    SkinMeshInfo record;
    if (PrepareSkinRecord(source.GetChannelMask(), kSkinNoVertexBuffer, record))
    {
        // The device may still be reading the target's vertices, and they are about to be
        // replaced.
        target.WaitOnCpuFence();
        target.SetBoneWeights(nullptr, 0);
        // The layout must equal the source's, because the deformation writes with offsets and a
        // stride taken from the source.
        target.ResizeVertices(source.GetVertexCount(), m_ChannelMask, source.GetStreamsLayout(), source.GetChannelsLayout());
        VertexData& out = target.GetVertexData();
        record.outVertices = out.GetDataPtr() + out.GetStream(0).offset;
        DeformSkinnedMesh(record);
        ReleaseSkinBuffers(record);
        // Only the first stream is deformed. Channels kept in other streams, which may include uvs
        // or colours, are copied unchanged.
        const uint32_t deformed = source.GetVertexData().GetStream(0).channelMask;
        VertexData::CopyChannels(source.GetVertexCount(), m_ChannelMask & ~deformed, source.GetVertexData(), out);
        target.GetIndexBuffer() = source.GetIndexBuffer();
        target.GetSubMeshes() = source.GetSubMeshes();
        target.SetColorsInDeviceOrder(source.GetColorsInDeviceOrder());
        target.SetChannelsDirty(1u << kShaderChannelVertex, true);

        const int boneCount = int(source.GetBindposes().size());
        std::vector<Matrix4x4f> bones(size_t(std::max(boneCount, 1)));
        MinMaxAABB box;
        Transform* transform = GetTransform();
        // The bounds use the same space as the baked vertices. If the poses are not available the
        // target keeps the bounds it had.
        if (transform != nullptr && GetBoneWorldMatrices(bones.data(), boneCount))
        {
            Matrix4x4f worldToLocal;
            // Without scale, to match the root matrix the vertices were deformed with.
            transform->GetWorldToLocalMatrixNoScale(worldToLocal);
            for (Matrix4x4f& bone : bones)
            {
                Matrix4x4f relative;
                MultiplyMatrices3x4(worldToLocal, bone, relative);
                bone = relative;
            }
            if (CalculateBoundsFromBones(bones.data(), boneCount, box) && box.IsValid())
                target.SetLocalAABB(box.ToAABB());
        }
    }
    m_RootBone = savedRoot;
}

// ---- Serialization and class set-up ----

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout and the strings are the field names, so
    // changing either affects existing data.
    Super::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", kHideInEditorMetaFlag);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kHideInEditorMetaFlag);
    // The two bytes or so before this leave the stream unaligned for the reference that follows.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    // Stored with the box, so a box that was never computed is still recognised as such after
    // loading.
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)
IMPLEMENT_ENGINE_CLASS(SkinnedMeshRenderer)

void SkinnedMeshRenderer::InitializeClass()
{
    // Data stored under m_LodMesh is read into m_Mesh.
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterMessageCallback(
        kClassSkinnedMeshRenderer, kOnBecameVisible,
        [](void* receiver, int, MessageArgs&) { ReceiverOf(receiver).BecameVisible(); }, 0);
    RegisterMessageCallback(
        kClassSkinnedMeshRenderer, kOnBecameInvisible,
        [](void* receiver, int, MessageArgs&) { ReceiverOf(receiver).BecameInvisible(); }, 0);
    RegisterMessageCallback(
        kClassSkinnedMeshRenderer, kOnDidModifyMeshDelete,
        [](void* receiver, int, MessageArgs&) {
            SkinnedMeshRenderer& renderer = ReceiverOf(receiver);
            // The mesh is going away, so the raw pointer is dropped at once; the methods above
            // treat null as having no mesh.
            renderer.m_CachedMesh = nullptr;
            renderer.m_BlendShapeChannelCount = 0;
            renderer.ForgetSkeletonNodes();
        },
        0);
    RegisterMessageCallback(
        kClassSkinnedMeshRenderer, kOnDidModifyMesh,
        [](void* receiver, int, MessageArgs&) {
            SkinnedMeshRenderer& renderer = ReceiverOf(receiver);
            // The mesh was edited in place, so its pointer is unchanged and comparing pointers
            // would not notice. The flag forces a new upload, and the skeleton mapping is dropped
            // because the bone names may differ.
            renderer.m_MeshChanged = true;
            renderer.ForgetSkeletonNodes();
        },
        0);
}

void SkinnedMeshRenderer::CleanupClass()
{
    // Unlinks whatever renderers remain, so the static lists hold no pointers after the class is
    // shut down.
    s_Skinned.Clear();
    s_ClothSkinned.Clear();
}
