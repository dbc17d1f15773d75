// OcclusionPortal (class 41): a door of the level's occlusion data. The renderer
// scene gives it the index of its gate when it loads the data; from then on the
// portal reports its open state whenever it changes. A portal whose game object
// is inactive counts as open, so that a disabled door hides nothing.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Serialization/TransferBase.h"

class OcclusionPortal : public Component
{
    DECLARE_ENGINE_CLASS(OcclusionPortal, Component)

public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Reports the state to the scene when the portal has a gate.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The game object went inactive: the gate opens.
    void Deactivate(int operation) override;

    // Open without a game object, with an inactive one, or when m_Open is set.
    bool IsOpenForCulling() const;
    bool GetOpen() const { return m_Open; }
    // Stores the flag and reports the state when the portal has a gate.
    void SetOpen(bool open);

    // The gate of the occlusion data, -1 when the data does not know the portal.
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }

private:
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    int m_PortalIndex = -1;
    bool m_Open = true;
};
