// Behaviour (class 8): the base of components that can be switched on and off.
// It owns the enabled flag and tells its subclass to join or leave its manager
// exactly when the component becomes or stops being active and enabled.
#pragma once

#include <cstdint>
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameObject.h"

class Behaviour : public Component
{
    DECLARE_ENGINE_CLASS(Behaviour, Component)

public:
    Behaviour(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
        , m_Enabled(1)
        , m_IsAdded(0)
    {
    }

    // Resolves the game object, then registers when active and enabled.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The game object became inactive: leaves the manager.
    void Deactivate(int operation) override;
    DECLARE_OBJECT_SERIALIZE()

    // The per-phase calls a manager makes; nothing by default.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    // Each subclass joins (and leaves) the manager or list it belongs to.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    // Active, enabled and registered with the manager.
    bool IsAddedToManager() const { return m_IsAdded != 0; }

    // The only place that calls AddToManager and RemoveFromManager.
    void RefreshRegistration(bool active);

protected:
    // Whether the game object exists and is active in the hierarchy.
    bool IsGameObjectActive() const
    {
        // Without a call in the common case: the reference resolved, the state known.
        if (Object* resolved = GetGameObjectRefConst().GetResolvedObject()) [[likely]]
            return static_cast<GameObject*>(resolved)->IsActive();
        GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActive();
    }

private:
    uint8_t m_Enabled;
    uint8_t m_IsAdded;
};
