// Transform (class 4): a game object's place in the scene. Local position,
// rotation and scale, the parent and the ordered children, change notification
// through the subtree, world-space conversions and the cached world matrix.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/ReusedVector.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/LazyObjectRef.h"
#include "Runtime/Scene/internal/TransformChildList.h"
#include "Runtime/Objects/EngineClass.h"

// Bits of a scale type (one level) and of a transform type (a level and all its ancestors).
enum TransformTypeBits : int
{
    kNoScaleTransformType = 0,
    kUniformScaleTransformType = 1,     // the same factor on all axes
    kNonUniformScaleTransformType = 2,  // axes scaled differently
    kOddNegativeScaleTransformType = 4, // an odd number of mirrored axes; always comes with bit 2
};

// The change mask of SendTransformChanged and of the message "OnTransformChanged".
enum TransformChangeMask : int
{
    kPositionChanged = 0x01, // also added for every descendant of a changed transform
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,    // scale setters send position, rotation and scale together
    kAnimatedChange = 0x10,  // passed through from the animation system
    kParentChanged = 0x20,   // reaches all descendants
    kRefreshedChange = 0x40, // awake, and rect transforms that move themselves
    kSiblingOrderChanged = 0x80,
    kPositionRotationScaleChanged = kPositionChanged | kRotationChanged | kScaleChanged,
};

// How SetParent treats the transform's values.
enum TransformReparentMode : int
{
    kWorldPositionStays = 1, // world position, rotation and scale are kept
    kLocalPositionStays = 2, // local values are kept
};

class GameObject;
struct MessageArgs;

class Transform : public Component
{
    DECLARE_ENGINE_CLASS(Transform, Component)

public:
    // How deep the matrix cache walk goes before it falls back to the iterative form.
    enum
    {
        kMaxCachedAncestors = 30
    };
    // Deepest hierarchy a load keeps: links that would make a chain deeper are removed,
    // so the recursive walks over children stay within this many levels.
    enum
    {
        kMaxHierarchyDepth = 2000
    };

    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Load-time repair: finite values, a unit rotation, a children list that agrees with the parents.
    void CheckConsistency() override;
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()

    // 8 when some component of the game object handles "OnTransformChanged", else 0.
    uint32_t CalculateSupportedMessages() override;
    // Keeps the listener flag in step with the game object's interest word.
    void SupportedMessagesDidChange(uint32_t mask) override;

    // ---- Hierarchy ----
    // False (nothing changed, nothing sent) for a game object being destroyed, a new parent
    // inside this subtree, or a parent that is activating (with an error).
    bool SetParent(Transform* newParent, int mode = kWorldPositionStays);
    // Takes this transform out of its parent's list ahead of destruction; the parent link stays.
    void RemoveFromParent(int mode);
    // Removes one child entry; no messages.
    void EraseChild(Transform* child);
    // Index of the child in the list, or the child count when absent.
    size_t FindChildSlot(const Transform* child) const;
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int index);
    int GetSiblingIndex();
    // Resolves the entry (null when it cannot be loaded).
    Transform* GetChild(int index);
    // The child entries as stored (resolved or not) and their count; loads nothing.
    const LazyObjectRef* GetChildEntries(int* count) const
    {
        *count = static_cast<int>(m_Children.size());
        return m_Children.size() != 0 ? &m_Children[0] : nullptr;
    }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // Nothing has changed this subtree since it was last found settled (see m_SettledAtEdit):
    // an activation awake of it announces nothing and changes no cache.
    bool IsSettled() const { return m_SettledAtEdit == TransformEditCount(); }
    Transform* GetParent();
    Transform& GetRoot();
    int GetDepth();

    // Raw list edits for the game object's transform repair; no messages, no checks.
    void SetParentRaw(Transform* parent);
    void AppendChildRaw(Transform* child) { m_Children.push_back(LazyObjectRef(child)); }
    void SetChildRaw(int index, Transform* child)
    {
        m_Children[index].SetObject(child);
        NoteHierarchyEdit();
    }
    void RemoveChildAtRaw(int index) { m_Children.erase(index); }
    void ClearChildrenRaw() { m_Children.ClearDealloc(); }

    // ---- Change notification ----
    void SendTransformChanged(int mask);
    // Write without announcing (for the animation system); SendPendingTransformChanges announces.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    void SendPendingTransformChanges();
    // To this game object, then every descendant's, depth first in sibling order.
    void BroadcastMessageAny(const MessageDescriptor& message, MessageArgs& args);
    void InvalidateMatrixCacheRecursive();

    // Answers of a WalkSubtree visit besides a value (0 or more) for the children.
    enum
    {
        kSkipChildren = -1,
        kStopWalk = -2
    };
    // This transform and its descendants, depth first, parent before children, children in
    // sibling order (resolved, so loaded when needed), each transform once, without recursion:
    // visit (transform, value from its parent) answers the value for its children,
    // kSkipChildren or kStopWalk. The child count is read again at every step.
    template<class Visit>
    void WalkSubtree(Visit visit, int rootValue = 0);

    bool GetHasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool value)
    {
        m_HasChanged = value ? 1 : 0;
        NoteTransformEdit();
    }
    bool GetHasChangeListeners() const { return m_HasChangeListeners != 0; }
    void SetHasChangeListeners(bool value)
    {
        m_HasChangeListeners = value ? 1 : 0;
        NoteTransformEdit();
    }
    int GetPendingChangeMask() const { return m_PendingChangeMask; }
    // Records change bits to be announced with the next notification; drops the cached matrix.
    void MarkPendingChange(int mask);
    bool IsMatrixCacheValid() const { return m_MatrixCacheValid != 0; }

    // ---- Local values ----
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    int GetScaleType() const { return m_ScaleType; }
    void UpdateScaleType();

    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation); // normalised
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    // Stores the values as given (rotation unnormalised), updates the scale type, sends nothing.
    void SetLocalTRSSilently(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // ---- World values ----
    Vector3f GetPosition();
    Quaternionf GetRotation();
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
    // Position, rotation and the transform type, without matrices.
    int GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation);
    void GetWorldRotationAndScale(Matrix3x3f& out);
    void GetWorldScaleSkewMatrix(Matrix3x3f& out);
    Vector3f GetLossyScale();

    Vector3f TransformPoint(const Vector3f& point);
    Vector3f TransformVector(const Vector3f& vector);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformPoint(const Vector3f& point);
    Vector3f InverseTransformVector(const Vector3f& vector);
    Vector3f InverseTransformDirection(const Vector3f& direction);

    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationRaw(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationRaw(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionSilently(const Vector3f& position);
    void SetRotationSilently(const Quaternionf& rotation);
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
    void AlignLocalPointToWorld(const Vector3f& worldTarget, const Vector3f& localPoint);
    Vector3f CalculateAlignedPosition(const Vector3f& worldTarget, const Vector3f& localPoint);
    void RotateAround(const Vector3f& worldAxis, float radians);
    void RotateAroundLocal(const Vector3f& localAxis, float radians);

    // ---- Matrices ----
    // The world matrix through the cache; returns the transform type.
    int CalculateTransformMatrix(Matrix4x4f& out);
    int GetLocalToWorldMatrix(Matrix4x4f& out) { return CalculateTransformMatrix(out); }
    // Computes this transform's world matrix from its ancestors and caches it here only.
    int CalculateTransformMatrixIterative(Matrix4x4f& out);
    void GetWorldToLocalMatrix(Matrix4x4f& out);
    void GetLocalToWorldMatrixNoScale(Matrix4x4f& out);
    void GetWorldToLocalMatrixNoScale(Matrix4x4f& out);
    // T·R·S (or T·R at scale type 0); returns the scale type.
    int GetLocalMatrix(Matrix4x4f& out) const;
    int CalculateTransformMatrixSplitScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale);
    int GetWorldScaleMatrix(Matrix4x4f& out);
    // Combines ORed scale types into a transform type: bit 4 by XOR over the levels, bit 1 dropped beside bit 2.
    static int FinishTransformType(int type, Transform& transform);

private:
    void SendBeforeParentChangedRecursive();
    Transform* ResolveChildAt(size_t index);
    // Every parent link change starts a new epoch: depths checked before it are stale.
    static void NextHierarchyEpoch();
    // Load-time guard of the parent links: a chain that leads back into itself loses the link
    // that closes it, and every level deeper than kMaxHierarchyDepth loses its parent link
    // (with an error). Depths found are kept for the epoch, so a chain is walked once.
    void BreakParentChainCycles();
    // Load-time repair of both sides of the links: the parent chain as above, the parent lists
    // this transform, every child listed (once) names this transform as its parent.
    void RepairLoadedLinks();
    void RepairChildList();
    // Clears the parent link and takes this transform out of that parent's children.
    void DetachFromParentRaw(Transform* parent);
    // Clears the cache and sets the changed flag of this transform and every descendant in
    // memory. After a load the walk does not go below transforms in that state already.
    void InvalidateMatrixCacheWalk(bool afterLoad);
    // One level of SendTransformChanged; answers the mask with this level's pending changes.
    int AnnounceTransformChange(int mask);
    static uint32_t NextWalkMark();
    template<class TransferFunction>
    void TransferHierarchy(TransferFunction& transfer);

    // What the hierarchy walks read first, next to the owner reference: the flags, the
    // links and the scale; the matrix cache last.
    uint8_t m_CachedTransformType;
    uint8_t m_MatrixCacheValid;
    uint8_t m_HasChanged;
    uint8_t m_PendingChangeMask;
    uint8_t m_ScaleType;
    uint8_t m_HasChangeListeners;
    uint32_t m_WalkMark; // the last hierarchy walk that reached this transform
    // The transform edit count at which this subtree was last found settled: every matrix
    // cache invalid, every changed flag set, nothing pending, no change listeners.
    uint64_t m_SettledAtEdit;
    TransformChildList m_Children;
    mutable LazyObjectRef m_Father;
    Vector3f m_LocalScale;
    uint32_t m_DepthEpoch;  // the epoch in which m_CheckedDepth was found
    int32_t m_CheckedDepth; // ancestors, as the load check found them
    Vector3f m_LocalPosition;
    Quaternionf m_LocalRotation;
    Matrix4x4f m_CachedLocalToWorld;
};

template<class Visit>
void Transform::WalkSubtree(Visit visit, int rootValue)
{
    const uint32_t mark = NextWalkMark();
    m_WalkMark = mark;
    const int own = visit(*this, rootValue);
    if (own < 0 || m_Children.empty())
        return;
    struct Level
    {
        Transform* transform;
        size_t next;
        int value;
    };
    ReusedVector<Level> stack;
    stack->push_back(Level{this, 0, own});
    while (!stack->empty())
    {
        Level& top = stack->back();
        if (top.next >= top.transform->m_Children.size())
        {
            stack->pop_back();
            continue;
        }
        const int value = top.value;
        Transform* child = top.transform->ResolveChildAt(top.next++);
        if (child == nullptr || child->m_WalkMark == mark)
            continue;
        child->m_WalkMark = mark;
        const int childValue = visit(*child, value);
        if (childValue == kStopWalk)
            return;
        if (childValue >= 0 && !child->m_Children.empty())
            stack->push_back(Level{child, 0, childValue});
    }
}

// True when the candidate is the transform itself or one of its ancestors.
bool IsChildOrSameTransform(Transform& transform, Transform& candidateAncestor);

// The transform a reference word names, resolved and stored back; null when it
// cannot be loaded or names an object that is not a transform.
Transform* ResolveTransformReference(LazyObjectRef& reference);

// Fills the object model's transform services with this class's operations.
void InitializeClass_Transform();
// Empties the services again.
void CleanupClass_Transform();
