// Transform: the hierarchy (parent, children, sibling order), change
// notification, load-time repair, the serialized form and the class's
// registration with the object model.
#include "Runtime/Scene/Transform.h"

#include <type_traits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/ReusedVector.h"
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
    // The cast only removes const for ResolveAs. An unresolved entry is compared by ID, so testing
    // a child list does not load the children in it.
    if (entry.IsResolved())
        return const_cast<LazyObjectRef&>(entry).ResolveAs<Transform>() == transform;
    return entry.GetInstanceID() == transform->GetInstanceID();
}

bool IsRectTransform(const Transform& transform) { return transform.GetClassID() == kClassRectTransform; }

void SendToGameObject(Transform* transform, const MessageDescriptor& message)
{
    // Callers may pass null: SetParent does so for a missing old or new parent.
    if (transform == nullptr)
        return;
    if (GameObject* gameObject = transform->GetGameObjectPtr())
    {
        MessageArgs args;
        gameObject->SendMessageAny(message, args);
    }
}
}

// Starts above every transform's m_SettledAtEdit of 0.
std::atomic<uint64_t> g_TransformEditCount{1};
std::atomic<uint64_t> g_TransformHierarchyEditCount{1};

NORVA_DEFINE_HOOK_SLOT(RectTransformHooksSlot, RectTransformHooks, "RectTransformHooks", "canvas")

Transform* ResolveTransformReference(LazyObjectRef& reference) { return reference.ResolveAs<Transform>(); }

// The position and scale are placeholders until Reset or a read supplies real values. The pending
// mask starts with position, rotation and scale set, so the first announcement carries all three
// whatever mask it is given.
Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_CachedTransformType(0)
    , m_MatrixCacheValid(0)
    , m_HasChanged(0)
    , m_PendingChangeMask(kPositionRotationScaleChanged)
    , m_ScaleType(0)
    , m_HasChangeListeners(0)
    , m_WalkMark(0)
    , m_SettledAtEdit(0)
    , m_LocalScale(0.0f, 0.0f, 0.0f)
    , m_DepthEpoch(0)
    , m_CheckedDepth(0)
    , m_LocalPosition(0.0f, 0.0f, 0.0f)
{
    NoteHierarchyEdit();
}

Transform::~Transform()
{
    // Depths checked through this transform must no longer count as current, so the epoch moves
    // on.
    NextHierarchyEpoch();
    m_Children.ClearDealloc();
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    // The scale type is derived from m_LocalScale and has to be recomputed whenever the scale is
    // written.
    UpdateScaleType();
    m_MatrixCacheValid = 0;
    m_HasChanged = 1;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionRotationScaleChanged);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A load from disk repairs the links and marks matrices stale without sending messages. Every
    // other awake announces a full change to the subtree.
    if ((mode & kDidLoadFromDisk) != 0)
    {
        RepairLoadedLinks();
        // Loading changed no transform that was in memory: the walk stops at transforms that
        // are invalid and marked changed already (the ones loaded with this one).
        InvalidateMatrixCacheWalk(true);
        // Loads from a file (modes 1 and 3) were announced by the scene they came with.
        return;
    }
    // The whole subtree is marked stale before the announcement, so a listener on one level does
    // not read an old matrix from a level further down.
    InvalidateMatrixCacheRecursive();
    UpdateScaleType();
    SendTransformChanged(kPositionRotationScaleChanged | kRefreshedChange);
}

uint32_t Transform::CalculateSupportedMessages()
{
    // The bit is given only if something on the game object handles the change message.
    // SupportedMessagesDidChange turns it into the flag the announcements test.
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged) ? kTransformChangedMessage : 0u;
}

void Transform::SupportedMessagesDidChange(uint32_t mask)
{
    m_HasChangeListeners = (mask & kTransformChangedMessage) != 0 ? 1 : 0;
    // Counting an edit ends the settled state. Otherwise a subtree that settled without listeners
    // would still be skipped after gaining one.
    NoteTransformEdit();
}

// Examples: (1, 1, 1) is no scale, (2, 2, 2) uniform and (1, 2, 1) non-uniform. (1, -1, 1) has a
// negative product and adds the odd-negative bit, while (-1, -1, 1) has a positive one and does
// not. (-1, -1, -1) passes the closeness tests but still ends up non-uniform and odd-negative.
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

Transform* Transform::GetParent() { return ResolveTransformReference(m_Father); }

Transform* Transform::ResolveChildAt(size_t index) { return ResolveTransformReference(m_Children[index]); }

// The index must lie between 0 and the child count less one. The answer can be null when the child
// cannot be loaded.
Transform* Transform::GetChild(int index) { return ResolveChildAt(static_cast<size_t>(index)); }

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
    // A root has depth 0 and its direct child depth 1.
    int depth = 0;
    for (Transform* parent = GetParent(); parent != nullptr && depth < kMaxHierarchyDepth; parent = parent->GetParent())
        depth++;
    return depth;
}

bool IsChildOrSameTransform(Transform& transform, Transform& candidateAncestor)
{
    // The walk starts at the transform itself, so a transform counts as its own ancestor. The <=
    // allows for that extra first step.
    Transform* walk = &transform;
    for (int steps = 0; walk != nullptr && steps <= Transform::kMaxHierarchyDepth; steps++, walk = walk->GetParent())
        if (walk == &candidateAncestor)
            return true;
    return false;
}

// Each walk takes a fresh mark, so marks left by earlier walks need no clearing. Zero is skipped
// on overflow because new transforms start with it and would look visited.
uint32_t Transform::NextWalkMark()
{
    static uint32_t s_LastMark = 0;
    if (++s_LastMark == 0)
        s_LastMark = 1;
    return s_LastMark;
}

namespace
{
// Changes whenever a parent link changes anywhere: a checked depth is valid while its epoch is current.
uint32_t s_HierarchyEpoch = 1;
}

void Transform::NextHierarchyEpoch()
{
    // Zero is skipped here too: it is the epoch of a transform whose depth has not been checked
    // yet.
    NoteHierarchyEdit();
    if (++s_HierarchyEpoch == 0)
        s_HierarchyEpoch = 1;
}

// Sets only the child's side of the link. The caller has to keep the parent's child list in step.
void Transform::SetParentRaw(Transform* parent)
{
    m_Father.SetObject(parent);
    NextHierarchyEpoch();
}

void Transform::DetachFromParentRaw(Transform* parent)
{
    m_Father.SetObject(nullptr);
    NextHierarchyEpoch();
    if (parent == nullptr)
        return;
    // Searches again after each erase, so duplicate entries go as well; EraseChild removes just
    // the first one.
    for (size_t slot = parent->FindChildSlot(this); slot < parent->m_Children.size(); slot = parent->FindChildSlot(this))
        parent->m_Children.erase(slot);
}

void Transform::BreakParentChainCycles()
{
    // Already checked, and no parent link has changed anywhere since.
    if (m_DepthEpoch == s_HierarchyEpoch)
        return;
    // Up the parents without recursion, loading them as needed (their awakes wait until this
    // one is done), to a root, a cycle, or a transform whose depth is known in this epoch.
    const uint32_t mark = NextWalkMark();
    // Runs from this transform at the front to the highest level reached at the back.
    std::vector<Transform*> path(1, this);
    m_WalkMark = mark;
    // -1 stands for the level above a root, so the first ++depth below gives 0. If the climb stops
    // under a parent of known depth 7, the next level gets 8.
    int depth = -1;
    for (;;)
    {
        Transform* level = path.back();
        Transform* parent = level->GetParent();
        if (parent == nullptr)
            break;
        if (parent->m_DepthEpoch == s_HierarchyEpoch)
        {
            depth = parent->m_CheckedDepth;
            break;
        }
        // A parent with this walk's mark is already on the path. If A's parent is B and B's is A,
        // the path is A, B; B then loses its parent link and gets depth 0, and A gets 1.
        if (parent->m_WalkMark == mark)
        {
            ErrorStringObject("Transform parent links form a cycle; removed the parent link", level->GetInstanceID());
            level->DetachFromParentRaw(parent);
            break;
        }
        parent->m_WalkMark = mark;
        path.push_back(parent);
    }
    // Down again: a level that would lie deeper than the limit becomes a root, and the
    // levels below it count from there.
    for (size_t i = path.size(); i-- > 0;)
    {
        Transform* level = path[i];
        if (++depth > kMaxHierarchyDepth)
        {
            ErrorStringObject(FormatString("Transform hierarchy is deeper than %d levels; removed the parent link",
                                           static_cast<int>(kMaxHierarchyDepth)),
                              level->GetInstanceID());
            level->DetachFromParentRaw(level->GetParent());
            depth = 0;
        }
        level->m_CheckedDepth = depth;
    }
    // Stamped last, because each detach above moves the epoch and would make an earlier stamp
    // outdated.
    for (Transform* level : path)
        level->m_DepthEpoch = s_HierarchyEpoch;
}

void Transform::RepairLoadedLinks()
{
    // Cycles are broken first, as this can remove the parent link that the next step reads. After
    // it, the parent is made to list this transform, and its own children are checked last.
    BreakParentChainCycles();
    if (Transform* parent = GetParent())
        if (parent->FindChildSlot(this) == parent->m_Children.size())
            parent->m_Children.push_back(LazyObjectRef(this));
    RepairChildList();
}

// Keeps each child that loads and names this transform as its parent, once, at its first place. If
// C has another parent, the list A, B, A, C becomes A, B. The index moves on only past a kept
// entry, since an erase brings the next one into the same slot.
void Transform::RepairChildList()
{
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = ResolveChildAt(i);
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(i);
            continue;
        }
        // The child's parent link decides: an entry it does not confirm goes.
        Transform* childParent = child->GetParent();
        if (childParent != this)
        {
            ErrorStringObject(childParent != nullptr
                                  ? "CheckConsistency: Transform child has another parent"
                                  : "CheckConsistency: Transform child has no parent; removed the link from the parent",
                              child->GetInstanceID());
            m_Children.erase(i);
            continue;
        }
        bool removed = false;
        // Only later entries are compared, so the first one keeps its place in the sibling order.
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
            ErrorStringObject(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                child->GetInstanceID());
        i++;
    }
}

size_t Transform::FindChildSlot(const Transform* child) const
{
    for (size_t i = 0; i < m_Children.size(); i++)
        if (RefersTo(m_Children[i], child))
            return i;
    // The list size means "not found", and callers have to test for it before using the slot.
    return m_Children.size();
}

void Transform::EraseChild(Transform* child)
{
    const size_t slot = FindChildSlot(child);
    if (slot < m_Children.size())
        m_Children.erase(slot);
}

// The message goes out while the old links are still in place, so handlers on every level see the
// hierarchy as it was.
void Transform::SendBeforeParentChangedRecursive()
{
    WalkSubtree([](Transform& transform, int) {
        SendToGameObject(&transform, kOnBeforeTransformParentChanged);
        return 0;
    });
}

// Checks every refusal first, then sends the advance message, records the world pose, relinks,
// restores the pose if asked to, and announces the result. A false answer means that nothing was
// changed or sent.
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

    // Starts at the new parent itself, so this refuses both a transform as its own parent and a
    // move under one of its descendants, either of which would close a cycle.
    for (Transform* walk = newParent; walk != nullptr; walk = walk->GetParent())
        if (walk == this)
            return false;

    SendBeforeParentChangedRecursive();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    // The pose is read before relinking, because the same local values mean another place under
    // another parent. It is read after the advance message, so changes made by handlers are
    // included. Without rotation or scale, local x 1 under a parent at 10 is world 11; under a new
    // parent at 4 the local value has to become 7.
    GetPositionAndRotation(worldPosition, worldRotation);
    Matrix3x3f worldRotationAndScale;
    GetWorldRotationAndScale(worldRotationAndScale);

    RectTransformHooks& rectHooks = RectTransformHooksSlot().Table();
    const bool captureRect = IsRectTransform(*this) && rectHooks.captureBeforeReparent != nullptr;
    Vector3f rectWorldPosition;
    RectTransformRect rect = {0.0f, 0.0f, 0.0f, 0.0f};
    if (captureRect)
        rectHooks.captureBeforeReparent(*this, rectWorldPosition, rect);

    // Setting the parent a transform already has is not refused: the entry is erased and appended,
    // which moves the transform to the last sibling place.
    if (oldParent != nullptr)
        oldParent->EraseChild(this);
    if (newParent != nullptr)
        newParent->m_Children.push_back(LazyObjectRef(this));
    // The father link changes together with both child lists, before any message goes out, so
    // handlers do not meet a half-made link.
    SetParentRaw(newParent);

    int mask;
    if ((mode & kWorldPositionStays) != 0)
    {
        // The silent setters send nothing themselves; the single announcement below covers the
        // whole move.
        SetPositionAndRotationSilently(worldPosition, worldRotation);
        SetWorldRotationAndScale(worldRotationAndScale);
        if (captureRect && rectHooks.restoreAfterReparent != nullptr)
            rectHooks.restoreAfterReparent(*this, rectWorldPosition, rect);
        // The world pose was kept, so only the parent change is reported.
        mask = kParentChanged;
    }
    else
    {
        // The local values stay, so the world pose may differ under the new parent and is reported
        // as changed too.
        mask = kPositionRotationScaleChanged | kParentChanged;
    }

    SendTransformChanged(mask);
    SendToGameObject(oldParent, kOnTransformChildrenChanged);
    SendToGameObject(newParent, kOnTransformChildrenChanged);
    // Handlers may have computed matrices while the messages went out; those are marked stale once
    // more.
    InvalidateMatrixCacheRecursive();
    return true;
}

// Takes this transform out of the parent's child list; its own father link stays as it is.
// Messages are sent only with the kWorldPositionStays bit and a game object.
void Transform::RemoveFromParent(int mode)
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    const bool notify = (mode & kWorldPositionStays) != 0 && GetGameObjectPtr() != nullptr;
    if (notify)
        SendBeforeParentChangedRecursive();

    TransformChildList& siblings = parent->m_Children;
    // Trying the last entry first spares the search when children are removed from back to front.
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
    // Slot 0 is already first, and a slot equal to the size means the parent does not list this
    // transform. Neither case sends a message.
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
    // The first test means already last, the second not listed by the parent.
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
    // Out-of-range values are clamped: anything up to 0 means first, and anything from the last
    // place on means last.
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
    // The index counts after the removal. Moving A to 2 in A, B, C, D first leaves B, C, D and
    // then gives B, C, A, D.
    parent->m_Children.erase(slot);
    parent->m_Children.insert(static_cast<size_t>(index), LazyObjectRef(this));
    SendTransformChanged(kSiblingOrderChanged);
}

int Transform::GetSiblingIndex()
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return 0;
    // A transform its parent does not list gets the child count as its index.
    return static_cast<int>(parent->FindChildSlot(this));
}

// ---- Change notification ----

void Transform::SendTransformChanged(int mask)
{
    // Each level adds its pending changes and passes the result on, with the position bit.
    // A settled subtree (see m_SettledAtEdit) is passed over unless the change reaches its
    // game objects' active state: announcing it again would change nothing and send nothing.
    // A hierarchy awoken children first meets that at every level above the leaves.
    constexpr int kReachesGameObjects = kParentChanged | kSiblingOrderChanged;
    // Remembered for the test after the walk: if a handler or a load raises the count meanwhile,
    // the subtree cannot be called settled.
    const uint64_t edits = TransformEditCount();
    if (m_SettledAtEdit == edits && (mask & kReachesGameObjects) == 0)
        return;
    // Quiet while no level has listeners and no mask reaches the game objects: then no
    // message is sent and only the flags above change.
    bool quiet = true;
    // Each level passes its mask on with the position bit; a settled child is passed over
    // unless its parent's mask reaches the game objects.
    WalkSubtree(
        [&](Transform& transform, int parentMask) {
            // The starting transform was tested above, so only those below it are skipped here.
            // The count is read afresh for each level because a handler may just have changed
            // something.
            if (&transform != this && transform.m_SettledAtEdit == TransformEditCount() &&
                (parentMask & kReachesGameObjects) == 0)
                return static_cast<int>(kSkipChildren);
            quiet = quiet && transform.m_HasChangeListeners == 0;
            const int own = transform.AnnounceTransformChange(parentMask);
            quiet = quiet && (own & kReachesGameObjects) == 0;
            // The position bit is added because turning or scaling a parent also moves its
            // children. A change of rotation alone reaches them as rotation and position.
            return own | kPositionChanged;
        },
        mask);
    // Nothing else ran (no load, no listener): the whole subtree is settled now.
    if (quiet && TransformEditCount() == edits)
        m_SettledAtEdit = edits;
}

int Transform::AnnounceTransformChange(int mask)
{
    // Pending bits are merged and cleared before any message goes out, so a change that a handler
    // defers stays pending for the next announcement. The merged mask is returned for the levels
    // below.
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
                // Comes before the message, so handlers run after the game object has been
                // reactivated for its new place.
                gameObject->ReactivateIfKnown();
                MessageArgs args;
                gameObject->SendMessageAny(kOnTransformParentChanged, args);
            }
        }
    }
    return mask;
}

void Transform::MarkPendingChange(int mask)
{
    m_PendingChangeMask |= static_cast<uint8_t>(mask);
    // Counting the edit takes the transform out of its settled state. Otherwise a later
    // SendTransformChanged could return early and leave the new pending bits unannounced.
    NoteTransformEdit();
    InvalidateMatrixCacheRecursive();
}

void Transform::InvalidateMatrixCacheRecursive() { InvalidateMatrixCacheWalk(false); }

void Transform::InvalidateMatrixCacheWalk(bool afterLoad)
{
    // Only transforms in memory: one not loaded yet invalidates itself when it is awoken.
    // A settled subtree is in that state already.
    if (m_SettledAtEdit == TransformEditCount())
        return;
    // The mark lets each transform be handled once, so the loop ends even if child links should
    // lead back to a transform already seen.
    const uint32_t mark = NextWalkMark();
    m_WalkMark = mark;
    m_MatrixCacheValid = 0;
    m_HasChanged = 1;
    if (m_Children.empty())
        return;
    ReusedVector<Transform*> pending;
    pending->push_back(this);
    while (!pending->empty())
    {
        Transform* level = pending->back();
        pending->pop_back();
        for (size_t i = 0; i < level->m_Children.size(); i++)
        {
            Transform* child = level->m_Children[i].ResolveIfLoaded<Transform>();
            if (child == nullptr || child->m_WalkMark == mark || child->m_SettledAtEdit == TransformEditCount())
                continue;
            child->m_WalkMark = mark;
            if (afterLoad && child->m_MatrixCacheValid == 0 && child->m_HasChanged != 0)
                continue;
            child->m_MatrixCacheValid = 0;
            child->m_HasChanged = 1;
            pending->push_back(child);
        }
    }
}

// Stores the value and notes the change; the message and the stale mark on the matrix come with a
// later announcement, such as SendPendingTransformChanges. A move shorter than kEpsilon is
// ignored, compared in squares to avoid a square root.
void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) < kEpsilon * kEpsilon)
        return;
    m_LocalPosition = position;
    m_PendingChangeMask |= kPositionChanged;
    NoteTransformEdit();
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // q and -q are the same rotation.
    if (SqrMagnitude(rotation - m_LocalRotation) < kEpsilon * kEpsilon ||
        SqrMagnitude(rotation + m_LocalRotation) < kEpsilon * kEpsilon)
        return;
    m_LocalRotation = rotation;
    m_PendingChangeMask |= kRotationChanged;
    NoteTransformEdit();
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kEpsilon * kEpsilon)
        return;
    m_LocalScale = scale;
    m_PendingChangeMask |= kScaleChanged;
    NoteTransformEdit();
    // The scale type is updated at once and not with the announcement, so it matches m_LocalScale
    // even while the change is pending.
    UpdateScaleType();
}

void Transform::SendPendingTransformChanges()
{
    // A level with pending changes announces them for its whole subtree; the walk does not
    // go below it.
    WalkSubtree([](Transform& transform, int) {
        if (transform.m_PendingChangeMask == 0)
            return 0;
        // Passed by value, so clearing the member during the announcement does no harm. Pending
        // bits of deeper levels are merged when the walk inside reaches them.
        transform.SendTransformChanged(transform.m_PendingChangeMask);
        return int(kSkipChildren);
    });
}

void Transform::BroadcastMessageAny(const MessageDescriptor& message, MessageArgs& args)
{
    // One args object is handed to every level, parents before their children.
    WalkSubtree([&](Transform& transform, int) {
        if (GameObject* gameObject = transform.GetGameObjectPtr())
            gameObject->SendMessageAny(message, args);
        return 0;
    });
}

// ---- Load-time repair ----

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    // Bad components are zeroed before normalizing, since a single NaN would spread to all four:
    // (NaN, 0, 0, 2) becomes (0, 0, 0, 2) and then (0, 0, 0, 1).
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

    // Loaded links are repaired here as well as in AwakeFromLoad. On the second run the parent
    // chain is not walked again if the epoch has not moved.
    RepairLoadedLinks();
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
        // This branch only describes the layout, with throwaway values. It has to keep the order
        // of the write and read branches: count, child IDs, then the father.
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
        // Only instance IDs are written, so saving a transform does not load its children.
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
        // Old entries go first, so a count of 0 or a refused count leaves an empty list.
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
                    // Copied bytewise, because the image data need not be aligned for a 32-bit
                    // read.
                    std::memcpy(&id, entries + i, sizeof(id));
                    m_Children[i].SetInstanceID(id);
                }
            }
            // The image served just the child entries; the father is read from the stream again.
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
        // The remaining visitors get each stored reference word itself, so they can inspect or
        // rewrite a link without this code resolving it.
        for (LazyObjectRef& child : m_Children)
            transfer.TransferOnDemandReference(child.GetStorage(), "data");
        transfer.PopMetaFlag();
        transfer.TransferOnDemandReference(m_Father.GetStorage(), "m_Father", kFatherMetaFlags);
    }
}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    // The base fields come first, followed by rotation, position and scale. This order is part of
    // the serialized form and has to stay the same for reading and writing.
    Super::Transfer(transfer);
    // Reads and reference remaps rewrite the links and the values.
    NoteHierarchyEdit();
    TransferFlowMapping(transfer, m_LocalRotation, "m_LocalRotation", kVectorFieldMetaFlags);
    TransferFlowMapping(transfer, m_LocalPosition, "m_LocalPosition", kVectorFieldMetaFlags);
    TransferFlowMapping(transfer, m_LocalScale, "m_LocalScale", kVectorFieldMetaFlags);
    // The scale type is not serialized, so it is derived again after each read.
    if constexpr (TransferFunction::IsReading())
        UpdateScaleType();
    // In-memory copies leave the links out, or a clone would take over the source's parent and
    // children. CloneGameObjectHierarchy links the clones itself.
    if ((transfer.GetFlags() & kCopyObjectStateInMemory) == 0)
        TransferHierarchy(transfer);
}

// The rect transform (canvas module) transfers its fields after these.
INSTANTIATE_OBJECT_TRANSFER(Transform)

IMPLEMENT_OBJECT_SERIALIZE(Transform)

// ---- Registration and the object model's services ----

namespace
{
// The cast is unchecked: the services below must be given transforms.
Transform* T(Component* component) { return static_cast<Transform*>(component); }

// The entries are matched by position, so their order has to follow the members of
// TransformServices exactly.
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
    [](Component* t, int* count) -> const LazyObjectRef* { return T(t)->GetChildEntries(count); },
    &g_TransformEditCount,
    &g_TransformHierarchyEditCount,
    [](Component* t) { return t->GetClassID() == kClassTransform && T(t)->IsSettled(); },
    // Transform keeps the component's empty Deactivate.
    [](Component* c) { return c->GetClassID() == kClassTransform; },
};
}

IMPLEMENT_ENGINE_CLASS(Transform)

void InitializeClass_Transform()
{
    // The canvas module may have filled the anchored-position call already.
    TransformServices services = kTransformServices;
    // The constant table holds null for this call, so without this line the slot would be filled
    // with null in its place.
    services.setAnchoredPosition = GetTransformServices().setAnchoredPosition;
    TransformServicesSlot().Fill(services);
}

void CleanupClass_Transform() { TransformServicesSlot().Clear(); }
