// Transform: the hierarchy (parent, children, sibling order), change
// notification, load-time repair, the serialized form and the class's
// registration with the object model.
#include "Runtime/Scene/Transform.h"

#include <type_traits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Scene/RectTransformHooks.h"
#include "Runtime/Scene/internal/TransformMath.h"
#include "Runtime/Objects/ClassIDs.h"

using namespace TransformMath;

namespace
{

// Whether the word refers to the transform: its address, or its instance ID not yet resolved.
bool RefersTo(const LazyObjectRef& entry, const Transform* transform)
{
    if (entry.IsResolved())
        return const_cast<LazyObjectRef&>(entry).ResolveAs<Transform>() == transform;
    return entry.GetInstanceID() == transform->GetInstanceID();
}

bool IsRectTransform(const Transform& transform)
{
    return transform.GetClassID() == kClassRectTransform;
}

void SendToGameObject(Transform* transform, const MessageDescriptor& message)
{
    if (transform == nullptr)
        return;
    if (GameObject* gameObject = transform->GetGameObjectPtr())
    {
        MessageArgs args;
        gameObject->SendMessageAny(message, args);
    }
}
}

NORVA_DEFINE_HOOK_SLOT(RectTransformHooksSlot, RectTransformHooks, "RectTransformHooks", "canvas")

Transform* ResolveTransformReference(LazyObjectRef& reference)
{
    return reference.ResolveAs<Transform>();
}

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_LocalPosition(0.0f, 0.0f, 0.0f)
    , m_LocalScale(0.0f, 0.0f, 0.0f)
    , m_CachedTransformType(0)
    , m_MatrixCacheValid(0)
    , m_HasChanged(0)
    , m_PendingChangeMask(kPositionRotationScaleChanged)
    , m_ScaleType(0)
    , m_HasChangeListeners(0)
    , m_WalkMark(0)
{
}

Transform::~Transform()
{
    m_Children.ClearDealloc();
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    UpdateScaleType();
    m_MatrixCacheValid = 0;
    m_HasChanged = 1;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionRotationScaleChanged);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) != 0)
        BreakParentChainCycles();
    InvalidateMatrixCacheRecursive();
    // Loads from a file (modes 1 and 3) were announced by the scene they came with.
    if ((mode & kDidLoadFromDisk) == 0)
    {
        UpdateScaleType();
        SendTransformChanged(kPositionRotationScaleChanged | kRefreshedChange);
    }
}

uint32_t Transform::CalculateSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged) ? kTransformChangedMessage : 0u;
}

void Transform::SupportedMessagesDidChange(uint32_t mask)
{
    m_HasChangeListeners = (mask & kTransformChangedMessage) != 0 ? 1 : 0;
}

void Transform::UpdateScaleType()
{
    const float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
    // Written so that a NaN component fails the "close" tests and counts as non-uniform.
    if (!(std::fabs(x - y) < kScaleTypeEpsilon) || !(std::fabs(y - z) < kScaleTypeEpsilon))
        m_ScaleType = x * y * z < 0.0f ? kNonUniformScaleTransformType | kOddNegativeScaleTransformType
                                       : static_cast<int>(kNonUniformScaleTransformType);
    else if (std::fabs(x - 1.0f) < kScaleTypeEpsilon)
        m_ScaleType = kNoScaleTransformType;
    else if (x < 0.0f)
        m_ScaleType = kNonUniformScaleTransformType | kOddNegativeScaleTransformType;
    else
        m_ScaleType = kUniformScaleTransformType;
}

// ---- Hierarchy ----

Transform* Transform::GetParent()
{
    return ResolveTransformReference(m_Father);
}

Transform* Transform::ResolveChildAt(size_t index)
{
    return ResolveTransformReference(m_Children[index]);
}

Transform* Transform::GetChild(int index)
{
    return ResolveChildAt(static_cast<size_t>(index));
}

// The walks up stop after kMaxHierarchyDepth steps: loads never keep a deeper or cyclic
// chain, and the raw link edits of the transform repair must not make these loop either.
Transform& Transform::GetRoot()
{
    Transform* root = this;
    for (int steps = 0; steps < kMaxHierarchyDepth; steps++)
    {
        Transform* parent = root->GetParent();
        if (parent == nullptr)
            break;
        root = parent;
    }
    return *root;
}

int Transform::GetDepth()
{
    int depth = 0;
    for (Transform* parent = GetParent(); parent != nullptr && depth < kMaxHierarchyDepth; parent = parent->GetParent())
        depth++;
    return depth;
}

bool IsChildOrSameTransform(Transform& transform, Transform& candidateAncestor)
{
    Transform* walk = &transform;
    for (int steps = 0; walk != nullptr && steps <= Transform::kMaxHierarchyDepth; steps++, walk = walk->GetParent())
        if (walk == &candidateAncestor)
            return true;
    return false;
}

namespace
{
uint32_t NextWalkMark()
{
    static uint32_t s_LastMark = 0;
    if (++s_LastMark == 0)
        s_LastMark = 1;
    return s_LastMark;
}
}

void Transform::DetachFromParentRaw(Transform* parent)
{
    m_Father.SetObject(nullptr);
    for (size_t slot = parent->FindChildSlot(this); slot < parent->m_Children.size(); slot = parent->FindChildSlot(this))
        parent->m_Children.erase(slot);
}

void Transform::BreakParentChainCycles()
{
    // Resolving a parent may load it, and its own check runs then; the depth bound ends
    // this walk even when such a nested check re-marks transforms of this chain.
    const uint32_t mark = NextWalkMark();
    m_WalkMark = mark;
    Transform* level = this;
    for (int depth = 1;; depth++)
    {
        Transform* parent = level->GetParent();
        if (parent == nullptr)
            return;
        if (parent->m_WalkMark == mark)
        {
            ErrorStringObject("Transform parent links form a cycle; removed the parent link", level->GetInstanceID());
            level->DetachFromParentRaw(parent);
            return;
        }
        if (depth > kMaxHierarchyDepth)
        {
            // This transform becomes a root: the levels above it stay as they are.
            ErrorStringObject(FormatString("Transform hierarchy is deeper than %d levels; removed the parent link", static_cast<int>(kMaxHierarchyDepth)),
                              GetInstanceID());
            if (Transform* ownParent = GetParent())
                DetachFromParentRaw(ownParent);
            return;
        }
        parent->m_WalkMark = mark;
        level = parent;
    }
}

size_t Transform::FindChildSlot(const Transform* child) const
{
    for (size_t i = 0; i < m_Children.size(); i++)
        if (RefersTo(m_Children[i], child))
            return i;
    return m_Children.size();
}

void Transform::EraseChild(Transform* child)
{
    const size_t slot = FindChildSlot(child);
    if (slot < m_Children.size())
        m_Children.erase(slot);
}

void Transform::SendBeforeParentChangedRecursive()
{
    SendToGameObject(this, kOnBeforeTransformParentChanged);
    for (size_t i = 0; i < m_Children.size(); i++)
        if (Transform* child = ResolveChildAt(i))
            child->SendBeforeParentChangedRecursive();
}

bool Transform::SetParent(Transform* newParent, int mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsDestroying())
        return false;
    GameObject* newParentGameObject = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    if (newParentGameObject != nullptr && newParentGameObject->IsDestroying())
        return false;

    Transform* oldParent = GetParent();
    GameObject* oldParentGameObject = oldParent != nullptr ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldParentGameObject != nullptr && oldParentGameObject->IsActivating()) ||
        (newParentGameObject != nullptr && newParentGameObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }

    for (Transform* walk = newParent; walk != nullptr; walk = walk->GetParent())
        if (walk == this)
            return false;

    SendBeforeParentChangedRecursive();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    Matrix3x3f worldRotationAndScale;
    GetWorldRotationAndScale(worldRotationAndScale);

    RectTransformHooks& rectHooks = RectTransformHooksSlot().Table();
    const bool captureRect = IsRectTransform(*this) && rectHooks.captureBeforeReparent != nullptr;
    Vector3f rectWorldPosition;
    RectTransformRect rect = {0.0f, 0.0f, 0.0f, 0.0f};
    if (captureRect)
        rectHooks.captureBeforeReparent(*this, rectWorldPosition, rect);

    if (oldParent != nullptr)
        oldParent->EraseChild(this);
    if (newParent != nullptr)
        newParent->m_Children.push_back(LazyObjectRef(this));
    m_Father.SetObject(newParent);

    int mask;
    if ((mode & kWorldPositionStays) != 0)
    {
        SetPositionAndRotationSilently(worldPosition, worldRotation);
        SetWorldRotationAndScale(worldRotationAndScale);
        if (captureRect && rectHooks.restoreAfterReparent != nullptr)
            rectHooks.restoreAfterReparent(*this, rectWorldPosition, rect);
        mask = kParentChanged;
    }
    else
    {
        mask = kPositionRotationScaleChanged | kParentChanged;
    }

    SendTransformChanged(mask);
    SendToGameObject(oldParent, kOnTransformChildrenChanged);
    SendToGameObject(newParent, kOnTransformChildrenChanged);
    InvalidateMatrixCacheRecursive();
    return true;
}

void Transform::RemoveFromParent(int mode)
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    const bool notify = (mode & kWorldPositionStays) != 0 && GetGameObjectPtr() != nullptr;
    if (notify)
        SendBeforeParentChangedRecursive();

    TransformChildList& siblings = parent->m_Children;
    if (!siblings.empty() && RefersTo(siblings[siblings.size() - 1], this))
        siblings.pop_back();
    else
        parent->EraseChild(this);

    if (notify)
    {
        SendTransformChanged(kParentChanged);
        SendToGameObject(parent, kOnTransformChildrenChanged);
    }
}

void Transform::SetAsFirstSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->m_Children.size() <= 1)
        return;
    const size_t slot = parent->FindChildSlot(this);
    if (slot == 0 || slot == parent->m_Children.size())
        return;
    parent->m_Children.erase(slot);
    parent->m_Children.insert(0, LazyObjectRef(this));
    SendTransformChanged(kSiblingOrderChanged);
}

void Transform::SetAsLastSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->m_Children.size() <= 1)
        return;
    const size_t count = parent->m_Children.size();
    const size_t slot = parent->FindChildSlot(this);
    if (slot + 1 == count || slot == count)
        return;
    parent->m_Children.erase(slot);
    parent->m_Children.push_back(LazyObjectRef(this));
    SendTransformChanged(kSiblingOrderChanged);
}

void Transform::SetSiblingIndex(int index)
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    const int count = static_cast<int>(parent->m_Children.size());
    if (index <= 0)
    {
        SetAsFirstSibling();
        return;
    }
    if (index >= count - 1)
    {
        SetAsLastSibling();
        return;
    }
    const size_t slot = parent->FindChildSlot(this);
    if (slot == parent->m_Children.size())
        return;
    parent->m_Children.erase(slot);
    parent->m_Children.insert(static_cast<size_t>(index), LazyObjectRef(this));
    SendTransformChanged(kSiblingOrderChanged);
}

int Transform::GetSiblingIndex()
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return 0;
    return static_cast<int>(parent->FindChildSlot(this));
}

// ---- Change notification ----

void Transform::SendTransformChanged(int mask)
{
    mask |= m_PendingChangeMask;
    m_PendingChangeMask = 0;
    m_MatrixCacheValid = 0;
    m_HasChanged = 1;

    // Without listeners the message system is skipped unless the parent changed.
    if (m_HasChangeListeners != 0 || (mask & kParentChanged) != 0)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            if (m_HasChangeListeners != 0)
            {
                MessageArgs args = MessageArgs::Int(mask);
                gameObject->SendMessageAny(kOnTransformChanged, args);
            }
            if ((mask & (kParentChanged | kSiblingOrderChanged)) != 0)
            {
                gameObject->ReactivateIfKnown();
                MessageArgs args;
                gameObject->SendMessageAny(kOnTransformParentChanged, args);
            }
        }
    }

    // The count is re-read at every step: handlers may change the hierarchy.
    for (size_t i = 0; i < m_Children.size(); i++)
        if (Transform* child = ResolveChildAt(i))
            child->SendTransformChanged(mask | kPositionChanged);
}

void Transform::MarkPendingChange(int mask)
{
    m_PendingChangeMask |= static_cast<uint8_t>(mask);
    InvalidateMatrixCacheRecursive();
}

void Transform::InvalidateMatrixCacheRecursive()
{
    InvalidateMatrixCacheWalk(NextWalkMark(), 0);
}

void Transform::InvalidateMatrixCacheWalk(uint32_t walkMark, int depth)
{
    m_WalkMark = walkMark;
    m_MatrixCacheValid = 0;
    m_HasChanged = 1;
    for (size_t i = 0; i < m_Children.size();)
    {
        // Resolving may load the child, whose own load checks can edit this list.
        Transform* child = ResolveChildAt(i);
        if (child == nullptr)
        {
            i++;
            continue;
        }
        if (child->m_WalkMark == walkMark || depth >= kMaxHierarchyDepth)
        {
            if (child->m_WalkMark == walkMark)
                ErrorStringObject("Transform child is linked twice in the hierarchy (a cycle or a second parent); removed the link",
                                  child->GetInstanceID());
            else
                ErrorStringObject(FormatString("Transform hierarchy is deeper than %d levels; removed the child link", static_cast<int>(kMaxHierarchyDepth)),
                                  child->GetInstanceID());
            if (i < m_Children.size() && RefersTo(m_Children[i], child))
                m_Children.erase(i);
            else
                i++;
            continue;
        }
        child->InvalidateMatrixCacheWalk(walkMark, depth + 1);
        i++;
    }
}

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) < kEpsilon * kEpsilon)
        return;
    m_LocalPosition = position;
    m_PendingChangeMask |= kPositionChanged;
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // q and -q are the same rotation.
    if (SqrMagnitude(rotation - m_LocalRotation) < kEpsilon * kEpsilon ||
        SqrMagnitude(rotation + m_LocalRotation) < kEpsilon * kEpsilon)
        return;
    m_LocalRotation = rotation;
    m_PendingChangeMask |= kRotationChanged;
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kEpsilon * kEpsilon)
        return;
    m_LocalScale = scale;
    m_PendingChangeMask |= kScaleChanged;
    UpdateScaleType();
}

void Transform::SendPendingTransformChanges()
{
    if (m_PendingChangeMask != 0)
    {
        // Covers the whole subtree.
        SendTransformChanged(m_PendingChangeMask);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); i++)
        if (Transform* child = ResolveChildAt(i))
            child->SendPendingTransformChanges();
}

void Transform::BroadcastMessageAny(const MessageDescriptor& message, MessageArgs& args)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, args);
    for (size_t i = 0; i < m_Children.size(); i++)
        if (Transform* child = ResolveChildAt(i))
            child->BroadcastMessageAny(message, args);
}

// ---- Load-time repair ----

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    for (int i = 0; i < 4; i++)
        if (IsNotFinite(m_LocalRotation[i]))
            m_LocalRotation[i] = 0.0f;
    for (int i = 0; i < 3; i++)
    {
        if (IsNotFinite(m_LocalPosition[i]))
            m_LocalPosition[i] = 0.0f;
        if (IsNotFinite(m_LocalScale[i]))
            m_LocalScale[i] = 0.0f;
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);

    BreakParentChainCycles();
    if (Transform* parent = GetParent())
        if (parent->FindChildSlot(this) == parent->m_Children.size())
            parent->m_Children.push_back(LazyObjectRef(this));

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = ResolveChildAt(i);
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(i);
            continue;
        }
        Transform* childParent = child->GetParent();
        if (childParent != this && childParent != nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(i);
            continue;
        }
        if (childParent == this)
        {
            bool removed = false;
            for (size_t j = i + 1; j < m_Children.size();)
            {
                if (RefersTo(m_Children[j], child))
                {
                    m_Children.erase(j);
                    removed = true;
                }
                else
                    j++;
            }
            if (removed)
                ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                                  child->GetInstanceID());
        }
        i++;
    }
}

// ---- Serialization ----

namespace
{
const uint32_t kVectorFieldMetaFlags = 0x800;
const uint32_t kChildrenMetaFlags = 0x10041;
const uint32_t kFatherMetaFlags = 0x10001;
}

// The children list and the parent, per visitor.
template<class TransferFunction>
void Transform::TransferHierarchy(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        int32_t count = 0;
        transfer.BeginField("m_Children", "vector", &m_Children, kChildrenMetaFlags);
        transfer.BeginArrayField("Array", "Array", &count, kNoTransferMetaFlags);
        PPtr<Transform> element;
        transfer.Transfer(element, "data");
        transfer.EndArrayField();
        transfer.EndField();
        PPtr<Transform> father;
        transfer.Transfer(father, "m_Father", kFatherMetaFlags);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        int32_t count = static_cast<int32_t>(m_Children.size());
        transfer.TransferBasicData(count);
        for (LazyObjectRef& child : m_Children)
        {
            int32_t id = child.GetInstanceID();
            transfer.TransferPPtrInstanceID(id);
        }
        int32_t fatherID = m_Father.GetInstanceID();
        transfer.TransferPPtrInstanceID(fatherID);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        m_Children.ClearDealloc();
        CachedBlockReader& reader = transfer.GetCachedReader();
        int32_t count = 0;
        transfer.TransferBasicData(count);
        if (reader.GetActiveResourceImage() != nullptr)
        {
            // The stream holds the count and an offset into the image. The entries are
            // copied: the transform owns its list and the image is never written through.
            uint32_t offset = 0;
            transfer.TransferBasicData(offset);
            const int32_t* entries = nullptr;
            if (count > 0)
                entries = static_cast<const int32_t*>(reader.FetchResourceImageData(offset, static_cast<size_t>(count) * 4));
            if (entries != nullptr)
            {
                m_Children.resize_initialized(static_cast<size_t>(count));
                for (int32_t i = 0; i < count; i++)
                {
                    int32_t id;
                    std::memcpy(&id, entries + i, sizeof(id));
                    m_Children[i].SetInstanceID(id);
                }
            }
            reader.ClearActiveResourceImage();
        }
        else if (transfer.ReserveElements(count, 8))
        {
            m_Children.resize_initialized(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; i++)
            {
                int32_t id = 0;
                transfer.TransferPPtrInstanceID(id);
                m_Children[i].SetInstanceID(id);
            }
        }
        int32_t fatherID = 0;
        transfer.TransferPPtrInstanceID(fatherID);
        m_Father.SetInstanceID(fatherID);
    }
    else
    {
        transfer.PushMetaFlag(kChildrenMetaFlags);
        for (LazyObjectRef& child : m_Children)
            transfer.TransferOnDemandReference(child.GetStorage(), "data");
        transfer.PopMetaFlag();
        transfer.TransferOnDemandReference(m_Father.GetStorage(), "m_Father", kFatherMetaFlags);
    }
}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferFlowMapping(transfer, m_LocalRotation, "m_LocalRotation", kVectorFieldMetaFlags);
    TransferFlowMapping(transfer, m_LocalPosition, "m_LocalPosition", kVectorFieldMetaFlags);
    TransferFlowMapping(transfer, m_LocalScale, "m_LocalScale", kVectorFieldMetaFlags);
    if constexpr (TransferFunction::IsReading())
        UpdateScaleType();
    if ((transfer.GetFlags() & kCopyObjectStateInMemory) == 0)
        TransferHierarchy(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)

// ---- Registration and the object model's services ----

namespace
{
Transform* T(Component* component)
{
    return static_cast<Transform*>(component);
}

const TransformServices kTransformServices = {
    [](Component* t) -> Component* { return T(t)->GetParent(); },
    [](Component* t) { return T(t)->GetChildrenCount(); },
    [](Component* t, int index) -> Component* { return T(t)->GetChild(index); },
    [](Component* t, Component* parent) { T(t)->SetParentRaw(T(parent)); },
    [](Component* parent, int index) { T(parent)->RemoveChildAtRaw(index); },
    [](Component* parent, int index, Component* child) { T(parent)->SetChildRaw(index, T(child)); },
    [](Component* parent, Component* child) { T(parent)->AppendChildRaw(T(child)); },
    [](Component* t) { T(t)->ClearChildrenRaw(); },
    [](Component* t) { return T(t)->GetHasChangeListeners(); },
    [](Component* t, bool value) { T(t)->SetHasChangeListeners(value); },
    [](Component* t) { return T(t)->GetLocalPosition(); },
    [](Component* t) { return T(t)->GetLocalRotation(); },
    [](Component* t) { return T(t)->GetLocalScale(); },
    [](Component* t, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale) {
        T(t)->SetLocalTRSSilently(position, rotation, scale);
    },
    [](Component* t, int changeBits) { T(t)->MarkPendingChange(changeBits); },
    [](Component* t) { T(t)->UpdateScaleType(); },
    // Anchored positions belong to the canvas module's rect transform.
    nullptr,
};
}

IMPLEMENT_ENGINE_CLASS(Transform)

void InitializeClass_Transform()
{
    // The canvas module may have filled the anchored-position call already.
    TransformServices services = kTransformServices;
    services.setAnchoredPosition = GetTransformServices().setAnchoredPosition;
    TransformServicesSlot().Fill(services);
}

void CleanupClass_Transform()
{
    TransformServicesSlot().Clear();
}
