// Renderer: defaults, serialized form, scene membership, draw transform,
// transform information, material slots, property block, sorting and the LOD
// group link.
#include "Runtime/Camera/Renderer.h"

#include <algorithm>
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Files/MurmurHash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Connects a game object's renderer to the renderer scene and prepares what drawing it needs.
// Joining the scene is deferred: a renderer links itself into the shared pending list, and
// ProcessPendingUpdates later registers it and fills its scene node. Leaving happens at once,
// through RemoveFromScene. Transform, layer, material and message changes either update the node
// directly or mark it dirty, with m_SceneHandle at -1 while there is no node. UpdateTransformInfo
// turns the transform into a matrix, an inverse scale and bounds, and sorting values are packed
// into one word whenever they change.
const uint32_t kEditorOnlyOnNoneMetaFlags = 0x800001;
// Fixed, so equal property values hash alike in every renderer.
const uint32_t kCustomPropertiesHashSeed = 0x9747B28C;

// The renderers whose scene registration waits for the next frame.
IntrusiveList<Renderer, &Renderer::m_PendingLink> s_PendingUpdates;
}

// A new renderer has no node and is not queued; AwakeFromLoad is what first puts it in line for
// the scene.
Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , BaseRenderer(type)
    , m_UseLightProbes(false)
    , m_LightProbeHint(-1)
    , m_SortingLayerID(0)
    , m_SortingOrder(0)
    , m_Enabled(true)
    , m_HasGeometry(true)
    , m_SceneHandle(-1)
    , m_PropertyBlock(nullptr)
    , m_CustomPropertiesHash(0)
    , m_LODGroup(nullptr)
    , m_LODGroupIndex(0)
    , m_LODMask(0)
    , m_SortingLayerIndex(0)
{
}

Renderer::~Renderer()
{
    delete m_PropertyBlock;
    m_PropertyBlock = nullptr;
    // The group refers to its renderers, so it has to drop this one before the memory goes.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(*this);
    // The list links live inside the renderer, so a freed one left in the list would break the
    // next walk over it.
    SetPendingUpdate(false);
    // Destruction normally leaves through Deactivate; a renderer freed without it
    // must not stay behind in the scene.
    RemoveFromScene();
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Compares scene membership with the current flags again, since loading may have changed
    // m_Enabled without going through SetEnabled.
    if ((mode & 1) == 0)
        SetHasGeometry(m_HasGeometry);
    GameObject* gameObject = GetGameObjectPtr();
    // An active game object is enough to be queued here; UpdateSceneRegistration tests the enabled
    // and geometry flags when the turn comes.
    SetPendingUpdate(gameObject != nullptr && gameObject->IsActive());
    // Reading sets the layer index directly, so the packed word has to be rebuilt from it.
    UpdateSortingWord();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may hold a different number of subset indices than materials; later code expects
    // the counts to match unless the index list is empty.
    ResizeSubsetIndices();
}

void Renderer::ResetAndNotify()
{
    Super::ResetAndNotify();
    SetMaterialCount(1);
}

void Renderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    RemoveFromScene();
    // Done after the removal, so a registration queued by a handler of the invisible message is
    // dropped too.
    SetPendingUpdate(false);
}

// The node holds a copy of this flag. A renderer without a node needs nothing here, because
// UpdateSceneNode reads the mask when it registers.
void Renderer::SupportedMessagesDidChange(uint32_t mask)
{
    Super::SupportedMessagesDidChange(mask);
    if (m_SceneHandle != -1)
        GetRendererScene().GetNode(m_SceneHandle).needsWillRenderObject = (mask & kHasOnWillRenderObject) != 0;
}

// Only sets flags and marks the node; the matrix is worked out later in UpdateTransformInfo, so
// several moves in a row cost one recalculation.
void Renderer::TransformChanged(int)
{
    m_TransformDirty = true;
    MarkSceneNodeDirty();
}

void Renderer::LayersChanged()
{
    if (m_SceneHandle != -1)
        GetRendererScene().GetNode(m_SceneHandle).layer = GetLayer();
}

// ---- Scene membership ----

bool Renderer::ShouldBeInScene() const
{
    if (!m_Enabled || !m_HasGeometry)
        return false;
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passes the unchanged geometry flag just to have the membership test run with the new enabled
    // state.
    SetHasGeometry(m_HasGeometry);
}

// Also the common path for changes of the enabled flag. It compares where the renderer should be
// with where it is: no difference ends it, joining is queued, and leaving takes effect
// immediately.
void Renderer::SetHasGeometry(bool hasGeometry)
{
    m_HasGeometry = hasGeometry;
    const bool should = ShouldBeInScene();
    if (should == IsInScene())
        return;
    if (should)
    {
        SetPendingUpdate(true);
        return;
    }
    RemoveFromScene();
    SetPendingUpdate(false);
    InvokeObjectEvent(this, 1);
}

// Callers do not check whether the renderer is already linked, so this relies on the list
// accepting a repeated add or remove.
void Renderer::SetPendingUpdate(bool pending)
{
    if (pending)
        s_PendingUpdates.PushBack(*this);
    else
        s_PendingUpdates.Remove(*this);
}

void Renderer::ProcessPendingUpdates()
{
    // Renderers that update every frame link themselves again while being
    // updated: one pass handles those that were waiting when it began.
    size_t waiting = 0;
    // With three renderers waiting, the loop below runs three times; one that links itself again
    // goes to the back and is left for the next call.
    for (Renderer* r = s_PendingUpdates.GetHead(); r != nullptr; r = s_PendingUpdates.GetNext(*r))
        ++waiting;
    for (; waiting > 0; --waiting)
    {
        Renderer* renderer = s_PendingUpdates.GetHead();
        // An update can unlink other renderers, so the list may run out before the count does.
        if (renderer == nullptr)
            break;
        // Unlinked before the update, because removing it afterwards would also undo a link the
        // update made for the next frame.
        s_PendingUpdates.Remove(*renderer);
        renderer->UpdateSceneRegistration();
    }
}

void Renderer::UpdateSceneRegistration()
{
    // The object may have been disabled, emptied or deactivated since it was queued, so the
    // conditions are tested again.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    // A renderer that already has a node keeps its handle and only has the node refreshed.
    if (m_SceneHandle == -1)
        m_SceneHandle = scene->AddRenderer(*this);
    UpdateSceneNode();
}

void Renderer::UpdateSceneNode()
{
    if (m_SceneHandle == -1)
        return;
    RendererScene& scene = GetRendererScene();
    // The world bounds are written straight into the scene's own entry for this handle.
    GetWorldAABB(scene.GetBounds(m_SceneHandle));
    SceneNode& node = scene.GetNode(m_SceneHandle);
    // Everything in the node is being brought up to date, so it no longer counts as queued for a
    // refresh.
    node.dirtyQueued = 0;
    GameObject* gameObject = GetGameObjectPtr();
    node.needsWillRenderObject = gameObject != nullptr && (gameObject->GetSupportedMessages() & kHasOnWillRenderObject) != 0;
    node.layer = GetLayer();
    // Must come before the two copies below, which read the index and mask it stores.
    UpdateLODNode();
    node.lodGroupIndex = m_LODGroupIndex;
    node.lodMask = m_LODMask;
}

// Can be called at any time and more than once: without a handle it returns at once, which is why
// both Deactivate and the destructor may use it.
void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // Read before the removal, which may change the visible state.
    const bool wasVisible = m_IsVisible;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    // Cleared before the notification, so code that reacts to it finds the renderer already out of
    // the scene and cannot reach the old node.
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::MarkSceneNodeDirty()
{
    // Set even without a node, so the bounds are still recalculated the next time the transform
    // information is needed.
    m_BoundsDirty = true;
    if (m_SceneHandle != -1)
        GetRendererScene().MarkNodeDirty(m_SceneHandle);
}

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    // Object event 0 goes out before the script message here; RendererBecameInvisible sends its
    // message first and event 1 last.
    InvokeObjectEvent(this, 0);
    MessageArgs args;
    SendMessageAny(kOnBecameVisible, args);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    MessageArgs args;
    SendMessageAny(kOnBecameInvisible, args);
    InvokeObjectEvent(this, 1);
}

// ---- Draw transform ----

Transform* Renderer::GetTransform() const
{
    // A statically batched renderer whose root is gone draws at the identity
    // (null here: every caller takes the identity matrix for it).
    if (!m_SubsetIndices.empty())
        return m_StaticBatchRoot.Resolve();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform));
}

void Renderer::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    // Written first so that the result is defined even when there is no transform to fill it.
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

// Refreshes the matrix if the transform changed and the local bounds if they are stale, derives
// the world bounds, and then takes the scale apart for scaled transforms. The order matters, since
// the last step rewrites both the matrix and the local bounds that the world bounds come from.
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
    // Matrix and local bounds still belong together here. After the split below, non-uniform scale
    // has moved from the matrix into the local bounds.
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
    // Type 0 needs no scale split, so the inverse scale of 1 set above stands.
    if (m_TransformInfo.transformType == 0 || transform == nullptr)
        return;
    // Shaders never see non-uniform scale: the world matrix keeps rotation and
    // translation, and the local bounds describe the pre-scaled geometry.
    Matrix4x4f scaleMatrix;
    float uniformScale = 1.0f;
    const int split = transform->CalculateTransformMatrixSplitScale(m_TransformInfo.worldMatrix, scaleMatrix, uniformScale);
    // A uniform scale of 2 gives 0.5.
    m_TransformInfo.invScale = 1.0f / uniformScale;
    if ((split & kNonUniformScaleTransformType) != 0)
    {
        // Starts again from the unscaled bounds. Scaling the stored ones would build up over
        // calls: a width of 1 under scale 2 would become 2, then 4.
        UpdateLocalAABB();
        m_TransformInfo.localAABB = TransformAABB(m_TransformInfo.localAABB, scaleMatrix);
    }
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
}

int Renderer::GetSubsetIndex(int materialIndex) const
{
    // An empty list means each material draws the subset with its own number. Otherwise
    // materialIndex must lie inside the list; it is not checked here.
    if (m_SubsetIndices.empty())
        return materialIndex;
    return static_cast<int>(m_SubsetIndices[materialIndex]);
}

// The first call turns the empty list into an identity mapping and then changes one entry: with
// three materials, setting index 1 to 7 gives 0, 7, 2. A list that is not empty also makes
// GetTransform use the static batch root instead of the object's own transform.
void Renderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    if (materialIndex >= 0 && size_t(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(materialIndex)] = static_cast<uint32_t>(subsetIndex);
    MarkSceneNodeDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with a temporary releases the memory, which clear() need not do. The empty list
    // also puts the renderer back on its own transform.
    std::vector<uint32_t>().swap(m_SubsetIndices);
    MarkSceneNodeDirty();
}

Material* Renderer::GetMaterialObject(int index) const
{
    if (index < 0 || index >= GetMaterialCount())
        return nullptr;
    return m_Materials[size_t(index)].Resolve();
}

void Renderer::SetMaterial(int index, Material* material)
{
    // An index outside the slots is ignored; SetMaterialCount has to make room first.
    if (index < 0 || index >= GetMaterialCount())
        return;
    m_Materials[size_t(index)] = MaterialReference(material);
    MarkSceneNodeDirty();
}

Material* Renderer::GetAndInstantiateMaterial(int index, bool silent)
{
    if (index < 0)
        return nullptr;
    Material* shared = GetMaterialObject(index);
    Material* instance = Material::GetInstantiatedMaterial(shared, this, silent);
    // Slots are touched only when a new instance was made. For a renderer with two slots and index
    // 4, the count grows to 5 and slots 2 and 3 stay empty.
    if (instance != shared)
    {
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        SetMaterial(index, instance);
    }
    return instance;
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    // Keeps the subset list as long as the material list, as GetSubsetIndex needs.
    ResizeSubsetIndices();
    MarkSceneNodeDirty();
}

// Existing entries keep their values and new ones get their own position: 5, 6 grown to four
// materials becomes 5, 6, 2, 3. An empty list stays empty, so an unbatched renderer does not
// become batched by gaining materials.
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

// ---- Property block ----

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    delete m_PropertyBlock;
    m_PropertyBlock = new MaterialPropertyBlock(block);
    // The hash describes the block's contents, so it has to follow every replacement.
    ComputeCustomPropertiesHash();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const
{
    // Without a block the caller's object is emptied, so no values from an earlier use remain in
    // it. The address test below avoids copying the block onto itself.
    if (m_PropertyBlock == nullptr)
        out.Clear();
    else if (&out != m_PropertyBlock)
        out = *m_PropertyBlock;
}

void Renderer::ClearPropertyBlock()
{
    delete m_PropertyBlock;
    m_PropertyBlock = nullptr;
    ComputeCustomPropertiesHash();
}

// Creates an empty block on first use. Writes through the reference do not touch the hash, so
// ComputeCustomPropertiesHash must run after them.
MaterialPropertyBlock& Renderer::GetPropertyBlockRef()
{
    if (m_PropertyBlock == nullptr)
        m_PropertyBlock = new MaterialPropertyBlock();
    return *m_PropertyBlock;
}

void Renderer::ComputeCustomPropertiesHash()
{
    // Stays 0 without a block. Otherwise the hash covers the value array in bytes, so 6 values are
    // 24 bytes.
    m_CustomPropertiesHash = 0;
    if (m_PropertyBlock != nullptr)
        m_CustomPropertiesHash = ComputeMurmurHash2A(
            m_PropertyBlock->GetValues(), int(m_PropertyBlock->GetValueCount() * sizeof(uint32_t)), kCustomPropertiesHashSeed);
}

void Renderer::ApplyPropertyBlock() const
{
    // Without a block the device keeps the properties it has.
    if (m_PropertyBlock == nullptr)
        return;
    GfxMaterialProperties properties;
    m_PropertyBlock->FillGfxProperties(properties);
    GetGfxDevice().SetMaterialProperties(properties);
}

// ---- Lighting ----

void Renderer::SetLightmapTilingOffset(const Vector4f& tilingOffset)
{
    if (tilingOffset.x != m_LightmapTilingOffset.x || tilingOffset.y != m_LightmapTilingOffset.y ||
        tilingOffset.z != m_LightmapTilingOffset.z || tilingOffset.w != m_LightmapTilingOffset.w)
        m_LightmapTilingOffset = tilingOffset;
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const Vector3f& defaultPosition) const
{
    // An anchor that resolves replaces the caller's position, which lets several renderers share
    // one sampling point.
    if (Transform* anchor = m_LightProbeAnchor.Resolve())
        return anchor->GetPosition();
    return defaultPosition;
}

// ---- Sorting ----

int Renderer::GetSortingLayerUserID() const
{
    // Layer value 0 is the default layer and is answered without a lookup.
    if (m_SortingLayerIndex == 0)
        return 0;
    return int(GetSortingLayerUserIDFromValue(m_SortingLayerIndex));
}

void Renderer::SetSortingLayerUserID(int userID) { SetSortingLayerUniqueID(GetSortingLayerUniqueIDFromUserID(uint32_t(userID))); }

void Renderer::SetSortingLayerUniqueID(uint32_t uniqueID)
{
    if (uniqueID == m_SortingLayerID)
        return;
    m_SortingLayerID = uniqueID;
    // The ID is what gets saved, while the index is the layer's current value and is looked up
    // from it. ID 0 maps to 0 directly.
    m_SortingLayerIndex = uniqueID == 0 ? 0 : static_cast<int16_t>(GetSortingLayerValueFromUniqueID(uniqueID));
    UpdateSortingWord();
}

std::string Renderer::GetSortingLayerName() const
{
    if (m_SortingLayerIndex == 0)
        return std::string();
    return GetSortingLayerNameFromValue(m_SortingLayerIndex);
}

void Renderer::SetSortingLayerName(const std::string& name)
{
    // An empty name selects the default layer. The value found is turned into a user ID and goes
    // through the ID setters, so the ID, the index and the packed word change together.
    const int index = name.empty() ? 0 : GetSortingLayerValueFromName(name);
    SetSortingLayerUserID(int(GetSortingLayerUserIDFromValue(index)));
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingWord();
}

void Renderer::UpdateSortingWord()
{
    // The order fills the upper 16 bits and the layer the lower 16: order 3 on layer 2 gives
    // 0x00030002, order -1 gives 0xFFFF0002. The casts to uint16_t stop a negative layer index
    // from spreading its sign bits over the order.
    m_SortingWord =
        (static_cast<uint32_t>(static_cast<uint16_t>(m_SortingOrder)) << 16) | static_cast<uint16_t>(m_SortingLayerIndex);
}

void Renderer::UpdateLODNode()
{
    // Without a group both values go back to 0, which clears what an earlier group left.
    uint32_t index = 0;
    uint32_t mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, index, mask);
    SetLODGroupIndexAndMask(index, mask);
}

void Renderer::SendWillRenderObject()
{
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageArgs args;
        gameObject->SendMessageAny(kOnWillRenderObject, args);
    }
}

// One body serves reading, writing, reference remapping and type trees, so the call order fixes
// the serialized layout for all of them.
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
    // Only reading replaces the fields, so only then is the derived state out of date. The packed
    // sorting word follows in AwakeFromLoad.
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
            // The pointer is first taken back to Object, the type it was passed as. Renderer has
            // more than one base class, so casting straight from void* could give a wrong address.
            static_cast<Renderer*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
    RegisterMessageCallback(
        kClassRenderer, kOnLayersChanged,
        [](void* receiver, int, MessageArgs&) { static_cast<Renderer*>(static_cast<Object*>(receiver))->LayersChanged(); }, 0);
}

// ---- Bounds of a game object ----

namespace
{
// Accepts an active object whose renderer has geometry. The enabled flag is not tested, so a
// disabled renderer still supplies bounds.
Renderer* FindDrawingRenderer(GameObject& gameObject)
{
    Component* component = gameObject.QueryComponentImplementation(kClassRenderer);
    if (component == nullptr || !gameObject.IsActive())
        return nullptr;
    Renderer* renderer = static_cast<Renderer*>(component);
    return renderer->HasGeometry() ? renderer : nullptr;
}
}

// Tries the renderer first and then the mesh filter bounds, moved to world space by the object's
// own transform. The return value tells whether either was found.
bool GetRendererWorldBounds(GameObject& gameObject, AABB& bounds)
{
    if (Renderer* renderer = FindDrawingRenderer(gameObject))
    {
        renderer->GetWorldAABB(bounds);
        return true;
    }
    AABB local;
    const RendererMeshBoundsHooks& hooks = RendererMeshBoundsHooksSlot().Table();
    Transform* transform = static_cast<Transform*>(gameObject.QueryComponentImplementation(kClassTransform));
    // The hook is tested before it is called, since its table entry may be null, and it runs last
    // because its result is of no use without a transform.
    if (hooks.getFilterBounds != nullptr && transform != nullptr && hooks.getFilterBounds(gameObject, local))
    {
        Matrix4x4f matrix;
        transform->GetLocalToWorldMatrix(matrix);
        bounds = TransformAABB(local, matrix);
        return true;
    }
    // The output is written on failure too: a zero-sized box at the origin.
    bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}
