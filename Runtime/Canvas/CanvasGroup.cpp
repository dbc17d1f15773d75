// The canvas group's values and the message that tells its subtree of a change.
#include "Runtime/Canvas/CanvasGroup.h"

#include <algorithm>
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

CanvasGroup::CanvasGroup(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Alpha(1.0f)
    , m_Interactable(true)
    , m_BlocksRaycasts(true)
    , m_IgnoreParentGroups(false)
{
}

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", 0x800);
    transfer.Transfer(m_Interactable, "m_Interactable", 0x800);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", 0x800);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", 0x800);
    // Pads the stream after the run of bools, so that whatever is transferred next starts aligned.
    // The calls above fix the order of the fields in the data.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)
IMPLEMENT_ENGINE_CLASS(CanvasGroup)

void CanvasGroup::InitializeClass()
{
    // A new parent can bring this group under other groups, so the subtree has to recompute even
    // though no value here has changed.
    RegisterMessageCallback(
        kClassCanvasGroup, kOnTransformParentChanged,
        [](void* receiver, int, MessageArgs&) {
            static_cast<CanvasGroup*>(static_cast<Object*>(receiver))->NotifyCanvasGroupChanged();
        },
        kMessageParamNone);
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Silent only when both flags are set; either one alone, or neither, still notifies.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrStateChangeAwake)) != (kDidLoadFromDisk | kInstantiateOrStateChangeAwake))
        NotifyCanvasGroupChanged();
}

// Writes the field directly, without a notification: 1.5 becomes 1 and -0.2 becomes 0.
void CanvasGroup::CheckConsistency() { m_Alpha = std::clamp(m_Alpha, 0.0f, 1.0f); }

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    // The value is stored before the message goes out, because receivers recompute from the
    // current values. The other setters keep the same order.
    m_Alpha = alpha;
    NotifyCanvasGroupChanged();
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    NotifyCanvasGroupChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    NotifyCanvasGroupChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    if (value == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = value;
    NotifyCanvasGroupChanged();
}

void CanvasGroup::NotifyCanvasGroupChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    // A setter called on an inactive object still stores its value, but the subtree is not told at
    // that point.
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    Transform* transform = static_cast<Transform*>(gameObject->QueryTransform());
    if (transform == nullptr)
        return;
    MessageArgs args;
    transform->BroadcastMessageAny(kOnCanvasGroupChanged, args);
}
