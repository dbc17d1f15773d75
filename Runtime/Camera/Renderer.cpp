// Renderer: defaults, serialized form, draw transform, transform information and
// the LOD group link.
#include "Runtime/Camera/Renderer.h"

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/Material.h"

namespace
{
const uint32_t kEditorOnlyOnNoneMetaFlags = 0x800001;
}

Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , BaseRenderer(type)
    , m_UseLightProbes(false)
    , m_SortingLayerID(0)
    , m_SortingOrder(0)
    , m_Enabled(true)
    , m_HasGeometry(true)
    , m_LODGroup(nullptr)
    , m_LODGroupIndex(0)
    , m_LODMask(0)
    , m_SortingLayerIndex(0)
{
}

Renderer::~Renderer()
{
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(*this);
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateSortingWord();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    ResizeSubsetIndices();
}

void Renderer::ResetAndNotify()
{
    Super::ResetAndNotify();
    SetMaterialCount(1);
}

void Renderer::TransformChanged(int)
{
    m_TransformDirty = true;
    MarkSceneNodeDirty();
}

Transform* Renderer::GetTransform() const
{
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = m_StaticBatchRoot.Resolve())
            return root;
    }
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform));
}

void Renderer::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    out.SetIdentity();
    if (Transform* transform = GetTransform())
        transform->GetLocalToWorldMatrix(out);
}

void Renderer::GetWorldToLocalMatrix(Matrix4x4f& out) const
{
    out.SetIdentity();
    if (Transform* transform = GetTransform())
        transform->GetWorldToLocalMatrix(out);
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.transformType = transform != nullptr ? transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix) : 0;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
}

int Renderer::GetSubsetIndex(int materialIndex) const
{
    if (m_SubsetIndices.empty())
        return materialIndex;
    return static_cast<int>(m_SubsetIndices[materialIndex]);
}

Material* Renderer::GetMaterialObject(int index) const
{
    if (index < 0 || index >= GetMaterialCount())
        return nullptr;
    return m_Materials[size_t(index)].Resolve();
}

void Renderer::SetMaterial(int index, Material* material)
{
    if (index < 0 || index >= GetMaterialCount())
        return;
    m_Materials[size_t(index)] = MaterialReference(material);
    MarkSceneNodeDirty();
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    ResizeSubsetIndices();
    MarkSceneNodeDirty();
}

void Renderer::ResizeSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    MarkSceneNodeDirty();
}

void Renderer::UpdateSortingWord()
{
    m_SortingWord =
        (static_cast<uint32_t>(static_cast<uint16_t>(m_SortingOrder)) << 16) | static_cast<uint16_t>(m_SortingLayerIndex);
}

void Renderer::UpdateLODNode()
{
    uint32_t index = 0;
    uint32_t mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, index, mask);
    SetLODGroupIndexAndMask(index, mask);
}

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kEditorOnlyOnNoneMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kEditorOnlyOnNoneMetaFlags);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        m_TransformDirty = true;
        m_BoundsDirty = true;
        m_SortingLayerIndex = static_cast<int16_t>(GetSortingLayerValueFromUniqueID(m_SortingLayerID));
    }
}

INSTANTIATE_OBJECT_TRANSFER(Renderer)

void Renderer::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void Renderer::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void Renderer::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }
void Renderer::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }

IMPLEMENT_ENGINE_CLASS(Renderer)

void Renderer::InitializeClass()
{
    RegisterMessageCallback(
        kClassRenderer, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            static_cast<Renderer*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
}
