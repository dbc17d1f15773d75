// CanvasGroup (class 225): alpha and interaction flags for a whole subtree of
// canvas elements; every change is announced to the subtree as
// "OnCanvasGroupChanged", and readers recompute.
#pragma once

#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"

class CanvasGroup : public Behaviour
{
    DECLARE_ENGINE_CLASS(CanvasGroup, Behaviour)

public:
    CanvasGroup(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Alpha back into [0, 1].
    void CheckConsistency() override;
    void AddToManager() override { NotifyCanvasGroupChanged(); }
    void RemoveFromManager() override { NotifyCanvasGroupChanged(); }

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Each stores a different value and notifies; an equal one does nothing. No clamping.
    void SetAlpha(float alpha);
    void SetInteractable(bool value);
    void SetBlocksRaycasts(bool value);
    void SetIgnoreParentGroups(bool value);

    // "OnCanvasGroupChanged" to the subtree while the game object is active.
    void NotifyCanvasGroupChanged();

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};
