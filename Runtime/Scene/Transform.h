// Transform (class 4): a game object's place in the scene. Local position,
// rotation and scale, the parent and the ordered children, change notification
// through the subtree, world-space conversions and the cached world matrix.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/LazyObjectRef.h"
#include "Runtime/Scene/internal/TransformChildList.h"
#include "Runtime/Objects/EngineClass.h"

// Bits of a scale type (one level) and of a transform type (a level and all its ancestors).
enum TransformTypeBits : int
{
    kNoScaleTransformType = 0,
    kUniformScaleTransformType = 1,      // the same factor on all axes
    kNonUniformScaleTransformType = 2,   // axes scaled differently
    kOddNegativeScaleTransformType = 4,  // an odd number of mirrored axes; always comes with bit 2
};

// The change mask of SendTransformChanged and of the message "OnTransformChanged".
enum TransformChangeMask : int
{
    kPositionChanged = 0x01,             // also added for every descendant of a changed transform
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,                // scale setters send position, rotation and scale together
    kAnimatedChange = 0x10,              // passed through from the animation system
    kParentChanged = 0x20,               // reaches all descendants
    kRefreshedChange = 0x40,             // awake, and rect transforms that move themselves
    kSiblingOrderChanged = 0x80,
    kPositionRotationScaleChanged = kPositionChanged | kRotationChanged | kScaleChanged,
};

// How SetParent treats the transform's values.
enum TransformReparentMode : int
{
    kWorldPositionStays = 1,    // world position, rotation and scale are kept
    kLocalPositionStays = 2,    // local values are kept
};

class GameObject;
struct MessageArgs;

class Transform : public Component
{
    DECLARE_ENGINE_CLASS(Transform, Component)

public:
    // How deep the matrix cache walk goes before it falls back to the iterative form.
    enum { kMaxCachedAncestors = 30 };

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
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetParent();
    Transform& GetRoot();
    int GetDepth();

    // Raw list edits for the game object's transform repair; no messages, no checks.
    void SetParentRaw(Transform* parent) { m_Father.SetObject(parent); }
    void AppendChildRaw(Transform* child) { m_Children.push_back(LazyObjectRef(child)); }
    void SetChildRaw(int index, Transform* child) { m_Children[index].SetObject(child); }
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

    bool GetHasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool value) { m_HasChanged = value ? 1 : 0; }
    bool GetHasChangeListeners() const { return m_HasChangeListeners != 0; }
    void SetHasChangeListeners(bool value) { m_HasChangeListeners = value ? 1 : 0; }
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
    void SetLocalRotation(const Quaternionf& rotation);       // normalised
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
    template<class TransferFunction> void TransferHierarchy(TransferFunction& transfer);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_CachedLocalToWorld;
    uint8_t m_CachedTransformType;
    uint8_t m_MatrixCacheValid;
    uint8_t m_HasChanged;
    uint8_t m_PendingChangeMask;
    uint8_t m_ScaleType;
    uint8_t m_HasChangeListeners;
    TransformChildList m_Children;
    mutable LazyObjectRef m_Father;
};

// True when the candidate is the transform itself or one of its ancestors.
bool IsChildOrSameTransform(Transform& transform, Transform& candidateAncestor);

// The transform a reference word names, resolved and stored back; null when it
// cannot be loaded or names an object that is not a transform.
Transform* ResolveTransformReference(LazyObjectRef& reference);

// Fills the object model's transform services with this class's operations.
void InitializeClass_Transform();
// Empties the services again.
void CleanupClass_Transform();
